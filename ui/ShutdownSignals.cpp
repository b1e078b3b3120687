// Turns SIGTERM, SIGHUP and SIGINT into a Qt signal, delivered in the event loop.
#include "ui/ShutdownSignals.h"

#include <cerrno>
#include <csignal>
#include <iterator>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QSocketNotifier>

namespace corvil {

namespace {

// The handler only writes a byte here; the event loop reads it and does the real work.
int signalPipe[2] = {-1, -1};

constexpr int kShutdownSignals[] = {SIGTERM, SIGHUP, SIGINT};

void OnSignal(int) {
    // A full pipe fails the write; the interrupted code must still find its own errno.
    const int interruptedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(signalPipe[1], &byte, 1);
    errno = interruptedErrno;
}

}  // namespace

ShutdownSignals::ShutdownSignals() {
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalPipe) != 0) {
        return;
    }
    notifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        while (read(signalPipe[0], bytes, sizeof bytes) > 0) {
        }
        emit received();
    });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    static_assert(std::size(kShutdownSignals) == kSignalCount);
    for (int index = 0; index < kSignalCount; ++index) {
        // A signal ignored when the game started (as under nohup) stays ignored, as its starter
        // asked.
        if (sigaction(kShutdownSignals[index], nullptr, &previous_[index]) != 0 ||
            previous_[index].sa_handler == SIG_IGN) {
            continue;
        }
        handled_[index] = sigaction(kShutdownSignals[index], &action, nullptr) == 0;
    }
}

ShutdownSignals::~ShutdownSignals() {
    for (int index = 0; index < kSignalCount; ++index) {
        if (handled_[index]) {
            sigaction(kShutdownSignals[index], &previous_[index], nullptr);
        }
    }
    // The handler is gone, so nothing writes to the pipe any more; the notifier goes before the
    // end it watches.
    delete notifier_;
    notifier_ = nullptr;
    for (int& end : signalPipe) {
        if (end != -1) {
            close(end);
            end = -1;
        }
    }
}

}  // namespace corvil
