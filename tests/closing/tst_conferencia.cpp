// The count window of a closing, driven with the keys as a cashier counts the drawer, its controls found by
// objectName.

#include "registers/RegisterTesting.h"
#include "registers/ShownWindow.h"

#include "closing/UConferenciaCaixa.h"
#include "ui/Edits.h"
#include "ui/Messages.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace orv;
using namespace orv::closing;
using namespace Qt::StringLiterals;
using orv::test::ShownWindow;

namespace {

// The difference label is green only while the count equals the expected sum, and red otherwise.
const QColor green(0, 128, 0);
const QColor red(255, 0, 0);

// Keys go to whatever widget has the focus, so the window must be active or no key would reach it;
// a window that fails to become active stops the run.
struct Fixture
{
    explicit Fixture(Money expected)
    {
        DrawerCount start;
        start.expected = expected;
        shown.emplace(start);
        if (!shown->active)
            qFatal("the count window did not become active");
    }
    QWidget* focus() const { return QApplication::focusWidget(); }
    QLineEdit* edit(const char* name) const { return shown->child<QLineEdit>(name); }
    QLabel* label(const char* name) const { return shown->child<QLabel>(name); }
    QString text(const char* name) const { return label(name)->text(); }
    QColor colour(const char* name) const { return label(name)->palette().color(QPalette::WindowText); }
    // Sends to the focused widget, so tests move the focus with Return or setFocus before they
    // type.
    void key(Qt::Key key) const { QTest::keyClick(focus(), key); }
    void type(const QString& text) const { QTest::keyClicks(focus(), text); }

    // Declared before shown, so it is destroyed after the window and still answers any message box
    // the window raises.
    ScriptedMessages messages;
    // Held in an optional so the window is built in the constructor body, once the expected sum is
    // set.
    std::optional<ShownWindow<TfrmConferenciaCaixa>> shown;
};

} // namespace

class TstConferencia : public QObject
{
    Q_OBJECT

private slots:
    void enterWalksTheLinesAndArrowsMoveBetweenThem();
    void figuresFollowTheTyping();
    void balancedCountConfirmedWithEnter();
    void differenceNeedsAReason();
    void escapeGivesUp();
    void chequesTakeOnlyWhatCounts_data();
    void chequesTakeOnlyWhatCounts();
    void countPastTheLimitIsRefused();
};

// Every note and coin, then the cheques, in Enter order; digits only; Up and Down move line by line.
void TstConferencia::enterWalksTheLinesAndArrowsMoveBetweenThem()
{
    Fixture f(Money::fromReais(10));
    // The Enter order: notes from 200 down to 2, coins from 1,00 down to 0,05, then cheques,
    // reason and Confirmar.
    const QStringList order{u"EdtQtd200"_s,          u"EdtQtd100"_s,  u"EdtQtd50"_s,    u"EdtQtd20"_s,
                            u"EdtQtd10"_s,           u"EdtQtd5"_s,    u"EdtQtd2"_s,     u"EdtQtdM100"_s,
                            u"EdtQtdM050"_s,         u"EdtQtdM025"_s, u"EdtQtdM010"_s,  u"EdtQtdM005"_s,
                            u"CurrencyEdtCheques"_s, u"EdtMotivo"_s,  u"BtnConfirmar"_s};
    QCOMPARE(f.focus()->objectName(), order.first());
    // Letters and the minus are dropped, leaving "12".
    f.type(u"1a-2"_s);
    QCOMPARE(f.edit("EdtQtd200")->text(), u"12"_s);
    // Twelve R$ 200 notes against 10 expected leaves a difference, so the reason field is enabled
    // and Enter stops at it.
    for (qsizetype i = 1; i < order.size(); ++i) {
        f.key(Qt::Key_Return);
        QCOMPARE(f.focus()->objectName(), order[i]);
    }

    f.edit("EdtQtd20")->setFocus();
    f.key(Qt::Key_Down);
    QCOMPARE(f.focus()->objectName(), u"EdtQtd10"_s);
    f.key(Qt::Key_Up);
    f.key(Qt::Key_Up);
    QCOMPARE(f.focus()->objectName(), u"EdtQtd50"_s);
    f.edit("EdtQtdM005")->setFocus();
    f.key(Qt::Key_Down);
    QCOMPARE(f.focus()->objectName(), u"CurrencyEdtCheques"_s);
    f.key(Qt::Key_Down); // the last line keeps the focus
    QCOMPARE(f.focus()->objectName(), u"CurrencyEdtCheques"_s);
    QVERIFY(f.shown->window->isVisible());
}

void TstConferencia::figuresFollowTheTyping()
{
    // Four decimal places: 2503500 units is 250,35.
    Fixture f(Money::fromUnits(2503500)); // 250,35
    QCOMPARE(f.text("LblEsperado"), u"250,35"_s);
    QCOMPARE(f.text("LblContado"), u"0,00"_s);
    QCOMPARE(f.text("LblDiferenca"), u"-250,35"_s);
    QCOMPARE(f.colour("LblDiferenca"), red);

    f.type(u"1"_s); // R$ 200
    f.key(Qt::Key_Return);
    // The two Returns pass over R$ 100 to reach R$ 50.
    f.key(Qt::Key_Return);
    f.type(u"1"_s); // R$ 50
    QCOMPARE(f.text("LblVr200"), u"200,00"_s);
    QCOMPARE(f.text("LblVr50"), u"50,00"_s);
    // 200 + 50 = 250,00 counted, so the difference is -0,35.
    QCOMPARE(f.text("LblDiferenca"), u"-0,35"_s);
    f.edit("EdtQtdM025")->setFocus();
    f.type(u"1"_s);
    f.edit("EdtQtdM010")->setFocus();
    f.type(u"1"_s);
    QCOMPARE(f.text("LblVrM010"), u"0,10"_s);
    // The 0,25 and 0,10 coins bring the count to 250,35, so the difference is zero.
    QCOMPARE(f.text("LblContado"), u"250,35"_s);
    QCOMPARE(f.text("LblDiferenca"), u"0,00"_s);
    QCOMPARE(f.colour("LblDiferenca"), green);
    QVERIFY(!f.edit("EdtMotivo")->isEnabled());

    // Cheques count in the drawer: a surplus.
    f.edit("CurrencyEdtCheques")->setFocus();
    f.type(u"12,5"_s);
    // 250,35 + 12,50 = 262,85.
    QCOMPARE(f.text("LblContado"), u"262,85"_s);
    QCOMPARE(f.text("LblDiferenca"), u"12,50"_s);
    QCOMPARE(f.colour("LblDiferenca"), red);
    QVERIFY(f.edit("EdtMotivo")->isEnabled());
}

// Balanced, the reason is skipped: Enter after the cheques reaches Confirmar, and Enter there closes.
void TstConferencia::balancedCountConfirmedWithEnter()
{
    Fixture f(Money::fromReais(35));
    f.edit("EdtQtd20")->setFocus();
    f.type(u"1"_s);
    f.key(Qt::Key_Return);
    // From R$ 20, two Returns pass over R$ 10 to reach R$ 5.
    f.key(Qt::Key_Return);
    f.type(u"3"_s); // 3 x R$ 5
    f.edit("CurrencyEdtCheques")->setFocus();
    // The reason field is disabled while balanced, so Enter passes from the cheques straight to
    // Confirmar.
    f.key(Qt::Key_Return);
    QCOMPARE(f.focus()->objectName(), u"BtnConfirmar"_s);
    f.key(Qt::Key_Return);

    QCOMPARE(f.shown->window->result(), int(QDialog::Accepted));
    const DrawerCount count = f.shown->window->count();
    // Indices follow the note order from 0: index 3 is R$ 20 and index 5 is R$ 5.
    QCOMPARE(count.quantities[3], 1);
    QCOMPARE(count.quantities[5], 3);
    QCOMPARE(count.counted(), std::optional(Money::fromReais(35)));
    QVERIFY(count.balanced());
    QVERIFY(f.messages.boxes().isEmpty());
}

void TstConferencia::differenceNeedsAReason()
{
    Fixture f(Money::fromReais(100));
    f.edit("EdtQtd50")->setFocus();
    f.type(u"1"_s);
    f.edit("EdtMotivo")->setFocus();
    // Enter leaves an empty reason; the check happens only on Confirmar.
    f.key(Qt::Key_Return);
    QCOMPARE(f.focus()->objectName(), u"BtnConfirmar"_s);
    f.key(Qt::Key_Return);

    QCOMPARE(f.messages.texts(),
             QStringList{u"Informe o motivo da diferença entre o contado e o esperado."_s});
    QCOMPARE(f.messages.boxes().first().icon, MsgIcon::Error);
    QVERIFY(f.shown->window->isVisible());
    QCOMPARE(f.focus()->objectName(), u"EdtMotivo"_s);

    f.type(u"Falta de R$ 50,00"_s);
    // The first Return reaches Confirmar, the second accepts.
    f.key(Qt::Key_Return);
    f.key(Qt::Key_Return);
    QCOMPARE(f.shown->window->result(), int(QDialog::Accepted));
    const DrawerCount count = f.shown->window->count();
    QCOMPARE(count.difference(), std::optional(-Money::fromReais(50)));
    QCOMPARE(count.reason, u"Falta de R$ 50,00"_s);
}

void TstConferencia::escapeGivesUp()
{
    Fixture f(Money::fromReais(100));
    f.type(u"5"_s);
    // Escape rejects even after a quantity was typed.
    f.key(Qt::Key_Escape);
    QVERIFY(!f.shown->window->isVisible());
    QCOMPARE(f.shown->window->result(), int(QDialog::Rejected));
}

// The cheques' total is what the drawer holds in cheques: never negative, never text that counts as 0.
void TstConferencia::chequesTakeOnlyWhatCounts_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("counted");
    // A typed minus is dropped, a typed point is dropped as well (100.50 becomes 10050), a pasted
    // point amount is refused whole, a pasted grouped amount is kept, and typed digits stop at
    // twelve.
    QTest::newRow("a minus") << "-50" << "" << "50" << "50,00";
    QTest::newRow("a point for the comma") << "100.50" << "" << "10050" << "10.050,00";
    QTest::newRow("a pasted point amount") << "" << "1234.56" << "" << "0,00";
    QTest::newRow("a pasted grouped amount") << "" << "1.234,56" << "1.234,56" << "1.234,56";
    QTest::newRow("fifteen digits") << "922337203685477" << "" << "922337203685" << "922.337.203.685,00";
}

void TstConferencia::chequesTakeOnlyWhatCounts()
{
    QFETCH(QString, typed);
    QFETCH(QString, pasted);
    QFETCH(QString, field);
    QFETCH(QString, counted);
    // With Money() expected, the difference shows the same figure as the count.
    Fixture f{Money()};
    f.edit("CurrencyEdtCheques")->setFocus();
    f.type(typed);
    // Pastes through the clipboard, so the paste path is checked and not just the typing.
    if (!pasted.isEmpty()) {
        QGuiApplication::clipboard()->setText(pasted);
        f.edit("CurrencyEdtCheques")->paste();
    }
    QCOMPARE(f.edit("CurrencyEdtCheques")->text(), field);
    QCOMPARE(f.text("LblContado"), counted);
    QCOMPARE(f.text("LblDiferenca"), counted);
}

// The most the notes and the cheques can add up to: past it the figures say so, and Confirmar refuses.
void TstConferencia::countPastTheLimitIsRefused()
{
    Fixture f(Money::fromReais(100));
    f.type(u"999999"_s); // R$ 200
    // 999999 × 200 = 199.999.800,00.
    QCOMPARE(f.text("LblVr200"), u"199.999.800,00"_s);
    f.edit("CurrencyEdtCheques")->setFocus();
    f.type(u"999999999999,99"_s);
    QCOMPARE(f.text("LblContado"), u"acima do limite"_s);
    QCOMPARE(f.text("LblDiferenca"), u"acima do limite"_s);
    QCOMPARE(f.colour("LblDiferenca"), red);
    f.edit("EdtMotivo")->setFocus();
    f.type(u"Conferido duas vezes"_s);
    f.key(Qt::Key_Return);
    QCOMPARE(f.focus()->objectName(), u"BtnConfirmar"_s);
    f.key(Qt::Key_Return);

    QCOMPARE(f.messages.texts(),
             QStringList{u"O total contado passa do limite de 999.999.999.999,99.\rConfira as quantidades e o "
                         u"total dos cheques."_s});
    QVERIFY(f.shown->window->isVisible());
    // The refusal keeps the window open and puts the focus back on the cheques.
    QCOMPARE(f.focus()->objectName(), u"CurrencyEdtCheques"_s);

    // Cheques that fit beside the notes: counted, and confirmed.
    f.edit("CurrencyEdtCheques")->selectAll();
    f.type(u"999799999999,99"_s);
    QCOMPARE(f.text("LblContado"), u"999.999.999.799,99"_s);
    f.shown->child<QPushButton>("BtnConfirmar")->setFocus();
    f.key(Qt::Key_Return);
    QCOMPARE(f.shown->window->result(), int(QDialog::Accepted));
    QCOMPARE(f.shown->window->count().counted(), std::optional(Money::parse(u"999999999799.99").value()));
}

ORV_REGISTER_TEST_MAIN(TstConferencia)
#include "tst_conferencia.moc"
