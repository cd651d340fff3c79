/*
 * Tests the reading side of printer output. printedLines turns the raw bytes a receipt printer
 * gets into the lines it would show, and readPrinterFile splits a file that a printer port is
 * mapped to back into jobs, each with an offset, its bytes and its lines. The shown helper
 * flattens lines into one string, so each expectation fits on one line. A ReceiptPrinter writes
 * through a PrinterPortMap to a temporary file, and the tests then check the bytes, the job split,
 * the job count after the file is emptied, and the framed text from printedJobsText. An unreadable
 * file must raise std::runtime_error naming its path.
 */
#include "cashier/printer/PrinterPaper.h"
#include "cashier/printer/Printouts.h"
#include "cashier/printer/ReceiptPrinter.h"
#include "common/PrinterPort.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace orv::cashier;
using namespace Qt::StringLiterals;
using orv::PrinterPortMap;

Q_DECLARE_METATYPE(QList<orv::cashier::PaperLine>)

namespace {

// Exactly 48 characters, the width of a printed line, so it fills one line without running on.
const QString authLine = QStringLiteral("KVLR-101226-08:20-0001-03-07-N        25,00 IPTU"); // 48

// Prefixes authentication lines with "A:" and joins all lines with '|'. An empty list and a single
// empty line both give an empty string, which is why the final-feed job compares equal to
// QString().
QString shown(const QList<PaperLine>& lines)
{
    QStringList texts;
    for (const PaperLine& line : lines)
        texts << (line.authentication ? QStringLiteral("A:") : QString()) + line.text;
    return texts.join(u'|');
}

} // namespace

class tst_PrinterPaper : public QObject
{
    Q_OBJECT

private slots:
    // Each row pairs raw bytes with the expected shown() text.
    void bytesAsPrinted_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("printed");
        QTest::newRow("lines end in CR LF") << QByteArray("\033a0UM\r\n\033a0DOIS\r\n") << "UM|DOIS";
        // A bare LF both ends the line and feeds, so the second "\033a0\n", with no text, yields
        // an empty line, seen as the trailing '|'.
        QTest::newRow("LF alone prints and feeds") << QByteArray("\033a0UM\n\033a0\n") << "UM|";
        QTest::newRow("LF then CR LF: one blank line more")
            << QByteArray("\033a0*--- BL - Inicio\n\r\n") << "*--- BL - Inicio|";
        // Per the row name, ESC a 1 is the authentication position, marked "A:". The trailing ESC
        // a 0 with no text adds no line, because CR and ETX moved no paper.
        QTest::newRow("authentication copy: position 1, CR and ETX move no paper")
            << QByteArray("\033a1PMC 25,00\r\x03\033a0") << "A:PMC 25,00";
        QTest::newRow("normal copy after CR ETX CR LF") << QByteArray("\033a0PMC 25,00\r\x03\r\n") << "PMC 25,00";
        // CR returns to column 0 without feeding, so "xy" overwrites the first two characters of
        // "ABCDEF", giving "xyCDEF".
        QTest::newRow("CR prints over the same line") << QByteArray("ABCDEF\rxy\r\n") << "xyCDEF";
        QTest::newRow("Windows-1252 decoded") << QByteArray("ARRECADA\xC7\xC3O \xAA\r\n") << u"ARRECADAÇÃO ª"_s;
        // 48 dashes fill a line exactly and the CR LF adds no blank line; of 50 '=' the first 48
        // fill a line and the last 2 run onto the next.
        QTest::newRow("48 columns, then the line runs on")
            << QByteArray(48, '-') + "\r\n" + QByteArray(50, '=') + "\r\n"
            << QString(48, u'-') + u'|' + QString(48, u'=') + u'|' + QString(2, u'=');
        // Bytes with no printing meaning are shown as their hex code in angle brackets.
        QTest::newRow("other control bytes and escapes shown") << QByteArray("\x0C\033@X\r\n") << "<0C><1B>@X";
        QTest::newRow("nothing") << QByteArray() << "";
    }
    void bytesAsPrinted()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, printed);
        QCOMPARE(shown(printedLines(bytes)), printed);
    }

    // A port mapped to a file: each printout is one job, found again when the file is read back, and the
    // printed bytes stay exactly those a printer would get.
    void printerFileReadBackJobByJob()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("impressora.prn"));
        PrinterPortMap ports;
        // Maps LPT1 to the temporary file, so the printer's bytes land there instead of on a
        // device.
        ports.setPath(QStringLiteral("LPT1"), file);
        const ReceiptPrinter printer(ports, QStringLiteral("LPT1"));
        const BatchSlip slip{QStringLiteral("PMC"), {1, 1, QDate(2026, 12, 10)},
                             QStringLiteral("MARIA APARECIDA SOUZA"), QTime(8, 15, 30)};
        printer.print(batchOpeningSlip(slip));
        // "CFA" gives one job per letter, which with the slip makes the four jobs read back below.
        printer.authenticate(authLine, u"CFA");

        QFile printed(file);
        QVERIFY(printed.open(QIODevice::ReadOnly));
        const QByteArray expected = batchOpeningSlip(slip) + authenticationStep(u'C', authLine) +
                                    authenticationStep(u'F', authLine) + authenticationStep(u'A', authLine);
        // The file holds the jobs back to back with nothing between them, so the job split is kept
        // outside these bytes.
        QCOMPARE(printed.readAll(), expected);

        const QList<PrintedJob> jobs = readPrinterFile(file);
        QCOMPARE(jobs.size(), 4);
        QCOMPARE(jobs[0].bytes, batchOpeningSlip(slip));
        // offset is the job's byte position in the file, so job 1 starts where job 0 ends.
        QCOMPARE(jobs[1].offset, qint64(batchOpeningSlip(slip).size()));
        QCOMPARE(shown(jobs[0].lines),
                 u"*---------- ABERTURA LOCAL DE CAIXA -----------*|"
                 "PMC-10/12/2026-0000-0001-0001-MARIA APARECIDA SO|UZA|" // 51 characters on 48 columns
                 "*--- Data: 10/12/2026  Hora: 08:15:30|"
                 "------------------------------------------------"_s);
        // C prints in the authentication position, F in the normal one, and A is the final feed,
        // whose single empty line shows as "".
        QCOMPARE(shown(jobs[1].lines), u"A:"_s + authLine);
        QCOMPARE(shown(jobs[2].lines), authLine);
        QCOMPARE(shown(jobs[3].lines), QString());

        // The second and third arguments fill the "Impressão 2 de 4" header. Each line is padded
        // to 48 columns between '|' borders under '+' rules, and an authentication line is tagged
        // " autenticação".
        const QString text = printedJobsText(jobs.mid(1, 1), 2, 4);
        QCOMPARE(text, u"Impressão 2 de 4 (%1 bytes)\n"_s.arg(jobs[1].bytes.size()) + u'+' + QString(48, u'-') +
                           u"+\n|"_s + authLine.leftJustified(48) + u"| autenticação\n+"_s +
                           QString(48, u'-') + u"+\n"_s);
    }

    // A printer file emptied by hand starts its job index again; one written before the index existed, or
    // whose index no longer fits, reads as one job.
    void indexThatNoLongerFits()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("treino.prn"));
        // Written directly, without a ReceiptPrinter, so the file has no job split and reads as
        // one job.
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("\033a0ANTIGA\r\n");
        old.close();
        QCOMPARE(readPrinterFile(file).size(), 1);

        PrinterPortMap ports;
        ports.setPath(QStringLiteral("COM1"), file);
        // The printer appends, so the old content stays as job 0 and the new print becomes job 1.
        ReceiptPrinter(ports, QStringLiteral("COM1")).print("\033a0NOVA\r\n");
        QList<PrintedJob> jobs = readPrinterFile(file);
        QCOMPARE(jobs.size(), 2);
        QCOMPARE(shown(jobs[0].lines) + u'/' + shown(jobs[1].lines), u"ANTIGA/NOVA"_s);

        // After truncation the file reads as no jobs, and the next two prints count from zero
        // instead of going on from the stale split.
        QVERIFY(old.open(QIODevice::WriteOnly | QIODevice::Truncate)); // emptied by hand
        old.close();
        QVERIFY(readPrinterFile(file).isEmpty());
        // Each print uses a fresh ReceiptPrinter, so the split cannot rest on state held in one
        // printer object.
        ReceiptPrinter(ports, QStringLiteral("COM1")).print("\033a0UM\r\n");
        ReceiptPrinter(ports, QStringLiteral("COM1")).print("\033a0DOIS\r\n");
        jobs = readPrinterFile(file);
        QCOMPARE(jobs.size(), 2);
        QCOMPARE(shown(jobs[0].lines) + u'/' + shown(jobs[1].lines), u"UM/DOIS"_s);
    }

    void unreadableFileNamed()
    {
        QTemporaryDir dir;
        const QString missing = dir.filePath(QStringLiteral("nao-existe.prn"));
        try {
            readPrinterFile(missing);
            // Reached only if readPrinterFile returned instead of throwing.
            QFAIL("no error for a missing file");
        } catch (const std::runtime_error& error) {
            QVERIFY2(QString::fromUtf8(error.what()).contains(missing), error.what());
        }
    }
};

QTEST_MAIN(tst_PrinterPaper)
#include "tst_printerpaper.moc"
