// Start-up while another program holds the settings folder's lock: the window waits for it once,
// not once for each key it reads, and still reads every stored value.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include <QTest>

#include "core/game_view.h"
#include "ui/Form1.h"
#include "ui/WindowZoom.h"
#include "ui/frmMenu.h"
#include "ui_test_support.h"

namespace {

// Each wait for a lock polls one descriptor until it gets the lock or gives up: a wait begins
// with an attempt that finds the lock taken on a descriptor whose last attempt did not.
std::array<bool, 1 << 16> waitingOn{};
int waitsBegun = 0;

template <typename Function>
Function Real(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

bool Counted(int descriptor) {
    return descriptor >= 0 && static_cast<std::size_t>(descriptor) < waitingOn.size();
}

}  // namespace

// The settings library's calls come here first, and go on to the C library's own.
extern "C" int flock(int descriptor, int operation) {
    static const auto real = Real<int (*)(int, int)>("flock");
    const int result = real(descriptor, operation);
    const int error = errno;
    if (Counted(descriptor)) {
        const bool taken = result != 0 && error == EWOULDBLOCK;
        waitsBegun += taken && !waitingOn[descriptor] ? 1 : 0;
        waitingOn[descriptor] = taken;
    }
    errno = error;
    return result;
}

extern "C" int close(int descriptor) {
    static const auto real = Real<int (*)(int)>("close");
    if (Counted(descriptor)) {
        waitingOn[descriptor] = false;
    }
    return real(descriptor);
}

namespace corvil::test {

class StartUpLockTest : public QObject {
    Q_OBJECT

  private slots:
    void aHeldLockIsWaitedForOnce() {
        GameInTempFolder folder("[Data]\nXPOS=1500\nYPOS=3000\nMAX=412\nZOOM=150\n");
        const int held = open(folder.settingsFile().parent_path().c_str(), O_RDONLY | O_DIRECTORY);
        QVERIFY(held >= 0);
        QCOMPARE(flock(held, LOCK_EX), 0);
        waitsBegun = 0;

        auto form = folder.MakeForm();

        QCOMPARE(waitsBegun, 1);
        close(held);
        QCOMPARE(form->pos(), QPoint(100, 200));
        QCOMPARE(form->menuForm().Item("t")->text(), QStringLiteral("41.2"));
        QCOMPARE(WindowZoom::Instance().percent(), 150);
    }
};

}  // namespace corvil::test

QTEST_MAIN(corvil::test::StartUpLockTest)
#include "startup_lock_test.moc"
