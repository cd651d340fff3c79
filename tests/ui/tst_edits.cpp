/*
 * Drives the input widgets from ui/Edits.h with simulated keys, clipboard pastes, focus changes
 * and clicks, then reads back their text, value and signals. The digit and letter filters are
 * checked on bare QLineEdits, and installKeyRules on a dialog whose Enter key and focused-edit
 * colour it takes over. CurrencyEdit tests run in a shown, active window with a second field,
 * because leaving the edit is what turns the typed digits into the grouped display and typing
 * there again undoes it. DateEdit and SearchEdit need no window; the calendar is checked against a
 * fixed program clock.
 */
#include "TestMoney.h"

#include "common/Clock.h"
#include "ui/Edits.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace orv;

namespace {

// An amount edit with a field after it, in a window that has the focus, so that leaving the edit is real.
struct AmountWindow
{
    QDialog window;
    CurrencyEdit* edit = nullptr;
    QLineEdit* other = nullptr;
    // The edit comes first in the layout and the plain field second, so giving the field focus
    // makes the edit lose it the way a user's move would.
    explicit AmountWindow(int decimals)
    {
        auto* layout = new QVBoxLayout(&window);
        edit = new CurrencyEdit(decimals, &window);
        other = new QLineEdit(&window);
        layout->addWidget(edit);
        layout->addWidget(other);
        window.show();
    }
    // Callers QVERIFY this before setting focus, since focus events only reach widgets of an
    // active window; false means the window never became active.
    bool active() { return QTest::qWaitForWindowActive(&window); }
};

} // namespace

class TstEdits : public QObject
{
    Q_OBJECT

private slots:
    void digitsOnly_data();
    void digitsOnly();
    void digitsOnlyRefusesPaste();
    void oneLetter_data();
    void oneLetter();
    void enterMovesToNextControl();
    void focusedEditIsPainted();
    void currencyEdit_data();
    void currencyEdit();
    void currencyEditBlank();
    void currencyEditRefusesWhatItCannotRead_data();
    void currencyEditRefusesWhatItCannotRead();
    void currencyEditKeypadCommaAndLoneSigns();
    void currencyEditTypedOverWhenFocused_data();
    void currencyEditTypedOverWhenFocused();
    void dateEdit_data();
    void dateEdit();
    void calendarChoosesDate();
    void searchEditF2();
};

void TstEdits::digitsOnly_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::newRow("digits") << "0123456789"
                            << "0123456789";
    // Only the digits survive, in their order: "1a2-3,4 5" leaves "12345".
    QTest::newRow("letters and signs dropped") << "1a2-3,4 5"
                                               << "12345";
}

void TstEdits::digitsOnly()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QLineEdit edit;
    acceptDigitsOnly(&edit);
    QTest::keyClicks(&edit, typed);
    QCOMPARE(edit.text(), kept);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    // The filter lets deletion through: Backspace takes "12345" to "1234".
    QCOMPARE(edit.text(), kept.chopped(1));
}

void TstEdits::digitsOnlyRefusesPaste()
{
    QLineEdit edit;
    acceptDigitsOnly(&edit);
    edit.setText(QStringLiteral("12"));
    QGuiApplication::clipboard()->setText(QStringLiteral("3x4"));
    // The cursor goes to the end without selecting, so an accepted paste would append and give
    // "1234" or "1234"-like text; the unchanged "12" shows the mixed text was refused whole, not
    // filtered to "34".
    edit.end(false);
    edit.paste();
    QCOMPARE(edit.text(), QStringLiteral("12"));
}

void TstEdits::oneLetter_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::newRow("lower case shown upper") << "c"
                                            << "C";
    QTest::newRow("upper case") << "F"
                                << "F";
    QTest::newRow("other letter refused") << "b"
                                          << "";
    // The first letter is taken and upper-cased; the F is then refused because the field holds one
    // character at most.
    QTest::newRow("one character only") << "aF"
                                        << "A";
}

void TstEdits::oneLetter()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QLineEdit edit;
    acceptOneLetterOf(&edit, QStringLiteral("ACF"));
    QTest::keyClicks(&edit, typed);
    QCOMPARE(edit.text(), kept);
}

void TstEdits::enterMovesToNextControl()
{
    QDialog window;
    auto* layout = new QVBoxLayout(&window);
    auto* first = new QLineEdit(&window);
    auto* combo = new QComboBox(&window);
    auto* check = new QCheckBox(&window);
    auto* button = new QPushButton(QStringLiteral("Ok"), &window);
    auto* last = new QLineEdit(&window);
    for (QWidget* w :
         {static_cast<QWidget*>(first), static_cast<QWidget*>(combo), static_cast<QWidget*>(check),
          static_cast<QWidget*>(button), static_cast<QWidget*>(last)})
        layout->addWidget(w);
    installKeyRules(&window);
    QSignalSpy clicked(button, &QPushButton::clicked);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    first->setFocus();
    QTest::keyClick(first, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), combo);
    // Keypad Enter arrives as Key_Enter with KeypadModifier and moves focus just as Return does,
    // even out of a combo box.
    QTest::keyClick(combo, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(QApplication::focusWidget(), check);
    QTest::keyClick(check, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), button);
    QVERIFY(window.isVisible()); // Enter was swallowed, not the dialog's default button
    QTest::keyClick(button, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), button); // a focused button takes Enter as a press
    QCOMPARE(clicked.size(), 1);
    button->setAutoDefault(false); // as the forms' bars have them, so Enter in a field never presses one
    // Even without autoDefault, keypad Enter on the focused button presses it, taking the count
    // from 1 to 2.
    QTest::keyClick(button, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(clicked.size(), 2);
}

void TstEdits::focusedEditIsPainted()
{
    QDialog window;
    auto* layout = new QVBoxLayout(&window);
    auto* a = new QLineEdit(&window);
    auto* b = new QLineEdit(&window);
    layout->addWidget(a);
    layout->addWidget(b);
    // Unlike the call in the previous test, this one asks for the focused edit's base colour to be
    // repainted as well as for Enter to move focus.
    installKeyRules(&window, {.enterMovesFocus = true, .paintFocusedEdit = true});
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Read before any edit has focus, as the colour an edit must return to once it loses focus.
    const QColor windowBase = window.palette().color(QPalette::Base);

    a->setFocus();
    QCOMPARE(a->palette().color(QPalette::Base), focusColour);
    QTest::keyClick(a, Qt::Key_Return);
    QCOMPARE(b->palette().color(QPalette::Base), focusColour);
    QCOMPARE(a->palette().color(QPalette::Base), windowBase);
}

void TstEdits::currencyEdit_data()
{
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("shown");
    // Values are checked as four-decimal plain strings: with 2 decimals, "1234,5" is 1234.5000 and
    // shows "1.234,50" once the field is left.
    QTest::addColumn<int>("format"); // -1: the edit's own; otherwise switched to after creation
    QTest::newRow("two decimals grouped") << 2 << "1234,5"
                                          << "1234.5000"
                                          << "1.234,50" << -1;
    QTest::newRow("negative") << 2 << "-3"
                              << "-3.0000"
                              << "- 3,00" << -1;
    QTest::newRow("four decimals") << 4 << "1234,5678"
                                   << "1234.5678"
                                   << " 1.234,5678" << -1;
    QTest::newRow("percent") << 2 << "2"
                             << "2.0000"
                             << "2,00" << -1;
    // Digits past the display's decimals are dropped, not rounded: "1234,567" at 2 decimals keeps
    // 1234.56.
    QTest::newRow("switched to reais") << 2 << "1234,567"
                                       << "1234.5600"
                                       << "R$ 1.234,56" << int(MoneyFormat::Currency);
    QTest::newRow("switched to fiscal units") << 4 << "12,34567"
                                              << "12.3456"
                                              << " 12,3456" << int(MoneyFormat::FiscalUnits);
}

void TstEdits::currencyEdit()
{
    QFETCH(int, decimals);
    QFETCH(QString, typed);
    QFETCH(QString, value);
    QFETCH(QString, shown);
    QFETCH(int, format);
    // A row that switches format creates the edit with the other decimal count (2 becomes 4, 4
    // becomes 2), so setDisplayFormat must change the decimals for the expected text to appear.
    AmountWindow window(format < 0 ? decimals : 6 - decimals);
    CurrencyEdit* edit = window.edit;
    QLineEdit* other = window.other;
    if (format >= 0)
        edit->setDisplayFormat(decimals, MoneyFormat(format));
    QVERIFY(window.active());

    edit->setFocus();
    QTest::keyClicks(edit, typed);
    // Leaving the edit is what formats it, so the text is compared only after focus moves to the
    // other field.
    other->setFocus();
    QCOMPARE(edit->value().toPlainString(), value);
    QCOMPARE(edit->text(), shown);
    edit->setFocus(); // typed in again as plain digits, the value unchanged
    QVERIFY(!edit->text().contains(QLatin1Char('.')));
    QCOMPARE(edit->value().toPlainString(), value);
}

void TstEdits::currencyEditBlank()
{
    // Money::fromUnits counts ten-thousandths, as 1005000 units is 100.5 below, so 5 units shows "
    // 0,0005" at four decimals.
    CurrencyEdit edit(4);
    QVERIFY(edit.isBlank());
    QCOMPARE(edit.value(), Money());
    // An edit nobody has typed in has no typed value, though value() still gives a zero Money.
    QVERIFY(!edit.typedValue());
    edit.setValue(Money::fromUnits(5));
    QCOMPARE(edit.text(), QStringLiteral(" 0,0005"));
    QVERIFY(!edit.isBlank());
    edit.clearValue();
    QVERIFY(edit.isBlank());
}

// What the field cannot read as an amount never gets into it: a field never shows text that counts as 0.
void TstEdits::currencyEditRefusesWhatItCannotRead_data()
{
    QTest::addColumn<int>("decimals");
    QTest::addColumn<bool>("negative");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("pasted"); // after the typing, at the end
    QTest::addColumn<QString>("text");   // while still in the field
    QTest::addColumn<QString>("value");
    // Each row gives the text the field must hold while still focused and the value it must give
    // both before and after leaving.
    QTest::newRow("a dot that groups nothing") << 2 << true << "100.50" << "" << "10050" << "10050.0000";
    QTest::newRow("letters") << 2 << true << "1a2b" << "" << "12" << "12.0000";
    // The third decimal digit is refused as it is typed, so "1,234" stays "1,23" and is worth
    // 1.23.
    QTest::newRow("a third decimal") << 2 << true << "1,234" << "" << "1,23" << "1.2300";
    QTest::newRow("a comma in whole units") << 0 << true << "12,5" << "" << "125" << "125.0000";
    // A pasted amount written with a decimal point is refused whole, leaving the typed "7" alone.
    QTest::newRow("a pasted point amount") << 2 << true << "7" << "1234.56" << "7" << "7.0000";
    QTest::newRow("a pasted grouped amount") << 2 << true << "" << "1.234,56" << "1.234,56" << "1234.5600";
    QTest::newRow("a pasted currency amount") << 2 << true << "" << "R$ 10,00" << "R$ 10,00" << "10.0000";
    // Whole units stop at twelve digits: of fifteen nines typed, only 999999999999 is kept.
    QTest::newRow("fifteen digits stop at the limit")
        << 2 << true << "999999999999999" << "" << "999999999999" << "999999999999.0000";
    // Thirteen whole digits pasted are refused whole, leaving the field empty and the value zero.
    QTest::newRow("past the limit pasted") << 2 << true << "" << "1000000000000" << "" << "0.0000";
    QTest::newRow("the limit itself") << 2 << true << "-999999999999,99" << "" << "-999999999999,99"
                                      << "-999999999999.9900";
    // With negatives off, a typed minus is dropped and the digits kept, while a pasted negative
    // amount is refused whole.
    QTest::newRow("negative refused") << 2 << false << "-50" << "" << "50" << "50.0000";
    QTest::newRow("negative pasted refused") << 2 << false << "" << "- 50,00" << "" << "0.0000";
    QTest::newRow("negative taken") << 2 << true << "-50" << "" << "-50" << "-50.0000";
}

void TstEdits::currencyEditRefusesWhatItCannotRead()
{
    QFETCH(int, decimals);
    QFETCH(bool, negative);
    QFETCH(QString, typed);
    QFETCH(QString, pasted);
    QFETCH(QString, text);
    QFETCH(QString, value);
    AmountWindow window(decimals);
    CurrencyEdit* edit = window.edit;
    QLineEdit* other = window.other;
    edit->setAcceptsNegative(negative);
    QVERIFY(window.active());

    edit->setFocus();
    QTest::keyClicks(edit, typed);
    if (!pasted.isEmpty()) {
        QGuiApplication::clipboard()->setText(pasted);
        edit->end(false);
        edit->paste();
    }
    QCOMPARE(edit->text(), text);
    // Every row, including those left empty, must stay acceptable input.
    QVERIFY(edit->hasAcceptableInput());
    QCOMPARE(edit->value().toPlainString(), value);
    other->setFocus();
    QCOMPARE(edit->value().toPlainString(), value);
}

// The keypad's decimal key types the comma; a lone comma or minus left behind is no amount and goes.
void TstEdits::currencyEditKeypadCommaAndLoneSigns()
{
    AmountWindow window(2);
    CurrencyEdit* edit = window.edit;
    QLineEdit* other = window.other;
    QVERIFY(window.active());

    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("100"));
    // The keypad's period key types a comma, so "100" then the key then "5" reads as 100.5, which
    // is 1005000 units.
    QTest::keyClick(edit, Qt::Key_Period, Qt::KeypadModifier);
    QTest::keyClicks(edit, QStringLiteral("5"));
    QCOMPARE(edit->text(), QStringLiteral("100,5"));
    QCOMPARE(edit->value(), Money::fromUnits(1005000));

    for (const QString& lone : {QStringLiteral("-"), QStringLiteral(",")}) {
        edit->setFocus();
        // The field is emptied before each lone sign, which the edit accepts while typing and
        // blanks when left.
        edit->clear();
        QTest::keyClicks(edit, lone);
        QCOMPARE(edit->text(), lone);
        other->setFocus();
        QVERIFY(edit->isBlank());
    }
}

// A field showing an amount takes what is typed in place of it, however the focus came: sent by the
// program after a recording, by Tab, or by Enter moving on.
void TstEdits::currencyEditTypedOverWhenFocused_data()
{
    QTest::addColumn<int>("reason");
    QTest::newRow("sent by the program") << int(Qt::OtherFocusReason);
    QTest::newRow("tab") << int(Qt::TabFocusReason);
}

void TstEdits::currencyEditTypedOverWhenFocused()
{
    QFETCH(int, reason);
    QDialog window;
    auto* layout = new QVBoxLayout(&window);
    auto* other = new QLineEdit(&window);
    auto* edit = new CurrencyEdit(2, &window);
    layout->addWidget(other);
    layout->addWidget(edit);
    // Starting from an amount already shown means typing "50" must replace it; were it appended,
    // the value would not come out as exactly 50.
    edit->setValue(Money());
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    other->setFocus();

    // Focus is given with each row's reason so that both Tab and a programmatic setFocus select
    // the shown amount for typing over.
    edit->setFocus(Qt::FocusReason(reason));
    QTest::keyClicks(edit, QStringLiteral("50"));
    QCOMPARE(edit->value().toPlainString(), QStringLiteral("50.0000"));
}

void TstEdits::dateEdit_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("blank");
    QTest::addColumn<bool>("invalid");
    QTest::addColumn<QDate>("date");
    QTest::newRow("nothing typed") << "" << true << false << QDate();
    // Digits fill the mask day, month, year: "05032024" is 5 March 2024.
    QTest::newRow("a date") << "05032024" << false << false << QDate(2024, 3, 5);
    // A full but impossible date, and a partly typed one, are both invalid rather than blank, and
    // give a null date.
    QTest::newRow("not a date") << "31022024" << false << true << QDate();
    QTest::newRow("half typed") << "0503" << false << true << QDate();
}

void TstEdits::dateEdit()
{
    QFETCH(QString, typed);
    QFETCH(bool, blank);
    QFETCH(bool, invalid);
    QFETCH(QDate, date);
    DateEdit edit;
    // A new edit shows only the mask's separators, and its cursor is sent home so typing starts at
    // the day.
    QCOMPARE(edit.displayText(), QStringLiteral("  /  /    "));
    edit.setFocus();
    edit.home(false);
    QTest::keyClicks(&edit, typed);
    QCOMPARE(edit.isBlank(), blank);
    QCOMPARE(edit.isInvalid(), invalid);
    QCOMPARE(edit.date(), date);
    // Whatever the row left in the edit, setDate overwrites it and shows the date as
    // day/month/year.
    edit.setDate(QDate(2026, 12, 12));
    QCOMPARE(edit.text(), QStringLiteral("12/12/2026"));
    edit.clearDate();
    QVERIFY(edit.isBlank());
}

void TstEdits::calendarChoosesDate()
{
    // The clock is fixed for the test's scope so the calendar opens on a date the test knows.
    ScopedFixedClock clock(QDateTime(QDate(2026, 12, 12), QTime(10, 0)));
    DateEdit edit;
    edit.show();
    QSignalSpy chosen(&edit, &DateEdit::dateChosen);
    edit.calendarButton()->click();
    auto* calendar = edit.findChild<QCalendarWidget*>();
    QVERIFY(calendar);
    QCOMPARE(calendar->selectedDate(), QDate(2026, 12, 12)); // the program's clock, not the machine's
    QCOMPARE(calendar->firstDayOfWeek(), Qt::Sunday);
    // Emitting the calendar's clicked signal stands in for a click on a day; the edit takes that
    // date and emits dateChosen once.
    emit calendar->clicked(QDate(2026, 12, 24));
    QCOMPARE(edit.date(), QDate(2026, 12, 24));
    QCOMPARE(chosen.size(), 1);
}

void TstEdits::searchEditF2()
{
    SearchEdit edit;
    QSignalSpy pressed(&edit, &SearchEdit::buttonClicked);
    // F2 and the edit's own button both emit buttonClicked, while F3 emits nothing.
    QTest::keyClick(&edit, Qt::Key_F2);
    edit.button()->click();
    QCOMPARE(pressed.size(), 2);
    QTest::keyClick(&edit, Qt::Key_F3);
    QCOMPARE(pressed.size(), 2);
}

QTEST_MAIN(TstEdits)
#include "tst_edits.moc"
