// Turns SIGTERM, SIGHUP and SIGINT into a Qt signal, delivered in the event loop.
#pragma once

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
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace corvil
