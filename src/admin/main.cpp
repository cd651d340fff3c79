#include "admin/AdminCli.h"
#include "common/ProgramFolder.h"
#include "data/Database.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdio>
#include <memory>

int main(int argc, char* argv[])
{
    // First, so that it goes last: a failed backup or restore may leave a service thread of the engine
    // running, which must end before the libraries unload.
    orv::EngineShutdown engine;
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
