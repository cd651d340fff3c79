// Both entry screens driven with keys through the paths a hurried cashier takes off the straight road:
// Insert at every point of the payment, a block holding a reversal, a keyed receipt, leaving and resuming,
// a correction, a declined confirmation, closing. After every step the focus is on a control the cashier
// types into (never a button, a page tab or nothing), and a payment is stored only as it was typed.

#include "cashier/EntryScreenTesting.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QGroupBox>
#include <QTabBar>

using namespace orv;
using namespace orv::test;

namespace {

const QDate day(2026, 12, 1);

// The focused control can be typed into: a field, a list, the grid, or the page of a receipt shown
// read-only. Never a button (Enter would press it), a page tab or nothing.
void checkFocus(EntryScreen& screen, const char* after)
{
    QWidget* focused = screen.window()->focusWidget();
    QVERIFY2(focused, after);
    const bool button = qobject_cast<QAbstractButton*>(focused) && !qobject_cast<QCheckBox*>(focused);
    QVERIFY2(
        !button,
        qPrintable(
            QStringLiteral("%1: focus on the button %2").arg(QLatin1String(after), focused->objectName())));
    QVERIFY2(!qobject_cast<QTabBar*>(focused), after);
    QVERIFY2(focused->isEnabled() && focused->isVisible(),
             qPrintable(QStringLiteral("%1: focus on %2, which cannot be used")
                            .arg(QLatin1String(after), focused->objectName())));
}

bool enabled(EntryScreen& screen, const char* name)
{
    return screen.get<QWidget>(name)->isEnabled();
}

void chooseMovement(EntryScreen& screen, int index)
{
    screen.click("CbboxMovimento");
    QComboBox* combo = screen.combo("CbboxMovimento");
    while (combo->currentIndex() < index)
        QTest::keyClick(combo, Qt::Key_Down);
}

// Insert, then a receipt keyed by hand: operation "Recebimento Geral", its revenue and value typed.
void keyGeneralReceipt(EntryScreen& screen, const QString& revenue, const QString& value)
{
    screen.key(Qt::Key_Insert);
    screen.click("CbBoxOperacao");
    while (screen.combo("CbBoxOperacao")->currentIndex() < 3)
        QTest::keyClick(screen.combo("CbBoxOperacao"), Qt::Key_Down);
    screen.click("CbEdtReceita");
    screen.type(revenue);
    screen.click("CurrencyEdtValor");
    screen.type(value);
}

// ---- the standard screen ----

void openStandard(EntryScreen& screen)
{
    screen.open();
    screen.boxes().queueAnswer(MsgButton::Yes); // "Confirma a ABERTURA?"
    screen.openBatch(1, 2, day);
    screen.boxes().clear();
}

// Insert, the slip scanned and Enter out of Extra3: stored, two copies, no third.
void recordStandard(EntryScreen& screen, qint64 cents)
{
    screen.boxes().queueAnswers({MsgButton::Yes, MsgButton::No});
    screen.typeReceipt(EntryScreen::slip(cents));
}

// ---- the client-variant screen ----

QString slip3248(qint64 cents)
{
    return Collection().org(QStringLiteral("3248")).value(cents).due(QStringLiteral("20261210")).code();
}

void openVariant(EntryScreen& screen)
{
    screen.session().orgCode = QStringLiteral("3248");
    screen.openVariant();
    screen.boxes().queueAnswer(MsgButton::Yes);
    screen.openBatch(1, 2, day);
    screen.boxes().clear();
}

void recordVariant(EntryScreen& screen, qint64 cents)
{
    screen.boxes().queueAnswers({MsgButton::Yes, MsgButton::No});
    screen.key(Qt::Key_Insert);
    screen.type(slip3248(cents));
    while (screen.focused() && screen.focusedName() != u"CurrencyEdtJuros")
        screen.enter();
    screen.enter();
}

// ---- both screens ----

// A receipt recorded and paid on the screen (the variant's one opened first), then left to be shown
// read-only by `path`.
void showReadOnly(EntryScreen& screen, bool variant, const QString& path)
{
    if (variant) {
        openVariant(screen);
        recordVariant(screen, 10000);
        screen.type(QStringLiteral("100")); // Dinheiro
        screen.type(QString());             // Cheque
    } else {
        openStandard(screen);
        recordStandard(screen, 10000);
        screen.type(QStringLiteral("100")); // Valor Pago
    }
    screen.boxes().queueAnswer(MsgButton::Yes); // "Realizar novo lançamento?"
    screen.enter();
    QCOMPARE(screen.focusedName(), QStringLiteral("EdtCodigoBarras"));

    auto resume = [&screen] {
        screen.boxes().queueAnswer(MsgButton::Yes); // "Deseja SAIR deste lote?"
        screen.key(Qt::Key_F10, Qt::AltModifier);
        screen.openBatch(1, 2, day);
    };
    if (path == u"Alt+F10 and resumed") {
        resume();
    } else if (path == u"Fechar and resumed") {
        screen.get<QAbstractButton>("BtnFechar")->click();
        if (variant)
            screen.openVariant();
        else
            screen.open();
        screen.openBatch(1, 2, day);
    } else if (path == u"reversal declined") {
        screen.key(Qt::Key_Insert);
        chooseMovement(screen, 1);
        screen.click("EdtSeqEstorno");
        screen.boxes().queueAnswer(MsgButton::No); // "Deseja realmente estornar este registro?"
        screen.type(QStringLiteral("1"));
    } else if (path == u"correction saved") {
        resume();
        screen.get<QAbstractButton>("BtnEditar")->click();
        screen.boxes().queueAnswer(MsgButton::Yes); // "Deseja realmente salvar as alterações efetuadas?"
        screen.key(Qt::Key_Escape);
    }
    screen.boxes().clear();
    QCOMPARE(screen.label("LblCodSequencia"), QStringLiteral("00001"));
    QVERIFY(!enabled(screen, "PanelLancamentos1"));
}

// Whether the background a cashier sees in the edit is white.
bool looksWhite(QLineEdit* edit)
{
    return edit->grab().toImage().pixelColor(edit->width() - 4, edit->height() / 2) == QColor(Qt::white);
}

} // namespace

class TstEntryPhases : public QObject
{
    Q_OBJECT

private slots:
    void insertWhilePaying_data();
    void insertWhilePaying();
    void resumingAndLeaving();
    void standardDayOfEdgePaths();
    void blockWithAReversalPaidThenTheNextSlip();
    void keyedReceiptGoesOnToTheAmounts();
    void shortPaymentAsksFirst();
    void variantDayOfEdgePaths();
    void readOnlyReceiptHasAHome_data();
    void readOnlyReceiptHasAHome();
    void detailFieldsLookOffWithTheForm();
};

// Insert anywhere in the payment: what was typed is paid with its questions; nothing typed stores nothing.
void TstEntryPhases::insertWhilePaying_data()
{
    QTest::addColumn<QString>("paid");
    QTest::addColumn<bool>("onKind"); // Enter pressed in "Valor Pago", Insert on "Pagto em:"
    QTest::addColumn<QString>("focusAfter");
    QTest::addColumn<QString>("storedPaid"); // empty: no payment stored
    QTest::newRow("amount typed, Insert in Valor Pago") << "200" << false << "EdtCodigoBarras"
                                                        << "200.0000";
    QTest::newRow("amount typed, Insert on the kind") << "200" << true << "EdtCodigoBarras"
                                                      << "200.0000";
    QTest::newRow("nothing typed, Insert in Valor Pago") << "" << false << "CurrencyEdtValorPago"
                                                         << "";
    QTest::newRow("nothing typed, Insert on the kind") << "" << true << "CurrencyEdtValorPago"
                                                       << "";
}

void TstEntryPhases::insertWhilePaying()
{
    QFETCH(QString, paid);
    QFETCH(bool, onKind);
    QFETCH(QString, focusAfter);
    QFETCH(QString, storedPaid);
    EntryScreen screen;
    openStandard(screen);
    recordStandard(screen, 12345);
    QCOMPARE(screen.focusedName(), QStringLiteral("CurrencyEdtValorPago"));
    QTest::keyClicks(screen.focused(), paid);
    if (onKind) {
        screen.enter();
        QCOMPARE(screen.focusedName(), QStringLiteral("CbBoxPagto"));
    }
    screen.boxes().clear();
    // "Realizar novo lançamento?", answered Sim if it is asked at all.
    screen.boxes().queueAnswer(MsgButton::Yes);
    screen.key(Qt::Key_Insert);

    QCOMPARE(screen.focusedName(), focusAfter);
    checkFocus(screen, "Insert while paying");
    const std::optional<Row> row = screen.receipt(1);
    if (storedPaid.isEmpty()) {
        QVERIFY(screen.boxes().texts().isEmpty());
        QVERIFY(row->isNull(u"cla_vr_pago"));
        QVERIFY(enabled(screen, "CurrencyEdtValorPago"));
    } else {
        QCOMPARE(row->toMoney(u"cla_vr_pago").toPlainString(), storedPaid);
        QCOMPARE(row->toMoney(u"cla_vr_troco").toPlainString(), QStringLiteral("76.5500"));
        QVERIFY(enabled(screen, "EdtCodigoBarras"));
        QVERIFY(!enabled(screen, "CurrencyEdtValorPago"));
    }
}

// Resuming a batch with receipts shows the first one read-only, the form holding the focus; Insert then
// goes to the bar code. Alt+F10 in the payment goes back to the desk field, or stays in the payment.
void TstEntryPhases::resumingAndLeaving()
{
    EntryScreen screen;
    openStandard(screen);
    recordStandard(screen, 12345);

    screen.boxes().queueAnswer(MsgButton::No); // "Deseja SAIR deste lote?"
    screen.key(Qt::Key_F10, Qt::AltModifier);
    QCOMPARE(screen.focusedName(), QStringLiteral("CurrencyEdtValorPago"));

    screen.boxes().queueAnswer(MsgButton::Yes);
    screen.key(Qt::Key_F10, Qt::AltModifier);
    QCOMPARE(screen.focusedName(), QStringLiteral("CbEdtCaixa"));
    QVERIFY(enabled(screen, "CbEdtCaixa"));
    QVERIFY(!enabled(screen, "PanelLancamentos1"));

    screen.openBatch(1, 2, day); // resumed: no question
    QCOMPARE(screen.label("LblCodSequencia"), QStringLiteral("00001"));
    QVERIFY(!enabled(screen, "PanelLancamentos1"));
    checkFocus(screen, "resuming");
    screen.enter(); // nothing to press
    QVERIFY(screen.window()->isVisible());

    screen.key(Qt::Key_Insert);
    QCOMPARE(screen.focusedName(), QStringLiteral("EdtCodigoBarras"));

    // Closed with "Fechar" while paying and opened again: the receipt shown, the focus on the form.
    recordStandard(screen, 5000);
    screen.closeWindow();
    screen.open();
    screen.openBatch(1, 2, day);
    checkFocus(screen, "resuming after Fechar");
}

// A day of the standard screen's edge paths, the focus checked after every step.
void TstEntryPhases::standardDayOfEdgePaths()
{
    EntryScreen screen;
    openStandard(screen);
    checkFocus(screen, "opening");

    recordStandard(screen, 12345);
    checkFocus(screen, "recording");
    screen.key(Qt::Key_Escape);
    QCOMPARE(screen.focusedName(), QStringLiteral("CurrencyEdtValorPago"));
    screen.type(QStringLiteral("200"));
    screen.boxes().queueAnswer(MsgButton::Yes);
    screen.enter();
    QCOMPARE(screen.focusedName(), QStringLiteral("EdtCodigoBarras"));

    // A declined confirmation: nothing stored, back to the bar code.
    screen.boxes().queueAnswer(MsgButton::No);
    screen.typeReceipt(EntryScreen::slip(1000));
    QCOMPARE(screen.focusedName(), QStringLiteral("EdtCodigoBarras"));
    QVERIFY(!screen.receipt(2));

    // A reversal of receipt 1, then its payment.
    screen.key(Qt::Key_Insert);
    chooseMovement(screen, 1);
    screen.enter();
    QCOMPARE(screen.focusedName(), QStringLiteral("EdtSeqEstorno"));
    QVERIFY(!enabled(screen, "EdtCodigoBarras"));
    screen.boxes().queueAnswers({MsgButton::Yes, MsgButton::No}); // reverse; no third copy
    screen.type(QStringLiteral("1"));
    QCOMPARE(screen.focusedName(), QStringLiteral("CurrencyEdtValorPago"));
    screen.enter();
    screen.boxes().queueAnswer(MsgButton::Yes);
    screen.enter();
    QCOMPARE(screen.focusedName(), QStringLiteral("EdtCodigoBarras"));
    QCOMPARE(screen.combo("CbboxMovimento")->currentIndex(), 0);
    QVERIFY(enabled(screen, "EdtCodigoBarras"));
    QVERIFY(!enabled(screen, "EdtSeqEstorno"));

    // A keyed receipt: operation "Recebimento Geral", revenue and value typed, Enter through the amounts.
    keyGeneralReceipt(screen, QStringLiteral("2"), QStringLiteral("10"));
    checkFocus(screen, "the keyed value");
    QVERIFY(screen.focusedName() != u"BtnFechar");

    // A correction of a paid receipt by its button, ended with Esc.
    screen.boxes().clear();
    recordStandard(screen, 5000);
    screen.type(QStringLiteral("50"));
    screen.boxes().queueAnswer(MsgButton::Yes);
    screen.enter();
    screen.get<QTabWidget>("PageControl")->setCurrentIndex(1);
    screen.click("DBGrid1");
    QTest::keyClick(screen.focused(), Qt::Key_End, Qt::ControlModifier);
    screen.enter();
    QCOMPARE(screen.label("LblCodSequencia"), QStringLiteral("00003"));
    checkFocus(screen, "a receipt shown from the grid");
    screen.get<QPushButton>("BtnEditar")->click();
    QCOMPARE(screen.focusedName(), QStringLiteral("EdtCodigoBarras"));
    screen.boxes().queueAnswer(MsgButton::No); // "Deseja realmente salvar as alterações efetuadas?"
    screen.key(Qt::Key_Escape);
    checkFocus(screen, "a correction answered");
    QVERIFY(screen.window()->isVisible());

    // Closing: the desk field.
    screen.boxes().queueAnswer(MsgButton::Yes); // "Deseja realmente FECHAR este lote?"
    screen.key(Qt::Key_F12, Qt::AltModifier);
    QCOMPARE(screen.focusedName(), QStringLiteral("CbEdtCaixa"));
}

// A block holding a reversal, ended with F9 and paid: the next slip is typed at once, on a form in the
// normal layout; the block's total is the large figure while it is paid.
void TstEntryPhases::blockWithAReversalPaidThenTheNextSlip()
{
    EntryScreen screen;
    openVariant(screen);
    screen.key(Qt::Key_F9);
    recordVariant(screen, 10000);
    recordVariant(screen, 5000);
    screen.key(Qt::Key_Insert);
    chooseMovement(screen, 1);
    screen.click("EdtSeqEstorno");
    screen.boxes().queueAnswers({MsgButton::Yes, MsgButton::No});
    screen.type(QStringLiteral("2"));
    QCOMPARE(screen.focusedName(), QStringLiteral("EdtCodigoBarras"));

    screen.key(Qt::Key_F9);
    QCOMPARE(screen.focusedName(), QStringLiteral("CurrencyEdtValorDinheiro"));
    QCOMPARE(screen.label("LblValorTotal"), QStringLiteral("100,00"));
    bool captioned = false;
    for (QLabel* label : screen.window()->findChildren<QLabel*>())
        captioned = captioned || label->text() == u"Total do Bloco:";
    QVERIFY(captioned);

    screen.type(QStringLiteral("100"));
    screen.enter();
    screen.boxes().queueAnswer(MsgButton::Yes); // "Realizar novo lançamento?"
    screen.enter();
    QCOMPARE(screen.focusedName(), QStringLiteral("EdtCodigoBarras"));
    QCOMPARE(screen.combo("CbboxMovimento")->currentIndex(), 0);
    for (const char* panel : {"PanelOperacao", "PnlCodBarras", "PanelReceita", "PnlValores"})
        QVERIFY2(enabled(screen, panel), panel);
    QVERIFY(!enabled(screen, "EdtSeqEstorno"));
    QCOMPARE(screen.label("LblValorTotal"), QString());
    QCOMPARE(screen.receipt(3)->toMoney(u"cla_vr_pago").toPlainString(), QStringLiteral("100.0000"));

    recordVariant(screen, 2000);
    QCOMPARE(screen.receipt(4)->toString(u"cla_movimento"), QStringLiteral("N"));
}

// A keyed receipt of the client variant: Enter in "Valor:" goes on to "Lançado:", past the hidden slip
// fields, and the receipt is recorded by leaving "Juros".
void TstEntryPhases::keyedReceiptGoesOnToTheAmounts()
{
    EntryScreen screen;
    openVariant(screen);
    keyGeneralReceipt(screen, QStringLiteral("10"), QStringLiteral("25"));
    QCOMPARE(screen.focusedName(), QStringLiteral("CurrencyEdtValorLancado"));
    screen.type(QStringLiteral("25"));
    QCOMPARE(screen.focusedName(), QStringLiteral("CurrencyEdtCorrecao"));
    screen.enter();
    screen.enter();
    QCOMPARE(screen.focusedName(), QStringLiteral("CurrencyEdtJuros"));
    screen.boxes().queueAnswers({MsgButton::Yes, MsgButton::No});
    screen.enter();
    QCOMPARE(screen.receipt(1)->toInt(u"cla_receita"), qint64(10));
    QCOMPARE(screen.focusedName(), QStringLiteral("CurrencyEdtValorDinheiro"));
}

// A payment short of what is owed asks first; "Não" keeps the payment open and stores nothing.
void TstEntryPhases::shortPaymentAsksFirst()
{
    EntryScreen screen;
    openVariant(screen);
    recordVariant(screen, 5000);
    screen.type(QStringLiteral("30"));
    screen.enter();
    screen.boxes().clear();
    screen.boxes().queueAnswer(MsgButton::No); // "O valor digitado é MENOR ..."
    screen.enter();
    QCOMPARE(screen.boxes().texts(),
             QStringList{QStringLiteral("O valor digitado é MENOR que o total. Deseja continuar?")});
    QCOMPARE(screen.boxes().boxes().constFirst().defaultButton, MsgButton::No);
    QCOMPARE(screen.focusedName(), QStringLiteral("CurrencyEdtValorDinheiro"));
    QCOMPARE(screen.receipt(1)->toMoney(u"cla_vr_pago").toPlainString(), QStringLiteral("0.0000"));

    screen.boxes().queueAnswers({MsgButton::Yes, MsgButton::Yes}); // continue; new receipt
    screen.type(QStringLiteral("30"));
    screen.enter();
    screen.enter();
    QCOMPARE(screen.receipt(1)->toMoney(u"cla_vr_troco").toPlainString(), QStringLiteral("-20.0000"));
    QCOMPARE(screen.focusedName(), QStringLiteral("EdtCodigoBarras"));
}

// A day of the client variant's edge paths, the focus checked after every step.
void TstEntryPhases::variantDayOfEdgePaths()
{
    EntryScreen screen;
    openVariant(screen);
    checkFocus(screen, "opening");

    // Insert in the payment with nothing typed stays in the payment; with cash typed it pays.
    recordVariant(screen, 5000);
    screen.key(Qt::Key_Insert);
    QCOMPARE(screen.focusedName(), QStringLiteral("CurrencyEdtValorDinheiro"));
    QCOMPARE(screen.receipt(1)->toMoney(u"cla_vr_pago").toPlainString(), QStringLiteral("0.0000"));
    QTest::keyClicks(screen.focused(), QStringLiteral("50"));
    screen.boxes().queueAnswer(MsgButton::Yes);
    screen.key(Qt::Key_Insert);
    QCOMPARE(screen.focusedName(), QStringLiteral("EdtCodigoBarras"));
    QCOMPARE(screen.receipt(1)->toMoney(u"cla_vr_pago").toPlainString(), QStringLiteral("50.0000"));

    // A declined confirmation.
    screen.boxes().queueAnswer(MsgButton::No);
    screen.key(Qt::Key_Insert);
    screen.type(slip3248(1000));
    while (screen.focusedName() != u"CurrencyEdtJuros")
        screen.enter();
    screen.enter();
    QCOMPARE(screen.focusedName(), QStringLiteral("EdtCodigoBarras"));

    // A reversal outside a block: no payment, the next slip at once.
    screen.key(Qt::Key_Insert);
    chooseMovement(screen, 1);
    screen.click("EdtSeqEstorno");
    screen.boxes().queueAnswers({MsgButton::Yes, MsgButton::No});
    screen.type(QStringLiteral("1"));
    QCOMPARE(screen.focusedName(), QStringLiteral("EdtCodigoBarras"));
    QVERIFY(enabled(screen, "PnlCodBarras"));

    // Alt+F10 while paying, then resuming.
    recordVariant(screen, 3000);
    screen.boxes().queueAnswer(MsgButton::Yes);
    screen.key(Qt::Key_F10, Qt::AltModifier);
    QCOMPARE(screen.focusedName(), QStringLiteral("CbEdtCaixa"));
    screen.openBatch(1, 2, day);
    checkFocus(screen, "resuming");

    // Closing.
    screen.key(Qt::Key_Insert);
    screen.boxes().queueAnswer(MsgButton::Yes);
    screen.key(Qt::Key_F12, Qt::AltModifier);
    QCOMPARE(screen.focusedName(), QStringLiteral("CbEdtCaixa"));
}

void TstEntryPhases::readOnlyReceiptHasAHome_data()
{
    QTest::addColumn<bool>("variant");
    QTest::addColumn<QString>("path");
    for (const bool variant : {false, true})
        for (const char* path :
             {"Alt+F10 and resumed", "Fechar and resumed", "reversal declined", "correction saved"})
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(
                variant ? QStringLiteral("variant") : QStringLiteral("standard"), QLatin1String(path))))
                << variant << QString::fromLatin1(path);
}

// A receipt shown read-only keeps the focus on a control of the entry screen that the cashier sees focused
// and an accessibility reader names; Enter there does nothing, Insert starts the next receipt.
void TstEntryPhases::readOnlyReceiptHasAHome()
{
    QFETCH(bool, variant);
    QFETCH(QString, path);
    EntryScreen screen;
    showReadOnly(screen, variant, path);

    QWidget* home = screen.window()->focusWidget();
    QVERIFY(home);
    QVERIFY2(home->isVisible() && home->isEnabled(), qPrintable(home->objectName()));
    QVERIFY(!screen.get<QWidget>("PanelLancamentos1")->isAncestorOf(home));
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(home);
    QVERIFY(reader);
    const QAccessible::Role role = reader->role();
    QVERIFY2(role != QAccessible::PageTab && role != QAccessible::PageTabList &&
                 role != QAccessible::Client && role != QAccessible::Pane && role != QAccessible::Grouping,
             qPrintable(QStringLiteral("%1: role %2").arg(home->objectName()).arg(int(role))));
    QVERIFY(reader->state().focused);
    QVERIFY2(!reader->text(QAccessible::Name).isEmpty(), qPrintable(home->objectName()));
    // Seen: drawn otherwise while it holds the focus.
    const QImage focused = home->grab().toImage();
    screen.get<QWidget>("BtnFechar")->setFocus(Qt::OtherFocusReason);
    const QImage unfocused = home->grab().toImage();
    home->setFocus(Qt::OtherFocusReason);
    QVERIFY(focused != unfocused);

    const int receipts = screen.count(QStringLiteral("select count(*) from caixa_lancamentos"));
    screen.enter();
    QVERIFY(screen.window()->isVisible());
    QCOMPARE(screen.focused(), home);
    QVERIFY(screen.boxes().texts().isEmpty());
    QCOMPARE(screen.count(QStringLiteral("select count(*) from caixa_lancamentos")), receipts);
    QCOMPARE(screen.label("LblCodSequencia"), QStringLiteral("00001"));

    screen.key(Qt::Key_Insert);
    QCOMPARE(screen.focusedName(), QStringLiteral("EdtCodigoBarras"));
}

// The slip's detail fields look as switched off as the rest of the form when nothing can be typed, and
// white when they can.
void TstEntryPhases::detailFieldsLookOffWithTheForm()
{
    EntryScreen screen;
    showReadOnly(screen, false, QStringLiteral("Alt+F10 and resumed"));
    const char* taxFields[] = {"EdtIdentTributo", "EdtUnidTributo",    "EdtTributo",
                               "EdtSubTributo",   "EdtParcelaTributo", "EdtAnoTributo"};
    for (const char* name : taxFields) {
        QLineEdit* field = screen.field(name);
        QVERIFY2(field->isVisible() && !field->isEnabled(), name);
        QVERIFY2(!looksWhite(field), name);
    }
    QVERIFY(!looksWhite(screen.field("EdtCodigoBarras")));

    screen.key(Qt::Key_Insert);
    for (const char* name : taxFields) {
        QVERIFY2(screen.field(name)->isEnabled(), name);
        QVERIFY2(looksWhite(screen.field(name)), name);
    }
}

QTEST_MAIN(TstEntryPhases)
#include "tst_entryphases.moc"
