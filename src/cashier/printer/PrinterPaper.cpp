/*
 * Turns the bytes sent to a receipt printer port mapped to a file back into what the paper would
 * show. readPrinterFile reads the whole file and cuts it at the offsets printJobStarts returns,
 * then runs printedLines on each job. printedLines passes every byte to a PrintHead, which builds
 * the current line column by column. The PrintHead adds that line to the paper on LF, when a
 * character would pass column 48, and at the end of the job. printedJobsText then frames each
 * job's lines as readable text.
 */
#include "cashier/printer/PrinterPaper.h"

#include "common/PrinterPort.h"
#include "common/Win1252.h"

#include <QFile>

#include <stdexcept>

namespace orv::cashier {

namespace {

constexpr char esc = 27;
constexpr char lf = 10;
constexpr char cr = 13;
constexpr char etx = 3;

// The line under the print head: characters by column, and the position the next one goes to.
class PrintHead
{
public:
    explicit PrintHead(QList<PaperLine>& paper) : m_paper(paper) {}

    void put(QChar character)
    {
        // Once the column reaches paperColumns, the line is fed before this character, so the 49th
        // character of a run starts the next line at column 0.
        if (m_column >= paperColumns)
            feed(); // the paper's edge: the line runs on to the next
        // After a CR the column is inside the line, so the character overwrites what is there.
        // Past the line's end it is appended.
        if (m_column < m_line.size())
            m_line[m_column] = character;
        else
            m_line += character;
        ++m_column;
        // The mark sticks for the whole line: one character put while in the authentication
        // position marks the line, even if it is later overwritten.
        m_lineHasAuthentication = m_lineHasAuthentication || m_authentication;
    }
    void put(const QString& text)
    {
        for (const QChar c : text)
            put(c);
    }
    void carriageReturn() { m_column = 0; }
    void feed()
    {
        // A feed keeps the line even when it is empty, so two LFs in a row give a blank line. The
        // finish function, by contrast, drops an empty last line.
        m_paper.append({m_line, m_lineHasAuthentication});
        m_line.clear();
        m_column = 0;
        m_lineHasAuthentication = false;
    }
    void setAuthentication(bool on) { m_authentication = on; }
    void finish()
    {
        if (!m_line.isEmpty())
            feed();
    }

private:
    QList<PaperLine>& m_paper;
    QString m_line;
    int m_column = 0;
    bool m_authentication = false;
    bool m_lineHasAuthentication = false;
};

QString shownByte(char byte)
{
    // Two upper-case hexadecimal digits, zero-padded: byte 27 shows as "<1B>" and byte 7 as
    // "<07>".
    return QStringLiteral("<%1>").arg(quint8(byte), 2, 16, QLatin1Char('0')).toUpper();
}

} // namespace

QList<PaperLine> printedLines(const QByteArray& bytes)
{
    QList<PaperLine> paper;
    PrintHead head(paper);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char byte = bytes[i];
        // ESC "a" needs two more bytes. With fewer bytes left, or with a position other than '0',
        // '1', 0 or 1, the ESC falls through and shows as "<1B>", and the following bytes print as
        // ordinary text.
        if (byte == esc && i + 2 < bytes.size() && bytes[i + 1] == 'a') {
            const char position = bytes[i + 2];
            if (position == '0' || position == '1' || position == 0 || position == 1) {
                head.setAuthentication(position == '1' || position == 1);
                // Skips the 'a' and the position byte so neither reaches the paper.
                i += 2;
                continue;
            }
        }
        if (byte == lf)
            head.feed();
        else if (byte == cr)
            head.carriageReturn();
        else if (byte == etx)
            continue;
        else if (quint8(byte) < 32 || byte == 127)
            head.put(shownByte(byte));
        else
            head.put(win1252Char(quint8(byte)));
    }
    head.finish();
    return paper;
}

QList<PrintedJob> readPrinterFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            QStringLiteral("não foi possível ler %1: %2").arg(path, file.errorString()).toStdString());
    const QByteArray all = file.readAll();
    // Each job runs from its start offset up to the next start, and the last job runs to the end
    // of the file.
    const QList<qint64> starts = printJobStarts(path, all.size());
    QList<PrintedJob> jobs;
    for (qsizetype i = 0; i < starts.size(); ++i) {
        const qint64 end = i + 1 < starts.size() ? starts[i + 1] : all.size();
        PrintedJob job;
        job.offset = starts[i];
        job.bytes = all.mid(starts[i], end - starts[i]);
        job.lines = printedLines(job.bytes);
        jobs.append(job);
    }
    return jobs;
}

QString printedJobsText(const QList<PrintedJob>& jobs, int firstNumber, int total)
{
    // With the default total of -1, the total is the number of the last job: firstNumber 3 with
    // two jobs gives "de 4".
    if (total < 0)
        total = firstNumber - 1 + int(jobs.size());
    const QString edge = QLatin1Char('+') + QString(paperColumns, QLatin1Char('-')) + QLatin1Char('+');
    QString text;
    for (qsizetype i = 0; i < jobs.size(); ++i) {
        const PrintedJob& job = jobs[i];
        text += QStringLiteral("Impressão %1 de %2 (%3 bytes)\n")
                    .arg(firstNumber + int(i))
                    .arg(total)
                    .arg(job.bytes.size());
        text += edge + QLatin1Char('\n');
        for (const PaperLine& line : job.lines) {
            // leftJustified pads to 48 columns and does not cut. Lines from printedLines are never
            // longer, so the right edge of the frame stays aligned.
            text += QLatin1Char('|') + line.text.leftJustified(paperColumns) + QLatin1Char('|');
            if (line.authentication)
                text += QStringLiteral(" autenticação");
            text += QLatin1Char('\n');
        }
        text += edge + QLatin1Char('\n');
        // The blank line goes only between jobs, not after the last one.
        if (i + 1 < jobs.size())
            text += QLatin1Char('\n');
    }
    return text;
}

} // namespace orv::cashier
