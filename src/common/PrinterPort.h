#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace orv {

class IniFile;

// A receipt-printer port that could not be opened, written or closed. The text names the port, the target
// path and the system's reason.
class PrinterError : public std::runtime_error
{
public:
    PrinterError(const QString& port, const QString& path, const QString& reason);
    QString port() const { return m_port; }
    QString path() const { return m_path; }
    QString reason() const { return m_reason; }

private:
    QString m_port;
    QString m_path;
    QString m_reason;
};

// What the cashier reads when a printout could not reach the receipt printer.
QString printFailureText(const std::exception& error);

// The port names a station may use: "LPT1".."LPT5", "COM1".."COM5".
const QStringList& printerPortNames();
bool isPrinterPortName(const QString& port);

// Where each port's bytes go: a device node or any file path. Defaults LPTn -> /dev/usb/lp{n-1} and
// COMn -> /dev/ttyS{n-1}; caixa.ini may override any of them in its own section, never written by the
// program:
//   [Portas]
//   LPT1=/dev/usb/lp0
//   COM1=/dev/ttyUSB0
// A serial line's speed and framing are the system's (stty), not ours.
class PrinterPortMap
{
public:
    static inline const QString iniSection = QStringLiteral("Portas");

    PrinterPortMap() = default;
    static PrinterPortMap fromIni(const IniFile& ini);
    static QString defaultPath(const QString& port);

    // Throws PrinterError for a name that is not one of printerPortNames().
    QString path(const QString& port) const;
    void setPath(const QString& port, const QString& path);

private:
    QHash<QString, QString> m_paths;
};

// A port mapped to a plain file gathers every printout in it, one after the other. Beside it,
// "<file>.jobs" keeps where each print job began (its byte offset, one a line), so the file can be read back
// job by job; the printed bytes themselves stay exactly what a printer would get.
QString printJobIndexPath(const QString& printerFile);
// The offsets at which the jobs of a printer file of `fileSize` bytes begin, first to last: always 0 for a
// file that is not empty, then each recorded offset that lies inside the file and after the one before.
// Without an index the whole file counts as one job.
QList<qint64> printJobStarts(const QString& printerFile, qint64 fileSize);

// One printout: opens the port's target for appending (a missing file is created), takes the pieces in
// order and closes. Nothing is buffered here, so a failure stops the printout at the failing piece.
// Every failure throws PrinterError.
class PrintJob
{
public:
    PrintJob(const PrinterPortMap& ports, const QString& port);
    PrintJob(const QString& port, const QString& path);
    ~PrintJob();
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;

    // Bytes as given (Windows-1252 text and printer commands).
    void write(const QByteArray& bytes);
    // Bytes followed by CR LF.
    void writeLine(const QByteArray& bytes);
    // Waits until a serial line has sent what was written; files and printer nodes take writes at once.
    void flush();
    // Closes and reports a failed close; the destructor closes quietly when this was not called.
    void close();

    const QString& port() const { return m_port; }
    const QString& path() const { return m_path; }

private:
    [[noreturn]] void fail(const QString& what, int error) const;

    QString m_port;
    QString m_path;
    int m_fd = -1;
};

} // namespace orv
