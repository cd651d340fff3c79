#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QPointer>

#include <memory>

class QWidget;

namespace orv {

// One running copy per workstation and desktop user. The first copy holds a lock file and listens on a
// local socket named after the key; a later start finds the lock taken, asks the running copy through the
// socket to bring its window to the front, and is told to end.
//
//   SingleInstance instance(SingleInstance::keyFor(QStringLiteral("ORV - CAIXA")));
//   if (instance.claim() == SingleInstance::AlreadyRunning)
//       return 0;
//   instance.setWindow(&mainWindow);
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    enum Outcome
    {
        First,
        AlreadyRunning
    };

    explicit SingleInstance(const QString& key, QObject* parent = nullptr);
    ~SingleInstance() override;

    // The application title with the desktop user's id: two users on one machine each run their copy.
    static QString keyFor(const QString& applicationTitle);

    Outcome claim();
    // Where the first copy listens: a socket in the user's runtime folder, or a named pipe.
    QString serverName() const { return m_serverName; }
    bool alreadyRunning() const { return m_outcome == AlreadyRunning; }

    // The window a later start brings forward (restored if minimised, raised, activated).
    void setWindow(QWidget* window) { m_window = window; }
    static void bringToFront(QWidget* window);

signals:
    void activationRequested();

private:
    bool askRunningCopyToComeForward() const;
    bool listen();
    void readRequest(class QLocalSocket* socket);

    QString m_serverName;
    QLockFile m_lock;
    QLocalServer m_server;
    QPointer<QWidget> m_window;
    Outcome m_outcome = First;
};

} // namespace orv
