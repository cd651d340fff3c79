/*
 * Drives the yearly economic-indicator register window through its widgets and checks what reaches
 * the indices table, one row per month of the typed year. YearlyWindow finds the fields by object
 * name, and its type() helper fills year, valor and fator by keystrokes with Enter after each,
 * then picks the kind from the combo. storedYear reads a year back as "month valor fator kind"
 * lines in month order, and twelveMonths builds the matching expectation. Each test opens a fresh
 * TestDatabase. Tests that expect message boxes create ScriptedMessages before pressing a button,
 * so the boxes are recorded instead of shown.
 */
#include "RegisterTesting.h"
#include "ShownWindow.h"
#include "TestDatabase.h"
#include "TestMoney.h"

#include "registers/UCadIndicadoresEconomicosAnual.h"
#include "ui/Edits.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace orv;
using orv::test::money;
using orv::test::ShownWindow;
using orv::test::TestDatabase;

namespace {

// The exact error texts the window must show; refusals compares the whole list of shown texts
// against one of these.
const QString emptyYear = QStringLiteral("É necessário informar o exercício.");
const QString yearTaken = QStringLiteral("Valores já cadastrados para o exercício informado.");

struct YearlyWindow : ShownWindow<TfrmCadIndicadoresEconomicosAnual>
{
    using ShownWindow::ShownWindow;
    // Each accessor looks its widget up by object name on every call, so a renamed control in the
    // window breaks these look-ups.
    QLineEdit* year() { return child<QLineEdit>("EdtExercicio"); }
    CurrencyEdit* valor() { return child<CurrencyEdit>("CurrencyEdtValor"); }
    CurrencyEdit* fator() { return child<CurrencyEdit>("CurrencyEdtFator"); }
    QComboBox* kind() { return child<QComboBox>("CbBoxTipoFator"); }

    // Typed as the user does, Enter after each field.
    void type(const QString& yearText, const QString& valorText, const QString& fatorText,
              const QString& kindText)
    {
        // Keys go to whichever widget has focus, so typing starts on the year and relies on Enter
        // moving focus to valor and then fator; if the Enter order changed, the texts would land
        // in the wrong fields.
        year()->setFocus();
        for (const QString& text : {yearText, valorText, fatorText}) {
            QTest::keyClicks(QApplication::focusWidget(), text);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
        // The kind is chosen by its visible text; a text not in the combo gives findText -1, and
        // setCurrentIndex(-1) leaves no item selected.
        kind()->setCurrentIndex(kind()->findText(kindText));
    }
};

// "month valor fator kind" of every row of the year, by month.
QStringList storedYear(Database& db, int year)
{
    QStringList rows;
    // Rows are ordered by month so the list compares directly with twelveMonths, which runs 1 to
    // 12.
    const Rows result = db.query(
        QStringLiteral("SELECT * FROM indices WHERE ind_ano = :p_ano ORDER BY ind_mes"), {{"p_ano", year}});
    for (const Row& row : result) {
        // Amounts come back in plain form, dot and four decimals: "1.234,5678" typed shows as
        // "1234.5678". A null kind shows as the word null so it can never pass for a letter.
        rows << QStringLiteral("%1 %2 %3 %4")
                    .arg(row.toInt(u"ind_mes"))
                    .arg(row.toMoney(u"ind_valor").toPlainString(), row.toMoney(u"ind_fator").toPlainString(),
                         row.isNull(u"ind_fator_md") ? QStringLiteral("null")
                                                     : row.toString(u"ind_fator_md"));
    }
    return rows;
}

// Builds the twelve expected lines "1 rest" to "12 rest"; for example rest "4.5000 1.0000 M" gives
// "1 4.5000 1.0000 M" first and "12 4.5000 1.0000 M" last.
QStringList twelveMonths(const QString& rest)
{
    QStringList rows;
    for (int month = 1; month <= 12; ++month)
        rows << QString::number(month) + QLatin1Char(' ') + rest;
    return rows;
}

// After a successful save or Novo the form must be back at its start: empty year, zero amounts,
// the first kind, and focus on the year.
void verifyClearedWithFocusOnYear(YearlyWindow& w)
{
    QCOMPARE(w.year()->text(), QString());
    QVERIFY(w.valor()->value().isZero());
    QVERIFY(w.fator()->value().isZero());
    QCOMPARE(w.kind()->currentText(), QStringLiteral("Multiplicador"));
    QCOMPARE(QApplication::focusWidget(), w.year());
}

} // namespace

class TestIndicesAnual : public QObject
{
    Q_OBJECT

private slots:
    void controlsAndKeys();
    void storesTheKindForTwelveMonths_data();
    void storesTheKindForTwelveMonths();
    void refusals_data();
    void refusals();
    void novoClears();
    void failurePartWayStoresNoMonth();
};

void TestIndicesAnual::controlsAndKeys()
{
    TestDatabase t;
    YearlyWindow w(t.db());
    // The window must be active before any focus or key check means anything.
    QVERIFY(w.active);
    QCOMPARE(w.window->windowTitle(), QStringLiteral("ORV - Cadastro [Indicadores Econômicos] - Anual"));
    QCOMPARE(w.kind()->count(), 2);
    QCOMPARE(w.kind()->itemText(0), QStringLiteral("Multiplicador"));
    QCOMPARE(w.kind()->itemText(1), QStringLiteral("Divisor"));
    QCOMPARE(QApplication::focusWidget(), w.year());

    // The year field keeps only digits, up to four: letters, dash and comma are dropped and the
    // fifth digit is refused, so "2a0-2,71" leaves "2027".
    QTest::keyClicks(w.year(), QStringLiteral("2a0-2,71"));
    QCOMPARE(w.year()->text(), QStringLiteral("2027"));
    // Enter walks year, valor, fator, kind in that order; Escape then closes the window.
    const QList<QWidget*> order{w.valor(), w.fator(), w.kind()};
    for (QWidget* next : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), next);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!w.window->isVisible());
}

void TestIndicesAnual::storesTheKindForTwelveMonths_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("letter");
    // "Divisor" is the second item here but the first in the register: the letter follows the name.
    QTest::newRow("Divisor stores D") << "Divisor"
                                      << "D";
    QTest::newRow("Multiplicador stores M") << "Multiplicador"
                                            << "M";
}

void TestIndicesAnual::storesTheKindForTwelveMonths()
{
    QFETCH(QString, kind);
    QFETCH(QString, letter);
    TestDatabase t;
    YearlyWindow w(t.db());
    QVERIFY(w.active);
    ScriptedMessages messages;

    // The amounts are typed in Brazilian form, with a dot for thousands and a comma for decimals,
    // and must be stored for all twelve months of 2030.
    w.type(QStringLiteral("2030"), QStringLiteral("1.234,5678"), QStringLiteral("0,0001"), kind);
    QTest::mouseClick(w.button("BtnCadastrar"), Qt::LeftButton);

    QCOMPARE(storedYear(t.db(), 2030), twelveMonths(QStringLiteral("1234.5678 0.0001 ") + letter));
    // Exactly one box, the success message, with an information icon; an error box would raise the
    // count.
    QCOMPARE(messages.boxes().size(), 1);
    QCOMPARE(messages.boxes()[0].text,
             QStringLiteral("Indicadores Econômicos referente ao exercício de 2030 cadastrado com sucesso!"));
    QCOMPARE(messages.boxes()[0].icon, MsgIcon::Information);
    verifyClearedWithFocusOnYear(w);
}

void TestIndicesAnual::refusals_data()
{
    QTest::addColumn<QString>("yearText");
    QTest::addColumn<int>("monthStored"); // a month of 2031 already in the register, 0 for none
    QTest::addColumn<QString>("message");
    QTest::newRow("empty year") << "" << 0 << emptyYear;
    QTest::newRow("one month of the year already stored") << "2031" << 7 << yearTaken;
    QTest::newRow("only December stored") << "2031" << 12 << yearTaken;
}

void TestIndicesAnual::refusals()
{
    QFETCH(QString, yearText);
    QFETCH(int, monthStored);
    QFETCH(QString, message);
    TestDatabase t;
    // One seeded month of 2031 is enough to make the year taken. The July and December rows show
    // that any month, the last one included, blocks the whole year.
    if (monthStored != 0) {
        t.db().exec(QStringLiteral("INSERT INTO indices VALUES (:p_mes, 2031, 5, 0, 'M')"),
                    {{"p_mes", monthStored}});
    }
    // Snapshot of 2031 before the click, to prove the refused save wrote nothing.
    const QStringList before = storedYear(t.db(), 2031);
    YearlyWindow w(t.db());
    QVERIFY(w.active);
    ScriptedMessages messages;

    // Divisor is chosen because a reset form shows Multiplicador, so the final check can tell the
    // form was left as typed.
    w.type(yearText, QStringLiteral("2,5"), QStringLiteral("1"), QStringLiteral("Divisor"));
    QTest::mouseClick(w.button("BtnCadastrar"), Qt::LeftButton);

    QCOMPARE(messages.texts(), QStringList{message});
    QCOMPARE(messages.boxes()[0].icon, MsgIcon::Error);
    QCOMPARE(QApplication::focusWidget(), w.year());
    QCOMPARE(storedYear(t.db(), 2031), before);
    QCOMPARE(w.kind()->currentText(), QStringLiteral("Divisor")); // nothing cleared
}

void TestIndicesAnual::novoClears()
{
    TestDatabase t;
    YearlyWindow w(t.db());
    QVERIFY(w.active);
    w.type(QStringLiteral("2032"), QStringLiteral("3,25"), QStringLiteral("2"), QStringLiteral("Divisor"));
    // Novo resets the form without writing anything.
    QTest::mouseClick(w.button("BtnNovo"), Qt::LeftButton);
    verifyClearedWithFocusOnYear(w);
    QVERIFY(storedYear(t.db(), 2032).isEmpty());
}

// The twelve months are one write: a month the database refuses leaves the year without any month, and
// the same year can then be stored once the fault is gone.
void TestIndicesAnual::failurePartWayStoresNoMonth()
{
    TestDatabase t;
    // A check constraint makes the database refuse month 7, so the twelve-month write fails in the
    // middle of the year.
    t.db().exec(QStringLiteral("ALTER TABLE indices ADD CONSTRAINT ck_test_no_july CHECK (ind_mes <> 7)"));
    YearlyWindow w(t.db());
    QVERIFY(w.active);
    ScriptedMessages messages;
    w.type(QStringLiteral("2033"), QStringLiteral("4,5"), QStringLiteral("1"),
           QStringLiteral("Multiplicador"));

    orv::test::press(w.window.get(), "BtnCadastrar");
    // Not one month of 2033 remains, including those before July.
    QVERIFY(storedYear(t.db(), 2033).isEmpty());
    QCOMPARE(messages.boxes().size(), 1); // the application's error box, and no success message
    QCOMPARE(messages.boxes()[0].icon, MsgIcon::Error);
    // The box text carries the constraint name as the database reports it, in upper case; the
    // failure message prints the box text.
    QVERIFY2(messages.boxes()[0].text.contains(u"CK_TEST_NO_JULY"), qPrintable(messages.boxes()[0].text));
    // The year stays typed, so the user can press again without retyping.
    QCOMPARE(w.year()->text(), QStringLiteral("2033"));

    // With the constraint gone, the same press stores the full year, so the failed attempt left
    // nothing that blocks it.
    t.db().exec(QStringLiteral("ALTER TABLE indices DROP CONSTRAINT ck_test_no_july"));
    orv::test::press(w.window.get(), "BtnCadastrar");
    QCOMPARE(storedYear(t.db(), 2033), twelveMonths(QStringLiteral("4.5000 1.0000 M")));
}

ORV_REGISTER_TEST_MAIN(TestIndicesAnual)
#include "tst_indicesanual.moc"
