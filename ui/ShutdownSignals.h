// Turns SIGTERM, SIGHUP and SIGINT into a Qt signal, delivered in the event loop.
#pragma once

#include <signal.h>

#include <QObject>

class QSocketNotifier;

namespace corvil {

class ShutdownSignals : public QObject {
    Q_OBJECT

  public:
    ShutdownSignals();
    ~ShutdownSignals() override;

  signals:
    void received();

  private:
    static constexpr int kSignalCount = 3;
    QSocketNotifier* notifier_ = nullptr;
    // What each signal did before, put back at the end.
    struct sigaction previous_[kSignalCount] = {};
    bool handled_[kSignalCount] = {};
};

}  // namespace corvil
