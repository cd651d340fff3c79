/*
 * Tests the diverse-revenues entry dialog against a demo database by driving it with real key
 * presses and mouse clicks. Each test builds a Fixture, which opens the window and finds each
 * line's code field, amount field and name label by object name plus line number. It then checks
 * the dialog's result(), its revenues() array and the message boxes recorded by ScriptedMessages.
 * Data-driven tests take their rows from the matching _data slots, and the expected arrays are
 * built with pairs().
 */
#include "TestDatabase.h"
#include "TestMoney.h"
#include "registers/RegisterTesting.h"

#include "cashier/ULancReceitasDiversas.h"
#include "registers/UBuscaReceita.h"
#include "ui/Edits.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>

using namespace orv;
using namespace Qt::StringLiterals;
using orv::cashier::DiverseRevenue;
using orv::cashier::DiverseRevenues;
using orv::cashier::TfrmLancReceitasDiversas;
using orv::test::money;
using orv::test::TestDatabase;

namespace {

// Ways a test moves the focus out of a code field, picked per data row in
// unknownCodeIsRefusedWhenLeft.
enum class Leave
{
    Enter,
    ClickOnAmount,
    ClickOnConfirmar,
    OtherWindow
};

} // namespace

// Registering both types lets them be used as QTest data columns and read back with QFETCH.
Q_DECLARE_METATYPE(Leave)
Q_DECLARE_METATYPE(DiverseRevenues)

namespace orv::cashier {
// Compares only code and value, which gives QCOMPARE an element equality to use when it compares
// two DiverseRevenues.
static bool operator==(const DiverseRevenue& a, const DiverseRevenue& b)
{
    return a.code == b.code && a.value == b.value;
}
} // namespace orv::cashier

namespace QTest {
// Makes a failed QCOMPARE print each pair as code=value. QTest frees the qstrdup buffer itself.
template <> char* toString(const DiverseRevenues& pairs)
{
    QStringList texts;
    for (const DiverseRevenue& pair : pairs)
        texts << u"%1=%2"_s.arg(pair.code).arg(pair.value.toPlainString());
    return qstrdup(texts.join(u", "_s).toUtf8().constData());
}
} // namespace QTest

namespace {

using Mode = TfrmLancReceitasDiversas::Mode;

// Members are initialised in declaration order, so the database t exists before window is built
// from t.db(). A fresh database, message script and window are made for each test.
struct Fixture
{
    TestDatabase t{TestDatabase::Content::Demo};
    ScriptedMessages messages;
    TfrmLancReceitasDiversas window;

    // The window must be active before the test starts, because every key click goes to the
    // focused widget. If it never becomes active, the run stops.
    explicit Fixture(Mode mode = Mode::Edit, const DiverseRevenues& stored = {})
        : window(t.db(), mode, stored)
    {
        window.show();
        if (!QTest::qWaitForWindowActive(&window))
            qFatal("the diverse revenues window did not become active");
    }

    SearchEdit* code(int line) { return find<SearchEdit>(u"CbEdtCodRec"_s, line); }
    CurrencyEdit* value(int line) { return find<CurrencyEdit>(u"CurrEdtVal"_s, line); }
    QString name(int line) { return find<QLabel>(u"LblNomeRec"_s, line)->text(); }
    QPushButton* button(const char* name) { return orv::test::button(&window, name); }

    // Types a line's code and amount, each left with Enter.
    void typeLine(int line, const QString& revenue, const QString& amount)
    {
        orv::test::typeAndEnter(code(line), revenue);
        orv::test::typeAndEnter(value(line), amount);
    }
    // Unlike typeLine, this never presses Enter, so the typed code is left in the field without
    // having been looked up.
    void typeCode(int line, const QString& revenue)
    {
        code(line)->setFocus();
        code(line)->clear();
        QTest::keyClicks(code(line), revenue);
    }

private:
    // Stops the run on an unknown line number instead of handing back a null pointer for the
    // caller to dereference.
    template <class T> T* find(const QString& prefix, int line)
    {
        T* found = window.findChild<T*>(prefix + QString::number(line));
        if (!found)
            qFatal("no line %d", line);
        return found;
    }
};

// Maps 1-based line numbers onto the 0-based array and leaves every unlisted entry default. For
// example, pairs({{3, p}}) sets only all[2].
DiverseRevenues pairs(std::initializer_list<std::pair<int, DiverseRevenue>> set)
{
    DiverseRevenues all{};
    for (const auto& [line, pair] : set)
        all[line - 1] = pair;
    return all;
}

} // namespace

class TstReceitasDiversas : public QObject
{
    Q_OBJECT

private slots:
    void confirmFillsOnlyLinesWithACode();
    void closingWithoutConfirmGivesZeros_data();
    void closingWithoutConfirmGivesZeros();
    void unknownCodeIsRefusedWhenLeft_data();
    void unknownCodeIsRefusedWhenLeft();
    void confirmTakesCodesAsTypedButNotOverlongOnes_data();
    void confirmTakesCodesAsTypedButNotOverlongOnes();
    void viewModeShowsStoredLinesDisabled();
    void searchWritesIntoItsOwnLine_data();
    void searchWritesIntoItsOwnLine();
};

void TstReceitasDiversas::confirmFillsOnlyLinesWithACode()
{
    Fixture f;
    QCOMPARE(QApplication::focusWidget(), f.code(1));
    f.typeLine(1, u"2"_s, u"10,5"_s);
    orv::test::typeAndEnter(f.value(2), u"99,00"_s); // an amount without a code
    f.typeLine(3, u"3"_s, u"1234,56"_s);

    QCOMPARE(f.name(1), u"IPTU"_s);
    QCOMPARE(f.name(3), u"MULTA DE MORA"_s);
    // The amount typed as 10,5 is shown with two decimals.
    QCOMPARE(f.value(1)->text(), u"10,50"_s);
    f.button("BtnConfirmar")->click();

    QCOMPARE(f.window.result(), int(QDialog::Accepted));
    QCOMPARE(f.window.revenues(), pairs({{1, {2, money("10.50")}}, {3, {3, money("1234.56")}}}));
    QVERIFY(f.messages.boxes().isEmpty());
}

// Cancelar clicked while an unknown code is still in its field closes at once: the code is thrown away.
void TstReceitasDiversas::closingWithoutConfirmGivesZeros_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("Cancelar") << false;
    QTest::newRow("Esc") << true;
}

void TstReceitasDiversas::closingWithoutConfirmGivesZeros()
{
    QFETCH(bool, escape);
    Fixture f;
    f.typeLine(1, u"2"_s, u"10,00"_s);
    // The unknown code 77 is still unchecked when the dialog is closed.
    f.typeCode(2, u"77"_s);

    if (escape)
        QTest::keyClick(f.code(2), Qt::Key_Escape);
    else
        QTest::mouseClick(f.button("BtnCancelar"), Qt::LeftButton);

    QVERIFY(!f.window.isVisible());
    QCOMPARE(f.window.result(), int(QDialog::Rejected));
    QCOMPARE(f.window.revenues(), DiverseRevenues{});
    QVERIFY(f.messages.boxes().isEmpty());
}

void TstReceitasDiversas::unknownCodeIsRefusedWhenLeft_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Leave>("leave");
    QTest::addColumn<bool>("refused");
    QTest::newRow("unknown, Enter") << u"77"_s << Leave::Enter << true;
    QTest::newRow("unknown, click on the amount") << u"77"_s << Leave::ClickOnAmount << true;
    QTest::newRow("unknown, click on Confirmar") << u"77"_s << Leave::ClickOnConfirmar << true;
    // A number too big for an integer is refused just like an unknown code.
    QTest::newRow("too long for an integer") << u"99999999999"_s << Leave::Enter << true;
    // Moving the focus to another window does not trigger the lookup. No box appears, and the name
    // stays IPTU from the earlier typeLine.
    QTest::newRow("another window takes the focus") << u"77"_s << Leave::OtherWindow << false;
}

void TstReceitasDiversas::unknownCodeIsRefusedWhenLeft()
{
    QFETCH(QString, typed);
    QFETCH(Leave, leave);
    QFETCH(bool, refused);
    Fixture f;
    f.typeLine(1, u"2"_s, u"5,00"_s);
    f.typeCode(1, typed);

    // Declared outside the switch so it stays alive, and keeps the focus, until the checks below
    // have run.
    QWidget other;
    switch (leave) {
    case Leave::Enter:
        QTest::keyClick(f.code(1), Qt::Key_Return);
        break;
    case Leave::ClickOnAmount:
        QTest::mouseClick(f.value(1), Qt::LeftButton);
        break;
    case Leave::ClickOnConfirmar:
        QTest::mouseClick(f.button("BtnConfirmar"), Qt::LeftButton);
        break;
    case Leave::OtherWindow:
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        break;
    }

    // Even the Confirmar click leaves the dialog open, and nothing is stored.
    QVERIFY(f.window.isVisible());
    QCOMPARE(f.window.revenues(), DiverseRevenues{});
    if (!refused) {
        QVERIFY(f.messages.boxes().isEmpty());
        QCOMPARE(f.name(1), u"IPTU"_s);
        return;
    }
    // On refusal there is exactly one error box, the name is cleared, and the focus returns to the
    // code field with the typed text kept.
    QCOMPARE(f.messages.texts(), QStringList{u"Receita não encontrada."_s});
    QCOMPARE(f.messages.boxes().constFirst().icon, MsgIcon::Error);
    QCOMPARE(f.name(1), QString());
    QCOMPARE(QApplication::focusWidget(), f.code(1));
    QCOMPARE(f.code(1)->text(), typed);
}

// The keyboard shortcut confirms with the focus still in a code field, so that code was never looked up.
void TstReceitasDiversas::confirmTakesCodesAsTypedButNotOverlongOnes_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<DiverseRevenues>("confirmed");
    QTest::newRow("code not in the catalogue") << u"77"_s << pairs({{2, {77, money("3.00")}}});
    QTest::newRow("zero is no revenue") << u"0"_s << DiverseRevenues{};
    QTest::newRow("too long for an integer") << u"2147483648"_s << DiverseRevenues{};
}

void TstReceitasDiversas::confirmTakesCodesAsTypedButNotOverlongOnes()
{
    QFETCH(QString, typed);
    QFETCH(DiverseRevenues, confirmed);
    // Only the overlong row is refused. 2147483648 has 10 characters, while 77 and 0 have 2 and 1.
    const bool refused = typed.size() > 9;
    Fixture f;
    orv::test::typeAndEnter(f.value(2), u"3,00"_s);
    f.typeCode(2, typed);

    QSignalSpy clicked(f.button("BtnConfirmar"), &QPushButton::clicked);
    // Alt+C reaches Confirmar through its shortcut. The spy below shows that the button really
    // clicked.
    QTest::keyClick(f.code(2), Qt::Key_C, Qt::AltModifier);
    QVERIFY(clicked.wait()); // a shortcut presses its button for a moment before it clicks

    QCOMPARE(f.window.revenues(), confirmed);
    if (refused) {
        QVERIFY(f.window.isVisible());
        QCOMPARE(f.messages.texts(), QStringList{u"Receita não encontrada."_s});
        QCOMPARE(QApplication::focusWidget(), f.code(2));
    } else {
        QCOMPARE(f.window.result(), int(QDialog::Accepted));
        QVERIFY(f.messages.boxes().isEmpty());
    }
}

// In View mode the stored array is only shown, and Esc hands back nothing.
void TstReceitasDiversas::viewModeShowsStoredLinesDisabled()
{
    // Line 2 has an amount under code 0 (an empty pair); revenue 77 is not in the catalogue.
    Fixture f(Mode::View,
              pairs({{1, {2, money("10.50")}}, {2, {0, money("5.00")}}, {4, {77, money("0.01")}}}));

    QStringList codes, names, values;
    for (int line = 1; line <= 6; ++line) {
        codes << f.code(line)->text();
        names << f.name(line);
        values << f.value(line)->text();
        QVERIFY(!f.code(line)->isEnabled());
        QVERIFY(!f.value(line)->isEnabled());
    }
    QCOMPARE(codes, QStringList({u"2"_s, {}, {}, u"77"_s, {}, {}}));
    QCOMPARE(names, QStringList({u"IPTU"_s, {}, {}, {}, {}, {}}));
    QCOMPARE(values, QStringList({u"10,50"_s, {}, {}, u"0,01"_s, {}, {}}));
    QVERIFY(!f.button("BtnConfirmar")->isEnabled());
    // Confirmar is disabled, so the focus starts on Cancelar.
    QCOMPARE(QApplication::focusWidget(), f.button("BtnCancelar"));

    QTest::keyClick(&f.window, Qt::Key_Escape);
    QVERIFY(!f.window.isVisible());
    QCOMPARE(f.window.revenues(), DiverseRevenues{});
}

void TstReceitasDiversas::searchWritesIntoItsOwnLine_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<bool>("byKey");
    QTest::newRow("F2 on line 4") << 4 << true;
    QTest::newRow("button of line 6") << 6 << false;
}

void TstReceitasDiversas::searchWritesIntoItsOwnLine()
{
    QFETCH(int, line);
    QFETCH(bool, byKey);
    Fixture f;
    // The test expects the search dialog's BtnVoltar to hand back the first catalogue revenue by
    // name.
    const Row first =
        *f.t.db().queryOne(u"SELECT FIRST 1 cr_cod, cr_nome FROM caixa_receitas ORDER BY cr_nome"_s);
    // The search dialog is modal and blocks the call below. A zero timer fires inside its event
    // loop and closes it from there.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<TfrmBuscaReceita*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        dialog->findChild<QPushButton*>(u"BtnVoltar"_s)->click();
    });

    f.code(line)->setFocus();
    if (byKey)
        QTest::keyClick(f.code(line), Qt::Key_F2);
    else
        f.code(line)->findChild<QToolButton*>()->click();

    // Only the line that started the search receives a code and a name. Every other line stays
    // empty.
    for (int other = 1; other <= 6; ++other) {
        const bool chosen = other == line;
        QCOMPARE(f.code(other)->text(), chosen ? QString::number(first.toInt(u"cr_cod")) : QString());
        QCOMPARE(f.name(other), chosen ? first.toString(u"cr_nome") : QString());
    }
    QVERIFY(f.messages.boxes().isEmpty());
}

// Expands to the test program's main for this class.
ORV_REGISTER_TEST_MAIN(TstReceitasDiversas)
#include "tst_receitasdiversas.moc"
