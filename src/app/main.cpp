#include "common/ProgramFolder.h"
#include "app/EntryMenu.h"
#include "app/MailProtocolMenu.h"
#include "app/OrvApplication.h"
#include "app/RegisterMenu.h"
#include "app/ReportMenu.h"
#include "app/SignalQuit.h"
#include "app/SingleInstance.h"
#include "app/ToolsMenu.h"
#include "app/UPrincipal.h"
#include "access/UserStore.h"
#include "data/Database.h"
#include "data/SessionSettings.h"
#include "data/StationConfig.h"
#include "tools/mail/MailSettings.h"
#include "ui/Messages.h"
#include "ui/QtTranslations.h"

#include <QDir>
#include <QScreen>
#include <QTimer>

#include <exception>

namespace {

// Start-up benchmark: stop as soon as the first window (login or first administrator) is on screen.
class QuitWhenShown : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow())
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        return false;
    }
};

int run(int argc, char* argv[])
{
    orv::OrvApplication app(argc, argv);
    // Before the first attachment, so the database client never takes these signals for itself.
    orv::SignalQuit signalQuit;
    const QString title = QStringLiteral("ORV - CAIXA");
    // The application name only: a display name would be appended to every window's and box's title.
    QApplication::setApplicationName(title);
    orv::installQtTranslations(app);

    orv::SingleInstance instance(orv::SingleInstance::keyFor(title));
    if (instance.claim() == orv::SingleInstance::AlreadyRunning)
        return 0;

    QuitWhenShown quitWhenShown;
    if (qEnvironmentVariableIsSet("ORV_QUIT_WHEN_SHOWN"))
        app.installEventFilter(&quitWhenShown);

    orv::shareCreatedFilesWithGroup();
    const QString folder = orv::programFolder();
    orv::StationConfig station(folder);
    orv::access::UserStore users(QDir(folder).filePath(QString::fromUtf16(orv::access::userFileName)));
    orv::TfrmPrincipal window(station, orv::sessionSettings(), users);
    QObject::connect(&signalQuit, &orv::SignalQuit::received, &window, &orv::TfrmPrincipal::endOnSignal);
    instance.setWindow(&window);
    orv::connectRegisterWindows(window, station, orv::sessionSettings());
    orv::connectEntryScreen(window, station, orv::sessionSettings());
    orv::connectMailAndProtocol(window, orv::sessionSettings(), orv::mail::defaultMailSettingsFolder());
    orv::connectReportWindows(window, orv::sessionSettings());
    orv::connectToolWindows(window, orv::sessionSettings());
    try {
        if (!window.initialise() || !window.login())
            return 0;
    } catch (const std::exception& error) {
        // Before the event loop runs, the application's error handler cannot see it: show it, then end.
        orv::showError(nullptr, error);
        return 1;
    }
    // Without a window manager (a kiosk session) "maximised" alone would leave the window at its minimum
    // size.
    window.setGeometry(window.screen()->availableGeometry());
    window.showMaximized();
    return app.exec();
}

} // namespace

int main(int argc, char* argv[])
{
    // Outside the program's run, so that it goes last: after the window has detached from the database.
    orv::EngineShutdown engine;
    const int status = run(argc, argv);
    if (!engine.shutDown())
        orv::endAtOnce(status);
    return status;
}
