/*
 * Shows the print jobs recorded in a printer file: the file named on the command line, or else the
 * one this station's printer port is mapped to in caixa.ini. --last N keeps only the newest N
 * jobs, each still numbered by its place among all of them.
 */
#include "admin/AdminCommands.h"

#include "cashier/printer/PrinterPaper.h"
#include "common/PrinterPort.h"
#include "data/StationConfig.h"

#include <QFileInfo>

namespace orv::admin {

namespace {

// The file this station's port prints to: the computer-name key (else "Porta"), mapped in [Portas].
QString stationPrinterFile(const Invocation& inv)
{
    // The key named after the station comes first. Only when it is missing or empty does the port
    // key decide, defaulting to LPT1.
    const StationConfig station = StationConfig::forFile(configFilePath(inv));
    const IniFile& ini = station.file();
    QString port = ini.value(caixaIni::section, station.stationName()).value_or(QString());
    if (port.isEmpty())
        port = ini.value(caixaIni::section, caixaIni::printerPortKey).value_or(QStringLiteral("LPT1"));
    const QString path = station.printerPorts().path(port);
    // A port mapped to a path under /dev/ is refused with a runtime_error, since that path is a
    // device, not a file of printed jobs.
    if (path.startsWith(QLatin1String("/dev/")))
        throw std::runtime_error(QStringLiteral("print-view: A porta %1 da estação %2 vai para o dispositivo "
                                                "%3, não para um arquivo; informe o arquivo.")
                                     .arg(port, station.stationName(), path)
                                     .toStdString());
    return path;
}

} // namespace

int printViewCommand(const Invocation& inv, AdminIo& io)
{
    const CommandLine line(inv,
                           {.valued = {QStringLiteral("last")}, .arguments = {QStringLiteral("o arquivo")}});
    QString file = line.argument(0);
    // 0 when --last is not given, which keeps every job.
    const int last =
        line.number<int>(QStringLiteral("last"), QStringLiteral("um número de impressões maior que zero"))
            .value_or(0);
    if (file.isEmpty()) {
        file = stationPrinterFile(inv);
        if (!QFileInfo::exists(file)) { // the station has printed nothing yet
            io.out << "Nenhuma impressão em " << file << Qt::endl;
            return 0;
        }
    }

    const QList<cashier::PrintedJob> jobs = cashier::readPrinterFile(file);
    if (jobs.isEmpty()) {
        io.out << "Nenhuma impressão em " << file << Qt::endl;
        return 0;
    }
    // Example: 10 jobs with --last 3 give first = 7, so jobs 8 to 10 of 10 are shown. With --last
    // 20, max(0, -10) gives 0, so all ten are shown.
    const qsizetype first = last > 0 ? std::max<qsizetype>(0, jobs.size() - last) : 0;
    io.out << cashier::printedJobsText(jobs.mid(first), int(first) + 1, int(jobs.size()));
    io.out.flush();
    return 0;
}

} // namespace orv::admin
