// Tests of the answers to the desktop session: a save writes the position and the game goes on;
// the session's end runs the shut-down once.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QEvent>
#include <QTest>

#include "ui/SessionRequests.h"
#include "ui_test_support.h"

namespace corvil::test {

namespace {

void SendQuit() {
    QEvent quit(QEvent::Quit);
    QCoreApplication::sendEvent(qApp, &quit);
}

}  // namespace

class SessionRequestsTest : public QObject {
    Q_OBJECT

  private slots:
    void aSaveWritesThePositionAndNothingElse() {
        std::vector<std::string> seen;
        SessionRequests requests([&] { seen.push_back("save"); }, [&] { seen.push_back("end"); });
        requests.SaveRequested();
        requests.SaveRequested();  // a checkpoint may come any number of times
        QCOMPARE(seen, (std::vector<std::string>{"save", "save"}));
    }

    // On X11 the session's end is the Quit event, as QCoreApplication::quit in the event loop.
    void theSessionsEndRunsTheShutDownOnce_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Quit sent") << "sent";
        QTest::newRow("Quit posted") << "posted";
        QTest::newRow("after a save") << "save";
    }
    void theSessionsEndRunsTheShutDownOnce() {
        QFETCH(QString, how);
        std::vector<std::string> seen;
        SessionRequests requests([&] { seen.push_back("save"); }, [&] { seen.push_back("end"); });
        std::vector<std::string> expected{"end"};
        if (how == "save") {
            requests.SaveRequested();
            expected.insert(expected.begin(), "save");
        }
        for (int request = 0; request < 2; ++request) {
            if (how == "posted") {
                QCoreApplication::postEvent(qApp, new QEvent(QEvent::Quit));
                QCoreApplication::sendPostedEvents(qApp, QEvent::Quit);
            } else {
                SendQuit();
            }
        }
        QCOMPARE(seen, expected);
    }

    // The game itself: a save leaves the window open and the process running; the end that
    // follows runs the whole shut-down, position and all, and a second end finds it done.
    void theGameGoesOnAfterASaveAndEndsWithTheSession() {
        GameInTempFolder folder;
        Form1Options options;
        options.executable = folder.executable();
        options.random = std::make_unique<ZeroRandom>();
        std::optional<std::vector<std::string>> atTheEnd;
        options.endProcess = [&] {
            if (!atTheEnd) {  // the process would end here
                atTheEnd = {folder.Read("XPOS"), folder.Read("YPOS")};
            }
        };
        Form1 form(std::move(options));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.move(form.pos() + QPoint(20, 10));
        const QPoint corner = form.frameGeometry().topLeft() * 15;  // 15 twips to the pixel
        const std::vector<std::string> position{std::to_string(corner.x()),
                                                std::to_string(corner.y())};
        SessionRequests requests([&form] { form.SavePosition(); }, [&form] { form.close(); });

        requests.SaveRequested();
        QCOMPARE((std::vector<std::string>{folder.Read("XPOS"), folder.Read("YPOS")}), position);
        QVERIFY(!atTheEnd);
        QVERIFY(form.isVisible());

        std::filesystem::remove(folder.settingsFile());
        SendQuit();
        QVERIFY(atTheEnd);
        QCOMPARE(*atTheEnd, position);

        std::filesystem::remove(folder.settingsFile());
        SendQuit();
        QVERIFY(!std::filesystem::exists(folder.settingsFile()));
    }
};

}  // namespace corvil::test

QTEST_MAIN(corvil::test::SessionRequestsTest)
#include "session_requests_test.moc"
