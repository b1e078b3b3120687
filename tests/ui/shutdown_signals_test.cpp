// Tests of the shutdown signals: each arrives in the event loop, the interrupted code keeps its
// errno, and nothing is left open once the notifier goes.
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <memory>
#include <set>

#include <fcntl.h>
#include <QSignalSpy>
#include <QTest>

#include "ui/ShutdownSignals.h"

namespace corvil::test {

namespace {

std::set<int> OpenDescriptors() {
    std::set<int> open;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        open.insert(std::stoi(entry.path().filename().string()));
    }
    // The directory listing's own descriptor is gone by now.
    std::erase_if(open, [](int fd) { return fcntl(fd, F_GETFD) == -1; });
    return open;
}

void SignalOfItsOwn(int) {}

// What `signalNumber` does now.
void (*DispositionOf(int signalNumber))(int) {
    struct sigaction action {};
    sigaction(signalNumber, nullptr, &action);
    return action.sa_handler;
}

}  // namespace

class ShutdownSignalsTest : public QObject {
    Q_OBJECT

  private slots:
    void eachSignalArrivesInTheEventLoop_data() {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGHUP") << SIGHUP;
        QTest::newRow("SIGINT") << SIGINT;
    }
    void eachSignalArrivesInTheEventLoop() {
        QFETCH(int, signalNumber);
        ShutdownSignals shutdown;
        QSignalSpy received(&shutdown, &ShutdownSignals::received);
        QCOMPARE(raise(signalNumber), 0);
        QCOMPARE(received.count(), 0);  // not inside the handler: in the loop
        QTRY_COMPARE(received.count(), 1);
    }

    // Once the pipe is full the handler's write fails; the code it interrupted, such as the
    // settings writer choosing its fallback, must still see its own errno.
    void theInterruptedCodeKeepsItsErrno() {
        ShutdownSignals shutdown;
        QSignalSpy received(&shutdown, &ShutdownSignals::received);
        constexpr int kRaises = 1 << 15;  // a hundred times what the pipe holds
        int changed = 0;
        for (int raised = 0; raised < kRaises; ++raised) {
            errno = ENOSPC;
            raise(SIGTERM);
            if (errno != ENOSPC) {
                ++changed;
            }
        }
        QCOMPARE(changed, 0);
        // A full pipe still wakes the loop, and it is read empty.
        QTRY_VERIFY(received.count() >= 1);
        received.clear();
        raise(SIGTERM);
        QTRY_COMPARE(received.count(), 1);
    }

    void theNotifierClosesItsPipe() {
        const std::set<int> before = OpenDescriptors();
        auto shutdown = std::make_unique<ShutdownSignals>();
        std::set<int> opened = OpenDescriptors();
        for (const int fd : before) {
            opened.erase(fd);
        }
        QCOMPARE(opened.size(), std::size_t{2});  // the pipe's two ends
        shutdown.reset();
        for (const int fd : opened) {
            QVERIFY2(fcntl(fd, F_GETFD) == -1 && errno == EBADF,
                     qPrintable(QStringLiteral("descriptor %1 is still open").arg(fd)));
        }
    }

    // A signal that the game was started with ignored, as nohup does with SIGHUP, stays ignored;
    // when the notifier goes, each signal does again what it did before.
    void startersChoicesAreKept() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        struct sigaction own {};
        own.sa_handler = SignalOfItsOwn;
        struct sigaction hangUp {};
        struct sigaction terminate {};
        sigaction(SIGHUP, &ignore, &hangUp);
        sigaction(SIGTERM, &own, &terminate);
        {
            ShutdownSignals shutdown;
            QVERIFY(DispositionOf(SIGHUP) == SIG_IGN);
            QVERIFY(DispositionOf(SIGTERM) != SignalOfItsOwn);
        }
        const auto hangUpAfter = DispositionOf(SIGHUP);
        const auto terminateAfter = DispositionOf(SIGTERM);
        sigaction(SIGHUP, &hangUp, nullptr);
        sigaction(SIGTERM, &terminate, nullptr);
        QVERIFY(hangUpAfter == SIG_IGN);
        QVERIFY(terminateAfter == SignalOfItsOwn);
    }

    // After the notifier has gone, a second one works as the first did.
    void aSecondNotifierWorksAfterTheFirst() {
        std::make_unique<ShutdownSignals>().reset();
        ShutdownSignals shutdown;
        QSignalSpy received(&shutdown, &ShutdownSignals::received);
        raise(SIGHUP);
        QTRY_COMPARE(received.count(), 1);
    }
};

}  // namespace corvil::test

QTEST_MAIN(corvil::test::ShutdownSignalsTest)
#include "shutdown_signals_test.moc"
