#pragma once

#include <QObject>

class QSocketNotifier;

namespace orv {

// SIGINT, SIGTERM and SIGHUP (the desktop session or the terminal ending, an administrator's kill) become a
// request to end the program through its normal close path: the handler only writes the signal's number to
// a pipe, and the event loop reads it and emits received() on a later turn of the loop. The database client
// is told to leave its attachments alone on those signals, so the close path can still record the exit.
// Should the close path not end the process within `endWithinSeconds`, the process ends there, with 128
// plus the signal's number: the database file is never held by a program that was told to end. One
// instance, made before the first attachment.
class SignalQuit : public QObject
{
    Q_OBJECT

public:
    static constexpr int endWithinSeconds = 30;

    explicit SignalQuit(QObject* parent = nullptr);
    ~SignalQuit() override;

signals:
    void received(int signal);

private:
    void readPipe();

    QSocketNotifier* m_notifier = nullptr;
    bool m_bounded = false; // the end is already bounded in time
};

} // namespace orv
