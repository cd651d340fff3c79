/*
 * Tests the byte streams the printout builders produce and how ReceiptPrinter sends them to a
 * port. Expectations are assembled from small helpers: lines() wraps texts as printer lines,
 * slip() fixes the date and time of a BatchSlip, and blanks() pads right-aligned amounts. The
 * builder tests cover the batch opening slip, the three authentication steps, the accumulation
 * marks, the customer block start and end slips, and the transfer receipt with its second copy.
 * The printer tests map LPT1 to a new file per call of printerToFile and compare its contents.
 * They also check that output with nothing in it opens no port, and that an unusable port raises
 * PrinterError.
 */
#include "cashier/printer/Printouts.h"
#include "cashier/printer/ReceiptPrinter.h"

#include "TestMoney.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace orv::cashier;
using orv::PrinterError;
using orv::PrinterPortMap;
using orv::test::money;

Q_DECLARE_METATYPE(orv::cashier::BatchSlip)
Q_DECLARE_METATYPE(orv::cashier::BlockPayment)

namespace {

const QString authLine = QStringLiteral("KVLR-101226-08:20-0001-03-07-N        25,00 IPTU");
// The line is all ASCII, so its Latin-1 bytes are also what the Windows-1252 printouts carry.
const QByteArray authBytes = authLine.toLatin1();
// A full-width rule: 48 dashes.
const QByteArray rule(48, '-');
// Longer than the 7 characters the block start keeps and the 13 the transfer receipt header keeps,
// but printed whole on the batch opening slip.
const QString operatorName = QStringLiteral("MARIA APARECIDA LIMA"); // 20 characters

// Padding that right-aligns the amounts in the block end slip.
QByteArray blanks(int count)
{
    return QByteArray(count, ' ');
}

// Printer lines as the receipt printer gets them: ESC "a" "0", the text, CR LF.
QByteArray lines(std::initializer_list<QByteArray> texts)
{
    // Ends every text with CR LF; a "\n" text therefore gives ESC a 0, LF, CR LF, which is how
    // blank lines are written below.
    QByteArray bytes;
    for (const QByteArray& text : texts)
        bytes += "\033a0" + text + "\r\n";
    return bytes;
}

// The date 10/12/2026 and time 08:15:30 are fixed to match the "Data:"/"Hora:" lines expected
// below.
BatchSlip slip(int desk, int operatorCode, const QString& name)
{
    return {QStringLiteral("PMC"), {desk, operatorCode, QDate(2026, 12, 10)}, name, QTime(8, 15, 30)};
}

// Returns "<no file>" when the file cannot be opened, so QCOMPARE shows a readable difference
// instead of failing on the open.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>");
}

// The three authentication print jobs exactly as the printer must get them.
const QByteArray stepC = "\033a1" + authBytes + "\r\x03" + "\033a0";
// Prints in the normal position and ends with CR ETX then CR LF, so the paper moves on, unlike
// stepC.
const QByteArray stepF = "\033a0" + authBytes + "\r\x03" + "\r\n";
// Only the final feed: no text, a single LF.
const QByteArray stepA = "\033a0\n";

} // namespace

class tst_Printouts : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object, so every file stays until the end; m_files numbers the
    // files so each call gets a new one.
    QTemporaryDir m_dir;
    int m_files = 0;

    // A printer whose port LPT1 writes to a new file of the temporary folder.
    ReceiptPrinter printerToFile(QString* path)
    {
        *path = m_dir.filePath(QStringLiteral("lpt1-%1.prn").arg(++m_files));
        PrinterPortMap ports;
        ports.setPath(QStringLiteral("LPT1"), *path);
        // Returned by value; the port map is passed in and LPT1 is the port used.
        return ReceiptPrinter(ports, QStringLiteral("LPT1"));
    }

private slots:
    // A temporary folder that could not be made would fail every file-based test, so it is checked
    // once up front.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void batchOpeningSlip_data()
    {
        QTest::addColumn<BatchSlip>("slip");
        QTest::addColumn<QByteArray>("expected");

        const QByteArray title = "\033a0*---------- ABERTURA LOCAL DE CAIXA -----------*\r\n";
        const QByteArray dateAndTime = "\033a0*--- Data: 10/12/2026  Hora: 08:15:30\r\n";
        // The title and the date lines end with CR LF; this closing rule ends with a bare LF.
        const QByteArray closingRule = "\033a0" + rule + "\n";
        // The accented name is encoded as Windows-1252 bytes, not UTF-8.
        QTest::newRow("accented name as stored, in Windows-1252")
            << slip(3, 7, QStringLiteral("JOSÉ DA CONCEIÇÃO"))
            << title + "\033a0PMC-10/12/2026-0000-0003-0007-JOS\xC9 DA CONCEI\xC7\xC3O\r\n" + dateAndTime +
                   closingRule;
        // Five-digit codes widen their fields rather than being cut, giving "12345-10001", and the
        // 20-character name is not cut here.
        QTest::newRow("five-digit codes and a 20-character name print whole")
            << slip(12345, 10001, operatorName)
            << title + "\033a0PMC-10/12/2026-0000-12345-10001-MARIA APARECIDA LIMA\r\n" + dateAndTime +
                   closingRule;
    }

    void batchOpeningSlip()
    {
        QFETCH(BatchSlip, slip);
        QFETCH(QByteArray, expected);
        // Qualified because the slot has the same name as the builder.
        QCOMPARE(orv::cashier::batchOpeningSlip(slip), expected);
    }

    void authenticationSteps_data()
    {
        QTest::addColumn<QChar>("mode");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("C: authentication position, then back to normal") << QChar(u'C') << stepC;
        QTest::newRow("F: normal position, CR ETX CR LF") << QChar(u'F') << stepF;
        QTest::newRow("A: final feed") << QChar(u'A') << stepA;
        // Mode letters are case-sensitive: lowercase 'c' yields empty bytes.
        QTest::newRow("any other letter prints nothing") << QChar(u'c') << QByteArray();
    }

    void authenticationSteps()
    {
        QFETCH(QChar, mode);
        QFETCH(QByteArray, expected);
        QCOMPARE(authenticationStep(mode, authLine), expected);
    }

    void accumulationMarks()
    {
        // Each mark starts with "*---" plus 10 dashes; amounts use '.' for thousands and ',' for
        // decimals, as in "1.234,56".
        QCOMPARE(accumulationStartMark(), QByteArray("\033a0*------------- BL - Inicio\n\r\n"));
        QCOMPARE(accumulationEndMark(money("0"), AccumulationEnd::Empty),
                 QByteArray("\033a0*------------- BL - Fim = R$ 0,00\n\r\n"));
        // With receipts the end mark stops after one LF; the Empty end adds the extra CR LF.
        QCOMPARE(accumulationEndMark(money("1234.56"), AccumulationEnd::WithReceipts),
                 QByteArray("\033a0*------------- BL - Fim = R$ 1.234,56\n"));
    }

    void customerBlockStartCutsTheNameToSeven()
    {
        // The name is cut to its first 7 characters, "MARIA A", which ends the line.
        QCOMPARE(customerBlockStartSlip(slip(3, 7, operatorName)),
                 "\033a0*----------------------------------------------*\r\n"
                 "\033a0*-- BL -Inicio -PMC-10/12/2026-0003-0007-MARIA A\r\n"
                 "\033a0*--- Data: 10/12/2026  Hora: 08:15:30\r\n"
                 "\033a0" +
                     rule + "\n");
    }

    void customerBlockEnd_data()
    {
        QTest::addColumn<BlockPayment>("payment");
        QTest::addColumn<QByteArray>("expected");

        // Both rows end with a rule and an empty line.
        const QByteArray end = "\033a0" + rule + "\n" + "\033a0\n";
        // Each amount is right-aligned in 18 columns, such as 10 blanks plus the 8 characters of
        // "1.234,56", and the receipt count is three digits in parentheses.
        QTest::newRow("block of three receipts")
            << BlockPayment{money("1234.56"), 3, money("1000"), money("300"), money("1300"), money("65.44")}
            << "\033a0*-- BL -Fim - TOTAL = " + blanks(10) + "1.234,56 (003)\n" +
                   "\033a0           Dinheiro = " + blanks(10) + "1.000,00\n" +
                   "\033a0             Cheque = " + blanks(12) + "300,00\n" +
                   "\033a0    Valor Informado = " + blanks(10) + "1.300,00\n" +
                   "\033a0              Troco = " + blanks(13) + "65,44\n" + end;
        // A zero total with zero receipts still prints every line, with "(000)".
        QTest::newRow("receipt paid outside a block")
            << BlockPayment{money("0"), 0, money("50"), money("0"), money("50"), money("0")}
            << "\033a0*-- BL -Fim - TOTAL = " + blanks(14) + "0,00 (000)\n" +
                   "\033a0           Dinheiro = " + blanks(13) + "50,00\n" +
                   "\033a0             Cheque = " + blanks(14) + "0,00\n" +
                   "\033a0    Valor Informado = " + blanks(13) + "50,00\n" +
                   "\033a0              Troco = " + blanks(14) + "0,00\n" + end;
        // The seventh value is PIX. Its line sits between Cheque and Valor Informado and appears
        // in neither row without that value.
        QTest::newRow("block paid by PIX")
            << BlockPayment{money("80"), 2, money("0"), money("0"), money("80"), money("0"), money("80")}
            << "\033a0*-- BL -Fim - TOTAL = " + blanks(13) + "80,00 (002)\n" +
                   "\033a0           Dinheiro = " + blanks(14) + "0,00\n" +
                   "\033a0             Cheque = " + blanks(14) + "0,00\n" +
                   "\033a0                PIX = " + blanks(13) + "80,00\n" +
                   "\033a0    Valor Informado = " + blanks(13) + "80,00\n" +
                   "\033a0              Troco = " + blanks(14) + "0,00\n" + end;
    }

    void customerBlockEnd()
    {
        QFETCH(BlockPayment, payment);
        QFETCH(QByteArray, expected);
        QCOMPARE(customerBlockEndSlip(payment), expected);
    }

    void transferReceiptWithSecondCopy()
    {
        // The key, the operator name, then items of code, description, quantity and value.
        const TransferReceipt receipt{
            {3, 7, QDate(2026, 12, 10)},
            operatorName,
            {{1, QStringLiteral("TARIFA HULB"), 12, money("1234.5")},
             {10, QStringLiteral("TRANSFERÊNCIA ÁGUA E ESGOTOS"), 3, money("980")}},
        };
        // The operator name is cut to 13 characters so the header fills 48 columns. Descriptions
        // lose their accents and are cut to 15 characters. Quantities end at column 20 of the item
        // line, and values are right-aligned in the next 15 columns ("12" + 7 blanks +
        // "1.234,50").
        const QByteArray body = lines({
            "CAIXA: 0003       OPERADOR: 0007 - MARIA APARECI",
            "DATA: 10/12/2026",
            rule,
            " COD DESCRICAO        QTD          VALOR",
            "   1 TARIFA HULB" + blanks(7) + "12" + blanks(7) + "1.234,50",
            "  10 TRANSFERENCIA A" + blanks(4) + "3" + blanks(9) + "980,00",
            rule,
            "\n",
            "                - R E C I B O -                 ",
            "\n",
            "   Recebi da PREFEITURA MUNICIPAL DE CORVELINA o",
            "movimento do caixa acima informado, contendo do-",
            "cumentos de tarifas de agua/esgoto  e  taxas  de",
            "coleta de lixo e limpeza publica.        ",
            "\n",
            "   Corvelina, ____/____/______                  ",
            "\n",
            "\n",
            "   ____________________________________         ",
            "                  H U L B                       ",
            rule,
        });
        // Four blank lines, the titled first copy, two blank lines, then the same body again
        // between the "2. VIA" marks.
        const QByteArray expected =
            lines({"\n", "\n", "\n", "\n", "*-------------- TRANSF. P/ HULB ---------------*"}) + body +
            lines({"*----------- FIM DA TRANSF. P/ HULB -----------*", "\n", "\n",
                   "*---------- TRANSF. P/ HULB - 2. VIA ----------*"}) +
            body + lines({"*------- FIM DA TRANSF. P/ HULB - 2. VIA ------*"});
        QCOMPARE(transferReceipt(receipt), expected);
    }

    // Only revenue descriptions lose their accents; the operator's name is printed as stored, cut or whole.
    void operatorNameKeepsItsAccents()
    {
        const QString accented = QStringLiteral("JOSÉ DA CONCEIÇÃO");
        // The block start keeps 7 characters including the Windows-1252 É: "JOSÉ DA".
        QVERIFY(customerBlockStartSlip(slip(3, 7, accented))
                    .contains("\033a0*-- BL -Inicio -PMC-10/12/2026-0003-0007-JOS\xC9 DA\r\n"));
        const TransferReceipt receipt{
            {3, 7, QDate(2026, 12, 10)}, accented, {{1, QStringLiteral("ÁGUA"), 1, money("1")}}};
        const QByteArray bytes = transferReceipt(receipt);
        // Found twice, once in each copy.
        QCOMPARE(bytes.count("\033a0CAIXA: 0003       OPERADOR: 0007 - JOS\xC9 DA CONCE\r\n"), 2);
        // "ÁGUA" prints as "AGUA"; its quantity and value keep the same column ends as in the
        // receipt above.
        QCOMPARE(bytes.count("\033a0   1 AGUA" + blanks(11) + "    1" + blanks(11) + "1,00\r\n"), 2);
    }

    void authenticationJobs_data()
    {
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QByteArray>("expected");
        // Each string is one authenticate call, and its letters print as separate steps in the
        // order given, so "FC" prints F before C.
        QTest::newRow("reprint with Alt+F9") << QStringList{QStringLiteral("CFA")} << stepC + stepF + stepA;
        QTest::newRow("recording, no further copy: C F C F A")
            << QStringList{QStringLiteral("CF"), QStringLiteral("CF"), QStringLiteral("A")}
            << stepC + stepF + stepC + stepF + stepA;
        QTest::newRow("reversal of a registration: F before C")
            << QStringList{QStringLiteral("FC"), QStringLiteral("FC"), QStringLiteral("A")}
            << stepF + stepC + stepF + stepC + stepA;
    }

    void authenticationJobs()
    {
        QFETCH(QStringList, calls);
        QFETCH(QByteArray, expected);
        QString path;
        // A fresh file per row, so each row's output is compared alone.
        const ReceiptPrinter printer = printerToFile(&path);
        for (const QString& modes : calls)
            printer.authenticate(authLine, modes);
        QCOMPARE(readAll(path), expected);
    }

    void nothingToPrintOpensNoPort()
    {
        QString path;
        const ReceiptPrinter printer = printerToFile(&path);
        // A transfer receipt with no items produces no bytes, and "X" is no mode, so neither call
        // writes anything.
        printer.print(transferReceipt({{3, 7, QDate(2026, 12, 10)}, operatorName, {}}));
        printer.authenticate(authLine, u"X");
        // The port file was never created, not merely left empty.
        QVERIFY(!QFile::exists(path));
    }

    void unusablePortRaises_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("target");
        // The target's folder does not exist, so the file cannot be created.
        QTest::newRow("folder missing") << "LPT1" << m_dir.filePath(QStringLiteral("sem-pasta/lp0"));
        // On Linux /dev/full refuses every write, so opening succeeds but writing fails.
        QTest::newRow("device that takes no bytes") << "COM1"
                                                    << "/dev/full";
        QTest::newRow("no port chosen") << ""
                                        << "";
    }

    void unusablePortRaises()
    {
        QFETCH(QString, port);
        QFETCH(QString, target);
        PrinterPortMap ports;
        // An empty target leaves the port unmapped, and the empty port name is then looked up.
        if (!target.isEmpty())
            ports.setPath(port, target);
        const ReceiptPrinter printer(ports, port);
        // Both entry points must raise PrinterError, whatever the cause of the failure.
        QVERIFY_THROWS_EXCEPTION(PrinterError, printer.authenticate(authLine, u"CFA"));
        QVERIFY_THROWS_EXCEPTION(PrinterError, printer.print(accumulationStartMark()));
    }
};

// Runs the slots under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(tst_Printouts)
#include "tst_printouts.moc"
