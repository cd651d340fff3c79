#include "TestDatabase.h"
#include "registers/RegisterTesting.h"
#include "registers/ShownWindow.h"

#include "closing/UResumoCaixa.h"
#include "closing/summary/SummaryReader.h"
#include "common/Clock.h"
#include "common/PrinterPort.h"
#include "data/Database.h"
#include "data/SessionSettings.h"
#include "ui/Messages.h"

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

using namespace orv;
using namespace orv::closing;
using namespace Qt::StringLiterals;
using orv::test::ShownWindow;
using orv::test::TestDatabase;

Q_DECLARE_METATYPE(orv::BatchKey)

namespace {

const QDate batchDay(2024, 5, 2);
const BatchKey batch{1, 2, batchDay};
const QString operatorName = u"JOSÉ CARLOS PEREIRA"_s;
const QByteArray closedLine = "\033a0*----------------- LOTE FECHADO ---------------*";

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

const QStringList figureLabels{
    u"LblQtdEstorno"_s, u"LblVrEstorno"_s,  u"LblQtdRegistros"_s, u"LblVrRegistros"_s, u"LblQtdSaidas"_s,
    u"LblVrSaidas"_s,   u"LblQtdTotalCx"_s, u"LblVrTotalCx"_s,    u"LblQtdTotalRec"_s, u"LblVrTotalRec"_s};

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct Fixture
{
    TestDatabase t{TestDatabase::Content::Demo};
    QTemporaryDir dir;
    QString printer = dir.filePath(u"lpt1"_s);
    SessionSettings session;
    ScriptedMessages messages;
    std::optional<ShownWindow<TfrmResumoCaixa>> shown;

    explicit Fixture(bool withReceipts = true)
    {
        session.orgCode = u"9999"_s;
        session.orgAcronym = u"PMC"_s;
        session.printerPort = u"LPT1"_s;
        t.db().exec(
            u"INSERT INTO caixa_lotes VALUES (1, 2, '2024-05-02', '08:00:00', 'A', null, null, null)"_s);
        if (withReceipts)
            addReceipts(t.db());
    }
    PrinterPortMap ports(const QString& path) const
    {
        PrinterPortMap map;
        map.setPath(u"LPT1"_s, path);
        return map;
    }
    TfrmResumoCaixa& open(const BatchKey& key = batch) { return openOn(key, printer); }
    TfrmResumoCaixa& openOn(const BatchKey& key, const QString& printerPath)
    {
        shown.emplace(t.db(), session, ports(printerPath), key, operatorName);
        if (!shown->active)
            qFatal("the summary window did not become active");
        return *shown->window;
    }
    QString boxText() const { return shown->child<QTextEdit>("RichEdit1")->toPlainText(); }
    QStringList figures() const
    {
        QStringList texts;
        for (const QString& name : figureLabels)
            texts << shown->window->findChild<QLabel*>(name)->text();
        return texts;
    }
    QPushButton* imprimir() const { return shown->button("BtnImprimir"); }
    QPushButton* fechar() const { return shown->button("BtnFechar"); }
};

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
};

void TstResumoCaixa::showsTheBatch_data()
{
    QTest::addColumn<bool>("withReceipts");
    QTest::addColumn<BatchKey>("key");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("figures");
    QTest::addColumn<bool>("printable");

    const QStringList blank(figureLabels.size());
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
    QTest::newRow("no receipts yet") << false << batch << QStringList{}
                                     << QStringList{u"0"_s,    u"0,00"_s, u"0"_s,    u"0,00"_s, u"0"_s,
                                                    u"0,00"_s, u"0"_s,    u"0,00"_s, u"0"_s,    u"0,00"_s}
                                     << true;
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

    Fixture f(withReceipts);
    f.open(key);
    QCOMPARE(f.boxText(), lines.join(u'\n'));
    QCOMPARE(f.figures(), figures);
    QCOMPARE(f.imprimir()->isEnabled(), printable);
    if (printable)
        QCOMPARE(QApplication::focusWidget(), f.imprimir());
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
    Fixture f;
    const CashSummary whenShown = SummaryReader(f.t.db()).summary(batch, TotalsProcedure::CaixaResumo);
    f.open();
    addReceipt(f.t.db(), 6, 2, "N", "1.00");
    if (closed)
        f.t.db().exec(u"UPDATE caixa_lotes SET clo_situacao = 'F'"_s);

    const QDateTime printedAt(QDate(2024, 5, 3), QTime(18, 2, 7));
    ScopedFixedClock clock(printedAt);
    f.messages.queueAnswer(MsgButton::Yes);
    QTest::mouseClick(f.imprimir(), Qt::LeftButton);

    QCOMPARE(f.messages.texts(), QStringList{u"Imprimir o resumo parcial?"_s});
    QCOMPARE(f.messages.boxes().first().icon, MsgIcon::Question);
    const QByteArray printed = readFile(f.printer);
    const PrintoutHeading heading{SummaryKind::Partial, closed, u"PMC"_s, batchDay, 1, 2, operatorName};
    QCOMPARE(printed, printoutBytes(summaryPrintout(heading, whenShown)));
    QVERIFY(printed.contains("\033a0PMC-02/05/2024-0000-0001-0002-JOS\xC9 CARLOS PEREIRA\r\n"));
    QCOMPARE(printed.contains(closedLine), closed);
    QCOMPARE(QApplication::focusWidget(), f.fechar());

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
    Fixture f;
    f.open();
    f.messages.queueAnswer(MsgButton::No);
    QTest::mouseClick(f.imprimir(), Qt::LeftButton);

    QCOMPARE(f.messages.texts(), QStringList{u"Imprimir o resumo parcial?"_s});
    QVERIFY(!QFile::exists(f.printer));
    QCOMPARE(QApplication::focusWidget(), f.fechar());
    QVERIFY(f.shown->window->isVisible());
}

// A printer that cannot be reached is said so, and the window stays for another try.
void TstResumoCaixa::printerFailureIsReported()
{
    Fixture f;
    const QString unreachable = f.dir.filePath(u"missing/lpt1"_s);
    f.openOn(batch, unreachable);
    f.messages.queueAnswer(MsgButton::Yes);
    QTest::mouseClick(f.imprimir(), Qt::LeftButton);

    QCOMPARE(f.messages.boxes().size(), 2);
    const ScriptedMessages::Box& failure = f.messages.boxes().last();
    QCOMPARE(failure.icon, MsgIcon::Error);
    QVERIFY2(failure.text.startsWith(u"Não foi possível imprimir.\r\rOcorreu o seguinte erro:\r"
                                     "Porta da impressora LPT1 ("_s +
                                     unreachable + u"): "_s),
             qPrintable(failure.text));
    QCOMPARE(QApplication::focusWidget(), f.fechar());
    QVERIFY(f.shown->window->isVisible());
}

ORV_REGISTER_TEST_MAIN(TstResumoCaixa)
#include "tst_resumocaixa.moc"
