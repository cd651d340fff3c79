#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace orv::cashier {

// What the receipt printer puts on paper from the bytes of its port, for a station whose port is mapped to
// a file (training, a test station): the printouts can be read there as the printer would have printed them.

inline constexpr int paperColumns = 48;

struct PaperLine
{
    QString text;                // at most paperColumns characters
    bool authentication = false; // printed in the authentication position (ESC "a" "1")
};

// One print job's bytes as printed: Windows-1252 text on 48 columns (a longer line runs on to the next);
// LF prints the line and feeds the paper; CR takes the carriage back, so what follows prints over the same
// line; ESC "a" n selects the normal position (0) or the authentication one (1); ETX ends the text of an
// authentication and moves no paper. Any other control byte or escape shows as "<XX>" (its hexadecimal
// value), so nothing sent is hidden. What is left on the line when the job ends is printed.
QList<PaperLine> printedLines(const QByteArray& bytes);

struct PrintedJob
{
    qint64 offset = 0; // where the job begins in the printer file
    QByteArray bytes;
    QList<PaperLine> lines;
};

// The printer file split into its print jobs (printJobStarts), each with its lines. Throws
// std::runtime_error naming the file when it cannot be read.
QList<PrintedJob> readPrinterFile(const QString& path);

// The jobs as text, one framed block of 48 columns per job under a heading with its number and size;
// lines printed in the authentication position are marked beside the frame.
QString printedJobsText(const QList<PrintedJob>& jobs, int firstNumber = 1, int total = -1);

} // namespace orv::cashier
