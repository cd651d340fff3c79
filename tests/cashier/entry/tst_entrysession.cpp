// The entry session without a window: the batch life cycle, recording, payment and change, accumulation,
// reversal and correction, checked through the stored rows, the printer's bytes and the daily log.

#include "EntryStation.h"
#include "TcpRelay.h"
#include "TestServer.h"
#include "cashier/printer/Printouts.h"
#include "data/SchemaScript.h"

#include <QTest>
#include <QThread>

using namespace orv;
using namespace orv::cashier;
using namespace orv::test;

namespace {

// Every printed line in the expected bytes starts with this code. `feed` is the same code followed
// by a bare newline, and it closes a run of authentication copies.
const QByteArray esc0("\033a0");
const QByteArray feed("\033a0\n");
const QString confirmOpening = QStringLiteral("Confirma a ABERTURA?");
const QString anotherCopy = QStringLiteral("Deseja autenticar outra via do documento?");

// Builds the expected authentication text for the fixed clock. The sequence is zero-padded to four
// digits and the amount is right-aligned in 13 characters. For example, authLine(1, 'N', "123,45")
// gives "PMC -011226-10:30-0001-01-02-N" followed by seven spaces, "123,45" and " IPTU".
QString authLine(int sequence, char letter, const QString& amount)
{
    return QStringLiteral("PMC -011226-10:30-%1-01-02-%2%3 IPTU")
        .arg(QString::number(sequence).rightJustified(4, u'0'), QChar::fromLatin1(letter),
             amount.rightJustified(13));
}

// One authentication copy as the printer receives it: the line after "\033a1" ended by "\r\003",
// then two line prefixes, the same line again with "\r\003", and a CRLF.
QByteArray copy(const QString& line)
{
    return "\033a1" + line.toLatin1() + "\r\003" + esc0 + esc0 + line.toLatin1() + "\r\003\r\n";
}

} // namespace

class TstEntrySession : public QObject
{
    Q_OBJECT

private slots:
    void phasesOfTheStandardSession();
    void phasesOfTheClientVariantSession();
    void openingABatch_data();
    void openingABatch();
    void batchMarkedElsewhereIsRefused();
    void closedBatchIsOnlyViewed();
    void leavingAndClosing();
    void recordingStoresPrintsAndLogs_data();
    void recordingStoresPrintsAndLogs();
    void paymentAndChange_data();
    void paymentAndChange();
    void newReceiptDuringThePaymentFinishesIt_data();
    void newReceiptDuringThePaymentFinishesIt();
    void receiptNeverLoggedIsLoggedLateOnResuming();
    void receiptCutOffByALostConnectionIsStoredOnce_data();
    void receiptCutOffByALostConnectionIsStoredOnce();
    void accumulation_data();
    void accumulation();
    void accumulationRefusedOutsideAnOpenBatch();
    void accumulationStartedDuringAPaymentLeavesF9Working();
    void leavingABrowsedBatchForgetsTheQuery();
    void reversal_data();
    void reversal();
    void correctionRewritesTheDetailPage();
    void typedLineStoredAsItsCode();
};

void TstEntrySession::receiptCutOffByALostConnectionIsStoredOnce_data()
{
    // Where the relay cuts the link. Before the large request, the insert never reaches the
    // server. After it, the commit happens but its answer is lost. storedBeforeTheCut is what the
    // server holds in each case.
    QTest::addColumn<int>("cut");
    QTest::addColumn<bool>("storedBeforeTheCut");
    QTest::newRow("the insert never reached the server") << int(TcpRelay::Cut::BeforeLargeRequest) << false;
    QTest::newRow("the commit's answer never came back") << int(TcpRelay::Cut::AnswerAfterLargeRequest)
                                                         << true;
}

void TstEntrySession::receiptCutOffByALostConnectionIsStoredOnce()
{
    QFETCH(int, cut);
    QFETCH(bool, storedBeforeTheCut);
    TestServer server;
    QVERIFY2(server.isRunning(), qPrintable(server.error()));
    const ConnectionSettings direct = server.settings(QStringLiteral("ENTRY.FDB"));
    {
        auto creator = Database::create(direct);
        runSqlScript(*creator, builtInScript(QStringLiteral("schema")));
        runSqlScript(*creator, builtInScript(QStringLiteral("demo")));
    }
    // The station reaches the server through a network link the test can cut.
    TcpRelay link(server.port());
    ConnectionSettings throughLink = direct;
    // Keeps what follows the first ':' of the direct database setting and puts the relay's local
    // address and port in front of it, so every station request passes through the link.
    throughLink.database = QStringLiteral("127.0.0.1/%1:%2")
                               .arg(link.port())
                               .arg(direct.database.section(QLatin1Char(':'), 1));
    Station station(Database::attach(throughLink));
    station.openTheBatch();
    // One receipt is recorded and paid through the link before it is armed, so the baseline on the
    // server is one stored receipt.
    station.record(10000);
    station.pay(QStringLiteral("100,00"));
    const auto storedReceipts = [&] {
        // Counts over a fresh direct connection, which the cut link cannot affect.
        return Database::attach(direct)
            ->queryOne(QStringLiteral("select count(*) as n from caixa_lancamentos"))
            ->toInt(u"n");
    };

    link.arm(TcpRelay::Cut(cut));
    station.clearOutput();
    try {
        // The recording must fail with a lost connection; getting through at all fails the test.
        station.record(25000, {true});
        QFAIL("the recording went through a cut link");
    } catch (const DatabaseError& error) {
        QVERIFY2(error.isConnectionLost(), error.what());
    }
    // Waits up to 200 × 50 ms = 10 s for the relay to report that the cut happened, before the
    // server is queried.
    for (int waited = 0; waited < 200 && !link.fired(); ++waited)
        QThread::msleep(50);
    QVERIFY(link.fired());
    QCOMPARE(storedReceipts(), storedBeforeTheCut ? 2 : 1);

    // The cashier leaves Extra3 again and answers "Sim" to whatever comes first: the receipt is looked up
    // before anything is stored.
    station.prompter().clear();
    // "Sim" to the first question, whichever it is, then "Não" to the next one.
    station.prompter().answer({true, false});
    station.entry().recordReceipt();
    // Two stored receipts either way: the retry finds receipt 2 when its commit landed and inserts
    // it only when it did not.
    QCOMPARE(storedReceipts(), 2);
    const QStringList said = station.said();
    QVERIFY2(!said.isEmpty(), "nothing said");
    // When the receipt was already stored, the first message reports it as recorded. Only when it
    // was not stored is the authentication confirmed again.
    QCOMPARE(said.first().startsWith(QStringLiteral("*O lançamento 00002 foi gravado")), storedBeforeTheCut);
    QCOMPARE(said.contains(QStringLiteral("Confirma a autenticação?")), !storedBeforeTheCut);
    QCOMPARE(station.entry().currentSequence(), 2);
    QVERIFY(station.printed().contains(authLine(2, 'N', QStringLiteral("250,00")).toLatin1()));
    // The header, its rule and one line for each of the two receipts: the retry logs receipt 2
    // exactly once.
    QCOMPARE(station.logLines().size(), 4); // the header, its rule and the two receipts, each once
    // The payment of receipt 2 is still to be made after the retry.
    QVERIFY(station.entry().paymentPending());
}

void TstEntrySession::openingABatch_data()
{
    // A valid date stores a batch of desk 3 dated 02/12/2026. Opening desk 1 for 01/12/2026 after
    // it makes the first question a date warning instead of the opening confirmation.
    QTest::addColumn<QDate>("latest"); // a batch of another desk already stored on that day, if valid
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<QString>("question");
    QTest::addColumn<BatchSituation>("situation");

    QTest::newRow("first batch") << QDate() << true << confirmOpening << BatchSituation::Open;
    QTest::newRow("declined") << QDate() << false << confirmOpening << BatchSituation::None;
    QTest::newRow("after a later batch")
        << QDate(2026, 12, 2) << true << QStringLiteral("ATENÇÃO:\r\rA data") << BatchSituation::Open;
}

void TstEntrySession::openingABatch()
{
    QFETCH(QDate, latest);
    QFETCH(bool, confirmed);
    QFETCH(QString, question);
    QFETCH(BatchSituation, situation);
    Station station;
    if (latest.isValid())
        station.db().exec(QStringLiteral("insert into caixa_lotes values (3, 1, :p_data, '08:00:00', 'A', "
                                         "null, null, null)"),
                          {{"p_data", latest}});

    // The single scripted answer goes to the first question asked, so "declined" refuses the
    // opening itself.
    station.openBatch(1, 2, QDate(2026, 12, 1), {confirmed});

    const QStringList texts = station.said();
    QVERIFY2(texts.value(0).startsWith(question), qPrintable(texts.value(0)));
    QCOMPARE(station.entry().situation(), situation);
    QCOMPARE(station.entry().holdsBatch(), confirmed);
    QCOMPARE(station.entry().batchInUse().has_value(), confirmed);
    QCOMPARE(station.count(QStringLiteral("select count(*) from caixa_aberto")), confirmed ? 1 : 0);
    // A confirmed opening moves the panel to the batch in use and the cursor to the movement
    // field. A declined one leaves the choose panel with the cursor on the desk field.
    QCOMPARE(station.entry().screen().batchPanel, confirmed ? BatchPanel::InUse : BatchPanel::Choose);
    QCOMPARE(station.entry().screen().mode, confirmed ? EntryMode::Typing : EntryMode::Viewing);
    QCOMPARE(cursorOf(station.entry()), confirmed ? EntryField::Movement : EntryField::Desk);
    QCOMPARE(station.printed().startsWith(esc0 + "*---------- ABERTURA LOCAL DE CAIXA"), confirmed);
    QCOMPARE(station.entry().batchFields().deskName,
             confirmed ? QStringLiteral("CAIXA 01 - TESOURARIA") : QString());
}

void TstEntrySession::batchMarkedElsewhereIsRefused()
{
    Station station;
    // A marker written directly, as another station holding the same batch would leave it.
    station.db().exec(QStringLiteral("insert into caixa_aberto values (1, 2, '2026-12-01')"));

    station.openBatch(1, 2, QDate(2026, 12, 1), {});

    QVERIFY(station.said().value(0).startsWith(QStringLiteral("!ATENÇÃO:\r\rEste lote já está em "
                                                              "EXECUÇÃO.")));
    QVERIFY(!station.entry().batchSet());
    QVERIFY(!station.entry().holdsBatch());
    // The refusal comes before any batch row is written.
    QCOMPARE(station.count(QStringLiteral("select count(*) from caixa_lotes")), 0);
    // Leaving the window never removes a marker another station wrote.
    station.entry().release();
    QCOMPARE(station.count(QStringLiteral("select count(*) from caixa_aberto")), 1);
}

void TstEntrySession::closedBatchIsOnlyViewed()
{
    Station station;
    station.openTheBatch();
    station.record(1000);
    // One paid receipt, so the closed batch has something to show when it is opened again.
    station.pay(QStringLiteral("10,00"));
    station.prompter().answer({true}); // "Deseja realmente FECHAR este lote?"
    station.entry().closeBatch();
    // Released and the output cleared, so the checks below see only what opening a closed batch
    // does.
    station.entry().release();
    station.clearOutput();

    station.openBatch(1, 2, QDate(2026, 12, 1), {});

    QVERIFY(station.said().value(0).contains(QStringLiteral("Este lote está FECHADO")));
    QCOMPARE(station.entry().situation(), BatchSituation::Closed);
    QCOMPARE(station.entry().screen().situationShown, BatchSituation::Closed);
    QCOMPARE(station.entry().screen().mode, EntryMode::Viewing);
    QVERIFY(!station.entry().batchInUse());
    QCOMPARE(station.entry().form().sequence, 1); // its receipts are shown
    // Viewing a closed batch writes no in-use marker.
    QCOMPARE(station.count(QStringLiteral("select count(*) from caixa_aberto")), 0);

    // Alt+F3 declined in the middle of a correction: the correction stays open, with its question to come.
    station.entry().startCorrection();
    QCOMPARE(station.entry().phase(), EntryPhase::Correcting);
    station.prompter().answer({false}); // "Deseja realmente reabrir este lote?"
    // The reopen question is declined while a correction is open. The phase, the save button and
    // the focus on the desk field all stay as the correction left them.
    station.entry().reopenBatch();
    QCOMPARE(station.entry().phase(), EntryPhase::Correcting);
    QVERIFY(station.entry().screen().saveEnabled);
    QCOMPARE(station.entry().screen().focus, EntryField::Desk);
    station.prompter().answer({false}); // "Deseja realmente salvar as alterações efetuadas?"
    // Declining the save ends the correction without writing and returns to the batch panel.
    station.entry().saveCorrection();
    QCOMPARE(station.entry().phase(), EntryPhase::BatchPanel);

    // Reopened, it takes the next sequence.
    station.prompter().answer({true});
    // After a confirmed reopen the batch is open and marked in use again, with its first receipt
    // still on the form.
    station.entry().reopenBatch();
    QCOMPARE(station.entry().situation(), BatchSituation::Open);
    QVERIFY(station.entry().batchInUse());
    // The receipt shown keeps its own due date, not the day's.
    QCOMPARE(station.entry().form().sequence, 1);
    QCOMPARE(station.entry().form().dueDate, QDate(2026, 12, 10));
    // The next recording takes sequence 2 as a normal movement.
    station.record(500);
    QCOMPARE(station.receipt(2)->toString(u"cla_movimento"), QStringLiteral("N"));
}

void TstEntrySession::leavingAndClosing()
{
    Station station;
    station.openTheBatch();

    station.prompter().answer({false});
    station.entry().leaveBatch(); // "Não": nothing changes
    QVERIFY(station.entry().holdsBatch());

    station.prompter().answer({true});
    station.entry().closeBatch();
    QCOMPARE(station.entry().situation(), BatchSituation::Closed);
    // The closing stamps the batch 'F' with the fixed clock's date and time, and removes the
    // marker.
    QCOMPARE(station.count(QStringLiteral("select count(*) from caixa_lotes where clo_situacao = 'F' and "
                                          "clo_data_fecha = '2026-12-01' and clo_hora_fecha = '10:30:15'")),
             1);
    QCOMPARE(station.count(QStringLiteral("select count(*) from caixa_aberto")), 0);
    QVERIFY(station.printed().contains("FECHAMENTO"));

    // A closed batch is left unchanged, without a question.
    station.clearOutput();
    // Closing a batch that is already closed asks nothing: `said()` stays empty after the output
    // is cleared.
    station.entry().closeBatch();
    QVERIFY(station.said().isEmpty());
}

void TstEntrySession::recordingStoresPrintsAndLogs_data()
{
    // Answers in order: the confirmation, then whether to print a third copy, then a fourth. After
    // the fourth copy nothing more is asked, which is why that row has only three answers.
    QTest::addColumn<QList<bool>>("answers"); // confirmation, third copy, fourth copy
    QTest::addColumn<int>("copies");
    QTest::addColumn<int>("rows");

    QTest::newRow("two copies") << QList<bool>{true, false} << 2 << 1;
    QTest::newRow("three copies") << QList<bool>{true, true, false} << 3 << 1;
    QTest::newRow("four copies") << QList<bool>{true, true, true} << 4 << 1;
    QTest::newRow("declined") << QList<bool>{false} << 0 << 0;
}

void TstEntrySession::recordingStoresPrintsAndLogs()
{
    QFETCH(QList<bool>, answers);
    QFETCH(int, copies);
    QFETCH(int, rows);
    Station station;
    station.openTheBatch();

    station.entry().newReceipt();
    // A collection code worth 12345 cents and due 10/12/2026; barcodeEntered fills the revenue,
    // its name and the launched amount from it.
    station.entry().form().barcode = Collection().value(12345).due(QStringLiteral("20261210")).code();
    station.entry().barcodeEntered();
    QCOMPARE(station.entry().form().revenue, QStringLiteral("2"));
    QCOMPARE(station.entry().form().revenueName, QStringLiteral("IPTU"));
    QCOMPARE(station.entry().form().amount(Amount::Launched), money("123,45"));
    station.prompter().answer(answers);
    station.entry().recordReceipt();

    QCOMPARE(station.receipts(), rows);
    const QString line = authLine(1, 'N', QStringLiteral("123,45"));
    QByteArray expected;
    // Every copy is the same authentication line, and one feed follows the last copy. A declined
    // recording prints nothing at all.
    for (int n = 0; n < copies; ++n)
        expected += copy(line);
    if (copies > 0)
        expected += feed;
    QCOMPARE(station.printed(), expected);
    // The log file is written only when a receipt is stored: three lines for one receipt, none
    // when the recording is declined.
    QCOMPARE(station.logLines().size(), rows ? 3 : 0); // the header, its rule and the receipt
    if (rows) {
        const std::optional<Row> stored = station.receipt(1);
        QCOMPARE(stored->toString(u"cla_autenticacao"), line);
        // A receipt recorded with no accumulation running is stored with the mark "IF".
        QCOMPARE(stored->toString(u"cla_acumulo"), QStringLiteral("IF"));
        QCOMPARE(stored->toMoney(u"cla_vr_total"), money("123,45"));
        QCOMPARE(station.entry().currentSequence(), 1);
        QCOMPARE(station.entry().screen().mode, EntryMode::Recorded);
        QVERIFY(station.entry().screen().paidEnabled);
        QCOMPARE(cursorOf(station.entry()), EntryField::Paid);
        QCOMPARE(station.entry().form().authText, line);
    } else {
        // A declined recording clears the bar code and puts the cursor back on it for the next
        // try.
        QCOMPARE(cursorOf(station.entry()), EntryField::Barcode);
        QVERIFY(station.entry().form().barcode.isEmpty());
    }
}

void TstEntrySession::paymentAndChange_data()
{
    QTest::addColumn<QString>("paid");
    // The answer list starts with the lower-amount question only when it is asked, and ends with
    // "Realizar novo lançamento?".
    QTest::addColumn<QList<bool>>(
        "answers");                      // the lower-amount question (if asked), "Realizar novo lançamento?"
    QTest::addColumn<QString>("change"); // stored cla_vr_troco
    QTest::addColumn<QString>("storedPaid");

    QTest::newRow("exact") << QStringLiteral("100,00") << QList<bool>{true} << QStringLiteral("0,00")
                           << QStringLiteral("100,00");
    QTest::newRow("change") << QStringLiteral("150,00") << QList<bool>{true} << QStringLiteral("50,00")
                            << QStringLiteral("150,00");
    // 80,00 handed over for a receipt of 100,00 asks whether to keep the lower amount; kept, the
    // change is stored as -20,00.
    QTest::newRow("lower, kept") << QStringLiteral("80,00") << QList<bool>{true, true}
                                 << QStringLiteral("-20,00") << QStringLiteral("80,00");
    // Nothing handed over asks no lower-amount question and stores a change of 0,00, not -100,00.
    QTest::newRow("nothing handed over")
        << QStringLiteral("0,00") << QList<bool>{true} << QStringLiteral("0,00") << QStringLiteral("0,00");
}

void TstEntrySession::paymentAndChange()
{
    QFETCH(QString, paid);
    QFETCH(QList<bool>, answers);
    QFETCH(QString, change);
    QFETCH(QString, storedPaid);
    Station station;
    station.openTheBatch();
    // A receipt of 10000 cents, 100,00, which every row's amount is worked against.
    station.record(10000);

    station.entry().form().paid = money(paid);
    station.entry().form().payment = PaymentKind::Cheque;
    station.prompter().answer(answers);
    station.entry().paidLeft();
    QCOMPARE(station.entry().form().change, std::optional<Money>(money(change)));
    QVERIFY(!station.entry().screen().paidEnabled);
    station.entry().paymentKindLeft();

    const std::optional<Row> stored = station.receipt(1);
    QCOMPARE(stored->toMoney(u"cla_vr_troco"), money(change));
    QCOMPARE(stored->toMoney(u"cla_vr_pago"), money(storedPaid));
    // Paying by cheque puts the whole amount handed over in cla_vr_cheque and stores the kind as
    // "C".
    QCOMPARE(stored->toMoney(u"cla_vr_cheque"), money(storedPaid));
    QCOMPARE(stored->toString(u"cla_pagto"), QStringLiteral("C"));
    QCOMPARE(station.entry().screen().mode, EntryMode::Typing);
    QVERIFY(!station.entry().screen().paidEnabled);
    QCOMPARE(cursorOf(station.entry()), EntryField::Barcode);
    // No scripted answer may be left over, which proves each row's list matched the questions
    // exactly.
    QCOMPARE(station.prompter().pending(), 0);
}

// Insert while the amount handed over is typed: the payment is finished with what was typed, through its
// own questions; declined, everything stays as it was.
void TstEntrySession::newReceiptDuringThePaymentFinishesIt_data()
{
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<bool>("stored");
    QTest::newRow("Realizar novo lançamento? Sim") << QList<bool>{true} << true;
    QTest::newRow("Realizar novo lançamento? Não") << QList<bool>{false} << false;
}

void TstEntrySession::newReceiptDuringThePaymentFinishesIt()
{
    QFETCH(QList<bool>, answers);
    QFETCH(bool, stored);
    Station station;
    station.openTheBatch();
    station.record(10000);
    station.clearOutput();

    station.entry().form().paid = money("150,00");
    station.prompter().answer(answers);
    // Insert with the amount typed asks only whether to make a new receipt. "Sim" finishes the
    // payment with 150,00 and stores 50,00 of change. "Não" stores nothing and keeps the cursor on
    // the amount handed over.
    station.entry().newReceipt();

    QCOMPARE(station.said(), QStringList{QStringLiteral("Realizar novo lançamento?")});
    const std::optional<Row> row = station.receipt(1);
    if (stored) {
        QCOMPARE(row->toMoney(u"cla_vr_pago"), money("150,00"));
        QCOMPARE(row->toMoney(u"cla_vr_troco"), money("50,00"));
        QCOMPARE(station.entry().screen().mode, EntryMode::Typing);
        QCOMPARE(cursorOf(station.entry()), EntryField::Barcode);
    } else {
        QVERIFY(row->isNull(u"cla_vr_pago"));
        QVERIFY(station.entry().paymentPending());
        QCOMPARE(cursorOf(station.entry()), EntryField::Paid);
    }
}

// The program ended between a receipt's commit and its log line: resuming the batch logs it, marked late,
// once.
void TstEntrySession::receiptNeverLoggedIsLoggedLateOnResuming()
{
    Station station;
    station.openTheBatch();
    station.record(1000);
    station.pay(QStringLiteral("10,00"));
    station.record(2000);
    station.pay(QStringLiteral("20,00"));
    QStringList lines = station.logLines();
    QCOMPARE(lines.size(), 4); // header, rule, two receipts
    // The second receipt's log line is removed by rewriting the file without it, as if the program
    // had ended between the commit and the log write.
    const QString secondLine = lines.takeLast();
    {
        QFile file(station.logPath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
    }
    station.entry().release();

    station.openBatch(1, 2, QDate(2026, 12, 1), {});
    QVERIFY(station.entry().holdsBatch());
    lines = station.logLines();
    QCOMPARE(lines.size(), 4);
    // The late line is the original with its first eight characters replaced by "ATRASADO".
    QCOMPARE(lines.last(), QStringLiteral("ATRASADO") + secondLine.mid(8));

    station.entry().release();
    // A second resume finds the receipt already logged and adds nothing: the log stays at four
    // lines.
    station.openBatch(1, 2, QDate(2026, 12, 1), {});
    QCOMPARE(station.logLines().size(), 4);
}

void TstEntrySession::accumulation_data()
{
    QTest::addColumn<QList<bool>>("confirmations"); // one per receipt of the accumulation
    QTest::addColumn<QString>("endLine");
    QTest::addColumn<QString>("lastMark");    // cla_acumulo of the last stored receipt
    QTest::addColumn<int>("lastCount");       // its cla_qtd_acm
    QTest::addColumn<QString>("closedValue"); // what the payment's change is worked against
    QTest::addColumn<bool>("paymentOpened");

    // With no receipt, ending the accumulation prints a total of R$ 0,00 with an extra CRLF, and
    // opens no payment.
    QTest::newRow("none") << QList<bool>{} << QStringLiteral("R$ 0,00") << QString() << 0
                          << QStringLiteral("0,00") << false;
    // 10,00 + 20,00 = 30,00. The last stored receipt is marked "F" with a count of 2, and the
    // payment is opened against 30,00.
    QTest::newRow("two stored") << QList<bool>{true, true} << QStringLiteral("R$ 30,00")
                                << QStringLiteral("F") << 2 << QStringLiteral("30,00") << true;
    // With the first receipt declined, the end line still shows R$ 30,00. The stored receipt keeps
    // an empty mark and a count of 0, and no payment is opened.
    QTest::newRow("first declined") << QList<bool>{false, true} << QStringLiteral("R$ 30,00")
                                    << QStringLiteral("") << 0 << QStringLiteral("0,00") << false;
}

void TstEntrySession::accumulation()
{
    QFETCH(QList<bool>, confirmations);
    QFETCH(QString, endLine);
    QFETCH(QString, lastMark);
    QFETCH(int, lastCount);
    QFETCH(QString, closedValue);
    QFETCH(bool, paymentOpened);
    Station station;
    station.openTheBatch();

    station.entry().toggleAccumulation();
    QVERIFY(station.entry().accumulation().on());
    QCOMPARE(station.entry().screen().accumulation.count, std::optional<int>(0));
    // Each receipt is 1000 cents more than the last: 10,00, 20,00, and so on.
    qint64 cents = 1000;
    for (bool confirmed : confirmations) {
        // A confirmed receipt answers "Sim" to the confirmation and "Não" to the third copy; a
        // declined one answers only "Não".
        station.record(cents, confirmed ? QList<bool>{true, false} : QList<bool>{false});
        cents += 1000;
    }
    station.clearOutput();
    station.entry().toggleAccumulation();

    QVERIFY(!station.entry().accumulation().on());
    QVERIFY(!station.entry().accumulation().started());
    QCOMPARE(station.entry().accumulation().closedValue(), money(closedValue));
    QCOMPARE(QString::fromLatin1(station.printed()),
             QStringLiteral("\033a0*------------- BL - Fim = ") + endLine +
                 (confirmations.size() > 0 ? QStringLiteral("\n") : QStringLiteral("\n\r\n")));
    // Only the "none" row passes a null QString. The "first declined" row passes an empty but
    // non-null one, so its last receipt is still checked.
    if (!lastMark.isNull()) {
        const int last = station.receipts();
        QVERIFY(last > 0);
        QCOMPARE(station.receipt(last)->toString(u"cla_acumulo"), lastMark);
        QCOMPARE(int(station.receipt(last)->toInt(u"cla_qtd_acm")), lastCount);
    }
    QCOMPARE(station.entry().screen().paidEnabled && station.entry().screen().mode == EntryMode::Recorded,
             paymentOpened);
    if (paymentOpened) {
        // 50,00 handed over against the closed value of 30,00 leaves 20,00 of change on the last
        // receipt.
        station.pay(QStringLiteral("50,00"));
        QCOMPARE(station.receipt(station.receipts())->toMoney(u"cla_vr_troco"), money("20,00"));
    }
}

void TstEntrySession::accumulationRefusedOutsideAnOpenBatch()
{
    Station station;
    // With no batch open the accumulation is refused with an error, stays off, and prints no start
    // mark.
    station.entry().toggleAccumulation();
    QVERIFY(station.said().value(0).startsWith(QStringLiteral("!Não é possível iniciar o acúmulo.")));
    QVERIFY(!station.entry().accumulation().on());
    QVERIFY(station.printed().isEmpty());
}

// F9 while a receipt alone is being paid starts an accumulation, and the payment turns it off: nothing is
// left counting, so the next F9 starts one again instead of doing nothing until the window is closed.
void TstEntrySession::accumulationStartedDuringAPaymentLeavesF9Working()
{
    Station station;
    station.openTheBatch();
    station.record(1000);
    station.entry().toggleAccumulation();
    QVERIFY(station.entry().accumulation().on());
    // Paying the single receipt turns off the accumulation that F9 started during it, leaving it
    // neither on nor started.
    station.pay(QStringLiteral("10,00"));
    QVERIFY(!station.entry().accumulation().on());
    QVERIFY(!station.entry().accumulation().started());

    station.clearOutput();
    // The next toggle starts a fresh accumulation and prints only its start mark.
    station.entry().toggleAccumulation();
    QVERIFY(station.entry().accumulation().on());
    QCOMPARE(station.printed(), accumulationStartMark());
}

// Leaving a batch reached by the batch query forgets the query: its buttons would move through nothing.
void TstEntrySession::leavingABrowsedBatchForgetsTheQuery()
{
    Station station;
    // Two closed batches, of desks 3 and 4 on 30/11/2026, give the query something to move
    // through. Moving to the second one enables the previous button.
    for (int desk : {3, 4})
        station.db().exec(QStringLiteral("insert into caixa_lotes values (:p_caixa, 1, :p_data, '08:00:00', "
                                         "'F', null, null, null)"),
                          {{"p_caixa", desk}, {"p_data", QDate(2026, 11, 30)}});
    station.entry().queryBatches();
    station.entry().moveQueriedBatch(1);
    QVERIFY(station.entry().screen().previousBatchEnabled);

    station.prompter().answer({true}); // "Deseja SAIR deste lote?"
    station.entry().leaveBatch();

    // After leaving, no batch is set and both of the query's buttons are disabled.
    QVERIFY(!station.entry().batchSet());
    QVERIFY(!station.entry().screen().previousBatchEnabled);
    QVERIFY(!station.entry().screen().nextBatchEnabled);
}

void TstEntrySession::reversal_data()
{
    QTest::addColumn<Movement>("stored");
    QTest::addColumn<Movement>("reversal");
    QTest::addColumn<int>("sequence");
    QTest::addColumn<QList<bool>>("answers"); // "Deseja realmente estornar", third copy
    QTest::addColumn<QString>("message");     // the first text shown
    // Each receipt as "sequence/cla_estorno" in sequence order. "1/2,2/1" means receipt 1 points
    // to its reversal 2 and receipt 2 points back to 1. "1/0" means no reversal was stored.
    QTest::addColumn<QString>("links");       // sequence/cla_estorno of every receipt afterwards

    QTest::newRow("E of N") << Movement::Normal << Movement::Reversal << 1 << QList<bool>{true, false}
                            << QStringLiteral("Deseja realmente estornar este registro?")
                            << QStringLiteral("1/2,2/1");
    QTest::newRow("S of R") << Movement::Registration << Movement::RegistrationReversal << 1
                            << QList<bool>{true, false}
                            << QStringLiteral("Deseja realmente estornar este registro?")
                            << QStringLiteral("1/2,2/1");
    // A registration reversal of a normal receipt is refused before any question is asked.
    QTest::newRow("S of N refused") << Movement::Normal << Movement::RegistrationReversal << 1
                                    << QList<bool>{} << QStringLiteral("!Não é possível realizar o estorno.")
                                    << QStringLiteral("1/0");
    // Sequence 7 does not exist in a batch of one receipt, so the lookup fails before any
    // question.
    QTest::newRow("not found") << Movement::Normal << Movement::Reversal << 7 << QList<bool>{}
                               << QStringLiteral("!Registro não encontrado.") << QStringLiteral("1/0");
    QTest::newRow("declined") << Movement::Normal << Movement::Reversal << 1 << QList<bool>{false}
                              << QStringLiteral("Deseja realmente estornar este registro?")
                              << QStringLiteral("1/0");
}

void TstEntrySession::reversal()
{
    QFETCH(Movement, stored);
    QFETCH(Movement, reversal);
    QFETCH(int, sequence);
    QFETCH(QList<bool>, answers);
    QFETCH(QString, message);
    QFETCH(QString, links);
    Station station;
    station.openTheBatch();
    // The receipt is stored with the row's movement, confirmed with its third copy declined, and
    // then paid in full.
    station.record(2500, {true, false}, stored);
    station.pay(QStringLiteral("25,00"));
    station.clearOutput();

    station.reverse(reversal, sequence, answers);

    const QStringList texts = station.said();
    QVERIFY2(texts.value(0).startsWith(message), qPrintable(texts.value(0)));
    QStringList found;
    for (const Row& row : station.db().query(
             QStringLiteral("select cla_sequencia, cla_estorno from caixa_lancamentos order by 1")))
        found << QStringLiteral("%1/%2").arg(row.toInt(u"cla_sequencia")).arg(row.toInt(u"cla_estorno"));
    QCOMPARE(found.join(u','), links);
}

void TstEntrySession::correctionRewritesTheDetailPage()
{
    Station station;
    station.openTheBatch();
    station.record(4200);
    station.pay(QStringLiteral("42,00"));
    // Moves to the first receipt, so the correction applies to receipt 1.
    station.entry().moveReceipt(0);
    QCOMPARE(station.entry().form().sequence, 1);

    station.entry().startCorrection();
    QCOMPARE(station.entry().screen().mode, EntryMode::Correcting);
    QVERIFY(station.entry().screen().saveEnabled);
    station.entry().form().instalment = QStringLiteral("7");
    // A cleared bar code is stored as null rather than as an empty text.
    station.entry().form().barcode.clear();
    station.prompter().answer({true});
    station.entry().saveCorrection();

    const std::optional<Row> stored = station.receipt(1);
    QCOMPARE(stored->toInt(u"cla_parcela"), 7);
    QVERIFY(stored->isNull(u"cla_barra"));
    QCOMPARE(stored->toMoney(u"cla_vr_total"), money("42,00")); // amounts are never corrected
    // Saving returns to viewing with the save button disabled. The form keeps the corrected
    // instalment.
    QCOMPARE(station.entry().screen().mode, EntryMode::Viewing);
    QVERIFY(!station.entry().screen().saveEnabled);
    QCOMPARE(station.entry().form().instalment, QStringLiteral("7"));
}

void TstEntrySession::typedLineStoredAsItsCode()
{
    Station station;
    station.openTheBatch();
    const QString code = Collection().value(12345).due(QStringLiteral("20261210")).code();
    // Takes the code's first 44 characters in four pieces of 11. Each piece is followed by '-' and
    // its modulo-ten digit, with the pieces separated by spaces.
    QString line; // four fields of 11 digits, each with its digit, as printed on the slip
    for (int field = 0; field < 4; ++field) {
        const QString digits = code.mid(field * 11, 11);
        line += digits + u'-' + QString::number(moduloTen(digits)) + u' ';
    }

    station.entry().newReceipt();
    QVERIFY(station.entry().screen().layout.acceptsTypedLine);
    station.entry().form().barcode = line.trimmed();
    station.entry().barcodeEntered();
    // barcodeEntered turns the typed line back into the bare code, and the amount still reads
    // 123,45.
    QCOMPARE(station.entry().form().barcode, code);
    QCOMPARE(station.entry().form().amount(Amount::Launched), money("123,45"));
    station.prompter().answer({true, false});
    station.entry().recordReceipt();

    QCOMPARE(station.receipt(1)->toString(u"cla_barra"), code);
}

// One step after another, as the screens run them: (step, input) -> (phase, where the focus goes, stored).
struct PhaseStep
{
    // Label used in failure messages to name the step.
    const char* step;
    std::function<void(Station&)> run;
    EntryPhase phase;
    EntryField focus;
    // Optional check on stored data; left empty, the step is checked only for its phase and focus.
    std::function<bool(Station&)> stored = {};
};

void runPhaseTable(Station& station, const std::vector<PhaseStep>& steps)
{
    // After each step, the phase, the cursor, the optional stored check and the absence of
    // left-over answers are checked in turn. A failed QVERIFY2 returns from this helper, so the
    // later steps are not run.
    for (const PhaseStep& step : steps) {
        step.run(station);
        const QByteArray where = QByteArray("after: ") + step.step;
        QVERIFY2(station.entry().phase() == step.phase,
                 where + " phase " + QByteArray::number(int(station.entry().phase())));
        const EntryField focus = cursorOf(station.entry());
        QVERIFY2(focus == step.focus, where + " focus " + QByteArray::number(int(focus)));
        if (step.stored)
            QVERIFY2(step.stored(station), where + " stored");
        QVERIFY2(station.prompter().pending() == 0, where + " answers left");
    }
}

void TstEntrySession::phasesOfTheStandardSession()
{
    Station station;
    // Builds a step that types the amount handed over, scripts the questions that leaving the
    // field may ask, and leaves the field.
    auto paid = [](const char* amount, const QList<bool>& answers = {}) {
        return [amount, answers](Station& s) {
            s.entry().form().paid = money(amount);
            s.prompter().answer(answers);
            s.entry().paidLeft();
        };
    };
    // Builds a step that answers "Realizar novo lançamento?" with `again` when the payment kind
    // field is left.
    auto kind = [](bool again) {
        return [again](Station& s) {
            s.prompter().answer({again});
            s.entry().paymentKindLeft();
        };
    };
    runPhaseTable(
        station,
        {
            {"a new batch", [](Station& s) { s.openBatch(1, 2, QDate(2026, 12, 1)); }, EntryPhase::Typing,
             EntryField::Movement},
            {"a receipt recorded", [](Station& s) { s.record(12345); }, EntryPhase::Paying, EntryField::Paid},
            {"Insert with nothing typed", [](Station& s) { s.entry().newReceipt(); }, EntryPhase::Paying,
             EntryField::Paid, [](Station& s) { return s.receipt(1)->isNull(u"cla_vr_pago"); }},
            {"the amount left", paid("200"), EntryPhase::PayingKind, EntryField::PaymentKind},
            {"Realizar novo lançamento? Não", kind(false), EntryPhase::Paying, EntryField::Paid,
             [](Station& s) { return s.receipt(1)->isNull(u"cla_vr_pago"); }},
            {"a short amount refused", paid("100", {false}), EntryPhase::Paying, EntryField::Paid},
            {"Insert with the amount typed",
             [](Station& s) {
                 s.entry().form().paid = money("200");
                 s.prompter().answer({true});
                 s.entry().newReceipt();
             },
             EntryPhase::Typing, EntryField::Barcode,
             [](Station& s) { return paidOf(s, 1) == money("200"); }},
            {"E chosen", [](Station& s) { s.entry().movementChosen(Movement::Reversal); },
             EntryPhase::Reversing, EntryField::ReversalSequence},
            {"N chosen again", [](Station& s) { s.entry().movementChosen(Movement::Normal); },
             EntryPhase::Typing, EntryField::Barcode},
            {"receipt 1 reversed",
             [](Station& s) {
                 s.reverse(Movement::Reversal, 1, {true, false});
             },
             EntryPhase::Paying, EntryField::Paid},
            {"the reversal paid",
             [](Station& s) {
                 // A reversal is paid with zero. paidLeft asks nothing here, so the only scripted
                 // answer is for paymentKindLeft.
                 s.entry().form().paid = money("0");
                 s.entry().paidLeft();
                 s.prompter().answer({true});
                 s.entry().paymentKindLeft();
             },
             EntryPhase::Typing, EntryField::Barcode},
            {"a reversal of a reversed receipt",
             [](Station& s) {
                 s.entry().newReceipt();
                 s.entry().movementChosen(Movement::Reversal);
                 s.entry().form().reversalSequence = QStringLiteral("1");
                 s.entry().reversalSequenceLeft();
             },
             EntryPhase::Viewing, EntryField::ReceiptShown},
            {"a declined confirmation", [](Station& s) { s.record(1000, {false}); }, EntryPhase::Typing,
             EntryField::Barcode, [](Station& s) { return s.receipts() == 2; }},
            {"a receipt chosen on the grid", [](Station& s) { s.entry().chooseRow(0); }, EntryPhase::Viewing,
             EntryField::ReceiptShown},
            {"leaving the batch",
             [](Station& s) {
                 s.prompter().answer({true});
                 s.entry().leaveBatch();
             },
             EntryPhase::BatchPanel, EntryField::Desk},
            {"resuming it", [](Station& s) { s.openBatch(1, 2, QDate(2026, 12, 1), {}); },
             EntryPhase::Viewing, EntryField::ReceiptShown},
            {"closing it",
             [](Station& s) {
                 s.prompter().answer({true});
                 s.entry().closeBatch();
             },
             EntryPhase::BatchPanel, EntryField::Desk},
        });
}

void TstEntrySession::phasesOfTheClientVariantSession()
{
    Station station({}, Station::Screen::ClientVariant);
    // The client-variant screen takes cash in its own field and needs paidEntered before leaving
    // it, with the answers scripted between the two calls.
    auto cash = [](const char* amount, const QList<bool>& answers) {
        return [amount, answers](Station& s) {
            s.entry().form().cash = money(amount);
            s.entry().paidEntered();
            s.prompter().answer(answers);
            s.entry().paidLeft();
        };
    };
    runPhaseTable(
        station,
        {
            {"a new batch", [](Station& s) { s.openBatch(1, 2, QDate(2026, 12, 1)); }, EntryPhase::Typing,
             EntryField::Movement},
            {"a block started", [](Station& s) { s.entry().toggleAccumulation(); }, EntryPhase::Typing,
             EntryField::Barcode},
            {"a receipt in the block", [](Station& s) { s.record(10000); }, EntryPhase::Typing,
             EntryField::Barcode},
            {"another", [](Station& s) { s.record(5000); }, EntryPhase::Typing, EntryField::Barcode},
            {"the second reversed",
             [](Station& s) {
                 // Reversing the second receipt, 50,00, inside the block also asks for no payment.
                 s.reverse(Movement::Reversal, 2, {true, false});
             },
             EntryPhase::Typing, EntryField::Barcode},
            {"the block ended", [](Station& s) { s.entry().toggleAccumulation(); }, EntryPhase::PayingBlock,
             EntryField::Cash,
             [](Station& s) {
                 // The block's payment shows its total: 100,00 + 50,00 - 50,00 = 100,00.
                 return s.entry().screen().blockTotalShown && s.entry().screen().total == money("100");
             }},
            {"Insert with nothing typed", [](Station& s) { s.entry().newReceipt(); }, EntryPhase::PayingBlock,
             EntryField::Cash},
            {"short, not taken", cash("60", {false}), EntryPhase::PayingBlock, EntryField::Cash,
             [](Station& s) { return paidOf(s, 3) == Money(); }},
            {"the block paid", cash("100", {true}), EntryPhase::Typing, EntryField::Barcode,
             [](Station& s) { return paidOf(s, 3) == money("100") && !s.entry().screen().reversalTyping; }},
            {"a receipt outside a block", [](Station& s) { s.record(5000); }, EntryPhase::Paying,
             EntryField::Cash},
            {"paid with Insert",
             [](Station& s) {
                 s.entry().form().cash = money("50");
                 s.prompter().answer({true});
                 // Insert with cash typed and "Sim" pays receipt 4 with 50 and returns to typing.
                 s.entry().newReceipt();
             },
             EntryPhase::Typing, EntryField::Barcode, [](Station& s) { return paidOf(s, 4) == money("50"); }},
        });
}

QTEST_GUILESS_MAIN(TstEntrySession)
#include "tst_entrysession.moc"
