/*
 * Drives the cash summary windows, the standard one and the variant opened for organization 3248,
 * against a demo database. The tests check the lines, figures and totals panel read when a window
 * opens, the print question, the exact bytes written to the printer and the report of an
 * unreachable printer. Fixture owns the database with its batch row, a temporary directory whose
 * lpt1 file the LPT1 port maps to, the session settings, the scripted message answers and the
 * window. The window is built only by open or openOn, so rows a test adds before opening are read,
 * and rows added after opening show that printing uses what was shown.
 */
#include "TestDatabase.h"
#include "TestFiles.h"
#include "registers/RegisterTesting.h"
#include "registers/ShownWindow.h"

#include "closing/UResumoCaixa.h"
#include "closing/UResumoCaixaKVL.h"
#include "closing/summary/SummaryReader.h"
#include "common/Clock.h"
#include "common/PrinterPort.h"
#include "data/Database.h"
#include "data/SessionSettings.h"
#include "ui/Messages.h"

#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

using namespace orv;
using namespace orv::closing;
using namespace Qt::StringLiterals;
using orv::test::readAll;
using orv::test::ShownWindow;
using orv::test::TestDatabase;

// Lets BatchKey serve as a QTest data column in showsTheBatch_data.
Q_DECLARE_METATYPE(orv::BatchKey)

namespace {

const QDate batchDay(2024, 5, 2);
const BatchKey batch{1, 2, batchDay};
const QString operatorName = u"JOSÉ CARLOS PEREIRA"_s;
// The line a printout carries when the batch was closed before printing. printsWhatWasShown
// expects it present exactly when its closed flag is set.
const QByteArray closedLine = "\033a0*----------------- LOTE FECHADO ---------------*";

// Writes the same amount to cla_valor and cla_vr_total. When given, reversal names the paired
// entry: addReceipts makes sequences 2 and 3 point at each other.
void addReceipt(Database& db, int sequence, int revenue, const char* movement, const char* total,
                std::optional<int> reversal = std::nullopt)
{
    db.exec(
        u"INSERT INTO caixa_lancamentos (cla_caixa, cla_operador, cla_data, cla_sequencia, cla_receita, "
        "cla_operacao, cla_movimento, cla_valor, cla_vr_total, cla_estorno) VALUES (:p_caixa, :p_operador, "
        ":p_data, :p_sequencia, :p_receita, 'CB', :p_movimento, :p_total, :p_total, :p_estorno)"_s,
        {{"p_caixa", batch.desk},
         {"p_operador", batch.operatorCode},
         {"p_data", batch.date},
         {"p_sequencia", sequence},
         {"p_receita", revenue},
         {"p_movimento", movement},
         {"p_total", Money::parse(QString::fromLatin1(total)).value()},
         {"p_estorno", reversal}});
}

// Revenue 2: two entries, the second reversed, and a registration; revenue 5: a registration only.
void addReceipts(Database& db)
{
    addReceipt(db, 1, 2, "N", "100.50");
    addReceipt(db, 2, 2, "N", "20.25", 3);
    addReceipt(db, 3, 2, "E", "20.25", 2);
    addReceipt(db, 4, 2, "R", "7.00");
    addReceipt(db, 5, 5, "R", "12.34");
}

// Besides addReceipts: the treasury's fund in and out, a payment, and two protocol slips.
void addMovements(Database& db)
{
    // Worked figures: revenue 12 adds 50.00 in, revenue 15 adds 30.00 out, revenue 14 adds 5.00
    // out and revenue 20 adds 15.00 + 3.50 = 18.50 in. Together with addReceipts, the standard
    // summary shows Saídas 2 for 35,00 and Total Receitas 4 for 100,50 + 50,00 + 18,50 = 169,00.
    // Total em Caixa is 169,00 − 35,00 = 134,00 over 6 entries.
    addReceipt(db, 6, 12, "N", "50.00");
    addReceipt(db, 7, 15, "N", "30.00");
    addReceipt(db, 8, 14, "N", "5.00");
    addReceipt(db, 9, 20, "N", "15.00");
    addReceipt(db, 10, 20, "N", "3.50");
}

// figures() reads these labels in this order, as a count then a value for each of the five
// figures. The expected lists in showsTheBatch_data follow the same order.
const QStringList figureLabels{
    u"LblQtdEstorno"_s, u"LblVrEstorno"_s,  u"LblQtdRegistros"_s, u"LblVrRegistros"_s, u"LblQtdSaidas"_s,
    u"LblVrSaidas"_s,   u"LblQtdTotalCx"_s, u"LblVrTotalCx"_s,    u"LblQtdTotalRec"_s, u"LblVrTotalRec"_s};

template <typename Window> struct Fixture
{
    TestDatabase t{TestDatabase::Content::Demo};
    QTemporaryDir dir;
    QString printer = dir.filePath(u"lpt1"_s);
    SessionSettings session;
    ScriptedMessages messages;
    std::optional<ShownWindow<Window>> shown;

    // withReceipts false leaves the batch with no entries. orgCode chooses the organization whose
    // totals procedure the window uses.
    explicit Fixture(bool withReceipts = true, const QString& orgCode = u"9999"_s)
    {
        session.orgCode = orgCode;
        session.orgAcronym = u"PMC"_s;
        // The session names port LPT1. ports() maps that port to a file path, so printing writes
        // into the temporary directory unless openOn gives another path.
        session.printerPort = u"LPT1"_s;
        t.db().exec(
            u"INSERT INTO caixa_lotes VALUES (1, 2, '2024-05-02', '08:00:00', 'A', null, null, null)"_s);
        if (withReceipts)
            addReceipts(t.db());
    }
    // Maps LPT1 to the given path. printerFailureIsReported uses this to point the port into a
    // directory that does not exist.
    PrinterPortMap ports(const QString& path) const
    {
        PrinterPortMap map;
        map.setPath(u"LPT1"_s, path);
        return map;
    }
    Window& open(const BatchKey& key = batch) { return openOn(key, printer); }
    Window& openOn(const BatchKey& key, const QString& printerPath)
    {
        // emplace replaces any earlier window. qFatal stops the whole run, since no check means
        // anything without an active window.
        shown.emplace(t.db(), session, ports(printerPath), key, operatorName);
        if (!shown->active)
            qFatal("the summary window did not become active");
        return *shown->window;
    }
    QString boxText() const { return shown->template child<QTextEdit>("RichEdit1")->toPlainText(); }
    QStringList figures() const
    {
        QStringList texts;
        for (const QString& name : figureLabels)
            texts << shown->window->template findChild<QLabel*>(name)->text();
        return texts;
    }
    QPushButton* imprimir() const { return shown->button("BtnImprimir"); }
    QPushButton* fechar() const { return shown->button("BtnFechar"); }
    // The totals panel line by line, left column | right column: each figure's caption, then its labels by
    // name with their texts; a bold figure is starred, the rule is "----".
    QStringList panel() const
    {
        const auto* grid = qobject_cast<QGridLayout*>(shown->template child<QWidget>("PnlValores")->layout());
        QStringList lines;
        for (int row = 0; row < grid->rowCount(); ++row) {
            QStringList sides;
            // The left side occupies grid columns 0 to 2 and the right side columns 4 to 6; column
            // 3 is never read. A row that has only a right side comes out as " | Saídas: ...",
            // because the empty left side joins to nothing.
            for (int column : {0, 4}) {
                QStringList cells;
                const QWidget* previous = nullptr;
                for (int at = column; at < column + 3; ++at) {
                    QLayoutItem* item = grid->itemAtPosition(row, at);
                    QWidget* widget = item ? item->widget() : nullptr;
                    // itemAtPosition returns a spanning widget at every column it covers. Skipping
                    // a repeat of the previous widget lists it once.
                    if (widget == previous)
                        continue; // the rule spans the side
                    previous = widget;
                    if (auto* label = qobject_cast<QLabel*>(widget))
                        cells << (label->objectName().isEmpty() ? QString() : label->objectName() + u'=') +
                                     label->text() + (label->font().bold() ? u"*"_s : QString());
                    else if (widget)
                        cells << u"----"_s;
                }
                sides << cells.join(u' ');
            }
            lines << sides.join(u" | "_s);
        }
        return lines;
    }
};

using StandardFixture = Fixture<TfrmResumoCaixa>;
using KvlFixture = Fixture<TfrmResumoCaixaKVL>;

} // namespace

class TstResumoCaixa : public QObject
{
    Q_OBJECT

private slots:
    void showsTheBatch_data();
    void showsTheBatch();
    void printsWhatWasShown_data();
    void printsWhatWasShown();
    void answeringNoPrintsNothing();
    void printerFailureIsReported();
    void showsTheOrganizationsTotals_data();
    void showsTheOrganizationsTotals();
    void kvlPrintsItsOwnTotals();
};

void TstResumoCaixa::showsTheBatch_data()
{
    QTest::addColumn<bool>("withReceipts");
    QTest::addColumn<BatchKey>("key");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("figures");
    QTest::addColumn<bool>("printable");

    // Ten empty strings, one per figure label, for a window opened without a valid batch.
    const QStringList blank(figureLabels.size());
    // Worked figures: the two normal revenue-2 entries, 100.50 + 20.25, give IPTU 2 for 120,75.
    // The reversal adds Estorno 1 for 20,25, and Registros are 7,00 + 12,34 = 19,34. Total em
    // Caixa is 120,75 − 20,25 = 100,50 over 1 entry. Revenue 5, which has only a registration,
    // lists 0,00.
    QTest::newRow("receipts") << true << batch
                              << QStringList{
                                     u"  REC DESCRIÇÃO            E/S  QTD           VALOR SIGLA MOV"_s,
                                     u""_s,
                                     u"    2 IPTU                  E     2          120,75 IPTU   N"_s,
                                     u"                      Estorno     1           20,25"_s,
                                     u"                     Registro     1            7,00"_s,
                                     u"    5 CORREÇÃO MONETÁRIA    E     1            0,00 CORR   R"_s,
                                     u"                     Registro     1           12,34"_s,
                                 }
                              << QStringList{u"1"_s, u"20,25"_s,  u"2"_s, u"19,34"_s,  u"0"_s,
                                             u"0,00"_s, u"1"_s, u"100,50"_s, u"1"_s, u"100,50"_s}
                              << true;
    // An empty batch still shows zeros and stays printable; only a batch with a missing key field
    // disables Imprimir.
    QTest::newRow("no receipts yet") << false << batch << QStringList{}
                                     << QStringList{u"0"_s,    u"0,00"_s, u"0"_s,    u"0,00"_s, u"0"_s,
                                                    u"0,00"_s, u"0"_s,    u"0,00"_s, u"0"_s,    u"0,00"_s}
                                     << true;
    // A zero desk, a zero operator or a null date each leave the box and the labels empty and
    // disable Imprimir.
    QTest::newRow("no desk") << true << BatchKey{0, 2, batchDay} << QStringList{} << blank << false;
    QTest::newRow("no operator") << true << BatchKey{1, 0, batchDay} << QStringList{} << blank << false;
    QTest::newRow("no date") << true << BatchKey{1, 2, QDate()} << QStringList{} << blank << false;
}

// The lines and totals are the database's, read once when the window opens; without a batch nothing is.
void TstResumoCaixa::showsTheBatch()
{
    QFETCH(bool, withReceipts);
    QFETCH(BatchKey, key);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, figures);
    QFETCH(bool, printable);

    StandardFixture f(withReceipts);
    f.open(key);
    QCOMPARE(f.boxText(), lines.join(u'\n'));
    QCOMPARE(f.figures(), figures);
    QCOMPARE(f.imprimir()->isEnabled(), printable);
    // Focus is checked only when Imprimir is enabled, because a disabled button cannot take focus.
    if (printable)
        QCOMPARE(QApplication::focusWidget(), f.imprimir());
    // No row, not even one with an invalid key, may raise a message box.
    QVERIFY(f.messages.boxes().isEmpty());
}

void TstResumoCaixa::printsWhatWasShown_data()
{
    QTest::addColumn<bool>("closed");
    QTest::newRow("open batch") << false;
    QTest::newRow("closed batch") << true;
}

// The printout carries the figures read when the window opened, even after the batch has moved on, and says
// so when the batch has been closed meanwhile.
void TstResumoCaixa::printsWhatWasShown()
{
    QFETCH(bool, closed);
    StandardFixture f;
    // The summary is read before the window opens and before receipt 6 exists. The 1.00 added
    // afterwards would change a fresh read, so matching whenShown proves the printout uses what
    // the window read at opening.
    const CashSummary whenShown = SummaryReader(f.t.db()).summary(batch, TotalsProcedure::CaixaResumo);
    f.open();
    addReceipt(f.t.db(), 6, 2, "N", "1.00");
    // The batch is closed after the window has opened. The expected closedLine shows that the
    // batch's situation is read again at print time, while the figures are not.
    if (closed)
        f.t.db().exec(u"UPDATE caixa_lotes SET clo_situacao = 'F'"_s);

    const QDateTime printedAt(QDate(2024, 5, 3), QTime(18, 2, 7));
    // The fixed time fills the printout's date and hour. It lasts only while clock is in scope.
    ScopedFixedClock clock(printedAt);
    f.messages.queueAnswer(MsgButton::Yes);
    QTest::mouseClick(f.imprimir(), Qt::LeftButton);

    QCOMPARE(f.messages.texts(), QStringList{u"Imprimir o resumo parcial?"_s});
    QCOMPARE(f.messages.boxes().first().icon, MsgIcon::Question);
    const QByteArray printed = readAll(f.printer);
    const PrintoutHeading heading{SummaryKind::Partial, closed, u"PMC"_s, batchDay, 1, 2, operatorName};
    // The expected bytes are built from the same heading and whenShown summary, so the comparison
    // covers the whole printout, byte for byte.
    QCOMPARE(printed, printoutBytes(summaryPrintout(heading, whenShown)));
    // Desk 1 and operator 2 appear as 0001 and 0002. The É of the name is the single byte \xC9, so
    // the printout is Latin-1 encoded.
    QVERIFY(printed.contains("\033a0PMC-02/05/2024-0000-0001-0002-JOS\xC9 CARLOS PEREIRA\r\n"));
    QCOMPARE(printed.contains(closedLine), closed);
    QCOMPARE(QApplication::focusWidget(), f.fechar());

    // The summary lines and the batch situation must come from these exact prepared statements,
    // newlines included. On failure, every prepared statement is printed.
    const QStringList prepared = orv::test::preparedStatements(f.t.db());
    for (const QString& statement :
         {u"SELECT c.*, r.cr_nome, r.cr_sigla, r.cr_tipo FROM caixa_resumo_lanctos c, caixa_receitas r\n"
          "WHERE c.car_caixa=? AND c.car_operador=? AND c.car_data = ? AND c.car_receita=r.cr_cod\n"
          "ORDER BY car_receita, car_seq_mov"_s,
          u"SELECT clo_caixa, clo_operador, clo_data, clo_situacao FROM caixa_lotes WHERE clo_caixa=? AND "
          "clo_operador=? AND clo_data=?"_s})
        QVERIFY2(prepared.contains(statement), qPrintable(prepared.join(u"\n--\n"_s)));
}

void TstResumoCaixa::answeringNoPrintsNothing()
{
    StandardFixture f;
    f.open();
    f.messages.queueAnswer(MsgButton::No);
    QTest::mouseClick(f.imprimir(), Qt::LeftButton);

    QCOMPARE(f.messages.texts(), QStringList{u"Imprimir o resumo parcial?"_s});
    // With No, the printer file is never created.
    QVERIFY(!QFile::exists(f.printer));
    QCOMPARE(QApplication::focusWidget(), f.fechar());
    QVERIFY(f.shown->window->isVisible());
}

// A printer that cannot be reached is said so, and the window stays for another try.
void TstResumoCaixa::printerFailureIsReported()
{
    StandardFixture f;
    // The directory "missing" is never created, so opening this path fails.
    const QString unreachable = f.dir.filePath(u"missing/lpt1"_s);
    f.openOn(batch, unreachable);
    f.messages.queueAnswer(MsgButton::Yes);
    QTest::mouseClick(f.imprimir(), Qt::LeftButton);

    // Two boxes: the print question, then the error.
    QCOMPARE(f.messages.boxes().size(), 2);
    const ScriptedMessages::Box& failure = f.messages.boxes().last();
    QCOMPARE(failure.icon, MsgIcon::Error);
    // The message uses \r as its line break. The text after ": " is the system's error and varies,
    // so only the prefix is compared.
    QVERIFY2(failure.text.startsWith(u"Não foi possível imprimir.\r\rOcorreu o seguinte erro:\r"
                                     "Porta da impressora LPT1 ("_s +
                                     unreachable + u"): "_s),
             qPrintable(failure.text));
    QCOMPARE(QApplication::focusWidget(), f.fechar());
    QVERIFY(f.shown->window->isVisible());
}

void TstResumoCaixa::showsTheOrganizationsTotals_data()
{
    QTest::addColumn<QString>("orgCode");
    QTest::addColumn<bool>("kvl");
    QTest::addColumn<QStringList>("panel");

    // With addMovements: Saídas 2 for 35,00 (30,00 + 5,00), Total em Caixa 6 for 134,00 and Total
    // Receitas 4 for 169,00.
    const QStringList caixaResumo{
        u"Estornos: LblQtdEstorno=1 LblVrEstorno=20,25 | Registros: LblQtdRegistros=2 LblVrRegistros=19,34"_s,
        u" | Saídas: LblQtdSaidas=2 LblVrSaidas=35,00"_s, u" | ----"_s,
        u" | Total em Caixa:* LblQtdTotalCx=6* LblVrTotalCx=134,00*"_s,
        u" | Total Receitas:* LblQtdTotalRec=4* LblVrTotalRec=169,00*"_s};
    QTest::newRow("standard organization: CAIXA_RESUMO") << u"9999"_s << false << caixaResumo;
    // For 0392, Saídas count only the 5,00 payment. Total em Caixa 4 for 114,00 is 134,00 without
    // the fund's 50,00 in and 30,00 out.
    QTest::newRow("0392: TOTAL_DISCRIMINADO")
        << u"0392"_s << false
        << QStringList{u"Estornos: LblQtdEstorno=1 LblVrEstorno=20,25 | Registros: LblQtdRegistros=2 "
                       "LblVrRegistros=19,34"_s,
                       u" | Saídas: LblQtdSaidas=1 LblVrSaidas=5,00"_s, u" | ----"_s,
                       u" | Total em Caixa:* LblQtdTotalCx=4* LblVrTotalCx=114,00*"_s,
                       u" | Total Receitas:* LblQtdTotalRec=4* LblVrTotalRec=169,00*"_s};
    // The standard window has no place for the protocol slips: opened for 3248 all the same, it shows what
    // it shows every organization but 0392.
    QTest::newRow("3248 in the standard window: CAIXA_RESUMO") << u"3248"_s << false << caixaResumo;
    // For 3248, PREF. RENDAS 2 for 150,50 is 100,50 + 50,00, and PREF. PROT. 2 for 18,50 is the
    // two protocol slips. The grand total stays 134,00.
    QTest::newRow("3248: RESUMO_KVL")
        << u"3248"_s << true
        << QStringList{u"Estornos: LblQtdEstorno=1 LblVrEstorno=20,25 | PREF. RENDAS: LblQtdTotalRec=2 "
                       "LblVrTotalRec=150,50"_s,
                       u"Registros: LblQtdRegistros=2 LblVrRegistros=19,34 | PREF. PROT.: LblQtdPrefProt=2 "
                       "LblVarPrefProt=18,50"_s,
                       u" | (PG+DB): LblQtdSaidas=2 LblVrSaidas=35,00"_s, u" | ----"_s,
                       u" | Total em Caixa:* LblQtdTotalCx=6* LblVrTotalCx=134,00*"_s};
}

// Each window shows its procedure's figures in its own labels, each beside its caption and on its side.
void TstResumoCaixa::showsTheOrganizationsTotals()
{
    QFETCH(QString, orgCode);
    QFETCH(bool, kvl);
    QFETCH(QStringList, panel);

    // A generic lambda, since the two fixtures are distinct types and the same checks must run on
    // either.
    const auto check = [&](auto& f) {
        addMovements(f.t.db());
        f.open();
        QCOMPARE(f.panel(), panel);
        // The box text is derived from SummaryReader's rows through summaryScreenLines, so it must
        // match what the screen formatting produces from the database.
        QCOMPARE(f.boxText(), summaryScreenLines(SummaryReader(f.t.db()).rows(batch)).join(u'\n'));
        QCOMPARE(QApplication::focusWidget(), f.imprimir());
        QVERIFY(f.messages.boxes().isEmpty());
    };
    if (kvl) {
        KvlFixture f(true, orgCode);
        check(f);
        QCOMPARE(f.shown->window->objectName(), u"frmResumoCaixaKVL"_s);
        // The 3248 window opens as a tool window, while the standard one is a dialog.
        QCOMPARE(f.shown->window->windowType(), Qt::Tool);
        QCOMPARE(f.shown->window->windowTitle(), u"ORV - Resumo parcial do caixa"_s);
    } else {
        StandardFixture f(true, orgCode);
        check(f);
        QCOMPARE(f.shown->window->windowType(), Qt::Dialog);
    }
}

// The 3248 summary prints the rows and its own totals, in its own order, from what it showed.
void TstResumoCaixa::kvlPrintsItsOwnTotals()
{
    KvlFixture f(true, u"3248"_s);
    addMovements(f.t.db());
    f.open();
    // A 1.00 protocol slip added after opening. The printout below still shows PROT 2 for 18,50,
    // proving it prints what was shown.
    addReceipt(f.t.db(), 11, 20, "N", "1.00");

    ScopedFixedClock clock(QDateTime(QDate(2024, 5, 3), QTime(18, 2, 7)));
    f.messages.queueAnswer(MsgButton::Yes);
    QTest::mouseClick(f.imprimir(), Qt::LeftButton);

    QCOMPARE(f.messages.texts(), QStringList{u"Imprimir o resumo parcial?"_s});
    // Every line starts with the same escape sequence and ends with \r\n, except the last, which
    // ends with \n alone. Descriptions lose their accents and are cut to fit, so CORREÇÃO
    // MONETÁRIA prints as "CORRECAO MONETA". The date and hour come from the fixed clock.
    QCOMPARE(readAll(f.printer), QByteArray("\033a0*----------- RESUMO PARCIAL DO CAIXA ----------*\r\n"
                                            "\033a0PMC-02/05/2024-0000-0001-0002-JOS\xC9 CARLOS PEREIRA\r\n"
                                            "\033a0\n\r\n"
                                            "\033a0 COD DESCRICAO       E/S QTD          VALOR  REC\r\n"
                                            "\033a0   2 IPTU             E    2         120,75 IPTU\r\n"
                                            "\033a0                Estorno    1          20,25\r\n"
                                            "\033a0               Registro    1           7,00\r\n"
                                            "\033a0   5 CORRECAO MONETA  E    1           0,00 CORR\r\n"
                                            "\033a0               Registro    1          12,34\r\n"
                                            "\033a0  12 FUNDO DE CAIXA   E    1          50,00 FCTE\r\n"
                                            "\033a0  14 PAGAMENTOS DIVE  S    1           5,00 PGDV\r\n"
                                            "\033a0  15 RETIRADA PARA T  S    1          30,00 RETT\r\n"
                                            "\033a0  20 TAXAS DE PROTOC  E    2          18,50 PROT\r\n"
                                            "\033a0------------------------------------------------\r\n"
                                            "\033a0Registros ------>      2                   19,34\r\n"
                                            "\033a0Estornos ------->      1                   20,25\r\n"
                                            "\033a0PREF. RENDAS --->      2                  150,50\r\n"
                                            "\033a0PREF. PROTOC --->      2                   18,50\r\n"
                                            "\033a0(PG+DB)--------->      2                   35,00\r\n"
                                            "\033a0Total Caixa ---->      6                  134,00\r\n"
                                            "\033a0------------------------------------------------\r\n"
                                            "\033a0*------ Data: 03/05/2024  Hora: 18:02:07 ------*\r\n"
                                            "\033a0*------------ FIM DO RESUMO PARCIAL -----------*\n"));
    QCOMPARE(QApplication::focusWidget(), f.fechar());
}

ORV_REGISTER_TEST_MAIN(TstResumoCaixa)
#include "tst_resumocaixa.moc"
