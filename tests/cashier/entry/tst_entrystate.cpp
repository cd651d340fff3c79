// What the entry screen shows, and what its steps store and print, worked out from the session's own data:
// every phase on both screens lists exactly the keys that act in it and shows the same screen however often
// it is asked; the block's figures, the corrected page, the stored change and the value's format follow the
// receipts, the stored operation, the payment and the slip, never a figure shown on the way.

#include "EntryStation.h"
#include "pix/PixStore.h"

#include <QTest>

using namespace orv;
using namespace orv::cashier;
using namespace orv::test;

namespace {

const QDate batchDay(2026, 12, 1);

// The treasury takes PIX: its key is in the settings the screen reads when it opens.
void offerPix(Station& station)
{
    pix::PixStore(station.db())
        .saveSettings(pix::PixSettings{pix::KeyKind::Cnpj, QStringLiteral("12345678000195"),
                                       QStringLiteral("PREF MUN DE CORVELINA"), QStringLiteral("CORVELINA")});
    station.entry().start();
}

// F9, the receipts, F9: the block (or the accumulation) ended and waiting to be paid.
void recordBlock(Station& station, const QList<qint64>& cents)
{
    station.entry().toggleAccumulation();
    for (qint64 amount : cents)
        station.record(amount);
    station.entry().toggleAccumulation();
}

// Where the cashier is brought by real steps before the screen is looked at.
enum class Reach
{
    NothingOpen,
    ClosedBatchShown,
    ReceiptViewed,
    Typing,
    Reversing,
    Paying,
    PayingKind,
    PayingBlock,
    Correcting
};

void reach(Station& station, Reach where)
{
    EntrySession& entry = station.entry();
    if (where == Reach::NothingOpen)
        return;
    station.openTheBatch();
    switch (where) {
    case Reach::NothingOpen:
        break;
    case Reach::ClosedBatchShown:
        station.record(1000);
        station.pay(QStringLiteral("10,00"));
        station.prompter().answer({true}); // "Deseja realmente FECHAR este lote?"
        entry.closeBatch();
        entry.release();
        station.openBatch(1, 2, batchDay, {});
        break;
    case Reach::ReceiptViewed:
        station.record(1000);
        station.pay(QStringLiteral("10,00"));
        entry.chooseRow(0);
        break;
    case Reach::Typing:
        entry.newReceipt();
        break;
    case Reach::Reversing:
        entry.newReceipt();
        entry.movementChosen(Movement::Reversal);
        break;
    case Reach::Paying:
        station.record(1000);
        break;
    case Reach::PayingKind:
        station.record(1000);
        station.takeAmount(QStringLiteral("10,00"));
        break;
    case Reach::PayingBlock:
        recordBlock(station, {1000, 500});
        break;
    case Reach::Correcting:
        station.record(1000);
        station.pay(QStringLiteral("10,00"));
        entry.chooseRow(0);
        entry.startCorrection();
        break;
    }
}

QByteArray actionNames(EntryActions actions)
{
    static const QList<std::pair<EntryAction, const char*>> names{
        {EntryAction::NewReceipt, "Insert"},     {EntryAction::QueryBatches, "Ctrl+Alt+Shift+F10"},
        {EntryAction::ReopenBatch, "Alt+F3"},    {EntryAction::ReprintAuthentication, "Alt+F9"},
        {EntryAction::LeaveBatch, "Alt+F10"},    {EntryAction::RevenueEntries, "Alt+F11"},
        {EntryAction::CloseBatch, "Alt+F12"},    {EntryAction::ActiveDesks, "Ctrl+Alt+Shift+D"},
        {EntryAction::ShortcutKeys, "F1"},       {EntryAction::PayByPix, "F6"},
        {EntryAction::AutomaticBlocks, "F7"},    {EntryAction::DiverseRevenues, "F8"},
        {EntryAction::ToggleAccumulation, "F9"}, {EntryAction::CashSummary, "F11"},
        {EntryAction::PaidValues, "F12"},        {EntryAction::EndCorrection, "Esc"},
    };
    QByteArrayList keys;
    for (const auto& [action, name] : names)
        if (actions.testFlag(action))
            keys << name;
    return keys.join(' ');
}

} // namespace

class TstEntryState : public QObject
{
    Q_OBJECT

private slots:
    void everyPhaseListsTheKeysThatActInIt_data();
    void everyPhaseListsTheKeysThatActInIt();
    void theBlocksFiguresComeFromItsReceipts_data();
    void theBlocksFiguresComeFromItsReceipts();
    void emptyAutomaticBlockEndsWithoutAPayment();
    void aBlockEndsInTheBatchItBelongsTo_data();
    void aBlockEndsInTheBatchItBelongsTo();
    void blockEmptiedByAReversalOwesWhatItsDataSays();
    void aStepsCursorLastsUntilTheNextStep();
    void insertEndsACorrectionWithItsQuestion_data();
    void insertEndsACorrectionWithItsQuestion();
    void correctionStoresThePageOfTheStoredOperation_data();
    void correctionStoresThePageOfTheStoredOperation();
    void storedChangeIsTheOneWorkedOutForThePayment_data();
    void storedChangeIsTheOneWorkedOutForThePayment();
    void valueFormatIsTheSlipsUntilTheCurrencyIsChosen_data();
    void valueFormatIsTheSlipsUntilTheCurrencyIsChosen();
};

void TstEntryState::everyPhaseListsTheKeysThatActInIt_data()
{
    QTest::addColumn<Station::Screen>("screen");
    QTest::addColumn<Reach>("where");
    QTest::addColumn<EntryPhase>("phase");
    QTest::addColumn<EntryActions>("actions");

    using A = EntryAction;
    // The batch query, the helper windows and the shortcut list act whatever the cashier does.
    const EntryActions anywhere = A::QueryBatches | A::RevenueEntries | A::ActiveDesks | A::ShortcutKeys |
                                  A::DiverseRevenues | A::CashSummary;
    const EntryActions batchShown = A::LeaveBatch | A::CloseBatch;
    const EntryActions storedShown = A::ReprintAuthentication | A::PaidValues;
    const EntryActions working = A::NewReceipt | batchShown;
    const EntryActions paying = working | storedShown | A::PayByPix;
    // A correction changes the slip's data: F12's paid values are not among its actions.
    const EntryActions correcting = working | A::ReprintAuthentication | A::EndCorrection;

    // The standard screen: F9 starts and ends an accumulation, or says why it cannot, everywhere.
    const EntryActions standard = anywhere | A::ToggleAccumulation;
    const Station::Screen s = Station::Screen::Standard;
    QTest::newRow("standard: nothing open") << s << Reach::NothingOpen << EntryPhase::BatchPanel << standard;
    QTest::newRow("standard: a closed batch shown") << s << Reach::ClosedBatchShown << EntryPhase::BatchPanel
                                                    << (standard | batchShown | A::ReopenBatch | storedShown);
    QTest::newRow("standard: a stored receipt viewed")
        << s << Reach::ReceiptViewed << EntryPhase::Viewing << (standard | working | storedShown);
    QTest::newRow("standard: typing") << s << Reach::Typing << EntryPhase::Typing << (standard | working);
    QTest::newRow("standard: reversing")
        << s << Reach::Reversing << EntryPhase::Reversing << (standard | working);
    QTest::newRow("standard: paying") << s << Reach::Paying << EntryPhase::Paying << (standard | paying);
    QTest::newRow("standard: the payment kind")
        << s << Reach::PayingKind << EntryPhase::PayingKind << (standard | paying);
    QTest::newRow("standard: paying an accumulation")
        << s << Reach::PayingBlock << EntryPhase::PayingBlock << (standard | paying);
    QTest::newRow("standard: correcting")
        << s << Reach::Correcting << EntryPhase::Correcting << (standard | correcting);

    // The client variant: F9 acts only off the batch panel and the receipt viewed, F7 only where receipts
    // are typed or corrected.
    const Station::Screen v = Station::Screen::ClientVariant;
    const EntryActions typed = A::ToggleAccumulation | A::AutomaticBlocks;
    QTest::newRow("client variant: nothing open")
        << v << Reach::NothingOpen << EntryPhase::BatchPanel << anywhere;
    QTest::newRow("client variant: a closed batch shown")
        << v << Reach::ClosedBatchShown << EntryPhase::BatchPanel
        << (anywhere | batchShown | A::ReopenBatch | storedShown);
    QTest::newRow("client variant: a stored receipt viewed")
        << v << Reach::ReceiptViewed << EntryPhase::Viewing << (anywhere | working | storedShown);
    QTest::newRow("client variant: typing")
        << v << Reach::Typing << EntryPhase::Typing << (anywhere | typed | working);
    QTest::newRow("client variant: reversing")
        << v << Reach::Reversing << EntryPhase::Reversing << (anywhere | typed | working);
    QTest::newRow("client variant: paying")
        << v << Reach::Paying << EntryPhase::Paying << (anywhere | A::ToggleAccumulation | paying);
    QTest::newRow("client variant: paying a block")
        << v << Reach::PayingBlock << EntryPhase::PayingBlock << (anywhere | A::ToggleAccumulation | paying);
    QTest::newRow("client variant: correcting")
        << v << Reach::Correcting << EntryPhase::Correcting << (anywhere | typed | correcting);
}

void TstEntryState::everyPhaseListsTheKeysThatActInIt()
{
    QFETCH(Station::Screen, screen);
    QFETCH(Reach, where);
    QFETCH(EntryPhase, phase);
    QFETCH(EntryActions, actions);
    Station station({}, screen);
    offerPix(station);

    reach(station, where);

    QCOMPARE(station.entry().phase(), phase);
    QCOMPARE(station.prompter().pending(), 0);
    const EntryScreenState shown = station.entry().screen();
    QVERIFY(shown == station.entry().screen());
    QCOMPARE(actionNames(shown.actions), actionNames(actions));
}

// The client variant's block: the large total while it is paid, and the count and total of the slip printed
// once it is paid, are the block's receipts'.
void TstEntryState::theBlocksFiguresComeFromItsReceipts_data()
{
    QTest::addColumn<bool>("automatic"); // "Acúmulo automático": a block starts with the batch and after
                                         // each payment; one block is paid before the receipts below
    QTest::addColumn<bool>("inBlock");   // the receipts go into a block (else one is paid alone)
    QTest::addColumn<QList<qint64>>("receipts"); // cents
    QTest::addColumn<int>("reversed");           // which of them is reversed before the block ends (0: none)
    QTest::addColumn<QString>("cash");
    QTest::addColumn<QString>("total"); // the block's, shown while paid and printed
    QTest::addColumn<int>("count");

    QTest::newRow("a block of two") << false << true << QList<qint64>{10000, 5000} << 0
                                    << QStringLiteral("200,00") << QStringLiteral("150,00") << 2;
    QTest::newRow("its second receipt reversed") << false << true << QList<qint64>{10000, 5000} << 2
                                                 << QStringLiteral("100,00") << QStringLiteral("100,00") << 1;
    QTest::newRow("the second automatic block") << true << true << QList<qint64>{3000, 2000} << 0
                                                << QStringLiteral("50,00") << QStringLiteral("50,00") << 2;
    QTest::newRow("a receipt paid alone") << false << false << QList<qint64>{10000} << 0
                                          << QStringLiteral("100,00") << QStringLiteral("0,00") << 0;
}

void TstEntryState::theBlocksFiguresComeFromItsReceipts()
{
    QFETCH(bool, automatic);
    QFETCH(bool, inBlock);
    QFETCH(QList<qint64>, receipts);
    QFETCH(int, reversed);
    QFETCH(QString, cash);
    QFETCH(QString, total);
    QFETCH(int, count);
    Station station({}, Station::Screen::ClientVariant);
    EntrySession& entry = station.entry();
    static_cast<KvlEntrySession&>(entry).setAutomaticBlocks(automatic);
    station.openTheBatch();
    if (automatic) {
        station.record(7000);
        entry.toggleAccumulation();
        station.pay(QStringLiteral("70,00"));
    }

    if (inBlock && !automatic)
        entry.toggleAccumulation();
    for (qint64 cents : receipts)
        station.record(cents);
    if (reversed)
        station.reverse(Movement::Reversal, station.receipts() - int(receipts.size()) + reversed,
                        {true, false});
    if (inBlock) {
        entry.toggleAccumulation();
        QCOMPARE(entry.phase(), EntryPhase::PayingBlock);
    }
    QCOMPARE(entry.screen().blockTotalShown, inBlock);
    if (inBlock)
        QCOMPARE(entry.screen().total, std::optional<Money>(money(total)));
    // Typing what is handed over changes what the customer owes no more than a short amount refused does.
    station.pay(QStringLiteral("1,00"), {false});
    QCOMPARE(entry.phase(), inBlock ? EntryPhase::PayingBlock : EntryPhase::Paying);
    station.takeAmount(cash);
    if (inBlock)
        QCOMPARE(entry.screen().total, std::optional<Money>(money(total)));

    station.clearOutput();
    station.prompter().answer({true}); // "Realizar novo lançamento?"
    entry.paidLeft();

    const QByteArray slipHead = "\033a0*-- BL -Fim - TOTAL = " + total.toLatin1().rightJustified(18) + " (" +
                                QByteArray::number(count).rightJustified(3, '0') + ")\n";
    QVERIFY2(station.printed().startsWith(slipHead), station.printed().left(slipHead.size()).constData());
    QCOMPARE(entry.phase(), EntryPhase::Typing);
    QCOMPARE(station.prompter().pending(), 0);
}

// F9 on a block that started by itself after the last payment and took no receipt: its end slip counts
// nothing, and neither the receipt of the block paid before it nor its payment is touched again.
void TstEntryState::emptyAutomaticBlockEndsWithoutAPayment()
{
    Station station({}, Station::Screen::ClientVariant);
    EntrySession& entry = station.entry();
    static_cast<KvlEntrySession&>(entry).setAutomaticBlocks(true);
    station.openTheBatch();
    station.record(7000);
    entry.toggleAccumulation();
    station.pay(QStringLiteral("70,00"));
    const std::optional<Row> paid = station.receipt(1);
    QCOMPARE(paid->toInt(u"cla_qtd_acm"), 1);
    station.clearOutput();

    entry.toggleAccumulation();

    QCOMPARE(entry.phase(), EntryPhase::Typing);
    QVERIFY(!entry.screen().blockTotalShown);
    // The total is the block paid before, as the slip always gave it; the count is the empty block's.
    const QByteArray slipHead =
        "\033a0*-- BL -Fim - TOTAL = " + QByteArray("70,00").rightJustified(18) + " (000)\n";
    QVERIFY2(station.printed().startsWith(slipHead), station.printed().constData());
    const auto blockAndPayment = [](const Row& row) {
        QStringList values;
        for (QStringView column :
             {u"cla_qtd_acm", u"cla_vr_acm", u"cla_acumulo", u"cla_vr_pago", u"cla_vr_troco"})
            values << (row.isNull(column) ? QStringLiteral("null") : row.toString(column));
        return values;
    };
    QCOMPARE(blockAndPayment(*station.receipt(1)), blockAndPayment(*paid));
    QCOMPARE(station.receipts(), 1);
}

void TstEntryState::aBlockEndsInTheBatchItBelongsTo_data()
{
    QTest::addColumn<Station::Screen>("screen");
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<bool>("ended"); // F9 ended the block: its payment is what is left to take
    QTest::addColumn<QString>("refusal");
    const Station::Screen v = Station::Screen::ClientVariant;
    const QString block =
        QStringLiteral("!Há um bloco de cliente em aberto neste lote.\r\rFinalize o bloco (F9) e "
                       "registre o seu pagamento antes de sair do lote ou de fechá-lo.");
    QTest::newRow("client variant: a block with a receipt") << v << false << false << block;
    QTest::newRow("client variant: a block ended, its payment not taken") << v << false << true << block;
    QTest::newRow("client variant: an automatic block with a receipt") << v << true << false << block;
    const Station::Screen s = Station::Screen::Standard;
    const QString accumulation =
        QStringLiteral("!Há um acúmulo em aberto neste lote.\r\rFinalize o acúmulo (F9) e "
                       "registre o seu pagamento antes de sair do lote ou de fechá-lo.");
    QTest::newRow("standard: an accumulation with a receipt") << s << false << false << accumulation;
    QTest::newRow("standard: an accumulation ended, its payment not taken")
        << s << false << true << accumulation;
}

// Alt+F10 or Alt+F12 in the middle of a customer block (an accumulation) is refused until it is ended and
// paid; an empty automatic block goes with the batch. Nothing of a block runs on into the next batch opened.
void TstEntryState::aBlockEndsInTheBatchItBelongsTo()
{
    QFETCH(Station::Screen, screen);
    QFETCH(bool, automatic);
    QFETCH(bool, ended);
    QFETCH(QString, refusal);
    Station station({}, screen);
    EntrySession& entry = station.entry();
    auto* variant = qobject_cast<KvlEntrySession*>(&entry);
    if (variant)
        variant->setAutomaticBlocks(automatic);
    station.openTheBatch();
    if (!automatic)
        entry.toggleAccumulation();
    station.record(1000);
    if (ended)
        entry.toggleAccumulation();
    const EntryPhase phase = entry.phase();
    station.said();

    entry.leaveBatch();

    QCOMPARE(station.said(), QStringList{refusal});
    QCOMPARE(entry.phase(), phase);
    QVERIFY(entry.holdsBatch());
    entry.closeBatch();
    QCOMPARE(station.said(), QStringList{refusal});
    QCOMPARE(entry.situation(), BatchSituation::Open);

    if (!ended)
        entry.toggleAccumulation();
    station.pay(QStringLiteral("10,00"));
    if (variant)
        QCOMPARE(variant->block().open(), automatic); // the next automatic block, empty
    station.prompter().answer(QStringLiteral("Deseja SAIR deste lote?"), true);
    entry.leaveBatch();
    QVERIFY(!entry.holdsBatch());
    station.openBatch(1, 2, QDate(2026, 12, 2));
    station.record(2500);
    const std::optional<Row> first = station.db().queryOne(
        QStringLiteral("SELECT cla_qtd_acm, cla_vr_acm, cla_acumulo FROM caixa_lancamentos WHERE cla_data = "
                       "'2026-12-02' AND cla_sequencia = 1"));
    QVERIFY(first);
    // Opened new, the batch starts its own automatic block; otherwise the receipt is paid alone.
    QCOMPARE(first->toString(u"cla_acumulo").trimmed(), automatic ? QStringLiteral("I") : QStringLiteral("IF"));
    QCOMPARE(first->toInt(u"cla_qtd_acm"), automatic ? 1 : 0);
    QCOMPARE(first->toMoney(u"cla_vr_acm"), automatic ? money("25,00") : Money());
}

// A block whose one receipt is cancelled out by reversing a receipt paid before it (a reversal taken off the
// open block counts against it) ends with nothing counted. Its total is then 0, as an ended block with no
// receipt is, and the screen and the payment's slip both say so; the slip printed by F9 keeps the total the
// block had reached, as an empty block's slip always did.
void TstEntryState::blockEmptiedByAReversalOwesWhatItsDataSays()
{
    Station station({}, Station::Screen::ClientVariant);
    EntrySession& entry = station.entry();
    station.openTheBatch();
    station.record(5000);
    station.pay(QStringLiteral("50,00"));
    entry.toggleAccumulation();
    station.record(1000);
    station.reverse(Movement::Reversal, 1, {true, false});
    station.clearOutput();

    entry.toggleAccumulation();
    const QByteArray endedAt = "\033a0*-- BL -Fim - TOTAL = " + QByteArray("-40,00").rightJustified(18) + " (000)\n";
    QVERIFY2(station.printed().startsWith(endedAt), station.printed().constData());
    QCOMPARE(entry.phase(), EntryPhase::PayingBlock);
    QCOMPARE(entry.screen().total, std::optional<Money>(money("0,00")));
    QCOMPARE(entry.screen().accumulation.count, std::optional<int>(0));
    QCOMPARE(entry.screen().accumulation.value, std::optional<Money>(money("0,00")));

    station.clearOutput();
    station.pay(QStringLiteral("100,00"));
    const QByteArray paid = "\033a0*-- BL -Fim - TOTAL = " + QByteArray("0,00").rightJustified(18) + " (000)\n";
    QVERIFY2(station.printed().startsWith(paid), station.printed().constData());
    QCOMPARE(entry.phase(), EntryPhase::Typing);
}

// Where a step sends the cursor is the screen's until the next step: a field it names, the home of a phase
// it enters, or nowhere (the cursor stays where the cashier is), never what a step before it asked.
void TstEntryState::aStepsCursorLastsUntilTheNextStep()
{
    Station station;
    EntrySession& entry = station.entry();
    station.openTheBatch();
    entry.newReceipt();
    QCOMPARE(entry.screen().focus, EntryField::Barcode); // Typing entered: its home
    QCOMPARE(entry.screen().focus, EntryField::Barcode); // asked again, the same

    station.prompter().answer({}); // nothing asked: the revenue is refused before any question
    entry.recordReceipt();
    QCOMPARE(entry.screen().focus, EntryField::Revenue); // named: the field in error

    entry.valueLeft(); // no value: nothing to work out, nowhere to go
    QCOMPARE(entry.screen().focus, EntryField::None);
    QCOMPARE(entry.phase(), EntryPhase::Typing);
}

// A receipt's slip read with its tax fields, then recorded under another operation: the batch query shows
// it on the page its columns suggest (the tax page), while a correction changes the page of the operation
// it was stored with, and shows that page.
void TstEntryState::insertEndsACorrectionWithItsQuestion_data()
{
    QTest::addColumn<Station::Screen>("screen");
    QTest::addColumn<bool>("save");
    for (const auto& [screen, name] : {std::pair{Station::Screen::Standard, "standard"},
                                       std::pair{Station::Screen::ClientVariant, "client variant"}}) {
        QTest::addRow("%s: saved", name) << screen << true;
        QTest::addRow("%s: not saved", name) << screen << false;
    }
}

// Insert while correcting leaves the correction as Esc does, with its question, then opens the new receipt.
void TstEntryState::insertEndsACorrectionWithItsQuestion()
{
    QFETCH(Station::Screen, screen);
    QFETCH(bool, save);
    Station station({}, screen);
    EntrySession& entry = station.entry();
    reach(station, Reach::Correcting);
    QCOMPARE(entry.phase(), EntryPhase::Correcting);
    const std::optional<Row> before = station.receipt(1);
    entry.form().instalment = QStringLiteral("9");
    station.said();
    station.prompter().answer(QStringLiteral("Deseja realmente salvar as alterações efetuadas?"), save);

    entry.newReceipt();

    QCOMPARE(station.said(), QStringList{QStringLiteral("Deseja realmente salvar as alterações efetuadas?")});
    QCOMPARE(station.receipt(1)->optInt(u"cla_parcela"),
             save ? std::optional<qint64>(9) : before->optInt(u"cla_parcela"));
    QCOMPARE(entry.phase(), EntryPhase::Typing);
    QCOMPARE(entry.form().sequence, 0);
}

void TstEntryState::correctionStoresThePageOfTheStoredOperation_data()
{
    QTest::addColumn<Station::Screen>("screen");
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<DetailPage>("page");
    QTest::addColumn<QString>("column"); // the column the correction writes 77 into

    for (const auto& [screen, name] : {std::pair{Station::Screen::Standard, "standard"},
                                       std::pair{Station::Screen::ClientVariant, "client variant"}}) {
        QTest::addRow("%s, numbered guide", name)
            << screen << Operation::NumberedGuide << DetailPage::Guide << QStringLiteral("cla_nro_guia");
        QTest::addRow("%s, payment", name)
            << screen << Operation::Payment << DetailPage::Appropriation << QStringLiteral("cla_ficha");
    }
}

void TstEntryState::correctionStoresThePageOfTheStoredOperation()
{
    QFETCH(Station::Screen, screen);
    QFETCH(Operation, operation);
    QFETCH(DetailPage, page);
    QFETCH(QString, column);
    Station station({}, screen);
    EntrySession& entry = station.entry();
    station.openTheBatch();
    station.read(4200);
    entry.operationChosen(operation);
    station.confirm();
    station.pay(QStringLiteral("42,00"));
    const std::optional<Row> before = station.receipt(1);
    QVERIFY(before);
    QCOMPARE(before->toString(u"cla_operacao"), code(operation));
    QVERIFY(before->isNull(column));

    entry.queryBatches();
    QCOMPARE(entry.form().sequence, 1);
    QCOMPARE(entry.screen().layout.enabledPage, std::optional<DetailPage>(DetailPage::Tax));
    entry.startCorrection();
    QCOMPARE(entry.phase(), EntryPhase::Correcting);
    QCOMPARE(entry.screen().layout.enabledPage, std::optional<DetailPage>(page));
    // A slip read while correcting, one that a new receipt would show on the guide page, moves nothing.
    entry.form().barcode = Collection().set(41, QStringLiteral("96")).due(QStringLiteral("20261210")).code();
    entry.barcodeEntered();
    QCOMPARE(entry.phase(), EntryPhase::Correcting);
    QCOMPARE(entry.screen().layout.enabledPage, std::optional<DetailPage>(page));
    entry.form().instalment = QStringLiteral("9");
    entry.form().guideNumber = QStringLiteral("77");
    entry.form().appropriation = QStringLiteral("77");
    station.prompter().answer({true}); // "Deseja realmente salvar as alterações efetuadas?"
    entry.saveCorrection();

    const std::optional<Row> after = station.receipt(1);
    QCOMPARE(after->toInt(column), 77);
    // The tax page the form showed is left as stored.
    QCOMPARE(after->optInt(u"cla_parcela"), before->optInt(u"cla_parcela"));
    QCOMPARE(station.prompter().pending(), 0);
}

// The change stored with a payment is the one worked out when the amount it stores was taken: not a short
// amount refused before it, and nothing once the payment went by PIX.
void TstEntryState::storedChangeIsTheOneWorkedOutForThePayment_data()
{
    QTest::addColumn<Station::Screen>("screen");
    QTest::addColumn<bool>("block");         // R$ 100,00 and R$ 50,00 in a block, else R$ 100,00 alone
    QTest::addColumn<QStringList>("handed"); // each but the last short and refused
    QTest::addColumn<bool>("pix");           // the last amount taken, then the payment received by PIX
    QTest::addColumn<QString>("change");     // cla_vr_troco of the receipt paid

    for (const auto& [screen, name] : {std::pair{Station::Screen::Standard, "standard"},
                                       std::pair{Station::Screen::ClientVariant, "client variant"}}) {
        QTest::addRow("%s: more than owed", name)
            << screen << false << QStringList{QStringLiteral("150,00")} << false << QStringLiteral("50,00");
        QTest::addRow("%s: short and refused, then more", name)
            << screen << false << QStringList{QStringLiteral("60,00"), QStringLiteral("120,00")} << false
            << QStringLiteral("20,00");
        QTest::addRow("%s: a block, more than owed", name)
            << screen << true << QStringList{QStringLiteral("200,00")} << false << QStringLiteral("50,00");
        QTest::addRow("%s: a block, short and refused, then exact", name)
            << screen << true << QStringList{QStringLiteral("100,00"), QStringLiteral("150,00")} << false
            << QStringLiteral("0,00");
        QTest::addRow("%s: by PIX after the change was worked out", name)
            << screen << false << QStringList{QStringLiteral("150,00")} << true << QStringLiteral("0,00");
        QTest::addRow("%s: a block by PIX", name)
            << screen << true << QStringList{QStringLiteral("200,00")} << true << QStringLiteral("0,00");
    }
}

void TstEntryState::storedChangeIsTheOneWorkedOutForThePayment()
{
    QFETCH(Station::Screen, screen);
    QFETCH(bool, block);
    QFETCH(QStringList, handed);
    QFETCH(bool, pix);
    QFETCH(QString, change);
    Station station({}, screen);
    offerPix(station);
    station.openTheBatch();
    if (block)
        recordBlock(station, {10000, 5000});
    else
        station.record(10000);
    const int paid = station.receipts();

    for (const QString& amount : handed.mid(0, handed.size() - 1))
        station.pay(amount, {false}); // "O valor pago é inferior ...": Não
    QCOMPARE(paidOf(station, paid), Money());
    if (pix) {
        station.takeAmount(handed.last());
        station.prompter().answer({true}); // "Pagamento PIX recebido?"
        station.entry().payByPix();
    } else {
        station.pay(handed.last());
    }

    QVERIFY(!station.entry().paymentPending());
    QCOMPARE(station.receipt(paid)->toMoney(u"cla_vr_troco"), money(change));
    QCOMPARE(station.prompter().pending(), 0);
}

// The value field shows two or four decimals as the slip gives its value, whatever the currency read with
// it, until the cashier chooses the currency.
void TstEntryState::valueFormatIsTheSlipsUntilTheCurrencyIsChosen_data()
{
    QTest::addColumn<QString>("organization");
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QString>("slip");
    QTest::addColumn<Currency>("read");
    QTest::addColumn<QList<Currency>>("choices"); // the currencies the cashier picks, in turn

    const QString due = QStringLiteral("20261210");
    QTest::newRow("a debt in fiscal units")
        << QStringLiteral("1125") << Operation::Collection
        << Collection().org(QStringLiteral("1125")).free(QStringLiteral("91234567801001226")).due(due).code()
        << Currency::FiscalUnit << QList<Currency>{Currency::Real};
    QTest::newRow("a collection code in reais")
        << QStringLiteral("9999") << Operation::Collection << Collection().due(due).code() << Currency::Real
        << QList<Currency>{Currency::FiscalUnit};
    // The currency stays in reais as it was: the value is in fiscal units all the same.
    QTest::newRow("a bank slip in fiscal units")
        << QStringLiteral("0392") << Operation::BankSlip
        << bankSlip(1000, 10000, defaultFreeField, QStringLiteral("0338")) << Currency::FiscalUnit
        << QList<Currency>{Currency::FiscalUnit, Currency::Real};
    QTest::newRow("a bank slip in reais") << QStringLiteral("0392") << Operation::BankSlip << bankSlip()
                                          << Currency::Real << QList<Currency>{Currency::FiscalUnit};
}

void TstEntryState::valueFormatIsTheSlipsUntilTheCurrencyIsChosen()
{
    QFETCH(QString, organization);
    QFETCH(Operation, operation);
    QFETCH(QString, slip);
    QFETCH(Currency, read);
    QFETCH(QList<Currency>, choices);
    Station station(organization);
    EntrySession& entry = station.entry();
    station.openTheBatch();
    entry.newReceipt();
    entry.operationChosen(operation);
    entry.form().barcode = slip;
    entry.barcodeEntered();
    QCOMPARE(entry.form().barcode, slip);

    QCOMPARE(entry.screen().valueFormat, read);
    entry.valueLeft();
    QCOMPARE(entry.screen().valueFormat, read);
    for (Currency chosen : choices) {
        entry.currencyChosen(chosen);
        QCOMPARE(entry.screen().valueFormat, chosen);
    }
}

QTEST_GUILESS_MAIN(TstEntryState)
#include "tst_entrystate.moc"
