// A receipt from scan to paper on the entry screen: database rows, printer bytes and log lines together.

#include "TestMoney.h"
#include "cashier/EntryScreenTesting.h"
#include "cashier/ULancReceitasDiversas.h"
#include "ui/Edits.h"

#include <QGroupBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

using namespace orv;
using namespace orv::test;

namespace {

// Three-byte escape that opens every F step, the opening slip and the accumulation lines. stepC
// also ends with it, so a C step followed by an F step carries it twice in a row.
const QByteArray esc0("\033a0");
// The same escape followed by a newline. It is printed once after all the copies of one
// authentication, never once per copy.
const QByteArray feed("\033a0\n");
// Asked after the first two copies. furtherCopies counts how often it appears, and
// reversalCopiesTheReceipt and missingLogFolderKeepsTheReceipt expect it in their box lists.
const QString anotherCopy = QStringLiteral("Deseja autenticar outra via do documento?");

// The movements in the order of the movement combo.
enum Movement
{
    // The values double as combo indexes: chooseMovement presses Down until currentIndex reaches
    // the value. Their order must therefore match the order of the entries in CbboxMovimento.
    Normal,
    Reversal,
    Registration,
    RegistrationReversal
};

// The authentication line of batch 001/002 of 01/12/2026 for an IPTU amount.
QString authLine(int sequence, char letter, const QString& amount,
                 const QString& time = QStringLiteral("10:30"))
{
    // Sequence is zero-padded to four digits and the amount right-justified to 13 columns.
    // authLine(1, 'N', "123,45") gives "PMC -011226-10:30-0001-01-02-N       123,45 IPTU", with
    // seven spaces because "123,45" has six characters. rightJustified never truncates, so an
    // amount longer than 13 characters widens the line.
    return QStringLiteral("PMC -011226-%1-%2-01-02-%3%4 IPTU")
        .arg(time, QString::number(sequence).rightJustified(4, u'0'), QChar::fromLatin1(letter),
             amount.rightJustified(13));
}

// One C step: "\033a1", the line in Latin-1, CR, byte 3, then esc0. Characters outside Latin-1
// would not survive toLatin1, so the lines built by authLine must stay within it.
QByteArray stepC(const QString& line)
{
    return "\033a1" + line.toLatin1() + "\r\003" + esc0;
}
// One F step: esc0 first, then the line, CR, byte 3 and CR LF. A normal receipt prints C then F
// per copy; a registration reversal prints F then C.
QByteArray stepF(const QString& line)
{
    return esc0 + line.toLatin1() + "\r\003\r\n";
}

// The batch 001/002 of the fixed day, opened new; its slip and question forgotten.
void openTheBatch(EntryScreen& screen)
{
    // Unlike openBatch, which the first two tests call with a queued answer and explicit caixa,
    // operator and date, this leaves the screen on an open batch without looking at the opening
    // slip or question. Callers that compare printed() either clear it first or expect only what
    // follows.
    screen.open();
    screen.openNewBatch();
}

// Clicking first gives the combo keyboard focus, so the Down presses that follow reach it rather
// than the previously focused field.
void chooseMovement(EntryScreen& screen, Movement movement)
{
    screen.click("CbboxMovimento");
    QComboBox* combo = screen.combo("CbboxMovimento");
    // Moves one entry per key press starting from the current index. Normal needs no press, and
    // RegistrationReversal needs three from a combo left on Normal.
    while (combo->currentIndex() < movement)
        QTest::keyClick(combo, Qt::Key_Down);
}

// Insert, the movement, the slip scanned and Enter out of Extra3; the questions take `answers`.
void record(EntryScreen& screen, qint64 cents, Movement movement = Normal,
            std::initializer_list<MsgButton> answers = {MsgButton::Yes, MsgButton::No})
{
    // Answers are queued before Insert because every box during the recording is modal and takes
    // the next queued answer in order. The default answers Yes to "Confirma a autenticação?" and
    // No to the further-copy question.
    screen.boxes().queueAnswers(answers);
    screen.key(Qt::Key_Insert);
    // For Normal the combo keeps the movement it already shows. For any other movement the combo
    // takes focus, so the barcode field is clicked back before the slip is typed.
    if (movement != Normal) {
        chooseMovement(screen, movement);
        screen.click("EdtCodigoBarras");
    }
    // slip(cents) builds the barcode text. Typing it reads the value, so 12345 becomes 123,45 in
    // the value fields.
    screen.type(EntryScreen::slip(cents));
    // Each Enter moves focus one field on, until CurrencyEdtExtra3 holds it. The test also ends if
    // focus is lost, because focused() is then null.
    while (screen.focused() && screen.focusedName() != u"CurrencyEdtExtra3")
        screen.enter();
    // Leaving Extra3 with Enter is what records the receipt: it asks the questions, stores the row
    // and prints the copies.
    screen.enter();
}

// The paid value typed and the payment kind left with "Realizar novo lançamento?" answered Sim.
void pay(EntryScreen& screen, const QString& paid)
{
    // After a recording focus sits on CurrencyEdtValorPago. Typing there computes the change and
    // moves to the payment kind (CbBoxPagto), as paymentAndChange checks.
    screen.type(paid);
    // Queued before the Enter because leaving the payment kind asks "Realizar novo lançamento?".
    // Yes stores the payment and returns focus to EdtCodigoBarras.
    screen.boxes().queueAnswer(MsgButton::Yes);
    screen.enter();
}

// Insert, movement E or S and the sequence typed and left.
void reverse(EntryScreen& screen, Movement movement, int sequence, std::initializer_list<MsgButton> answers)
{
    // Answers are queued first because typing the sequence and leaving the field runs the whole
    // reversal, with its confirmation and copies, inside type(). The reversal then waits on
    // CurrencyEdtValorPago, so callers that want a clean state call pay() afterwards.
    screen.boxes().queueAnswers(answers);
    screen.key(Qt::Key_Insert);
    chooseMovement(screen, movement);
    screen.click("EdtSeqEstorno");
    screen.type(QString::number(sequence));
}

int receiptCount(EntryScreen& screen)
{
    // Counts every row of the table, including one inserted by otherStationTakes' trigger. A
    // declined or refused receipt shows as no change in this number.
    return screen.count(QStringLiteral("select count(*) from caixa_lancamentos"));
}

// Every receipt of the database as "sequence/reversal link".
QString links(EntryScreen& screen)
{
    // Sequences are listed in ascending order (order by 1 is cla_sequencia). A receipt never
    // reversed shows link 0, so one receipt gives "1/0" and a receipt with its reversal gives
    // "1/2,2/1".
    QStringList links;
    for (const Row& row : screen.db().query(
             QStringLiteral("select cla_sequencia, cla_estorno from caixa_lancamentos order by 1")))
        links << QStringLiteral("%1/%2").arg(row.toInt(u"cla_sequencia")).arg(row.toInt(u"cla_estorno"));
    return links.join(u',');
}

// From now on another station stores `sequence` of the batch just before this screen's insert of it.
void otherStationTakes(EntryScreen& screen, int sequence)
{
    // Fires first, before the screen's insert of a normal ('N') row whose sequence is the given
    // one. It commits, in its own autonomous transaction, a row with the same caixa, operator,
    // date and sequence, movement 'R', revenue 9 and operation 'CB'. Because that row commits
    // independently, it stays even when the screen's insert is refused. The inner insert carries
    // 'R', so it does not fire the trigger again, and the screen's retry with another sequence
    // passes untouched.
    const QString trigger = QStringLiteral(
        "create trigger other_station for caixa_lancamentos active before insert position 0 as "
        "begin "
        "  if (new.cla_sequencia = %1 and new.cla_movimento = 'N') then "
        "    in autonomous transaction do "
        "      insert into caixa_lancamentos (cla_caixa, cla_operador, cla_data, cla_sequencia, "
        "                                     cla_receita, cla_operacao, cla_movimento, cla_valor) "
        "      values (new.cla_caixa, new.cla_operador, new.cla_data, %1, 9, 'CB', 'R', 1); "
        "end");
    screen.db().exec(trigger.arg(sequence));
}

// The grid page, its current row chosen with Enter: the recorded receipt shown on the form.
void showCurrentReceipt(EntryScreen& screen)
{
    // Page 1 of PageControl holds the grid. Clicking the grid focuses it, and Enter chooses its
    // current row, which loads that receipt onto the form.
    screen.get<QTabWidget>("PageControl")->setCurrentIndex(1);
    screen.click("DBGrid1");
    screen.enter();
}

// Editar on the receipt shown, a new instalment and Salvar answered Sim.
void correctInstalment(EntryScreen& screen, const QString& instalment)
{
    // A failing QVERIFY here returns only from this helper. The calling test goes on and fails on
    // its own later comparisons.
    screen.get<QPushButton>("BtnEditar")->click();
    QVERIFY(screen.get<QPushButton>("BtnSalvar")->isEnabled());
    // setText changes the field without key events, so no focus-leave handling runs before Salvar.
    screen.field("EdtParcelaTributo")->setText(instalment);
    screen.boxes().queueAnswer(MsgButton::Yes);
    screen.get<QPushButton>("BtnSalvar")->click();
}

// The window that F8 opens, worked by `work` while it is modal.
void onDiverseRevenues(QObject* context, std::function<void(cashier::TfrmLancReceitasDiversas*)> work)
{
    // F8 opens the window modally and does not return until it closes, so the work has to be
    // scheduled before the key is pressed. The zero-delay timer runs inside the modal event loop,
    // where activeModalWidget() is the new window. `work` must confirm or reject the window;
    // otherwise the key press never returns.
    QTimer::singleShot(0, context, [work] {
        auto* window = qobject_cast<cashier::TfrmLancReceitasDiversas*>(QApplication::activeModalWidget());
        QVERIFY(window);
        work(window);
    });
}

} // namespace

// Each private slot is one test; a slot ending in _data supplies the rows QFETCH reads in the slot
// of the same name. Every test builds its own EntryScreen, so no database rows, printer bytes,
// queued answers or log lines pass from one test or data row to the next.
class TstLancamentos : public QObject
{
    Q_OBJECT

private slots:
    void openNewBatchPrintsTheOpeningSlip();
    void receiptFromScanToPayment();
    void slipReadWhenTheFieldIsLeft_data();
    void slipReadWhenTheFieldIsLeft();
    void chargedAmountFollowsTheValue_data();
    void chargedAmountFollowsTheValue();
    void declinedReceiptStoresNothing_data();
    void declinedReceiptStoresNothing();
    void furtherCopies_data();
    void furtherCopies();
    void paymentAndChange_data();
    void paymentAndChange();
    void amountHandedOverJustTyped_data();
    void amountHandedOverJustTyped();
    void reversalMarkLeavesTheLayoutAlone();
    void reversalCopiesTheReceipt_data();
    void reversalCopiesTheReceipt();
    void reversalRefusals_data();
    void reversalRefusals();
    void correctionRewritesTheActivePanel_data();
    void correctionRewritesTheActivePanel();
    void correctionOfAnAppropriationStoresNullBank();
    void correctionOnAClosedBatch();
    void correctionOfTheShownReceipt();
    void accumulationRefused_data();
    void accumulationRefused();
    void accumulatedReceiptsPaidAtOnce();
    void accumulationEndLine_data();
    void accumulationEndLine();
    void accumulationEndRefusedIsRepeated();
    void diverseRevenuesOnANewReceipt();
    void emptyRevenueIsRefused();
    void missingLogFolderKeepsTheReceipt();
    void sequenceTakenMeanwhileStoresNothing();
    void accumulationEndAfterASequenceTaken();
    void printerFailureKeepsTheRow_data();
    void printerFailureKeepsTheRow();
};

void TstLancamentos::openNewBatchPrintsTheOpeningSlip()
{
    EntryScreen screen;
    screen.open();
    // Without this answer the opening question would not be confirmed and no batch would be
    // opened.
    screen.boxes().queueAnswer(MsgButton::Yes); // "Confirma a ABERTURA?"
    screen.openBatch(1, 2, QDate(2026, 12, 1));

    // The message box joins its lines with bare CR characters, and the question is its first box.
    QCOMPARE(screen.boxes().texts().value(0),
             QStringLiteral("Confirma a ABERTURA? \r\rCaixa.......: 001 - CAIXA 01 - TESOURARIA\r"
                            "Operador..: 002 - JOSÉ CARLOS PEREIRA\rData........: 01/12/2026"));
    // Opening writes one batch row in situation 'A' and one caixa_aberto row. The label shows
    // "Aberto", and focus lands on the movement combo, ready for the first receipt.
    QCOMPARE(screen.count(QStringLiteral("select count(*) from caixa_lotes where clo_situacao = 'A'")), 1);
    QCOMPARE(screen.count(QStringLiteral("select count(*) from caixa_aberto")), 1);
    QCOMPARE(screen.label("LblSituacao"), QStringLiteral("Aberto"));
    QCOMPARE(screen.focusedName(), QStringLiteral("CbboxMovimento"));
    // Only the start of the printout is compared: the opening slip's header line follows esc0.
    QVERIFY(screen.printed().startsWith(esc0 + "*---------- ABERTURA LOCAL DE CAIXA -----------*\r\n"));
}

void TstLancamentos::receiptFromScanToPayment()
{
    EntryScreen screen;
    screen.open();
    screen.boxes().queueAnswer(MsgButton::Yes);
    screen.openBatch(1, 2, QDate(2026, 12, 1));
    // Discards the opening slip so the comparison below sees only the receipt's bytes.
    screen.clearPrinted();

    // "Confirma a autenticação?" Sim, "Deseja autenticar outra via do documento?" Não.
    screen.boxes().queueAnswers({MsgButton::Yes, MsgButton::No});
    // typeReceipt records the receipt in full: afterwards the sequence label reads 00001 and focus
    // waits on the paid amount.
    screen.typeReceipt(EntryScreen::slip(12345));
    QCOMPARE(screen.label("LblCodSequencia"), QStringLiteral("00001"));
    QCOMPARE(screen.focusedName(), QStringLiteral("CurrencyEdtValorPago"));
    const QString auth = screen.label("LblValAutenticado");
    QCOMPARE(auth, QStringLiteral("PMC -011226-10:30-0001-01-02-N       123,45 IPTU"));

    // Two copies, then the feed.
    const QByteArray line = auth.toLatin1();
    // Spelled out byte for byte, this equals stepC(line) + stepF(line). Two copies are printed
    // because the further-copy question was answered No.
    const QByteArray copy = "\033a1" + line + "\r\003" + "\033a0" + "\033a0" + line + "\r\003\r\n";
    QCOMPARE(screen.printed(), copy + copy + "\033a0\n");

    screen.boxes().queueAnswer(MsgButton::Yes); // "Realizar novo lançamento?"
    screen.type(QStringLiteral("200"));
    // The change is shown as soon as the paid amount is typed: 200,00 − 123,45 = 76,55.
    QCOMPARE(screen.label("LblValorTroco"), QStringLiteral("R$ 76,55"));
    screen.enter(); // leaves the payment kind
    const auto row = screen.db().queryOne(QStringLiteral("select * from caixa_lancamentos"));
    QVERIFY(row);
    QCOMPARE(row->toInt(u"cla_sequencia"), 1);
    QCOMPARE(row->toInt(u"cla_receita"), 2);
    // The row stores the total, the change and the paid amount. Payment kind "D" is the kind left
    // unchanged on the combo, and "IF" marks a receipt recorded with no accumulation running.
    QCOMPARE(row->toMoney(u"cla_vr_total"), money("123.45"));
    QCOMPARE(row->toMoney(u"cla_vr_troco"), money("76.55"));
    QCOMPARE(row->toMoney(u"cla_vr_pago"), money("200"));
    QCOMPARE(row->toString(u"cla_pagto"), QStringLiteral("D"));
    QCOMPARE(row->toString(u"cla_acumulo"), QStringLiteral("IF"));
    QCOMPARE(screen.focusedName(), QStringLiteral("EdtCodigoBarras"));
    // The log receives the authentication line; only its first 30 characters are checked.
    QVERIFY(screen.logText().contains(QStringLiteral("PMC -011226-10:30-0001-01-02-N")));
}

void TstLancamentos::slipReadWhenTheFieldIsLeft_data()
{
    QTest::addColumn<QString>("org");
    QTest::addColumn<int>("leavingKey");
    QTest::addColumn<bool>("read");
    // Organization 9999 reads the slip only on Enter. 0442 reads it on any way out of the field,
    // but must not read it a second time when Enter both leaves and confirms.
    QTest::newRow("Enter reads") << QStringLiteral("9999") << int(Qt::Key_Return) << true;
    QTest::newRow("Tab does not") << QStringLiteral("9999") << int(Qt::Key_Tab) << false;
    QTest::newRow("0442: Enter reads once") << QStringLiteral("0442") << int(Qt::Key_Return) << true;
    QTest::newRow("0442: Tab reads too") << QStringLiteral("0442") << int(Qt::Key_Tab) << true;
}

// The slip is read on Enter; organization 0442 reads it whenever the field is left, once.
void TstLancamentos::slipReadWhenTheFieldIsLeft()
{
    QFETCH(QString, org);
    QFETCH(int, leavingKey);
    QFETCH(bool, read);
    EntryScreen screen;
    screen.session().orgCode = org;
    openTheBatch(screen);
    screen.key(Qt::Key_Insert);
    QCOMPARE(screen.focusedName(), QStringLiteral("EdtCodigoBarras"));
    // keyClicks types the code without leaving the field, so the key below alone decides whether
    // the slip is read.
    QTest::keyClicks(screen.focused(), Collection().org(org).value(12345).code());
    screen.key(leavingKey);

    // A read slip of 12345 cents puts 123,45 in CurrencyEdtValor; an unread one leaves it at a
    // default Money.
    QCOMPARE(screen.get<CurrencyEdit>("CurrencyEdtValor")->value(), read ? money("123.45") : Money());
    // Without a link for 0442 the reading ends on the revenue field with its message, shown once.
    const QString noLink =
        QStringLiteral("Não há receita vinculada a este débito.\rSelecione a receita a vincular.");
    // The message is counted rather than merely found, which proves a single reading per exit from
    // the field.
    QCOMPARE(screen.boxes().texts().count(noLink), read && org == u"0442" ? 1 : 0);
    if (read)
        QCOMPARE(screen.focusedName(),
                 org == u"0442" ? QStringLiteral("CbEdtReceita") : QStringLiteral("CurrencyEdtValorLancado"));
}

void TstLancamentos::chargedAmountFollowsTheValue_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("charged");
    QTest::addColumn<QString>("totalLabel");
    // Typing 999 over the charged amount is undone on leaving the field: the amount goes back to
    // the slip's 123,45 and the total stays R$ 123,45. Zero is kept as typed and empties the total
    // label.
    QTest::newRow("typed over") << QStringLiteral("999") << QByteArray("123.45")
                                << QStringLiteral("R$ 123,45");
    QTest::newRow("zero") << QStringLiteral("0") << QByteArray("0") << QString();
}

// An amount typed into the charged field is rebuilt from the slip's value when the field is left; a zero
// only empties the total.
void TstLancamentos::chargedAmountFollowsTheValue()
{
    QFETCH(QString, typed);
    QFETCH(QByteArray, charged);
    QFETCH(QString, totalLabel);
    EntryScreen screen;
    openTheBatch(screen);
    screen.key(Qt::Key_Insert);
    screen.type(EntryScreen::slip(12345));
    QCOMPARE(screen.focusedName(), QStringLiteral("CurrencyEdtValorLancado"));
    QCOMPARE(screen.label("LblValorTotal"), QStringLiteral("R$ 123,45"));

    // Types into CurrencyEdtValorLancado, which holds focus after the slip was read, and leaves
    // it, so the rebuild runs before the checks.
    screen.type(typed);
    QCOMPARE(screen.get<CurrencyEdit>("CurrencyEdtValorLancado")->value(), money(charged.constData()));
    QCOMPARE(screen.label("LblValorTotal"), totalLabel);
}

void TstLancamentos::declinedReceiptStoresNothing_data()
{
    QTest::addColumn<bool>("accumulating");
    QTest::newRow("accumulation off") << false;
    QTest::newRow("accumulation on") << true;
}

void TstLancamentos::declinedReceiptStoresNothing()
{
    QFETCH(bool, accumulating);
    EntryScreen screen;
    openTheBatch(screen);
    if (accumulating)
        screen.key(Qt::Key_F9);
    screen.clearPrinted();

    // Only one answer is queued because declining the authentication asks nothing more; the single
    // box in the list checks that.
    record(screen, 12345, Normal, {MsgButton::No});

    QCOMPARE(screen.boxes().texts(), QStringList{QStringLiteral("Confirma a autenticação?")});
    QCOMPARE(receiptCount(screen), 0);
    QVERIFY(screen.printed().isEmpty());
    QVERIFY(screen.logText().isEmpty());
    QCOMPARE(screen.focusedName(), QStringLiteral("EdtCodigoBarras"));
    QVERIFY(screen.field("EdtCodigoBarras")->text().isEmpty());
    QVERIFY(screen.field("CbEdtReceita")->text().isEmpty());
    QVERIFY(screen.label("LblValAutenticado").isEmpty());
    // After the decline the form is blank again and the due date is reset to the batch day,
    // 01/12/2026.
    QCOMPARE(screen.get<DateEdit>("DateEdtVencimento")->date(), QDate(2026, 12, 1));
    // A running accumulation still counts the declined receipt: quantity 1 and R$ 123,45, although
    // no row was written.
    QCOMPARE(screen.label("LblQtdAcumulado"), accumulating ? QStringLiteral("1") : QString());
    QCOMPARE(screen.label("LblValorAcumulado"), accumulating ? QStringLiteral("R$ 123,45") : QString());
    if (!accumulating)
        return;

    // "NA": the end prints the declined total, writes no "F" row and skips the payment.
    screen.key(Qt::Key_F9);
    QCOMPARE(screen.printed(), esc0 + "*------------- BL - Fim = R$ 123,45\n");
    QCOMPARE(receiptCount(screen), 0);
    QCOMPARE(screen.focusedName(), QStringLiteral("CbboxMovimento"));
    QVERIFY(!screen.get<QWidget>("CurrencyEdtValorPago")->isEnabled());

    // Nothing of it was paid: the next receipt's change is worked out against its own total.
    record(screen, 10000);
    screen.type(QStringLiteral("150"));
    QCOMPARE(screen.label("LblValorTroco"), QStringLiteral("R$ 50,00"));
}

void TstLancamentos::furtherCopies_data()
{
    QTest::addColumn<QList<MsgButton>>("answers"); // to "Deseja autenticar outra via do documento?"
    QTest::addColumn<int>("copies");
    // Each Yes to the further-copy question prints one more C+F pair. After two extra copies the
    // question is not asked again, so two Yes answers give four copies with exactly two questions.
    QTest::newRow("none") << QList<MsgButton>{MsgButton::No} << 2;
    QTest::newRow("one") << QList<MsgButton>{MsgButton::Yes, MsgButton::No} << 3;
    QTest::newRow("two, the most") << QList<MsgButton>{MsgButton::Yes, MsgButton::Yes} << 4;
}

void TstLancamentos::furtherCopies()
{
    QFETCH(QList<MsgButton>, answers);
    QFETCH(int, copies);
    EntryScreen screen;
    openTheBatch(screen);

    // First answer: "Confirma a autenticação?".
    screen.boxes().queueAnswer(MsgButton::Yes);
    for (MsgButton answer : answers)
        screen.boxes().queueAnswer(answer);
    screen.typeReceipt(EntryScreen::slip(12345));

    const QString line = authLine(1, 'N', QStringLiteral("123,45"));
    // Each copy is one C step plus one F step, and the single feed follows all copies.
    QCOMPARE(screen.printed(), (stepC(line) + stepF(line)).repeated(copies) + feed);
    QCOMPARE(screen.boxes().texts().count(anotherCopy), answers.size());
    // No queued answer left over means every queued box was shown. With two Yes answers, no third
    // further-copy question could have taken an answer.
    QCOMPARE(screen.boxes().pendingAnswers(), 0);
    QCOMPARE(receiptCount(screen), 1);
    QCOMPARE(screen.focusedName(), QStringLiteral("CurrencyEdtValorPago"));
}

void TstLancamentos::paymentAndChange_data()
{
    QTest::addColumn<QString>("paid");
    QTest::addColumn<QList<MsgButton>>("lowerAnswers"); // to "O valor digitado é MENOR ..."
    QTest::addColumn<QString>("changeLabel");
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("newEntryDeclinedFirst"); // "Realizar novo lançamento?" Não, then Sim
    // Paying 0 asks nothing and stores 0 change. Paying 100 against 123,45 asks the "MENOR"
    // question: No clears the field and keeps focus there, Yes accepts and stores −23,45. Paying
    // 200 gives 76,55, with the new-entry question first declined.
    QTest::newRow("nothing paid") << QStringLiteral("0") << QList<MsgButton>{} << QStringLiteral("R$ 0,00")
                                  << QStringLiteral("0") << false;
    QTest::newRow("less, declined then accepted")
        << QStringLiteral("100") << QList<MsgButton>{MsgButton::No, MsgButton::Yes}
        << QStringLiteral("-R$ 23,45") << QStringLiteral("-23.45") << false;
    QTest::newRow("more, new entry declined once")
        << QStringLiteral("200") << QList<MsgButton>{} << QStringLiteral("R$ 76,55")
        << QStringLiteral("76.55") << true;
}

void TstLancamentos::paymentAndChange()
{
    QFETCH(QString, paid);
    QFETCH(QList<MsgButton>, lowerAnswers);
    QFETCH(QString, changeLabel);
    QFETCH(QString, change);
    QFETCH(bool, newEntryDeclinedFirst);
    EntryScreen screen;
    openTheBatch(screen);
    record(screen, 12345);
    // Drops the boxes of the recording so texts().constLast() refers only to the payment
    // questions.
    screen.boxes().clear();

    const QString lower = QStringLiteral("O valor digitado é MENOR que o total. Deseja continuar?");
    // The paid amount is typed once per queued answer, because a No empties the field and waits
    // for it again.
    for (MsgButton answer : lowerAnswers) {
        screen.boxes().queueAnswer(answer);
        screen.type(paid);
        QCOMPARE(screen.boxes().texts().constLast(), lower);
        if (answer == MsgButton::No) {
            QCOMPARE(screen.get<CurrencyEdit>("CurrencyEdtValorPago")->value(), Money());
            QVERIFY(screen.label("LblValorTroco").isEmpty());
            QCOMPARE(screen.focusedName(), QStringLiteral("CurrencyEdtValorPago"));
        }
    }
    if (lowerAnswers.isEmpty())
        screen.type(paid);
    QCOMPARE(screen.label("LblValorTroco"), changeLabel);
    QCOMPARE(screen.focusedName(), QStringLiteral("CbBoxPagto"));
    // Declining "Realizar novo lançamento?" leaves the receipt unpaid (cla_vr_pago null) and sends
    // focus back to the paid amount, where it is typed again before the final Yes.
    if (newEntryDeclinedFirst) {
        screen.boxes().queueAnswer(MsgButton::No);
        screen.enter();
        QCOMPARE(screen.focusedName(), QStringLiteral("CurrencyEdtValorPago"));
        QVERIFY(screen.receipt(1)->isNull(u"cla_vr_pago"));
        screen.type(paid);
    }
    screen.boxes().queueAnswer(MsgButton::Yes);
    screen.enter();

    const auto row = screen.receipt(1);
    // The paid amount is stored both as cla_vr_pago and as cla_vr_cheque, in each data row.
    QCOMPARE(row->toMoney(u"cla_vr_troco"), money(qPrintable(change)));
    QCOMPARE(row->toMoney(u"cla_vr_pago"), money(qPrintable(paid)));
    QCOMPARE(row->toMoney(u"cla_vr_cheque"), money(qPrintable(paid)));
    QCOMPARE(screen.focusedName(), QStringLiteral("EdtCodigoBarras"));
}

// The most frequent action of the day: after the recording the cashier types the amount handed over, with
// nothing selected or cleared first, and ends it with Enter or goes straight to the next receipt (Insert).
void TstLancamentos::amountHandedOverJustTyped_data()
{
    QTest::addColumn<int>("endKey");
    QTest::newRow("Enter, then the payment kind") << int(Qt::Key_Return);
    QTest::newRow("Insert: the payment finished with what was typed") << int(Qt::Key_Insert);
}

void TstLancamentos::amountHandedOverJustTyped()
{
    QFETCH(int, endKey);
    EntryScreen screen;
    openTheBatch(screen);
    record(screen, 12345);
    screen.boxes().clear();
    QCOMPARE(screen.focusedName(), QStringLiteral("CurrencyEdtValorPago"));

    // keyClicks types straight into the focused paid field with no selection or clear first, and
    // does not leave it; the end key below does that.
    QTest::keyClicks(screen.focused(), QStringLiteral("200"));
    screen.boxes().queueAnswer(MsgButton::Yes); // "Realizar novo lançamento?"
    // Insert here finishes the payment with the typed 200, asks the new-entry question once and
    // starts a new receipt. Only one receipt row exists afterwards, because the new one is not yet
    // recorded.
    screen.key(endKey);
    if (endKey == Qt::Key_Return) {
        QCOMPARE(screen.focusedName(), QStringLiteral("CbBoxPagto"));
        screen.enter();
    }

    QCOMPARE(screen.boxes().texts(), QStringList{QStringLiteral("Realizar novo lançamento?")});
    const auto row = screen.receipt(1);
    QCOMPARE(row->toMoney(u"cla_vr_pago"), money("200"));
    QCOMPARE(row->toMoney(u"cla_vr_troco"), money("76.55"));
    QCOMPARE(screen.focusedName(), QStringLiteral("EdtCodigoBarras"));
    QCOMPARE(receiptCount(screen), 1);
}

// "[ ESTORNO ]" appearing beside the movement must not widen the window or push the form aside.
void TstLancamentos::reversalMarkLeavesTheLayoutAlone()
{
    EntryScreen screen;
    openTheBatch(screen);
    record(screen, 12345);
    pay(screen, QStringLiteral("200"));
    QWidget* window = screen.window();
    const QSize size = window->size();
    QWidget* movement = screen.get<QWidget>("CbboxMovimento");
    const int movementWidth = movement->width();

    reverse(screen, Reversal, 1, {MsgButton::Yes, MsgButton::No});
    // Lets pending layout requests run before the sizes are measured again, so a resize caused by
    // the new label text would show up.
    QCoreApplication::processEvents();

    QCOMPARE(screen.label("LblEstorno"), QStringLiteral("[ ESTORNO ]"));
    QCOMPARE(window->size(), size);
    QCOMPARE(movement->width(), movementWidth);
}

void TstLancamentos::reversalCopiesTheReceipt_data()
{
    QTest::addColumn<int>("original");
    QTest::addColumn<int>("movement");
    QTest::addColumn<bool>("authPositionFirst");
    // The reversal of a normal receipt (movement E) prints each copy C then F; the reversal of a
    // registration (movement S) prints F then C.
    QTest::newRow("E of a normal receipt") << int(Normal) << int(Reversal) << true;
    QTest::newRow("S of a registration") << int(Registration) << int(RegistrationReversal) << false;
}

void TstLancamentos::reversalCopiesTheReceipt()
{
    QFETCH(int, original);
    QFETCH(int, movement);
    QFETCH(bool, authPositionFirst);
    EntryScreen screen;
    openTheBatch(screen);
    record(screen, 12345, Movement(original));
    pay(screen, QStringLiteral("200"));
    screen.clearPrinted();
    screen.boxes().clear();

    // The next morning, still in the batch of the day before.
    screen.clock().set(QDateTime(QDate(2026, 12, 2), QTime(9, 5, 0)));
    reverse(screen, Movement(movement), 1, {MsgButton::Yes, MsgButton::No});

    const char letter = movement == Reversal ? 'E' : 'S';
    const QString line = authLine(2, letter, QStringLiteral("123,45"), QStringLiteral("09:05"));
    // Two pairs follow because the further-copy question was answered No.
    const QByteArray pair = authPositionFirst ? stepC(line) + stepF(line) : stepF(line) + stepC(line);
    QCOMPARE(screen.printed(), pair + pair + feed);
    QCOMPARE(screen.boxes().texts(),
             (QStringList{QStringLiteral("Deseja realmente estornar este registro?"),
                          QStringLiteral("Registro nº 00001 estornado!"), anotherCopy}));
    // The box saying the record was reversed carries a warning icon; the confirmation before it is
    // a question.
    QCOMPARE(screen.boxes().boxes().at(1).icon, MsgIcon::Warning);

    const auto reversed = screen.receipt(1);
    const auto reversal = screen.receipt(2);
    QVERIFY(reversal);
    // The two rows point at each other: the reversed receipt links to 2 and the reversal links
    // back to 1.
    QCOMPARE(reversed->toInt(u"cla_estorno"), 2);
    QCOMPARE(reversal->toInt(u"cla_estorno"), 1);
    QCOMPARE(reversal->toString(u"cla_movimento"), QString(QChar::fromLatin1(letter)));
    QCOMPARE(reversal->toString(u"cla_autenticacao"), line);
    // The authentication date is the batch day while its time is the clock's, 09:05:00.
    QCOMPARE(reversal->toDate(u"cla_data_aut"), QDate(2026, 12, 1));
    QCOMPARE(reversal->toString(u"cla_hora_aut"), QStringLiteral("09:05:00"));
    // The reversal stores an empty accumulation mark rather than null, with count 0.
    QCOMPARE(reversal->toString(u"cla_acumulo"), QString());
    QVERIFY(!reversal->isNull(u"cla_acumulo"));
    QCOMPARE(reversal->toInt(u"cla_qtd_acm"), 0);
    // These columns are copied from the reversed receipt as they stand, amounts included.
    for (const char16_t* column : {u"cla_receita", u"cla_barra", u"cla_data_vencto", u"cla_vr_barra",
                                   u"cla_valor", u"cla_vr_total", u"cla_vr_troco", u"cla_vr_pago",
                                   u"cla_codigo", u"cla_tributo", u"cla_empresa", u"cla_cod1", u"cla_val1"})
        QCOMPARE(reversal->value(column), reversed->value(column));
    // The cash amount is not copied and stays null on the reversal.
    QVERIFY(reversal->isNull(u"cla_vr_dinheiro"));
    QVERIFY(screen.logText().contains(line.left(30)));
    QCOMPARE(screen.label("LblCodSequencia"), QStringLiteral("00002"));
    QCOMPARE(screen.label("LblEstorno"), QStringLiteral("[ ESTORNO ]"));
    QCOMPARE(screen.focusedName(), QStringLiteral("CurrencyEdtValorPago"));
}

void TstLancamentos::reversalRefusals_data()
{
    QTest::addColumn<int>("original");
    QTest::addColumn<bool>("reversedBefore");
    QTest::addColumn<int>("movement");
    QTest::addColumn<int>("sequence");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QList<MsgButton>>("answers");
    // E of a registration and S of a normal receipt are refused with a message naming the allowed
    // movement. Reversing sequence 1 a second time, or reversing the reversal row 2 itself, both
    // say "already reversed". Sequence 7 does not exist. "declined" answers No to the
    // confirmation, whose box shows a question icon instead of the error icon.
    QTest::newRow("E of a registration")
        << int(Registration) << false << int(Reversal) << 1
        << QStringLiteral("Não é possível realizar o estorno. O tipo de movimento NÃO é 'N - Normal'.\rEste "
                          "registro só pode ser estornado como 'S - Estorno de Registro'. Verifique.")
        << QList<MsgButton>{};
    QTest::newRow("S of a normal receipt")
        << int(Normal) << false << int(RegistrationReversal) << 1
        << QStringLiteral(
               "Não é possível realizar o estorno. O tipo de movimento NÃO é 'R - Registro'.\rEste "
               "registro só pode ser estornado como 'E - Estorno'. Verifique.")
        << QList<MsgButton>{};
    QTest::newRow("already reversed")
        << int(Normal) << true << int(Reversal) << 1 << QStringLiteral("Este registro já foi estornado.")
        << QList<MsgButton>{};
    QTest::newRow("the reversal itself")
        << int(Normal) << true << int(Reversal) << 2 << QStringLiteral("Este registro já foi estornado.")
        << QList<MsgButton>{};
    QTest::newRow("not found") << int(Normal) << false << int(Reversal) << 7
                               << QStringLiteral("Registro não encontrado.") << QList<MsgButton>{};
    QTest::newRow("declined") << int(Normal) << false << int(Reversal) << 1
                              << QStringLiteral("Deseja realmente estornar este registro?")
                              << QList<MsgButton>{MsgButton::No};
}

void TstLancamentos::reversalRefusals()
{
    QFETCH(int, original);
    QFETCH(bool, reversedBefore);
    QFETCH(int, movement);
    QFETCH(int, sequence);
    QFETCH(QString, message);
    QFETCH(QList<MsgButton>, answers);
    EntryScreen screen;
    openTheBatch(screen);
    record(screen, 12345, Movement(original));
    // Paying 0 completes the receipt, so the reversal below starts from an empty form.
    pay(screen, QStringLiteral("0"));
    if (reversedBefore) {
        reverse(screen, Reversal, 1, {MsgButton::Yes, MsgButton::No});
        pay(screen, QStringLiteral("0"));
    }
    const QString before = links(screen);
    screen.clearPrinted();
    screen.boxes().clear();

    for (MsgButton answer : answers)
        screen.boxes().queueAnswer(answer);
    // No answers are passed here because the data row's answers were queued just above.
    reverse(screen, Movement(movement), sequence, {});

    QCOMPARE(screen.boxes().texts(), QStringList{message});
    QCOMPARE(screen.boxes().boxes().constFirst().icon,
             answers.isEmpty() ? MsgIcon::Error : MsgIcon::Question);
    QVERIFY(screen.printed().isEmpty());
    // The links are unchanged, so no reversal row was written and no receipt was relinked.
    QCOMPARE(links(screen), before);
}

void TstLancamentos::correctionRewritesTheActivePanel_data()
{
    QTest::addColumn<bool>("withEsc");
    QTest::addColumn<bool>("save");
    // Esc while editing asks the same save question as Salvar; Não keeps the stored row as it was.
    QTest::newRow("Salvar, Sim") << false << true;
    QTest::newRow("Esc, Sim") << true << true;
    QTest::newRow("Salvar, Não") << false << false;
}

void TstLancamentos::correctionRewritesTheActivePanel()
{
    QFETCH(bool, withEsc);
    QFETCH(bool, save);
    EntryScreen screen;
    openTheBatch(screen);
    record(screen, 12345);
    pay(screen, QStringLiteral("200"));
    const auto before = screen.receipt(1);

    showCurrentReceipt(screen);
    QCOMPARE(screen.label("LblCodSequencia"), QStringLiteral("00001"));
    screen.get<QPushButton>("BtnEditar")->click();
    QCOMPARE(screen.focusedName(), QStringLiteral("EdtCodigoBarras"));
    QVERIFY(screen.get<QPushButton>("BtnSalvar")->isEnabled());
    // During a correction the revenue and the guide number stay locked, while the tribute
    // identification can be changed.
    QVERIFY(!screen.get<QWidget>("CbEdtReceita")->isEnabled());
    QVERIFY(screen.field("EdtIdentTributo")->isEnabled());
    QVERIFY(!screen.field("EdtNumeroGuia")->isEnabled());

    // A slip of the same 12345 cents built with a different second argument, so only the code text
    // differs.
    const QString otherCode = EntryScreen::slip(12345, QStringLiteral("20261211"));
    screen.field("EdtCodigoBarras")->setText(otherCode);
    screen.field("EdtIdentTributo")->setText(QStringLiteral("4321"));
    // A cleared year is stored as null when the correction is saved.
    screen.field("EdtAnoTributo")->clear();
    screen.boxes().clear();
    screen.boxes().queueAnswer(save ? MsgButton::Yes : MsgButton::No);
    if (withEsc)
        screen.key(Qt::Key_Escape);
    else
        screen.get<QPushButton>("BtnSalvar")->click();

    QCOMPARE(screen.boxes().texts(),
             QStringList{QStringLiteral("Deseja realmente salvar as alterações efetuadas?")});
    // Esc leaves editing without closing the window.
    QVERIFY(screen.window()->isVisible());
    const auto after = screen.receipt(1);
    QCOMPARE(after->toString(u"cla_barra").trimmed(),
             save ? otherCode : before->toString(u"cla_barra").trimmed());
    QCOMPARE(after->optInt(u"cla_codigo"),
             save ? std::optional<qint64>(4321) : before->optInt(u"cla_codigo"));
    QCOMPARE(after->isNull(u"cla_ano"), save);
    // Amounts are never corrected.
    QCOMPARE(after->toMoney(u"cla_vr_total"), money("123.45"));
    // The field shows the stored code after either answer, so Não brings the form back to the row.
    QCOMPARE(screen.field("EdtCodigoBarras")->text(), after->toString(u"cla_barra").trimmed());
    QVERIFY(!screen.get<QPushButton>("BtnSalvar")->isEnabled());
    QVERIFY(screen.get<QPushButton>("BtnEditar")->isEnabled());
}

void TstLancamentos::correctionOfAnAppropriationStoresNullBank()
{
    EntryScreen screen;
    openTheBatch(screen);
    // A payment order ("PG") typed by hand: no slip, revenue and value typed, appropriation panel filled.
    screen.key(Qt::Key_Insert);
    // Operation index 2 is stored as "PG", as checked below; it asks for the revenue and value by
    // hand instead of a slip.
    screen.click("CbBoxOperacao");
    QComboBox* operation = screen.combo("CbBoxOperacao");
    while (operation->currentIndex() < 2)
        QTest::keyClick(operation, Qt::Key_Down);
    screen.click("CbEdtReceita");
    screen.type(QStringLiteral("9"));
    screen.click("CurrencyEdtValor");
    screen.type(QStringLiteral("50"));
    screen.field("CbEdtDotacao")->setText(QStringLiteral("15"));
    screen.field("EdtNumeroDotacao")->setText(QStringLiteral("300"));
    // Bank 341 is stored in cla_banco_pgto. The correction below clears it, and an empty bank is
    // stored as null, not 0.
    screen.field("ComboEdtBanco")->setText(QStringLiteral("341"));
    screen.click("CurrencyEdtExtra3");
    screen.boxes().queueAnswers({MsgButton::Yes, MsgButton::No});
    screen.enter();
    pay(screen, QStringLiteral("0"));
    QCOMPARE(screen.receipt(1)->toInt(u"cla_banco_pgto"), 341);
    QCOMPARE(screen.receipt(1)->toString(u"cla_operacao"), QStringLiteral("PG"));

    showCurrentReceipt(screen);
    screen.get<QPushButton>("BtnEditar")->click();
    QVERIFY(screen.field("ComboEdtBanco")->isEnabled());
    screen.field("ComboEdtBanco")->clear();
    // The appropriation item goes to cla_subemp, while the appropriation 15 and its number 300
    // stay in cla_ficha and cla_empenho.
    screen.field("EdtItemDotacao")->setText(QStringLiteral("2"));
    screen.boxes().queueAnswer(MsgButton::Yes);
    screen.get<QPushButton>("BtnSalvar")->click();

    const auto row = screen.receipt(1);
    QVERIFY(row->isNull(u"cla_banco_pgto"));
    QCOMPARE(row->toInt(u"cla_subemp"), 2);
    QCOMPARE(row->toInt(u"cla_ficha"), 15);
    QCOMPARE(row->toInt(u"cla_empenho"), 300);
}

void TstLancamentos::correctionOnAClosedBatch()
{
    EntryScreen screen;
    openTheBatch(screen);
    record(screen, 12345);
    pay(screen, QStringLiteral("0"));
    screen.closeWindow();
    // Closes the batch directly in the database while the window is shut, so reopening finds it in
    // situation 'F'.
    screen.db().exec(QStringLiteral("update caixa_lotes set clo_situacao = 'F'"));

    screen.open();
    screen.openBatch(1, 2, QDate(2026, 12, 1));
    QCOMPARE(screen.label("LblSituacao"), QStringLiteral("Fechado"));
    showCurrentReceipt(screen);
    // A receipt of a closed batch can still be corrected, and the batch stays closed afterwards.
    correctInstalment(screen, QStringLiteral("9"));

    QCOMPARE(screen.receipt(1)->toInt(u"cla_parcela"), 9);
    QCOMPARE(screen.label("LblSituacao"), QStringLiteral("Fechado"));
}

// Editar works on the receipt the form shows, whatever row of the grid was last looked at.
void TstLancamentos::correctionOfTheShownReceipt()
{
    EntryScreen screen;
    openTheBatch(screen);
    record(screen, 12345);
    pay(screen, QStringLiteral("0"));
    reverse(screen, Reversal, 1, {MsgButton::Yes, MsgButton::No});
    pay(screen, QStringLiteral("0"));
    // Three rows: the receipt 1, its reversal 2 and a new receipt 3 of 20,00. Choosing the grid's
    // current row shows the last one, 00003.
    record(screen, 2000);
    pay(screen, QStringLiteral("0"));
    showCurrentReceipt(screen);
    QCOMPARE(screen.label("LblCodSequencia"), QStringLiteral("00003"));

    auto* grid = screen.get<QTableView>("DBGrid1");
    screen.get<QTabWidget>("PageControl")->setCurrentIndex(1);
    // Only moves the grid's current index to its first row, without Enter, so the form still shows
    // receipt 3.
    grid->setCurrentIndex(grid->model()->index(0, 0)); // the reversed receipt, looked at but not chosen
    screen.get<QTabWidget>("PageControl")->setCurrentIndex(0);
    correctInstalment(screen, QStringLiteral("7"));

    QCOMPARE(screen.receipt(3)->toInt(u"cla_parcela"), 7);
    // The instalment goes to receipt 3, the one on the form; receipt 1 under the grid cursor is
    // left alone.
    QVERIFY(screen.receipt(1)->toInt(u"cla_parcela") != 7);
}

void TstLancamentos::accumulationRefused_data()
{
    QTest::addColumn<bool>("closedBatch"); // otherwise no batch at all
    QTest::newRow("no batch") << false;
    QTest::newRow("closed batch") << true;
}

void TstLancamentos::accumulationRefused()
{
    QFETCH(bool, closedBatch);
    EntryScreen screen;
    if (closedBatch) {
        openTheBatch(screen);
        screen.closeWindow();
        // Closing the batch in the database gives the second case: a batch on screen whose
        // situation is 'F'.
        screen.db().exec(QStringLiteral("update caixa_lotes set clo_situacao = 'F'"));
        screen.open();
        screen.openBatch(1, 2, QDate(2026, 12, 1));
        QCOMPARE(screen.label("LblSituacao"), QStringLiteral("Fechado"));
    } else {
        screen.open();
    }
    screen.clearPrinted();
    screen.boxes().clear();

    screen.key(Qt::Key_F9);
    QCOMPARE(screen.boxes().texts(),
             QStringList{QStringLiteral("Não é possível iniciar o acúmulo. Verifique se a situação\rdo lote "
                                        "está 'ABERTO' ou se existe valor a acumular.")});
    // The refusal is an error box, prints nothing and leaves the group title on "Desativado" in
    // both cases.
    QCOMPARE(screen.boxes().boxes().constLast().icon, MsgIcon::Error);
    QVERIFY(screen.printed().isEmpty());
    QCOMPARE(screen.get<QGroupBox>("GroupBoxAcumulado")->title(), QStringLiteral("Acúmulo - Desativado"));
}

void TstLancamentos::accumulatedReceiptsPaidAtOnce()
{
    EntryScreen screen;
    openTheBatch(screen);
    screen.key(Qt::Key_F9);
    // Starting prints the start line and switches the group title to "Ativado".
    QCOMPARE(screen.printed(), esc0 + "*------------- BL - Inicio\n\r\n");
    QCOMPARE(screen.get<QGroupBox>("GroupBoxAcumulado")->title(), QStringLiteral("Acúmulo - Ativado"));
    screen.clearPrinted();

    QByteArray copiesPrinted;
    // 100,00 + 20,00 + 3,45 = 123,45, the total the end line and the change use.
    const QList<std::pair<qint64, QString>> receipts{
        {10000, QStringLiteral("100,00")}, {2000, QStringLiteral("20,00")}, {345, QStringLiteral("3,45")}};
    for (int n = 0; n < receipts.size(); ++n) {
        record(screen, receipts[n].first);
        const QString line = authLine(n + 1, 'N', receipts[n].second);
        // Each receipt still prints its two copies and the feed at recording time; only the
        // payment waits for the end.
        copiesPrinted += (stepC(line) + stepF(line)).repeated(2) + feed;
        QCOMPARE(screen.label("LblQtdAcumulado"), QString::number(n + 1));
        QCOMPARE(screen.focusedName(), QStringLiteral("CbboxMovimento")); // no payment in between
    }
    QCOMPARE(screen.label("LblValorAcumulado"), QStringLiteral("R$ 123,45"));

    screen.key(Qt::Key_F9);
    // The end line with the total follows all the copies, and focus moves to the paid amount for
    // the single payment.
    QCOMPARE(screen.printed(), copiesPrinted + esc0 + "*------------- BL - Fim = R$ 123,45\n");
    QCOMPARE(screen.get<QGroupBox>("GroupBoxAcumulado")->title(), QStringLiteral("Acúmulo - Desativado"));
    QCOMPARE(screen.focusedName(), QStringLiteral("CurrencyEdtValorPago"));
    screen.type(QStringLiteral("200"));
    QCOMPARE(screen.label("LblValorTroco"), QStringLiteral("R$ 76,55"));
    screen.boxes().queueAnswer(MsgButton::Yes);
    screen.enter();

    struct Expected
    {
        const char* mark;
        int count;
        const char* value;
    };
    // The first row carries "I" with count 1 and its own 100, the middle row an empty mark with
    // zeros, the last "F" with count 3 and the whole 123,45. The payment and change go on the last
    // row only.
    const Expected expected[] = {{"I", 1, "100"}, {"", 0, "0"}, {"F", 3, "123.45"}};
    for (int n = 0; n < 3; ++n) {
        const auto row = screen.receipt(n + 1);
        QCOMPARE(row->toString(u"cla_acumulo"), QString::fromLatin1(expected[n].mark));
        QCOMPARE(row->toInt(u"cla_qtd_acm"), expected[n].count);
        QCOMPARE(row->toMoney(u"cla_vr_acm"), money(expected[n].value));
    }
    QCOMPARE(screen.receipt(3)->toMoney(u"cla_vr_troco"), money("76.55"));
    QCOMPARE(screen.receipt(3)->toMoney(u"cla_vr_pago"), money("200"));
    QVERIFY(screen.receipt(1)->isNull(u"cla_vr_pago"));
}

void TstLancamentos::accumulationEndLine_data()
{
    QTest::addColumn<QList<qint64>>("receipts");
    QTest::addColumn<int>("reversed"); // 0: none
    QTest::addColumn<QByteArray>("endLine");
    QTest::addColumn<int>("rows");
    // With nothing accumulated the end line reads R$ 0,00 followed by an extra CR LF and writes no
    // row. 100,00 + 23,45 with receipt 1 reversed ends at 23,45, with three rows: two receipts and
    // the reversal.
    QTest::newRow("nothing accumulated")
        << QList<qint64>{} << 0 << esc0 + "*------------- BL - Fim = R$ 0,00\n\r\n"
        << 0;
    QTest::newRow("a reversal inside")
        << QList<qint64>{10000, 2345} << 1 << esc0 + "*------------- BL - Fim = R$ 23,45\n"
        << 3;
}

void TstLancamentos::accumulationEndLine()
{
    QFETCH(QList<qint64>, receipts);
    QFETCH(int, reversed);
    QFETCH(QByteArray, endLine);
    QFETCH(int, rows);
    EntryScreen screen;
    openTheBatch(screen);
    screen.key(Qt::Key_F9);
    for (qint64 cents : receipts)
        record(screen, cents);
    // reversed is a sequence to reverse inside the accumulation, and 0 means none.
    if (reversed)
        reverse(screen, Reversal, reversed, {MsgButton::Yes, MsgButton::No});
    screen.clearPrinted();

    screen.key(Qt::Key_F9);
    QCOMPARE(screen.printed(), endLine);
    QCOMPARE(receiptCount(screen), rows);
    QCOMPARE(screen.get<QGroupBox>("GroupBoxAcumulado")->title(), QStringLiteral("Acúmulo - Desativado"));
}

// The database refuses the end's write: the accumulation stays as it was and F9 ends it again with the
// same total, the reversed receipt taken off once.
void TstLancamentos::accumulationEndRefusedIsRepeated()
{
    EntryScreen screen;
    openTheBatch(screen);
    screen.key(Qt::Key_F9);
    record(screen, 10000);
    record(screen, 2345);
    reverse(screen, Reversal, 1, {MsgButton::Yes, MsgButton::No});
    // Any update that sets the mark 'F' raises the exception, so the end's write is refused.
    screen.db().exec(QStringLiteral("create exception refused 'refused'"));
    screen.db().exec(QStringLiteral("create trigger refuse_end for caixa_lancamentos active before update as "
                                    "begin if (new.cla_acumulo = 'F') then exception refused; end"));
    screen.clearPrinted();
    screen.boxes().clear();

    const QByteArray endLine = esc0 + "*------------- BL - Fim = R$ 23,45\n";
    screen.key(Qt::Key_F9);
    // The failed end shows an error and leaves the accumulation running.
    QCOMPARE(screen.boxes().boxes().constLast().icon, MsgIcon::Error);
    QCOMPARE(screen.get<QGroupBox>("GroupBoxAcumulado")->title(), QStringLiteral("Acúmulo - Ativado"));
    screen.db().exec(QStringLiteral("drop trigger refuse_end"));
    screen.key(Qt::Key_F9);

    // Both attempts print the same 23,45, so the retry does not take the reversed 100,00 off a
    // second time.
    QCOMPARE(screen.printed(), endLine + endLine);
    // The last row stored, the reversal, carries the end.
    QCOMPARE(screen.receipt(3)->toString(u"cla_acumulo"), QStringLiteral("F"));
    QCOMPARE(screen.receipt(3)->toMoney(u"cla_vr_acm"), money("23.45"));
    QCOMPARE(screen.get<QGroupBox>("GroupBoxAcumulado")->title(), QStringLiteral("Acúmulo - Desativado"));
}

void TstLancamentos::diverseRevenuesOnANewReceipt()
{
    EntryScreen screen;
    openTheBatch(screen);
    screen.key(Qt::Key_Insert);
    // The slip is read first, so the window's pairs are added to its 123,45.
    screen.type(EntryScreen::slip(12345));
    // Scheduled before F8 because the window is modal and the key does not return until it closes.
    onDiverseRevenues(this, [](cashier::TfrmLancReceitasDiversas* window) {
        typeAndEnter(window->findChild<QLineEdit*>(QStringLiteral("CbEdtCodRec1")), QStringLiteral("3"));
        typeAndEnter(window->findChild<QLineEdit*>(QStringLiteral("CurrEdtVal1")), QStringLiteral("10"));
        typeAndEnter(window->findChild<QLineEdit*>(QStringLiteral("CbEdtCodRec2")), QStringLiteral("4"));
        // 3 with 10 and 4 with 5,5 give 123,45 + 10,00 + 5,50 = 138,95.
        typeAndEnter(window->findChild<QLineEdit*>(QStringLiteral("CurrEdtVal2")), QStringLiteral("5,5"));
        window->findChild<QPushButton*>(QStringLiteral("BtnConfirmar"))->click();
    });
    screen.key(Qt::Key_F8);
    QApplication::setActiveWindow(screen.window()); // as the window manager hands it back
    QCOMPARE(screen.focusedName(), QStringLiteral("CurrencyEdtValorLancado"));
    QCOMPARE(screen.label("LblValorTotal"), QStringLiteral("R$ 138,95"));

    screen.boxes().queueAnswers({MsgButton::Yes, MsgButton::No});
    // The same walk to Extra3 and Enter that record() performs, done here by hand because the form
    // already holds the slip and the pairs.
    while (screen.focused() && screen.focusedName() != u"CurrencyEdtExtra3")
        screen.enter();
    screen.enter();

    const auto row = screen.receipt(1);
    QVERIFY(row);
    QCOMPARE(row->toMoney(u"cla_vr_total"), money("138.95"));
    QCOMPARE(row->toString(u"cla_autenticacao"), authLine(1, 'N', QStringLiteral("138,95")));
    QCOMPARE(row->toInt(u"cla_cod1"), 3);
    QCOMPARE(row->toMoney(u"cla_val1"), money("10"));
    QCOMPARE(row->toInt(u"cla_cod2"), 4);
    QCOMPARE(row->toMoney(u"cla_val2"), money("5.5"));
    // The four unused pairs store code 0 and a non-null value.
    for (int n = 3; n <= 6; ++n) {
        QCOMPARE(row->value(QStringLiteral("cla_cod%1").arg(n)).toInt(), 0);
        QVERIFY(!row->isNull(QStringLiteral("cla_val%1").arg(n)));
    }

    // The recorded receipt shows its pairs read-only; the screen keeps what it stored.
    QString shownCode;
    bool editable = true;
    // Captures by reference; the lambda runs inside F8's modal loop, so shownCode and editable are
    // set before the key below returns.
    onDiverseRevenues(this, [&](cashier::TfrmLancReceitasDiversas* window) {
        auto* code = window->findChild<QLineEdit*>(QStringLiteral("CbEdtCodRec2"));
        shownCode = code->text();
        editable = code->isEnabled();
        // reject closes the window without changing the recorded receipt, whose authentication
        // label stays as stored.
        window->reject();
    });
    screen.key(Qt::Key_F8);
    QCOMPARE(shownCode, QStringLiteral("4"));
    QVERIFY(!editable);
    QCOMPARE(screen.label("LblValAutenticado"), authLine(1, 'N', QStringLiteral("138,95")));
}

void TstLancamentos::emptyRevenueIsRefused()
{
    EntryScreen screen;
    openTheBatch(screen);
    screen.key(Qt::Key_Insert);
    screen.type(EntryScreen::slip(12345));
    // Clearing the revenue after the slip filled it, then jumping straight to Extra3, skips the
    // field's own checks until the recording.
    screen.field("CbEdtReceita")->clear();
    screen.click("CurrencyEdtExtra3");
    screen.enter();

    QCOMPARE(screen.boxes().texts(),
             QStringList{QStringLiteral("É necessário informar o código da receita.")});
    QCOMPARE(screen.boxes().boxes().constFirst().icon, MsgIcon::Error);
    // The error sends focus back to the revenue field and stores and prints nothing.
    QCOMPARE(screen.focusedName(), QStringLiteral("CbEdtReceita"));
    QCOMPARE(receiptCount(screen), 0);
    QVERIFY(screen.printed().isEmpty());
}

// The log's folder gone: the box says so and the receipt is stored and printed as always.
void TstLancamentos::missingLogFolderKeepsTheReceipt()
{
    EntryScreen screen;
    // The folder is never created, so the log write fails; the message quotes the path as given.
    const QString folder = screen.folder() + QStringLiteral("/log/");
    screen.session().logFolder = folder;
    openTheBatch(screen);
    record(screen, 12345);

    const QString failure = QStringLiteral("Não foi possível gravar o arquivo de log em '") + folder +
                            QStringLiteral("'. Verifique se a pasta existe\rou altere o caminho no menu "
                                           "Configurações>Parâmetros do Sistema>Configurações Adicionais");
    // The failure box comes between the confirmation and the further-copy question. The recording
    // goes on after it: one row, two copies and focus on the paid amount.
    QCOMPARE(screen.boxes().texts(),
             (QStringList{QStringLiteral("Confirma a autenticação?"), failure, anotherCopy}));
    QCOMPARE(screen.boxes().boxes().at(1).icon, MsgIcon::Error);
    QCOMPARE(receiptCount(screen), 1);
    const QString line = authLine(1, 'N', QStringLiteral("123,45"));
    QCOMPARE(screen.printed(), (stepC(line) + stepF(line)).repeated(2) + feed);
    QCOMPARE(screen.focusedName(), QStringLiteral("CurrencyEdtValorPago"));
}

// Another station stores the same sequence between the screen's MAX + 1 and its insert (an autonomous
// transaction in a trigger plays that station): the insert fails on the key and the screen stays as typed.
void TstLancamentos::sequenceTakenMeanwhileStoresNothing()
{
    EntryScreen screen;
    openTheBatch(screen);
    // The trigger takes sequence 1, the first this batch would use.
    otherStationTakes(screen, 1);
    const QString code = EntryScreen::slip(12345);

    // Only Yes is queued because the failure stops the recording before any further-copy question.
    record(screen, 12345, Normal, {MsgButton::Yes});

    QCOMPARE(screen.boxes().texts().size(), 2);
    QCOMPARE(screen.boxes().boxes().at(1).icon, MsgIcon::Error);
    QVERIFY2(screen.boxes().texts().at(1).startsWith(QStringLiteral("Outra estação gravou um lançamento neste lote")),
             qPrintable(screen.boxes().texts().at(1)));
    // The single row is the 'R' row inserted by the trigger; the screen's own receipt was not
    // stored.
    QCOMPARE(receiptCount(screen), 1);
    QCOMPARE(screen.receipt(1)->toString(u"cla_movimento"), QStringLiteral("R"));
    QVERIFY(screen.printed().isEmpty());
    QVERIFY(screen.logText().isEmpty());
    QVERIFY(screen.label("LblValAutenticado").isEmpty());
    QVERIFY(screen.label("LblCodSequencia").isEmpty());
    // The typed code stays in the field, so leaving Extra3 again retries the same receipt.
    QCOMPARE(screen.field("EdtCodigoBarras")->text(), code);

    // Left again, the same receipt takes the next free sequence.
    screen.boxes().clear();
    screen.boxes().queueAnswers({MsgButton::Yes, MsgButton::No});
    // The retry takes sequence 2; the trigger reacts only to sequence 1, so this insert passes.
    screen.click("CurrencyEdtExtra3");
    screen.enter();
    const auto row = screen.receipt(2);
    QVERIFY(row);
    QCOMPARE(row->toString(u"cla_barra").trimmed(), code);
    QCOMPARE(row->toMoney(u"cla_vr_total"), money("123.45"));
    QCOMPARE(screen.label("LblValAutenticado"), authLine(2, 'N', QStringLiteral("123,45")));
}

// A receipt refused on a taken sequence is not the accumulation's last: its end marks the last receipt this
// screen stored and leaves the other station's row alone.
void TstLancamentos::accumulationEndAfterASequenceTaken()
{
    EntryScreen screen;
    openTheBatch(screen);
    // Sequence 2 is taken, so the accumulation's first receipt gets 1 and its second is refused.
    otherStationTakes(screen, 2);
    screen.key(Qt::Key_F9);
    record(screen, 10000);
    // Only Yes is queued for the refused receipt, whose only other box is the error.
    record(screen, 2000, Normal, {MsgButton::Yes});
    QCOMPARE(screen.boxes().boxes().constLast().icon, MsgIcon::Error);
    QCOMPARE(screen.receipt(2)->toString(u"cla_movimento"), QStringLiteral("R"));

    screen.key(Qt::Key_F9);
    // The end marks receipt 1, the last one this screen stored, with count 1 and 100,00. The
    // trigger's row 2 keeps a null mark.
    QVERIFY(screen.receipt(2)->isNull(u"cla_acumulo"));
    QCOMPARE(screen.receipt(1)->toString(u"cla_acumulo"), QStringLiteral("F"));
    QCOMPARE(screen.receipt(1)->toInt(u"cla_qtd_acm"), 1);
    QCOMPARE(screen.receipt(1)->toMoney(u"cla_vr_acm"), money("100"));
    QCOMPARE(screen.focusedName(), QStringLiteral("CurrencyEdtValorPago"));
}

void TstLancamentos::printerFailureKeepsTheRow_data()
{
    QTest::addColumn<bool>("reversal");
    QTest::addColumn<QStringList>("texts"); // the failure's box is the second
    QTest::addColumn<QString>("line");
    // The receipt row expects only the confirmation before the failure. The reversal row expects
    // the confirmation and the "estornado" warning, with the failure between them.
    QTest::newRow("receipt") << false << QStringList{QStringLiteral("Confirma a autenticação?")}
                             << authLine(1, 'N', QStringLiteral("123,45"));
    QTest::newRow("reversal") << true
                              << QStringList{QStringLiteral("Deseja realmente estornar este registro?"),
                                             QStringLiteral("Registro nº 00001 estornado!")}
                              << authLine(2, 'E', QStringLiteral("123,45"));
}

// The port mapped into a folder that does not exist: the row is stored, the failure reported once, no
// further copy offered; Alt+F9 prints the authentication once the printer is back.
void TstLancamentos::printerFailureKeepsTheRow()
{
    QFETCH(bool, reversal);
    QFETCH(QStringList, texts);
    QFETCH(QString, line);
    EntryScreen screen;
    const QString folder = screen.folder() + QStringLiteral("/spool");
    // LPT1 is redirected to a file in a folder that does not exist yet, so every print to the port
    // fails until the folder is created.
    screen.ports().setPath(QStringLiteral("LPT1"), folder + QStringLiteral("/printer.bin"));
    openTheBatch(screen);
    if (reversal) {
        // With one Yes queued, any further-copy question would find no answer; the box count below
        // shows none is asked.
        record(screen, 12345, Normal, {MsgButton::Yes});
        pay(screen, QStringLiteral("0"));
        // Drops the boxes of the first receipt, whose printing failed too, so the counts below see
        // only the reversal's.
        screen.boxes().clear();
        reverse(screen, Reversal, 1, {MsgButton::Yes});
    } else {
        record(screen, 12345, Normal, {MsgButton::Yes});
    }

    QCOMPARE(screen.boxes().texts().size(), texts.size() + 1);
    // Takes the failure box out of a copy of the list and checks the boxes around it against the
    // data row.
    const QString failure = screen.boxes().texts().takeAt(1);
    QCOMPARE(screen.boxes().texts().mid(0, 1) + screen.boxes().texts().mid(2), texts);
    QVERIFY(failure.startsWith(QStringLiteral("Não foi possível imprimir.\r\rOcorreu o seguinte erro:\r")));
    QVERIFY(failure.endsWith(QStringLiteral(
        "\r\rO lançamento está gravado. Para imprimir a autenticação novamente, use ALT+F9.")));
    QCOMPARE(screen.boxes().boxes().at(1).icon, MsgIcon::Error);
    // The row or rows are stored despite the failure: "1/0" for the receipt, "1/2,2/1" for the
    // reversal.
    QCOMPARE(links(screen), reversal ? QStringLiteral("1/2,2/1") : QStringLiteral("1/0"));
    QCOMPARE(screen.label("LblValAutenticado"), line);
    QCOMPARE(screen.focusedName(), QStringLiteral("CurrencyEdtValorPago"));

    // Once the folder exists, Alt+F9 asks its question and prints the shown authentication once:
    // one C+F pair and the feed.
    QVERIFY(QDir().mkpath(folder));
    screen.boxes().queueAnswer(MsgButton::Yes);
    screen.key(Qt::Key_F9, Qt::AltModifier);
    QCOMPARE(screen.boxes().texts().constLast(), QStringLiteral("Deseja realmente efetuar a autenticação?"));
    QFile file(folder + QStringLiteral("/printer.bin"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), stepC(line) + stepF(line) + feed);
}

ORV_REGISTER_TEST_MAIN(TstLancamentos)
#include "tst_lancamentos.moc"
