// The batch life cycle on the entry screen: opening, refusing, resuming, closing, reopening, leaving and
// browsing batches; the totals panel, the receipts grid and the windows the screen opens by key.

#include "TestMoney.h"
#include "cashier/EntryScreenTesting.h"
#include "cashier/checkpoint/CheckpointKeeper.h"
#include "cashier/receipt/ReceiptStore.h"
#include "closing/summary/CashSummary.h"
#include "closing/summary/SummaryReader.h"
#include "data/Journal.h"
#include "ui/Edits.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

#include <atomic>
#include <thread>

using namespace orv;
using namespace orv::test;

namespace {

// The batch date every test works on; it shows up in the expected message texts as 01/12/2026.
const QDate day(2026, 12, 1);
// The refusal text expected whenever the batch asked for is already marked in use; tests compare
// it whole, with its \r line breaks.
const QString inExecution =
    QStringLiteral("ATENÇÃO:\r\rEste lote já está em EXECUÇÃO.\rNão é possível abri-lo novamente.\r\r"
                   "Verifique os lotes ativos clicando CTRL+ALT+SHIFT+D");
// Shown when the screen lands on a batch whose situation is closed; no receipt can then be
// entered.
const QString closedMessage =
    QStringLiteral("ATENÇÃO:\r\rEste lote está FECHADO. Não é possível inserir nenhum registro.\r");
// Counts the in-use markers; the tests expect one row per batch a screen or another station is
// working in.
const QString markers = QStringLiteral("select count(*) from caixa_aberto");
// Counts batch rows. Paired with the marker count, it shows whether an opening wrote anything.
const QString batches = QStringLiteral("select count(*) from caixa_lotes");

// The modifier set for Ctrl+Alt+Shift+D (active desks) and Ctrl+Alt+Shift+F10 (batch query).
constexpr Qt::KeyboardModifiers ctrlAltShift = Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier;

// Writes a batch row straight to the table, without going through the screen. The operator is
// always 2, the opening time 08:00:00 and the last three columns null. The tests pass "A" for an
// open batch and "F" for a closed one.
void insertBatch(EntryScreen& screen, int desk, const QDate& date, const QString& situation)
{
    screen.db().exec(QStringLiteral("INSERT INTO caixa_lotes VALUES (:p_caixa, 2, :p_data, '08:00:00', "
                                    ":p_situacao, null, null, null)"),
                     {{"p_caixa", desk}, {"p_data", date}, {"p_situacao", situation}});
}

// Takes a Database rather than the screen, so a marker can be written through another attachment
// and look like another station's.
void insertMarker(Database& db, int desk, const QDate& date)
{
    db.exec(QStringLiteral("INSERT INTO caixa_aberto VALUES (:p_caixa, 2, :p_data)"),
            {{"p_caixa", desk}, {"p_data", date}});
}

// A new batch of desk 1, operator 2 on the given day, confirmed.
void openNew(EntryScreen& screen, int desk = 1, const QDate& date = day)
{
    // The Yes must be queued before openBatch, because the scripted boxes take their answers in
    // queue order as each box is shown.
    screen.boxes().queueAnswer(MsgButton::Yes);
    screen.openBatch(desk, 2, date);
}

// One receipt recorded and authenticated once; the payment fields are passed as they come.
void record(EntryScreen& screen, qint64 cents)
{
    // These answers are consumed in order by the boxes that typing the receipt raises.
    screen.boxes().queueAnswers({MsgButton::Yes, MsgButton::No});
    screen.typeReceipt(EntryScreen::slip(cents));
    // Queued before the Enters, because the new-receipt question comes up during them.
    screen.boxes().queueAnswer(MsgButton::Yes); // "Realizar novo lançamento?"
    screen.enter();
    screen.enter();
}

// Batch 1/2/day opened on this screen with receipts of the given values.
void batchWithReceipts(EntryScreen& screen, std::initializer_list<qint64> cents)
{
    // The screen has to be open before openBatch, which types into its batch fields.
    screen.open();
    openNew(screen);
    for (qint64 value : cents)
        record(screen, value);
    // Opening a new batch prints and asks questions; both are cleared so each test sees only what
    // its own steps produce.
    screen.clearPrinted();
    screen.boxes().clear();
}

void closeTheBatch(EntryScreen& screen)
{
    // The closing question defaults to No (see closingWritesPrintsAndUnmarks), so the Yes has to
    // be queued explicitly.
    screen.boxes().queueAnswer(MsgButton::Yes); // "Deseja realmente FECHAR este lote?"
    screen.key(Qt::Key_F12, Qt::AltModifier);
}

// The screen opened afresh (as after a restart) on batch 1/2/day.
void reopenScreenOn(EntryScreen& screen)
{
    // Closing the window drops this screen's marker, so the fresh screen meets the batch as it is
    // stored.
    screen.closeWindow();
    screen.open();
    screen.clearPrinted();
    screen.boxes().clear();
    // Boxes are cleared before typing the batch again, so only the messages raised by this opening
    // are left to compare.
    screen.openBatch(1, 2, day);
}

QTableView* receiptGrid(EntryScreen& screen)
{
    return screen.get<QTableView>("DBGrid1");
}

// Lists the "Seq." value of every row in display order. The column is found by its title, so
// reordering the columns does not break it. With no such column the list is empty.
QList<int> gridSequences(EntryScreen& screen)
{
    QAbstractItemModel* model = receiptGrid(screen)->model();
    QList<int> sequences;
    for (int row = 0; row < model->rowCount(); ++row)
        for (int column = 0; column < model->columnCount(); ++column)
            if (model->headerData(column, Qt::Horizontal).toString() == u"Seq.")
                sequences << model->index(row, column).data().toInt();
    return sequences;
}

// Runs `act` on the modal window a key opens, once it is shown.
template <typename Act> void onModal(Act act)
{
    // A zero-time single shot runs once the event loop turns inside the modal window's own loop,
    // which the key press that opens it blocks in. If no modal is active by then, act never runs,
    // and the test's checks on the captured values fail.
    QTimer::singleShot(0, [act] {
        if (QWidget* modal = QApplication::activeModalWidget())
            act(modal);
    });
}

} // namespace

class TstLotes : public QObject
{
    Q_OBJECT

private slots:
    void openingRefusals_data();
    void openingRefusals();
    void unknownOrZeroCodes_data();
    void unknownOrZeroCodes();
    void batchInUseIsRefused_data();
    void batchInUseIsRefused();
    void rivalOpeningTheSameNewBatchWins();
    void earlierDateAsksTheLongerQuestion_data();
    void earlierDateAsksTheLongerQuestion();
    void resumingMarksWithoutPrinting_data();
    void resumingMarksWithoutPrinting();
    void closingWritesPrintsAndUnmarks();
    void closedBatchIsOnlyViewedUntilReopened();
    void leavingRemovesTheMarker_data();
    void leavingRemovesTheMarker();
    void batchQueryBrowsesWithoutMarking();
    void totalsFollowTheRecordings();
    void failingSummaryIsReported();
    void gridColoursAndStriping();
    void gridTitleSortsWithinTheBatch();
    void gridChoiceShowsTheReceipt_data();
    void gridChoiceShowsTheReceipt();
    void gridShownStandsOnTheReceiptRecorded();
    void receiptNavigationButtons();
    void summaryAndListWindows();
    void paidValuesWindowSetsThePaidValue();
    void openersGetTheirKeys();
    void nextReceiptAfterAReversal_data();
    void nextReceiptAfterAReversal();
    void enterPathOfACorrection();
};

// ---------------------------------------------------------------------------------------------------------
// Opening

void TstLotes::openingRefusals_data()
{
    // Desk, operator and date are typed as text. The date comes as DDMMYYYY.
    QTest::addColumn<QString>("desk");
    QTest::addColumn<QString>("operatorCode");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("message");
    // The object name of the widget expected to hold the focus after the refusal.
    QTest::addColumn<QString>("focus");
    QTest::newRow("no desk") << ""
                             << "2"
                             << "01122026"
                             << "É necessário informar o caixa."
                             << "CbEdtCaixa";
    QTest::newRow("no operator") << "1"
                                 << ""
                                 << "01122026"
                                 << "É necessário informar o operador do caixa."
                                 << "CbEdtOperador";
    QTest::newRow("no date") << "1"
                             << "2"
                             << ""
                             << "É necessário informar a data do lote."
                             << "DateEdtDataLote";
    // Month 13 makes the typed date impossible: it is present but not a valid date.
    QTest::newRow("not a date") << "1"
                                << "2"
                                << "31132026"
                                << "Data inválida."
                                << "DateEdtDataLote";
}

void TstLotes::openingRefusals()
{
    QFETCH(QString, desk);
    QFETCH(QString, operatorCode);
    QFETCH(QString, date);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    EntryScreen screen;
    screen.open();
    // Typing starts from the desk field and the three values follow one another, so each field
    // gets what it is given.
    screen.click("CbEdtCaixa");
    screen.type(desk);
    screen.type(operatorCode);
    screen.type(date);

    // Exactly one box: the refusal stops at the first empty or bad field.
    QCOMPARE(screen.boxes().texts(), QStringList{message});
    QCOMPARE(screen.boxes().boxes().first().icon, MsgIcon::Error);
    QCOMPARE(screen.focusedName(), focus);
    // A refused opening writes no batch, no marker and no printout.
    QCOMPARE(screen.count(batches), 0);
    QCOMPARE(screen.count(markers), 0);
    QVERIFY(screen.printed().isEmpty());
}

void TstLotes::unknownOrZeroCodes_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    // A zero code is refused outright. An unknown non-zero code is offered for registration
    // instead.
    QTest::newRow("desk 0") << "CbEdtCaixa"
                            << "0"
                            << "Não há caixa cadastrado com o código \"0\".";
    QTest::newRow("unknown desk") << "CbEdtCaixa"
                                  << "77"
                                  << "O caixa informado não está cadastrado. Deseja cadastrá-lo?";
    QTest::newRow("operator 0") << "CbEdtOperador"
                                << "0"
                                << "Não há operador cadastrado com o código \"0\".";
    QTest::newRow("unknown operator") << "CbEdtOperador"
                                      << "77"
                                      << "O operador informado não está cadastrado. Deseja cadastrá-lo?";
}

// "Não" to registering the unknown code keeps the cashier in the field; nothing opens or is written.
void TstLotes::unknownOrZeroCodes()
{
    QFETCH(QString, field);
    QFETCH(QString, code);
    QFETCH(QString, message);
    EntryScreen screen;
    screen.open();
    screen.click(field.toLatin1().constData());
    // Only the registration offer is a question, recognised by its trailing '?'; a No is queued
    // for it alone.
    if (message.endsWith(u'?'))
        screen.boxes().queueAnswer(MsgButton::No);
    screen.type(code);

    QCOMPARE(screen.boxes().texts(), QStringList{message});
    QCOMPARE(screen.focusedName(), field);
    // Declining leaves no registration window open.
    QVERIFY(!QApplication::activeModalWidget());
    // No code was resolved, so the name label beside the field stays empty.
    QVERIFY(screen.label(field == u"CbEdtCaixa" ? "LblNomeCaixa" : "LblNomeOperador").isEmpty());
    QCOMPARE(screen.count(batches), 0);
}

void TstLotes::batchInUseIsRefused_data()
{
    QTest::addColumn<QString>("batchSituation");
    // A marker with no batch: another station between its two writes; with an open batch: another
    // station working in it, or this one after it stopped without leaving.
    QTest::newRow("new batch being opened elsewhere") << "";
    // Situation "A" with a marker: the batch is open and marked.
    QTest::newRow("open batch in use") << "A";
    QTest::newRow("closed batch with a stale marker") << "F";
}

void TstLotes::batchInUseIsRefused()
{
    QFETCH(QString, batchSituation);
    EntryScreen screen;
    // With an empty situation, only the marker is written, with no batch row behind it.
    if (!batchSituation.isEmpty())
        insertBatch(screen, 1, day, batchSituation);
    // The marker is written through a second attachment, so it is committed outside this screen's
    // connection.
    insertMarker(*screen.database().attachAnother(), 1, day);
    // Taken before opening, so the unchanged-count check holds both with and without a
    // pre-existing batch row.
    const int batchesBefore = screen.count(batches);
    screen.open();
    screen.openBatch(1, 2, day);

    QCOMPARE(screen.boxes().texts(), QStringList{inExecution});
    QCOMPARE(screen.count(batches), batchesBefore);
    QCOMPARE(screen.count(markers), 1);
    QCOMPARE(screen.focusedName(), QStringLiteral("CbEdtCaixa"));
    // The entries panel stays disabled, so no receipt can be typed into the refused batch.
    QVERIFY(!screen.get<QWidget>("PanelLancamentos1")->isEnabled());
    QVERIFY(screen.printed().isEmpty());
    // The refused batch is not this screen's: closing the window leaves the other station's marker.
    screen.closeWindow();
    QCOMPARE(screen.count(markers), 1);
}

// Another station inserts the marker of the same new batch after this screen looked it up: its pending
// insert makes ours wait, its commit makes ours fail on the key. The screen refuses and stores nothing.
void TstLotes::rivalOpeningTheSameNewBatchWins()
{
    EntryScreen screen;
    // The Firebird attachment id of this screen's connection. The monitoring query uses it to find
    // this screen's own insert statement.
    const qint64 ourAttachment = screen.db()
                                     .queryOne(QStringLiteral("select current_connection from rdb$database"))
                                     ->value(0)
                                     .toLongLong();
    std::unique_ptr<Database> rival = screen.database().attachAnother();
    std::unique_ptr<Database> monitor = screen.database().attachAnother();
    // The rival's write scope stays open until the thread commits it. It is held by pointer so the
    // lambda can commit it from the other thread.
    auto scope = std::make_unique<WriteScope>(*rival);
    insertMarker(*rival, 1, day); // not committed yet: our look-up does not see it

    std::atomic<bool> sawOurInsertWaiting = false;
    std::thread rivalCommits([&] {
        // Polls up to 2000 times, 10 ms apart, which is about 20 s. It stops as soon as this
        // screen's marker insert shows up in the monitoring tables as a still-active statement.
        for (int attempt = 0; attempt < 2000 && !sawOurInsertWaiting; ++attempt) {
            const Rows waiting = monitor->query(
                QStringLiteral("select 1 from mon$statements where mon$attachment_id = :p_id and "
                               "mon$state = 1 and mon$sql_text containing 'INSERT INTO caixa_aberto'"),
                {{"p_id", ourAttachment}});
            monitor->commit(); // a fresh monitoring snapshot each round
            sawOurInsertWaiting = !waiting.isEmpty();
            if (!sawOurInsertWaiting)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Commits even when polling ran out, so our blocked insert is always released. The
        // sawOurInsertWaiting check then fails the test instead of hanging it.
        scope->commit();
    });
    screen.open();
    // openNew blocks inside the marker insert until the rival commits; the key violation that
    // follows produces the in-execution refusal.
    openNew(screen);
    // Joined before any check, so the flag and the rival's commit are final when read.
    rivalCommits.join();

    QVERIFY(sawOurInsertWaiting);
    // Only the start of the question is compared; the rest of it lists the desk, operator and
    // date.
    QCOMPARE(screen.boxes().texts().value(0).left(20), QStringLiteral("Confirma a ABERTURA?"));
    QCOMPARE(screen.boxes().texts().value(1), inExecution);
    QCOMPARE(screen.count(batches), 0);
    // The only marker left is the rival's committed one.
    QCOMPARE(screen.count(markers), 1);
    // The screen holds no batch after the refusal.
    QVERIFY(!screen.window()->batchInUse());
    QVERIFY(screen.printed().isEmpty());
    QCOMPARE(screen.focusedName(), QStringLiteral("CbEdtCaixa"));
}

void TstLotes::earlierDateAsksTheLongerQuestion_data()
{
    // latest is the date of another desk's batch already stored, or invalid when the table starts
    // empty. batchesAfter is the expected batch count.
    QTest::addColumn<QDate>("latest");
    QTest::addColumn<MsgButton>("answer");
    QTest::addColumn<int>("batchesAfter");
    // Declining the longer question leaves only the other desk's batch.
    QTest::newRow("later batch, Não") << QDate(2026, 12, 5) << MsgButton::No << 1;
    QTest::newRow("later batch, Sim") << QDate(2026, 12, 5) << MsgButton::Yes << 2;
    QTest::newRow("same day elsewhere, Sim") << day << MsgButton::Yes << 2;
    // The invalid date skips the insert, so the single batch afterwards is the new one.
    QTest::newRow("empty table, Sim") << QDate() << MsgButton::Yes << 1;
}

void TstLotes::earlierDateAsksTheLongerQuestion()
{
    QFETCH(QDate, latest);
    QFETCH(MsgButton, answer);
    QFETCH(int, batchesAfter);
    EntryScreen screen;
    // Desk 2, so the existing batch never shares desk 1's key.
    if (latest.isValid())
        insertBatch(screen, 2, latest, QStringLiteral("F")); // another desk's batch
    screen.open();
    screen.boxes().queueAnswer(answer);
    screen.openBatch(1, 2, day);

    // The identification block both questions end with, using the fixture names of desk 1 and
    // operator 2.
    const QString who = QStringLiteral("Caixa.......: 001 - CAIXA 01 - TESOURARIA\r"
                                       "Operador..: 002 - JOSÉ CARLOS PEREIRA\rData........: 01/12/2026");
    // The comparison is strict, so a batch on the same day counts as not earlier and gets the
    // short question.
    const bool earlier = latest.isValid() && day < latest;
    const ScriptedMessages::Box box = screen.boxes().boxes().value(0);
    if (earlier) {
        QCOMPARE(box.text,
                 QStringLiteral("ATENÇÃO:\r\rA data de abertura do lote é INFERIOR à data do último lote "
                                "aberto.\r\rData do ÚLTIMO LOTE ABERTO....:   05/12/2026\r"
                                "Data do LOTE..:   01/12/2026\r\rConfirma a abertura?\r\r") +
                     who + u'\r');
        // The longer question defaults to No, unlike the short one.
        QCOMPARE(box.defaultButton, MsgButton::No);
    } else {
        QCOMPARE(box.text, QStringLiteral("Confirma a ABERTURA? \r\r") + who);
    }
    QCOMPARE(screen.count(batches), batchesAfter);
    const bool opened = answer == MsgButton::Yes;
    // Only a Yes leaves a marker and prints the opening. A No writes neither.
    QCOMPARE(screen.count(markers), opened ? 1 : 0);
    QCOMPARE(screen.printed().isEmpty(), !opened);
    // A successful opening moves the focus on to the movement combo; a declined one returns it to
    // the desk field.
    QCOMPARE(screen.focusedName(), opened ? QStringLiteral("CbboxMovimento") : QStringLiteral("CbEdtCaixa"));
}

void TstLotes::resumingMarksWithoutPrinting_data()
{
    QTest::addColumn<bool>("laterBatchExists");
    // Without a later batch, resuming raises no box at all.
    QTest::newRow("latest batch") << false;
    QTest::newRow("older than another batch") << true;
}

void TstLotes::resumingMarksWithoutPrinting()
{
    QFETCH(bool, laterBatchExists);
    EntryScreen screen;
    // The batch is already open but has no marker, which is what the screen meets after another
    // session left it.
    insertBatch(screen, 1, day, QStringLiteral("A"));
    if (laterBatchExists)
        insertBatch(screen, 3, day.addDays(2), QStringLiteral("A"));
    screen.open();
    screen.openBatch(1, 2, day);

    // The warning only advises; the batch is resumed all the same.
    const QStringList expected =
        laterBatchExists ? QStringList{QStringLiteral(
                               "ATENÇÃO:\r\rEste lote está ABERTO, mas a data é INFERIOR à data do último "
                               "lote.\r\rData do ÚLTIMO LOTE ABERTO..:   03/12/2026\rData do LOTE..:   "
                               "01/12/2026\r\rVerifique se realmente a data está correta antes de efetuar os "
                               "lançamentos.\r")}
                         : QStringList{};
    QCOMPARE(screen.boxes().texts(), expected);
    // The marker carries the exact key: desk 1, operator 2, 2026-12-01.
    QCOMPARE(screen.count(QStringLiteral("select count(*) from caixa_aberto where cab_caixa = 1 and "
                                         "cab_operador = 2 and cab_data = '2026-12-01'")),
             1);
    // Resuming prints nothing, unlike opening a new batch.
    QVERIFY(screen.printed().isEmpty());
    QCOMPARE(screen.label("LblSituacao"), QStringLiteral("Aberto"));
    QCOMPARE(screen.focusedName(), QStringLiteral("CbboxMovimento"));
    // batchInUse returns the resumed key.
    QCOMPARE(screen.window()->batchInUse(), std::optional<BatchKey>(BatchKey{1, 2, day}));
}

// ---------------------------------------------------------------------------------------------------------
// Closing, viewing a closed batch, reopening, leaving

void TstLotes::closingWritesPrintsAndUnmarks()
{
    EntryScreen screen;
    // Two receipts: 123.45 + 10.00 = 133.45, the total the seal and the printout carry.
    batchWithReceipts(screen, {12345, 1000});
    // The clock is fixed so the stored closing time and the seal lines are known.
    screen.clock().set(QDateTime(day, QTime(17, 45, 30)));
    closeTheBatch(screen);

    QCOMPARE(screen.boxes().texts(), QStringList{QStringLiteral("Deseja realmente FECHAR este lote?")});
    QCOMPARE(screen.boxes().boxes().first().defaultButton, MsgButton::No);
    const auto batch = screen.db().queryOne(QStringLiteral("select * from caixa_lotes"));
    // Closing sets situation F and takes its closing date and time from the screen's clock.
    QCOMPARE(batch->toString(u"clo_situacao"), QStringLiteral("F"));
    QCOMPARE(batch->toDate(u"clo_data_fecha"), day);
    QCOMPARE(batch->toString(u"clo_hora_fecha"), QStringLiteral("17:45:30"));
    // Closing also removes this screen's marker.
    QCOMPARE(screen.count(markers), 0);
    QCOMPARE(screen.label("LblSituacao"), QStringLiteral("Fechado"));
    QCOMPARE(screen.focusedName(), QStringLiteral("CbEdtCaixa"));

    const BatchKey key{1, 2, day};
    // The expected printout is built from the summary read back after closing, with its seal
    // filled in from the journal, so the comparison covers the whole byte stream.
    closing::CashSummary summary =
        closing::SummaryReader(screen.db())
            .summary(key, closing::closingSummaryTotals(screen.session().orgCode));
    // The printout ends with the closing's seal: the batch chain's head (the closing's own event), the desk's
    // running total (this batch's alone at its first closing), the key's fingerprint at its first closing and
    // the treasury's line.
    const journal::Head head = screen.db().journal().head(journal::batchChain(key));
    const QString fingerprint = screen.db().journal().key().fingerprint();
    // money("133.45") is the desk's running total, this batch's alone at its first closing.
    summary.seal = closing::PrintedSeal{head.short16(), money("133.45"), fingerprint, 0, {},
                                        cashier::treasuryLine(screen.db())};
    const closing::PrintoutHeading heading{
        closing::SummaryKind::Closing,        false, QStringLiteral("PMC"), day, 1, 2,
        QStringLiteral("JOSÉ CARLOS PEREIRA")};
    const QByteArray expected = closing::printoutBytes(closing::summaryPrintout(heading, summary));
    // Checks that the expected bytes really hold the total, so the equality below cannot pass on a
    // wrong summary.
    QVERIFY(expected.contains("133,45 IPTU"));
    QCOMPARE(screen.printed(), expected);
    // The same seal beside the daily log.
    QFile seals(screen.folder() + QStringLiteral("/SELOS.txt"));
    QVERIFY(seals.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromLatin1(seals.readAll()),
             QStringLiteral("01/12/2026 17:45:30 CX 001 OP 002 LOTE 01/12/2026 EVENTO %1 SELO %2 TOTAL 133,45\r\n"
                            "01/12/2026 17:45:30 CX 001 OP 002 LOTE 01/12/2026 CHAVE %3\r\n")
                 .arg(head.number)
                 .arg(head.short16(), fingerprint));

    // Alt+F12 again: the batch is closed already; nothing is asked, written or printed.
    screen.boxes().clear();
    screen.clearPrinted();
    // A second Alt+F12 on the already closed batch.
    screen.key(Qt::Key_F12, Qt::AltModifier);
    QVERIFY(screen.boxes().texts().isEmpty());
    QVERIFY(screen.printed().isEmpty());
    // The closing time from the first closing is left untouched.
    QCOMPARE(screen.db()
                 .queryOne(QStringLiteral("select clo_hora_fecha from caixa_lotes"))
                 ->toString(u"clo_hora_fecha"),
             QStringLiteral("17:45:30"));
}

void TstLotes::closedBatchIsOnlyViewedUntilReopened()
{
    EntryScreen screen;
    batchWithReceipts(screen, {12345, 1000});
    closeTheBatch(screen);
    // Back on the batch after a restart, it now meets the closed situation.
    reopenScreenOn(screen);

    QCOMPARE(screen.boxes().texts(), QStringList{closedMessage});
    QCOMPARE(screen.label("LblSituacao"), QStringLiteral("Fechado"));
    // The totals and the grid still show the closed batch's two receipts.
    QCOMPARE(screen.label("LblValorQtdLancada"), QStringLiteral("2"));
    QCOMPARE(screen.label("LblValorLancado"), QStringLiteral("R$ 133,45"));
    QCOMPARE(gridSequences(screen), (QList<int>{1, 2}));
    // The first receipt is shown, its sequence padded to five digits.
    QCOMPARE(screen.label("LblCodSequencia"), QStringLiteral("00001"));
    QVERIFY(!screen.get<QWidget>("PanelLancamentos1")->isEnabled());
    QCOMPARE(screen.count(markers), 0);
    QCOMPARE(screen.focusedName(), QStringLiteral("CbEdtCaixa"));

    // Insert and Alt+F12 do nothing on a closed batch.
    screen.boxes().clear();
    // Insert and Alt+F12 are ignored on a closed batch.
    screen.key(Qt::Key_Insert);
    screen.key(Qt::Key_F12, Qt::AltModifier);
    QVERIFY(screen.boxes().texts().isEmpty());
    QVERIFY(!screen.get<QWidget>("PanelLancamentos1")->isEnabled());
    QCOMPARE(screen.label("LblCodSequencia"), QStringLiteral("00001"));

    // Alt+F3, "Não": still closed.
    screen.boxes().queueAnswer(MsgButton::No);
    screen.key(Qt::Key_F3, Qt::AltModifier);
    // The boxes were cleared just before, so the last box is this reopening question. It defaults
    // to No.
    QCOMPARE(screen.boxes().boxes().last().text, QStringLiteral("Deseja realmente reabrir este lote?"));
    QCOMPARE(screen.boxes().boxes().last().defaultButton, MsgButton::No);
    QCOMPARE(screen.db()
                 .queryOne(QStringLiteral("select clo_situacao from caixa_lotes"))
                 ->toString(u"clo_situacao"),
             QStringLiteral("F"));

    // Alt+F3, "Sim": open again and marked in use here, and the next receipt takes the next sequence.
    screen.clock().set(QDateTime(day.addDays(1), QTime(9, 0, 0)));
    screen.boxes().queueAnswer(MsgButton::Yes);
    screen.key(Qt::Key_F3, Qt::AltModifier);
    const auto batch = screen.db().queryOne(QStringLiteral("select * from caixa_lotes"));
    QCOMPARE(batch->toString(u"clo_situacao"), QStringLiteral("A"));
    QVERIFY(batch->isNull(u"clo_data_fecha"));
    QVERIFY(batch->isNull(u"clo_hora_fecha"));
    // Reopening clears the closing date and time and records the reopening date in clo_reaberto.
    QCOMPARE(batch->toDate(u"clo_reaberto"), day.addDays(1));
    QCOMPARE(screen.count(markers), 1);
    QCOMPARE(screen.label("LblSituacao"), QStringLiteral("Aberto"));
    QVERIFY(screen.printed().isEmpty());
    // The next receipt takes sequence 3, following the highest stored sequence.
    record(screen, 500);
    QCOMPARE(gridSequences(screen), (QList<int>{1, 2, 3}));
    QCOMPARE(screen.count(QStringLiteral("select max(cla_sequencia) from caixa_lancamentos")), 3);
}

void TstLotes::leavingRemovesTheMarker_data()
{
    QTest::addColumn<QString>("how");
    // Three ways to end: Alt+F10 answered Sim, Alt+F10 answered Não, or the Fechar button.
    QTest::newRow("Alt+F10, Sim") << "leave";
    QTest::newRow("Alt+F10, Não") << "stay";
    QTest::newRow("Fechar") << "close";
}

void TstLotes::leavingRemovesTheMarker()
{
    QFETCH(QString, how);
    EntryScreen screen;
    batchWithReceipts(screen, {12345});
    QCOMPARE(screen.count(markers), 1);

    if (how == u"close") {
        // The Fechar button hides the window, and the marker goes with it.
        QTest::mouseClick(screen.get<QPushButton>("BtnFechar"), Qt::LeftButton);
        QVERIFY(!screen.window()->isVisible());
    } else {
        // The leave question defaults to No, so "stay" keeps both the marker and the batch.
        screen.boxes().queueAnswer(how == u"leave" ? MsgButton::Yes : MsgButton::No);
        screen.key(Qt::Key_F10, Qt::AltModifier);
        QCOMPARE(screen.boxes().texts(), QStringList{QStringLiteral("Deseja SAIR deste lote?")});
        QCOMPARE(screen.boxes().boxes().first().defaultButton, MsgButton::No);
    }
    const bool stays = how == u"stay";
    QCOMPARE(screen.count(markers), stays ? 1 : 0);
    // Leaving never deletes the batch's receipt.
    QCOMPARE(screen.count(QStringLiteral("select count(*) from caixa_lancamentos")), 1);
    if (how == u"leave") {
        QCOMPARE(screen.focusedName(), QStringLiteral("CbEdtCaixa"));
        // After leaving, the batch fields, grid and sequence label are cleared and no batch is
        // held.
        QVERIFY(screen.field("CbEdtCaixa")->text().isEmpty());
        QCOMPARE(receiptGrid(screen)->model()->rowCount(), 0);
        QVERIFY(!screen.window()->batchInUse());
        QVERIFY(screen.label("LblCodSequencia").isEmpty());
    }
}

void TstLotes::batchQueryBrowsesWithoutMarking()
{
    EntryScreen screen;
    screen.open();
    // With no batch at all, the query answers with a single box.
    screen.key(Qt::Key_F10, ctrlAltShift);
    QCOMPARE(screen.boxes().texts(), QStringList{QStringLiteral("Nenhum lote encontrado.")});

    // A batch of last year, one open and in use on another station, and this screen's own.
    insertBatch(screen, 2, QDate(2025, 12, 30), QStringLiteral("F"));
    insertBatch(screen, 3, day.addDays(-1), QStringLiteral("A"));
    // Desk 3's open batch is marked through another attachment, as if a station were working in
    // it.
    insertMarker(*screen.database().attachAnother(), 3, day.addDays(-1));
    openNew(screen);
    screen.boxes().clear();
    // The query starts at desk 3's batch of 30/11/2026, so the previous button is off and the next
    // one on.
    screen.key(Qt::Key_F10, ctrlAltShift);

    auto* previous = screen.get<QPushButton>("BtnCxAnterior");
    auto* next = screen.get<QPushButton>("BtnCxProximo");
    QVERIFY(screen.boxes().texts().isEmpty());
    QCOMPARE(screen.field("CbEdtCaixa")->text(), QStringLiteral("3"));
    QCOMPARE(screen.label("LblNomeCaixa"), QStringLiteral("CAIXA 03 - ATENDIMENTO"));
    QCOMPARE(screen.label("LblNomeOperador"), QStringLiteral("JOSÉ CARLOS PEREIRA"));
    QCOMPARE(screen.field("DateEdtDataLote")->text(), QStringLiteral("30/11/2026"));
    QCOMPARE(screen.label("LblSituacao"), QStringLiteral("Aberto"));
    QVERIFY(!previous->isEnabled());
    QVERIFY(next->isEnabled());
    QCOMPARE(screen.focusedName(), QStringLiteral("CbEdtCaixa"));

    // Next reaches this screen's batch, the last one, which turns next off.
    QTest::mouseClick(next, Qt::LeftButton);
    QCOMPARE(screen.field("CbEdtCaixa")->text(), QStringLiteral("1"));
    QCOMPARE(screen.label("LblSituacao"), QStringLiteral("Aberto"));
    QVERIFY(previous->isEnabled());
    QVERIFY(!next->isEnabled());
    QTest::mouseClick(previous, Qt::LeftButton);
    QCOMPARE(screen.field("CbEdtCaixa")->text(), QStringLiteral("3"));

    // The other station's open batch is only viewed: no new receipt, no closing.
    screen.key(Qt::Key_Insert);
    QVERIFY(!screen.get<QWidget>("PanelLancamentos1")->isEnabled());
    screen.key(Qt::Key_F12, Qt::AltModifier);
    QVERIFY(screen.boxes().texts().isEmpty());
    // The only closed batch is still the 2025 one; desk 3's batch was not closed.
    QCOMPARE(screen.count(QStringLiteral("select count(*) from caixa_lotes where clo_situacao = 'F'")), 1);

    // Two markers, desk 3's and this screen's. Browsing added none and removed none.
    QCOMPARE(screen.count(markers), 2);
    // Typed back into the batch fields, this screen's own batch is resumed, not refused as in use.
    screen.boxes().clear();
    // A marker exists for this batch, but it is this screen's own, so the batch is resumed without
    // a refusal.
    screen.openBatch(1, 2, day);
    QVERIFY(screen.boxes().texts().isEmpty());
    QCOMPARE(screen.label("LblSituacao"), QStringLiteral("Aberto"));
    // The batch panel is disabled once a batch is in use.
    QVERIFY(!screen.get<QWidget>("PanelLote")->isEnabled());
    QCOMPARE(screen.count(markers), 2);
    // Closing the window removes this screen's marker, not the one of the station working on desk 3.
    screen.closeWindow();
    // Closing the window removes only this screen's marker and leaves desk 3's.
    QCOMPARE(screen.count(QStringLiteral("select count(*) from caixa_aberto where cab_caixa = 3")), 1);
    QCOMPARE(screen.count(markers), 1);
}

// ---------------------------------------------------------------------------------------------------------
// Totals and grid

void TstLotes::totalsFollowTheRecordings()
{
    EntryScreen screen;
    batchWithReceipts(screen, {12345});
    QCOMPARE(screen.label("LblValorQtdLancada"), QStringLiteral("1"));
    QCOMPARE(screen.label("LblValorLancado"), QStringLiteral("R$ 123,45"));
    // Shown all day on the batch in use: dark on silver, never silver text on grey.
    for (const char* name : {"LblValorQtdLancada", "LblValorLancado"}) {
        const QLabel* figure = screen.get<QLabel>(name);
        QVERIFY(!figure->isEnabled());
        QCOMPARE(figure->palette().color(QPalette::Disabled, QPalette::Window), QColor(192, 192, 192));
        QVERIFY(figure->palette().color(QPalette::Disabled, QPalette::WindowText).lightness() < 128);
    }
    // A second receipt: 2 receipts, 123.45 + 10.00 = 133.45.
    record(screen, 1000);
    QCOMPARE(screen.label("LblValorQtdLancada"), QStringLiteral("2"));
    QCOMPARE(screen.label("LblValorLancado"), QStringLiteral("R$ 133,45"));
}

// A totals procedure that fails is reported each time the totals are read; the grid is read all the same.
void TstLotes::failingSummaryIsReported()
{
    EntryScreen screen;
    // The procedure is redefined with its signature unchanged, so every call to it raises
    // e_resumo.
    screen.db().exec(QStringLiteral("CREATE EXCEPTION e_resumo 'resumo fora do ar'"));
    screen.db().exec(QStringLiteral(
        "ALTER PROCEDURE caixa_resumo (p_caixa INTEGER, p_operador INTEGER, p_data DATE) RETURNS ("
        "r_qtestorno INTEGER, r_vrestorno NUMERIC(18,2), r_qtcaixa INTEGER, r_vrcaixa NUMERIC(18,2), "
        "r_qtregistro INTEGER, r_vrregistro NUMERIC(18,2), r_qtreceitas INTEGER, r_vrreceitas NUMERIC(18,2), "
        "r_qtsaidas INTEGER, r_vrsaidas NUMERIC(18,2)) AS BEGIN EXCEPTION e_resumo; SUSPEND; END"));
    screen.open();
    openNew(screen);
    // A failing summary does not stop the batch from opening.
    QCOMPARE(screen.count(markers), 1);
    QCOMPARE(screen.focusedName(), QStringLiteral("CbboxMovimento"));
    screen.boxes().clear();
    record(screen, 12345);

    QCOMPARE(gridSequences(screen), QList<int>{1});
    // Boxes are picked out by title, because the recording questions are recorded in the same
    // list.
    const QList<ScriptedMessages::Box> failures = [&] {
        QList<ScriptedMessages::Box> found;
        for (const ScriptedMessages::Box& box : screen.boxes().boxes())
            if (box.title == u"Erro ao carregar o RESUMO")
                found << box;
        return found;
    }();
    // At least one failure box is expected; the totals may be read more than once.
    QVERIFY(!failures.isEmpty());
    const ScriptedMessages::Box box = failures.first();
    QCOMPARE(box.icon, MsgIcon::Error);
    QVERIFY2(box.text.startsWith(
                 QStringLiteral("Não foi possível carregar o resumo do lote.\rOcorreu o seguinte erro:\r\r")),
             qPrintable(box.text));
    QVERIFY2(box.text.contains(u"resumo fora do ar"), qPrintable(box.text));
    // The receipt is stored despite the failing totals.
    QCOMPARE(screen.count(QStringLiteral("select count(*) from caixa_lancamentos")), 1);
}

void TstLotes::gridColoursAndStriping()
{
    EntryScreen screen;
    batchWithReceipts(screen, {12345, 1000, 500});
    // Receipt 1 reversed by receipt 2.
    screen.db().exec(QStringLiteral("update caixa_lancamentos set cla_estorno = 2 where cla_sequencia = 1"));
    screen.db().exec(QStringLiteral(
        "update caixa_lancamentos set cla_estorno = 1, cla_movimento = 'E' where cla_sequencia = 2"));
    // Reopening makes the grid read the edited rows back from the database.
    reopenScreenOn(screen);

    QAbstractItemModel* model = receiptGrid(screen)->model();
    QCOMPARE(model->rowCount(), 3);
    auto colour = [model](int row, int role) { return model->index(row, 0).data(role).value<QColor>(); };
    // The reversed row is blue, the reversal red and the plain row has no foreground. Only the
    // second row carries the 223,239,255 stripe.
    QCOMPARE(colour(0, Qt::ForegroundRole), QColor(Qt::blue));
    QCOMPARE(colour(1, Qt::ForegroundRole), QColor(Qt::red));
    QVERIFY(!model->index(2, 0).data(Qt::ForegroundRole).isValid());
    QVERIFY(!model->index(0, 0).data(Qt::BackgroundRole).isValid());
    QCOMPARE(colour(1, Qt::BackgroundRole), QColor(223, 239, 255));
    QVERIFY(!model->index(2, 0).data(Qt::BackgroundRole).isValid());
}

// Sorting by a title reads the batch's receipts again in that order, never another batch's.
void TstLotes::gridTitleSortsWithinTheBatch()
{
    EntryScreen screen;
    batchWithReceipts(screen, {15000});
    // Leaves batch 1, holding one 150.00 receipt, and opens desk 2's batch on the same day.
    screen.boxes().queueAnswer(MsgButton::Yes);
    screen.key(Qt::Key_F10, Qt::AltModifier);
    openNew(screen, 2);
    // Desk 2's receipts get sequences 1, 2 and 3 with totals 300.00, 100.00 and 200.00.
    for (qint64 cents : {30000, 10000, 20000})
        record(screen, cents);

    auto* view = receiptGrid(screen);
    // The grid page is shown so the header is laid out before its position is read.
    screen.get<QTabWidget>("PageControl")->setCurrentIndex(1);
    QHeaderView* header = view->horizontalHeader();
    int totalColumn = -1;
    for (int column = 0; column < view->model()->columnCount(); ++column)
        if (view->model()->headerData(column, Qt::Horizontal).toString() == u"Valor Total")
            totalColumn = column;
    QVERIFY(totalColumn >= 0);
    // The column is scrolled into view, so the click lands on its title.
    view->scrollTo(view->model()->index(0, totalColumn));
    // 4 px into the section, at half the header's height.
    const QPoint title(header->sectionViewportPosition(totalColumn) + 4, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, title);

    // Sorted by total: 100.00 (seq 2), 200.00 (seq 3), 300.00 (seq 1). Batch 1's 150.00 never
    // appears.
    QCOMPARE(gridSequences(screen), (QList<int>{2, 3, 1}));
    screen.clearPrinted();
    // After a recording the grid reads the batch again in sequence order, so the sort is lost.
    record(screen, 100); // a recording after sorting reloads the whole batch
    QCOMPARE(gridSequences(screen), (QList<int>{1, 2, 3, 4}));
}

void TstLotes::gridChoiceShowsTheReceipt_data()
{
    QTest::addColumn<bool>("doubleClick");
    QTest::newRow("Enter") << false;
    QTest::newRow("double-click") << true;
}

void TstLotes::gridChoiceShowsTheReceipt()
{
    QFETCH(bool, doubleClick);
    EntryScreen screen;
    batchWithReceipts(screen, {12345, 1000, 500});
    auto* tabs = screen.get<QTabWidget>("PageControl");
    tabs->setCurrentIndex(1);
    auto* view = receiptGrid(screen);
    // The second row is sequence 2, the 10.00 receipt.
    const QModelIndex second = view->model()->index(1, 0);
    view->setCurrentIndex(second);
    // Lets the view settle on the new current index before the key or the clicks.
    QCoreApplication::processEvents();
    if (doubleClick) {
        const QPoint cell = view->visualRect(second).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell); // the press a double-click starts with
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell);
    } else {
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Return);
    }
    // Choosing a row returns to the entry page and shows that receipt.
    QCOMPARE(tabs->currentIndex(), 0);
    QCOMPARE(screen.label("LblCodSequencia"), QStringLiteral("00002"));
    QCOMPARE(screen.label("LblValorTotal"), QStringLiteral("R$ 10,00"));
    // The authentication text carries the chosen sequence.
    QVERIFY(screen.label("LblValAutenticado").contains(u"-0002-"));
}

// The grid lies behind the entry page while receipts are typed; shown, it stands on the receipt just recorded
// however long the batch is.
void TstLotes::gridShownStandsOnTheReceiptRecorded()
{
    EntryScreen screen;
    insertBatch(screen, 1, day, QStringLiteral("A"));
    cashier::ReceiptStore store(screen.db());
    // Eighty receipts stored directly, more than the grid's viewport holds.
    for (int sequence = 1; sequence <= 80; ++sequence) {
        cashier::NewReceipt receipt;
        receipt.batch = {1, 2, day};
        receipt.sequence = sequence;
        receipt.revenue = 2;
        receipt.operation = QStringLiteral("CB");
        receipt.movement = QStringLiteral("N");
        receipt.accumMark = QStringLiteral("IF");
        store.insert(receipt);
    }
    // Reopening loads all 80 receipts; the 81st is then recorded through the screen.
    reopenScreenOn(screen);
    record(screen, 1000);

    auto* tabs = screen.get<QTabWidget>("PageControl");
    tabs->setCurrentIndex(1);
    QCoreApplication::processEvents();
    QTableView* view = receiptGrid(screen);
    // Row 80 counting from zero is the 81st receipt, the one just recorded.
    QCOMPARE(view->currentIndex().row(), 80);
    QCOMPARE(gridSequences(screen).value(80), 81);
    const QRect shown = view->visualRect(view->currentIndex());
    QVERIFY(!shown.isEmpty());
    // The current row is scrolled into the viewport, not just selected.
    QVERIFY(view->viewport()->rect().contains(shown.center()));
}

void TstLotes::receiptNavigationButtons()
{
    EntryScreen screen;
    batchWithReceipts(screen, {12345, 1000, 500});
    reopenScreenOn(screen);
    auto* previous = screen.get<QPushButton>("BtnLancAnterior");
    auto* next = screen.get<QPushButton>("BtnLancProximo");
    // The screen starts on the first receipt, so previous is disabled.
    QCOMPARE(screen.label("LblCodSequencia"), QStringLiteral("00001"));
    QVERIFY(!previous->isEnabled());
    QVERIFY(next->isEnabled());

    QTest::mouseClick(next, Qt::LeftButton);
    QCOMPARE(screen.label("LblCodSequencia"), QStringLiteral("00002"));
    QVERIFY(previous->isEnabled());
    QVERIFY(next->isEnabled());
    QTest::mouseClick(next, Qt::LeftButton);
    QCOMPARE(screen.label("LblCodSequencia"), QStringLiteral("00003"));
    QCOMPARE(screen.label("LblValorTotal"), QStringLiteral("R$ 5,00"));
    QVERIFY(previous->isEnabled());
    // The third receipt is the last, so next turns off.
    QVERIFY(!next->isEnabled());
    QTest::mouseClick(previous, Qt::LeftButton);
    QCOMPARE(screen.label("LblCodSequencia"), QStringLiteral("00002"));

    // Insert starts a new receipt: no moving through the batch while typing one.
    screen.key(Qt::Key_Insert);
    QVERIFY(!previous->isEnabled());
    QVERIFY(!next->isEnabled());
}

// ---------------------------------------------------------------------------------------------------------
// Windows opened by key

void TstLotes::summaryAndListWindows()
{
    EntryScreen screen;
    batchWithReceipts(screen, {12345, 1000});

    QString summaryFigure;
    // Set up before the key, because the key press blocks until the modal window is closed.
    onModal([&summaryFigure](QWidget* modal) {
        if (modal->objectName() == u"frmResumoCaixa")
            summaryFigure = modal->findChild<QLabel*>(QStringLiteral("LblVrTotalRec"))->text();
        // Every modal is closed whatever its name, so the key press returns.
        modal->close();
    });
    screen.key(Qt::Key_F11);
    QVERIFY2(summaryFigure.contains(u"133,45"), qPrintable(summaryFigure));

    QString list;
    onModal([&list](QWidget* modal) {
        list = modal->objectName();
        modal->close();
    });
    // Alt+F11 opens the receipts list instead of the summary.
    screen.key(Qt::Key_F11, Qt::AltModifier);
    QCOMPARE(list, QStringLiteral("frmListaLancamentosReceita"));
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(screen.boxes().texts().isEmpty());
}

void TstLotes::paidValuesWindowSetsThePaidValue()
{
    EntryScreen screen;
    // An empty value list opens the batch without recording any receipt.
    batchWithReceipts(screen, {});
    screen.boxes().queueAnswers({MsgButton::Yes, MsgButton::No});
    screen.typeReceipt(EntryScreen::slip(12345));
    QCOMPARE(screen.label("LblCodSequencia"), QStringLiteral("00001"));

    QString opened;
    onModal([&opened](QWidget* modal) {
        opened = modal->objectName();
        // 100.00 + 50.25: the screen's paid value becomes 150.25.
        modal->findChild<CurrencyEdit*>(QStringLiteral("CurrEdtValor1"))->setValue(money("100"));
        modal->findChild<CurrencyEdit*>(QStringLiteral("CurrEdtValor2"))->setValue(money("50.25"));
        QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("BtnConfirmar")), Qt::LeftButton);
    });
    // Queued before F12, since the inclusion question follows the window's confirm.
    screen.boxes().queueAnswer(MsgButton::Yes); // "Confirma inclusão?"
    screen.key(Qt::Key_F12);

    QCOMPARE(opened, QStringLiteral("frmRegistraValoresPagos"));
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(screen.get<CurrencyEdit>("CurrencyEdtValorPago")->value(), money("150.25"));
    // The payment row is stored under the receipt's sequence 1.
    QCOMPARE(screen.count(QStringLiteral("select count(*) from caixa_pagtos where cap_sequencia = 1")), 1);
}

void TstLotes::openersGetTheirKeys()
{
    EntryScreen screen;
    QStringList calls;
    std::optional<BatchKey> given;
    // The openers are replaced so the test records each call instead of opening windows.
    screen.openers().shortcutKeys = [&calls](QWidget*, cashier::EntryActions) {
        calls << QStringLiteral("F1");
    };
    screen.openers().activeDesks = [&calls, &given](QWidget*, std::optional<BatchKey> batch) {
        calls << QStringLiteral("D");
        given = batch;
    };
    screen.open();
    // With no batch yet, the active-desks opener gets an empty key.
    screen.key(Qt::Key_D, ctrlAltShift);
    QCOMPARE(given, std::optional<BatchKey>());
    openNew(screen);
    // F1 is handled with the Shift modifier too.
    screen.key(Qt::Key_F1, Qt::ShiftModifier); // modifiers do not matter for F1
    screen.key(Qt::Key_D, ctrlAltShift);
    // The calls come in key order, and the second D carries the batch opened in between.
    QCOMPARE(calls, (QStringList{QStringLiteral("D"), QStringLiteral("F1"), QStringLiteral("D")}));
    QCOMPARE(given, std::optional<BatchKey>(BatchKey{1, 2, day}));
}

// ---------------------------------------------------------------------------------------------------------
// The entry form between receipts

void TstLotes::nextReceiptAfterAReversal_data()
{
    QTest::addColumn<bool>("viewReversalFirst");
    QTest::newRow("straight after paying it") << false;
    QTest::newRow("Insert on the reversal shown") << true;
}

// A reversal leaves its movement on the form until it is cleared; the next receipt is typed as usual.
void TstLotes::nextReceiptAfterAReversal()
{
    QFETCH(bool, viewReversalFirst);
    EntryScreen screen;
    batchWithReceipts(screen, {12345});
    // Yes confirms the reversal and No declines a third copy.
    screen.boxes().queueAnswers({MsgButton::Yes, MsgButton::No}); // reverse it, no third copy
    screen.key(Qt::Key_Insert);
    screen.click("CbboxMovimento");
    // One step down from the first entry selects E - Estorno.
    QTest::keyClick(screen.combo("CbboxMovimento"), Qt::Key_Down); // E - Estorno
    screen.click("EdtSeqEstorno");
    // Typing the reversed sequence moves the focus straight to the paid value.
    screen.type(QStringLiteral("1"));
    QCOMPARE(screen.focusedName(), QStringLiteral("CurrencyEdtValorPago"));
    screen.enter();
    screen.boxes().queueAnswer(MsgButton::Yes); // "Realizar novo lançamento?"
    screen.enter();
    // One reversal row stored, sequence 2.
    QCOMPARE(screen.count(QStringLiteral("select count(*) from caixa_lancamentos where cla_movimento = 'E'")),
             1);
    if (viewReversalFirst) {
        screen.get<QTabWidget>("PageControl")->setCurrentIndex(1);
        // Row 1 of the grid is the reversal, sequence 2.
        receiptGrid(screen)->setCurrentIndex(receiptGrid(screen)->model()->index(1, 0));
        screen.click("DBGrid1");
        screen.enter();
        QCOMPARE(screen.label("LblEstorno"), QStringLiteral("[ ESTORNO ]"));
        // Insert on the reversal shown starts a fresh receipt from it.
        screen.key(Qt::Key_Insert);
    }

    // Either way the form returns to the first movement, with the focus on the bar code.
    QCOMPARE(screen.combo("CbboxMovimento")->currentIndex(), 0);
    QCOMPARE(screen.focusedName(), QStringLiteral("EdtCodigoBarras"));
    for (const char* name : {"CbBoxOperacao", "EdtCodigoBarras", "CbEdtReceita", "CurrencyEdtExtra3"})
        QVERIFY2(screen.get<QWidget>(name)->isEnabled(), name);
    // The reversal sequence field is off again for a normal receipt.
    QVERIFY(!screen.field("EdtSeqEstorno")->isEnabled());
    record(screen, 1000);
    // The next receipt takes sequence 3.
    QCOMPARE(gridSequences(screen), (QList<int>{1, 2, 3}));
}

// Correcting a receipt, Enter leads from the bar code to the fields of its page, not onto the buttons.
void TstLotes::enterPathOfACorrection()
{
    EntryScreen screen;
    batchWithReceipts(screen, {12345});
    screen.get<QTabWidget>("PageControl")->setCurrentIndex(1);
    screen.click("DBGrid1");
    screen.enter();
    // Opening the chosen receipt and editing it puts the focus on the bar code.
    screen.get<QPushButton>("BtnEditar")->click();
    QCOMPARE(screen.focusedName(), QStringLiteral("EdtCodigoBarras"));
    screen.enter();
    // One Enter leads from the bar code to the tax identification field, with no box on the way.
    QCOMPARE(screen.focusedName(), QStringLiteral("EdtIdentTributo"));
    QVERIFY(screen.boxes().texts().isEmpty());
}

// Registers TstLotes as this test executable's entry point.
ORV_REGISTER_TEST_MAIN(TstLotes)
#include "tst_lotes.moc"
