#include "admin/AdminCli.h"
#include "common/ProgramFolder.h"
#include "data/Database.h"
#include "data/Services.h"
#include "tools/backup/BackupRestore.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <thread>
#include <unistd.h>

namespace {

// Left to the database client, SIGINT, SIGTERM and SIGHUP made it end every attachment from a thread of
// its own, which then raced the command's own end: the process crashed or hung while the libraries
// unloaded, or ended with a status that was not the command's. The command line ends on them itself.
class EndOnSignals
{
public:
    // Below the engine's own wait at its shutdown: an engine that cannot stop is never left running while
    // the libraries unload.
    static constexpr int endWithinSeconds = 8;

    EndOnSignals()
    {
        orv::keepAttachmentsOnSignals();
        if (::pipe2(s_pipe, O_CLOEXEC) != 0)
            return; // the signals keep their standard action: the process ends at once
        std::thread(watch).detach();
        struct sigaction action = {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (const int signal : {SIGINT, SIGTERM, SIGHUP})
            ::sigaction(signal, &action, nullptr);
    }

    // The command's status, or 128 plus the signal's number for a command the signal cut short.
    static int statusOf(int status)
    {
        return status != 0 && s_signal.load() != 0 ? 128 + s_signal.load() : status;
    }

private:
    static void onSignal(int signal)
    {
        const int saved = errno;
        int none = 0;
        if (s_signal.compare_exchange_strong(none, signal)) {
            orv::stopServices();
            const char byte = 1;
            [[maybe_unused]] const ssize_t written = ::write(s_pipe[1], &byte, 1);
        }
        errno = saved;
    }

    // A backup or restore stops its service and ends through its failure path: the partial file removed,
    // the engine shut down. Any other command ends at once, as with the standard action.
    static void watch()
    {
        char byte = 0;
        while (::read(s_pipe[0], &byte, 1) < 0 && errno == EINTR) {
        }
        if (orv::serviceRunning()) {
            std::this_thread::sleep_for(std::chrono::seconds(endWithinSeconds));
            // The engine could not stop the service's work: the process ends with it, its files first.
            orv::tools::removeFilesOfStoppedWork();
        }
        std::_Exit(128 + s_signal.load());
    }

    static inline int s_pipe[2] = {-1, -1};
    static inline std::atomic<int> s_signal{0};
};

// Once the engine is shut down, nothing of it writes the partial file of a backup or restore a signal
// stopped.
struct AfterTheEngine
{
    ~AfterTheEngine() { orv::tools::removeFilesOfStoppedWork(); }
};

// The command with its application; every attachment of it is gone when it returns.
int run(int argc, char* argv[])
{
    // The report command paints its pages with Qt Gui; on the offscreen platform it needs no display.
    bool paints = false;
    for (int i = 1; i < argc; ++i)
        paints = paints || qstrcmp(argv[i], "report") == 0;
    if (paints && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's own notes at start-up (no runtime folder on a server, an offscreen plugin remark) would break the
    // one-line message a scheduled job reads; only its errors get through.
    if (paints)
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtCriticalMsg || type == QtFatalMsg)
                std::fprintf(stderr, "%s\n", qPrintable(text));
        });
    std::unique_ptr<QCoreApplication> app =
        paints ? std::make_unique<QGuiApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    orv::shareCreatedFilesWithGroup();
    QTextStream out(stdout);
    QTextStream err(stderr);
    QTextStream in(stdin);
    return orv::runAdmin(app->arguments().mid(1), {out, err, in});
}

} // namespace

int main(int argc, char* argv[])
{
    const AfterTheEngine afterTheEngine;
    // First, so that it goes last: a failed backup or restore may leave a service thread of the engine
    // running, which must end before the libraries unload.
    orv::EngineShutdown engine;
    // Before the first attachment, so the database client never takes these signals for itself.
    const EndOnSignals endOnSignals;
    const int status = EndOnSignals::statusOf(run(argc, argv));
    if (!engine.shutDown()) {
        // The engine's threads still run: its files first, as when a signal ends a service it could not stop.
        orv::tools::removeFilesOfStoppedWork();
        orv::endAtOnce(status);
    }
    return status;
}
