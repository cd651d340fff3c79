#pragma once

#include <QObject>

class QSocketNotifier;

namespace orv {

// SIGINT and SIGTERM (the desktop session ending, an administrator's kill) become a request to end the
// program through its normal close path: the handler only writes the signal's number to a pipe, and the
// event loop reads it and emits received(). The database client is told to leave its attachments alone on
// those signals, so the close path can still record the exit. One instance, made before the first
// attachment.
class SignalQuit : public QObject
{
    Q_OBJECT

public:
    explicit SignalQuit(QObject* parent = nullptr);
    ~SignalQuit() override;

signals:
    void received(int signal);

private:
    void readPipe();

    QSocketNotifier* m_notifier = nullptr;
};

} // namespace orv
