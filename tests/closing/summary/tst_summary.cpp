/*
 * Tests the cash summary of a batch: the screen lines built from summary rows, the panel figures
 * and printed totals for each totals procedure, the printout bytes with and without a seal, the
 * procedure chosen by organization code, and reading a batch back from a database. Shared fixtures
 * (sampleRows, sampleCaixaResumo, distinctFigures) feed both the pure text tests and the database
 * test, which checks that stored receipts give back exactly those rows and totals. Printouts are
 * compared byte for byte, so each expected line keeps its escape prefix and lines are joined with
 * CRLF, while a ScopedFixedClock pins the printed date and time.
 */
#include "TestDatabase.h"
#include "TestMoney.h"

#include "closing/summary/CashSummary.h"
#include "closing/summary/SummaryReader.h"
#include "common/Clock.h"
#include "common/PrinterPort.h"
#include "data/Database.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace orv;
using namespace orv::closing;
using namespace Qt::StringLiterals;
using orv::test::money;
using orv::test::TestDatabase;

// Registered so that QTest data columns and QFETCH can carry these types.
Q_DECLARE_METATYPE(orv::closing::BatchTotals)
Q_DECLARE_METATYPE(orv::closing::SummaryKind)
Q_DECLARE_METATYPE(orv::closing::TotalsProcedure)

namespace {

// Matches the '2024-05-02' in the SQL below and the 02/05/2024 in the printed identification line.
const QDate batchDay(2024, 5, 2);
// Fixed through ScopedFixedClock, it gives the footer "Data: 03/05/2024  Hora: 18:02:07".
const QDateTime printedAt(QDate(2024, 5, 3), QTime(18, 2, 7));

// Revenue 2 with every movement kind, revenue 5 with registrations only, revenue 10 an outflow.
QList<SummaryRow> sampleRows()
{
    // Fields in the order rowsAsText prints them: revenue, movement order, movement, quantity,
    // value, name, short name, revenue type.
    return {
        {2, 1, u"N"_s, 2, money("120.75"), u"IPTU"_s, u"IPTU"_s, u"E"_s},
        {2, 2, u"E"_s, 1, money("20.25"), u"IPTU"_s, u"IPTU"_s, u"E"_s},
        {2, 3, u"R"_s, 2, money("10.00"), u"IPTU"_s, u"IPTU"_s, u"E"_s},
        {2, 4, u"S"_s, 1, money("3.00"), u"IPTU"_s, u"IPTU"_s, u"E"_s},
        {5, 3, u"R"_s, 1, money("12.34"), u"CORREÇÃO MONETÁRIA"_s, u"CORR"_s, u"E"_s},
        {10, 1, u"N"_s, 1, money("30.00"), u"TRANSFERENCIA HULB"_s, u"THUL"_s, u"S"_s},
    };
}

// What CAIXA_RESUMO gives for the receipts behind sampleRows().
BatchTotals sampleCaixaResumo()
{
    // Each output name maps to a quantity and a value, and the values agree with the receipts of
    // addSampleReceipts: Registros 19,34 is 7,00 plus 12,34, Estornos 23,25 is 20,25 plus 3,00,
    // and Caixa 70,50 is Receitas 100,50 less Saidas 30,00.
    return {TotalsProcedure::CaixaResumo,
            {{u"R_VRESTORNO"_s, {2, money("23.25")}},
             {u"R_VRCAIXA"_s, {2, money("70.50")}},
             {u"R_VRREGISTRO"_s, {2, money("19.34")}},
             {u"R_VRRECEITAS"_s, {1, money("100.50")}},
             {u"R_VRSAIDAS"_s, {1, money("30.00")}}}};
}

// Every output pair a different figure: the n-th pair (from first) gives n + offset and
// (n + offset) * 1.111,11, so that a figure under the wrong label shows.
BatchTotals distinctFigures(TotalsProcedure procedure, int offset)
{
    BatchTotals totals{procedure, {}};
    int n = offset;
    // The order of outputPairs decides n, and pair.second, the output name, is the key the figure
    // is stored under.
    for (const auto& pair : outputPairs(procedure)) {
        ++n;
        // Money units carry four decimal places (fromUnits(2503500) shows as 250,35), so for n =
        // 12 the call gets 133333200 units, shown as 13.333,32.
        totals.figures.insert(pair.second, {n, Money::fromUnits(n * 11111100LL)});
    }
    return totals;
}

// The paper form of sampleRows: names lose their accents and are cut to 15 characters, the
// reversal of a registration reads "Estorno Reg", and there is no movement column.
QByteArrayList rowLinesOnPaper()
{
    return {
        "\033a0 COD DESCRICAO       E/S QTD          VALOR  REC",
        "\033a0   2 IPTU             E    2         120,75 IPTU",
        "\033a0                Estorno    1          20,25",
        "\033a0               Registro    2          10,00",
        "\033a0            Estorno Reg    1           3,00",
        "\033a0   5 CORRECAO MONETA  E    1           0,00 CORR",
        "\033a0               Registro    1          12,34",
        "\033a0  10 TRANSFERENCIA H  S    1          30,00 THUL",
    };
}

// Printed order differs from the panel's: Receitas, Registros, Saidas, Estornos, then Caixa.
QByteArrayList caixaResumoLines()
{
    return {
        "\033a0Total Receitas ->      1                  100,50",
        "\033a0Registros ------>      2                   19,34",
        "\033a0Saidas --------->      1                   30,00",
        "\033a0Estornos ------->      2                   23,25",
        "\033a0Total Caixa ---->      2                   70,50",
    };
}

// The separator printed before the totals block and again before the date footer.
const QByteArray rule = "\033a0------------------------------------------------";

// Layout: the head lines, the identification line and a blank line, the row lines, a rule, the
// totals, a rule and the footer, all joined by CRLF, with the end line appended last.
QByteArray expectedPrintout(const QByteArrayList& head, const QByteArrayList& totals, const QByteArray& end)
{
    // The operator's É comes out as the single Latin-1 byte 0xC9, and the 1 and 2 of heading()
    // appear zero-padded to four digits.
    const QByteArrayList identification{"\033a0PMC-02/05/2024-0000-0001-0002-JOS\xC9 CARLOS PEREIRA",
                                        "\033a0\n"};
    const QByteArrayList lines =
        head + identification + rowLinesOnPaper() + QByteArrayList{rule} + totals +
        QByteArrayList{rule, "\033a0*------ Data: 03/05/2024  Hora: 18:02:07 ------*"};
    // The end line is added after the last CRLF and carries only its own trailing LF.
    return lines.join("\r\n") + "\r\n" + end;
}

const QByteArray partialTitle = "\033a0*----------- RESUMO PARCIAL DO CAIXA ----------*";
const QByteArray partialEnd = "\033a0*------------ FIM DO RESUMO PARCIAL -----------*\n";

// Shared by the printout test and the database test, so the file written through the printer port
// must equal the formatted bytes.
QByteArray partialCaixaResumoOpenBatch()
{
    return expectedPrintout({partialTitle}, caixaResumoLines(), partialEnd);
}

// The 1 and 2 match the BatchKey and the cla_caixa and cla_operador values used with the database.
PrintoutHeading heading(SummaryKind kind, bool closed)
{
    return {kind, closed, u"PMC"_s, batchDay, 1, 2, u"JOSÉ CARLOS PEREIRA"_s};
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A readable marker instead of an empty array makes an unopened file show plainly in the
    // failed comparison.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Every receipt belongs to box 1, operator 2 and the batch day, and the total fills both cla_valor
// and cla_vr_total because arg replaces each %4. A reversal of 0 is stored as SQL null, and any
// other value names the sequence of the paired receipt.
QString receipt(int sequence, int revenue, char movement, const char* total, int reversal = 0)
{
    return QStringLiteral("INSERT INTO caixa_lancamentos (cla_caixa, cla_operador, cla_data, cla_sequencia, "
                          "cla_receita, cla_operacao, cla_movimento, cla_valor, cla_vr_total, cla_estorno) "
                          "VALUES (1, 2, '2024-05-02', %1, %2, 'CB', '%3', %4, %4, %5)")
        .arg(sequence)
        .arg(revenue)
        .arg(QChar::fromLatin1(movement))
        .arg(QLatin1String(total))
        .arg(reversal ? QString::number(reversal) : u"null"_s);
}

// The receipts whose summary is sampleRows(), and one of another operator that must not count.
void addSampleReceipts(Database& db)
{
    // Receipts 2 and 3 reverse each other, as do 5 and 6, and the last insert belongs to operator
    // 1, so its 55 must stay out of every figure.
    for (const QString& sql : {
             receipt(1, 2, 'N', "100.50"),
             receipt(2, 2, 'N', "20.25", 3),
             receipt(3, 2, 'E', "20.25", 2),
             receipt(4, 2, 'R', "7.00"),
             receipt(5, 2, 'R', "3.00", 6),
             receipt(6, 2, 'S', "3.00", 5),
             receipt(7, 5, 'R', "12.34"),
             receipt(8, 10, 'N', "30.00"),
             QStringLiteral(
                 "INSERT INTO caixa_lancamentos (cla_caixa, cla_operador, cla_data, cla_sequencia, "
                 "cla_receita, cla_operacao, cla_movimento, cla_valor, cla_vr_total) "
                 "VALUES (1, 1, '2024-05-02', 1, 2, 'CB', 'N', 55, 55)"),
         })
        db.exec(sql);
}

// One space-separated line per row, so a failed comparison shows which field differs.
QStringList rowsAsText(const QList<SummaryRow>& rows)
{
    QStringList text;
    for (const SummaryRow& r : rows)
        text << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
                    .arg(r.revenue)
                    .arg(r.movementOrder)
                    .arg(r.movement)
                    .arg(r.quantity)
                    .arg(r.value.toPlainString(), r.name, r.shortName, r.revenueType);
    return text;
}

// One line per PanelFigure, in panelFigures order, as quantityLabel=quantityText
// valueLabel=valueText.
QStringList panelAsText(const BatchTotals& totals)
{
    QStringList text;
    for (const PanelFigure& f : panelFigures(totals))
        text << f.quantityLabel + u'=' + f.quantityText + u' ' + f.valueLabel + u'=' + f.valueText;
    return text;
}

} // namespace

class TestSummary : public QObject
{
    Q_OBJECT

private slots:
    void screenLines();
    void screenLinesOfAnEmptyBatch();
    void panel_data();
    void panel();
    void printout_data();
    void printout();
    void closingEndsWithItsSeal_data();
    void closingEndsWithItsSeal();
    void procedureByOrganization_data();
    void procedureByOrganization();
    void readsTheBatchFromTheDatabase();
};

// Registrations alone open with a 0,00 revenue line; accents and long names stay on screen (cut to 20).
void TestSummary::screenLines()
{
    // The screen heading is followed by a blank line, and each revenue line ends with the short
    // name and the movement of its first row.
    const QStringList expected{
        u"  REC DESCRIÇÃO            E/S  QTD           VALOR SIGLA MOV"_s,
        u""_s,
        u"    2 IPTU                  E     2          120,75 IPTU   N"_s,
        u"                      Estorno     1           20,25"_s,
        u"                     Registro     2           10,00"_s,
        u"             Estorno Registro     1            3,00"_s,
        u"    5 CORREÇÃO MONETÁRIA    E     1            0,00 CORR   R"_s,
        u"                     Registro     1           12,34"_s,
        u"   10 TRANSFERENCIA HULB    S     1           30,00 THUL   N"_s,
    };
    QCOMPARE(summaryScreenLines(sampleRows()), expected);

    // 1234567.8 shows with dot grouping as 1.234.567,80, and the name is cut to its first 20
    // characters, "FUNDO DE CAIXA TESOU".
    const QList<SummaryRow> longName{
        {12, 1, u"N"_s, 3, money("1234567.8"), u"FUNDO DE CAIXA TESOURARIA"_s, u"FCTE"_s, u"E"_s}};
    QCOMPARE(summaryScreenLines(longName).last(),
             u"   12 FUNDO DE CAIXA TESOU  E     3    1.234.567,80 FCTE   N"_s);

    // Several rows but no normal entry still open with the 0,00 line; a reversal alone has no line of
    // its own revenue.
    const QList<SummaryRow> withoutNormalEntries{
        {7, 2, u"E"_s, 1, money("4.00"), u"ISS"_s, u"ISS"_s, u"E"_s},
        {8, 3, u"R"_s, 3, money("9.00"), u"ITBI"_s, u"ITBI"_s, u"E"_s},
        {8, 4, u"S"_s, 1, money("3.00"), u"ITBI"_s, u"ITBI"_s, u"E"_s},
    };
    // mid(2) skips the heading and the blank line, leaving only the row lines.
    QCOMPARE(summaryScreenLines(withoutNormalEntries).mid(2),
             (QStringList{u"                      Estorno     1            4,00"_s,
                          u"    8 ITBI                  E     3            0,00 ITBI   R"_s,
                          u"                     Registro     3            9,00"_s,
                          u"             Estorno Registro     1            3,00"_s}));
}

void TestSummary::screenLinesOfAnEmptyBatch()
{
    // An empty batch gives not even the heading.
    QVERIFY(summaryScreenLines({}).isEmpty());
}

void TestSummary::panel_data()
{
    QTest::addColumn<BatchTotals>("totals");
    QTest::addColumn<QStringList>("expected");

    // The panel's order for CAIXA_RESUMO: Estorno, Registros, Saidas, TotalCx, TotalRec.
    QTest::newRow("CAIXA_RESUMO") << sampleCaixaResumo()
                                  << QStringList{u"LblQtdEstorno=2 LblVrEstorno=23,25"_s,
                                                 u"LblQtdRegistros=2 LblVrRegistros=19,34"_s,
                                                 u"LblQtdSaidas=1 LblVrSaidas=30,00"_s,
                                                 u"LblQtdTotalCx=2 LblVrTotalCx=70,50"_s,
                                                 u"LblQtdTotalRec=1 LblVrTotalRec=100,50"_s};
    // The panel picks five of the twelve outputs: Estornos is pair 9, Registros pair 10, Saidas
    // and TotalCx pairs 7 and 8, and TotalRec pair 12.
    QTest::newRow("TOTAL_DISCRIMINADO")
        << distinctFigures(TotalsProcedure::TotalDiscriminado, 0)
        << QStringList{u"LblQtdEstorno=9 LblVrEstorno=9.999,99"_s,
                       u"LblQtdRegistros=10 LblVrRegistros=11.111,10"_s,
                       u"LblQtdSaidas=7 LblVrSaidas=7.777,77"_s, u"LblQtdTotalCx=8 LblVrTotalCx=8.888,88"_s,
                       u"LblQtdTotalRec=12 LblVrTotalRec=13.333,32"_s};
    // The offset of 20 keeps these figures apart from TOTAL_DISCRIMINADO's 1 to 12. Here TotalRec
    // takes pair 3 (23, the "PREF. RENDAS" line in print), and the value label of PrefProt is
    // LblVarPrefProt.
    QTest::newRow("RESUMO_KVL") << distinctFigures(TotalsProcedure::ResumoKvl, 20)
                                << QStringList{u"LblQtdEstorno=22 LblVrEstorno=24.444,42"_s,
                                               u"LblQtdRegistros=21 LblVrRegistros=23.333,31"_s,
                                               u"LblQtdTotalRec=23 LblVrTotalRec=25.555,53"_s,
                                               u"LblQtdPrefProt=24 LblVarPrefProt=26.666,64"_s,
                                               u"LblQtdSaidas=25 LblVrSaidas=27.777,75"_s,
                                               u"LblQtdTotalCx=26 LblVrTotalCx=28.888,86"_s};
}

void TestSummary::panel()
{
    QFETCH(BatchTotals, totals);
    QFETCH(QStringList, expected);
    QCOMPARE(panelAsText(totals), expected);
}

void TestSummary::printout_data()
{
    QTest::addColumn<SummaryKind>("kind");
    QTest::addColumn<bool>("batchClosed");
    QTest::addColumn<BatchTotals>("totals");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray closingTitle = "\033a0*--------- FECHAMENTO TOTAL DO CAIXA ----------*";
    const QByteArray closingEnd = "\033a0*---------- FIM DO FECHAMENTO TOTAL -----------*\n";

    QTest::newRow("partial, CAIXA_RESUMO")
        << SummaryKind::Partial << false << sampleCaixaResumo() << partialCaixaResumoOpenBatch();
    // A partial of a closed batch prints "LOTE FECHADO" right under its title.
    QTest::newRow("partial of a closed batch")
        << SummaryKind::Partial << true << sampleCaixaResumo()
        << expectedPrintout({partialTitle, "\033a0*----------------- LOTE FECHADO ---------------*"},
                            caixaResumoLines(), partialEnd);
    // The closing print comes after the batch was closed: it has no "LOTE FECHADO" line of its own.
    QTest::newRow("closing, TOTAL_DISCRIMINADO")
        << SummaryKind::Closing << true << distinctFigures(TotalsProcedure::TotalDiscriminado, 0)
        << expectedPrintout({closingTitle},
                            {
                                "\033a0Estornos ------->      9                9.999,99",
                                "\033a0Registros ------>     10               11.111,10",
                                "\033a0Total ---------->     11               12.222,21",
                                "\033a0Total Receitas ->     12               13.333,32",
                                rule,
                                "\033a0Abertura - TES ->      1                1.111,11",
                                "\033a0Entradas - TES ->      2                2.222,22",
                                "\033a0Saidas   - TES ->      3                3.333,33",
                                "\033a0Total    - TES ->      4                4.444,44",
                                "\033a0\n",
                                "\033a0Abertura -Caixa->      5                5.555,55",
                                "\033a0Entradas -Caixa->      6                6.666,66",
                                "\033a0Saidas   -Caixa->      7                7.777,77",
                                "\033a0Total    -Caixa->      8                8.888,88",
                            },
                            closingEnd);
    // Even with the batch open, a closing adds no "LOTE FECHADO" line, and RESUMO_KVL prints its
    // pairs in output order, 21 to 26.
    QTest::newRow("closing, RESUMO_KVL")
        << SummaryKind::Closing << false << distinctFigures(TotalsProcedure::ResumoKvl, 20)
        << expectedPrintout({closingTitle},
                            {
                                "\033a0Registros ------>     21               23.333,31",
                                "\033a0Estornos ------->     22               24.444,42",
                                "\033a0PREF. RENDAS --->     23               25.555,53",
                                "\033a0PREF. PROTOC --->     24               26.666,64",
                                "\033a0(PG+DB)--------->     25               27.777,75",
                                "\033a0Total Caixa ---->     26               28.888,86",
                            },
                            closingEnd);
}

void TestSummary::printout()
{
    QFETCH(SummaryKind, kind);
    QFETCH(bool, batchClosed);
    QFETCH(BatchTotals, totals);
    QFETCH(QByteArray, expected);
    // Pins the clock so the footer's date and time match the expected bytes.
    ScopedFixedClock clock(printedAt);

    const QList<PrintPiece> pieces = summaryPrintout(heading(kind, batchClosed), {sampleRows(), totals});
    QCOMPARE(printoutBytes(pieces), expected);
}

void TestSummary::closingEndsWithItsSeal_data()
{
    QTest::addColumn<SummaryKind>("kind");
    QTest::addColumn<QString>("fingerprint");
    QTest::addColumn<QByteArray>("added");

    // The seal text and the perpetual total are right-aligned in the same field width as the
    // totals lines.
    const QByteArray head = "\033a0Selo do Lote --->               0123456789ABCDEF\r\n"
                            "\033a0Total Perpetuo ->                   1.234.567,89\r\n";
    QTest::newRow("closing") << SummaryKind::Closing << QString() << head;
    // A non-empty fingerprint adds a caption line and the fingerprint, indented, after the seal
    // lines; an empty one adds neither.
    QTest::newRow("closing, the key's first")
        << SummaryKind::Closing << u"ABCD 1234 ABCD 1234 ABCD 1234 ABCD 1234"_s
        << head + "\033a0Chave da Estacao (impressao digital):\r\n"
                  "\033a0         ABCD 1234 ABCD 1234 ABCD 1234 ABCD 1234\r\n";
    // A partial summary is no closing: it has no seal to print.
    QTest::newRow("partial") << SummaryKind::Partial << QString() << QByteArray();
}

void TestSummary::closingEndsWithItsSeal()
{
    QFETCH(SummaryKind, kind);
    QFETCH(QString, fingerprint);
    QFETCH(QByteArray, added);
    ScopedFixedClock clock(printedAt);
    CashSummary unsealed{sampleRows(), sampleCaixaResumo(), std::nullopt, std::nullopt};
    // A copy that differs only in seal, so any change in the bytes comes from the seal alone.
    CashSummary sealed = unsealed;
    sealed.seal = PrintedSeal{u"0123456789ABCDEF"_s, money("1234567.89"), fingerprint};

    // Every byte of the printout stays; the seal's lines come after its last.
    const QByteArray before = printoutBytes(summaryPrintout(heading(kind, true), unsealed));
    const QByteArray after = printoutBytes(summaryPrintout(heading(kind, true), sealed));
    QCOMPARE(after, before + added);
    // Splitting on '\n' leaves the '\r' on each line, so the bound is the 3-byte prefix, 48
    // printed characters and that '\r'. The empty piece after the last LF passes as well.
    for (const QByteArray& line : added.split('\n'))
        QVERIFY(line.size() <= 3 + 48 + 1);
}

void TestSummary::procedureByOrganization_data()
{
    QTest::addColumn<QString>("orgCode");
    QTest::addColumn<TotalsProcedure>("partial");
    QTest::addColumn<TotalsProcedure>("closing");
    // Only 0777 differs between the partial and the closing procedure, and the first row, whose
    // code has none of the others' results, expects CAIXA_RESUMO for both.
    QTest::newRow("general rules") << u"9999"_s << TotalsProcedure::CaixaResumo
                                   << TotalsProcedure::CaixaResumo;
    QTest::newRow("0392") << u"0392"_s << TotalsProcedure::TotalDiscriminado
                          << TotalsProcedure::TotalDiscriminado;
    QTest::newRow("0777") << u"0777"_s << TotalsProcedure::CaixaResumo << TotalsProcedure::TotalDiscriminado;
    QTest::newRow("3248") << u"3248"_s << TotalsProcedure::ResumoKvl << TotalsProcedure::ResumoKvl;
}

void TestSummary::procedureByOrganization()
{
    QFETCH(QString, orgCode);
    QFETCH(TotalsProcedure, partial);
    QFETCH(TotalsProcedure, closing);
    QCOMPARE(partialSummaryTotals(orgCode), partial);
    QCOMPARE(closingSummaryTotals(orgCode), closing);
}

// Receipts stored in a demo database come back as the rows and totals the text tests use, and the
// partial summary reaches the printer as one job.
void TestSummary::readsTheBatchFromTheDatabase()
{
    TestDatabase t(TestDatabase::Content::Demo);
    Database& db = t.db();
    const BatchKey key{1, 2, batchDay};
    // The batch goes in with situation 'A', and isBatchClosed reports it open until this turns to
    // 'F' below.
    db.exec(u"INSERT INTO caixa_lotes VALUES (1, 2, '2024-05-02', '08:00:00', 'A', null, null, null)"_s);
    addSampleReceipts(db);
    SummaryReader reader(db);

    const CashSummary summary = reader.summary(key, TotalsProcedure::CaixaResumo);
    // Also proves that operator 1's receipt of 55 stays out of the rows.
    QCOMPARE(rowsAsText(summary.rows), rowsAsText(sampleRows()));
    QCOMPARE(panelAsText(summary.totals), panelAsText(sampleCaixaResumo()));
    // From these receipts TOTAL_DISCRIMINADO gives the same panel as CAIXA_RESUMO.
    QCOMPARE(
        panelAsText(reader.totals(key, TotalsProcedure::TotalDiscriminado)),
        (QStringList{u"LblQtdEstorno=2 LblVrEstorno=23,25"_s, u"LblQtdRegistros=2 LblVrRegistros=19,34"_s,
                     u"LblQtdSaidas=1 LblVrSaidas=30,00"_s, u"LblQtdTotalCx=2 LblVrTotalCx=70,50"_s,
                     u"LblQtdTotalRec=1 LblVrTotalRec=100,50"_s}));
    // RESUMO_KVL gives the same figures in its own order, with PrefProt at zero quantity and 0,00.
    QCOMPARE(
        panelAsText(reader.totals(key, TotalsProcedure::ResumoKvl)),
        (QStringList{u"LblQtdEstorno=2 LblVrEstorno=23,25"_s, u"LblQtdRegistros=2 LblVrRegistros=19,34"_s,
                     u"LblQtdTotalRec=1 LblVrTotalRec=100,50"_s, u"LblQtdPrefProt=0 LblVarPrefProt=0,00"_s,
                     u"LblQtdSaidas=1 LblVrSaidas=30,00"_s, u"LblQtdTotalCx=2 LblVrTotalCx=70,50"_s}));
    QVERIFY(!reader.isBatchClosed(key));

    // LPT1 is mapped to a file in a temporary directory, so the printed bytes can be read back.
    QTemporaryDir dir;
    const QString printer = dir.filePath(u"lpt1"_s);
    PrinterPortMap ports;
    ports.setPath(u"LPT1"_s, printer);
    {
        // The clock is scoped to the print alone and released before the file is read.
        ScopedFixedClock clock(printedAt);
        printSummary(ports, u"LPT1"_s, heading(SummaryKind::Partial, reader.isBatchClosed(key)), summary);
    }
    QCOMPARE(readFile(printer), partialCaixaResumoOpenBatch());

    db.exec(u"UPDATE caixa_lotes SET clo_situacao = 'F' WHERE clo_caixa = 1 AND clo_operador = 2"_s);
    QVERIFY(reader.isBatchClosed(key));
    // A key with 3 where operator 2 stood finds none of the receipts, so no rows.
    QVERIFY(reader.rows({1, 3, batchDay}).isEmpty());
}

// Runs without a GUI application, since nothing here shows a window.
QTEST_GUILESS_MAIN(TestSummary)
#include "tst_summary.moc"
