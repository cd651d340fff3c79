#pragma once

#include "common/Format.h"
#include "common/Money.h"

#include <QColor>
#include <QDate>
#include <QLineEdit>

#include <functional>
#include <optional>

class QKeyEvent;
class QToolButton;

namespace orv {

// Edits of the forms: the keyboard rules every window shares, and the few edit kinds the forms are built of.

// The field keeps only the digits 0 to 9: typing anything else does nothing, and a paste with anything else
// is refused whole.
void acceptDigitsOnly(QLineEdit* edit);
// The field keeps at most one character, one of `letters` in either case, shown upper case.
void acceptOneLetterOf(QLineEdit* edit, const QString& letters);

// A press of Enter or of the keypad's Enter, with no other modifier.
bool isEnterPress(const QEvent* event);

// The colour of the field being typed in (14548991).
inline const QColor focusColour(255, 255, 221);

// A window's keyboard rules, installed once on the window.
struct KeyRules
{
    // Enter (and the keypad's Enter) in an edit, combo, check box or radio button moves to the next control
    // and is swallowed. Grids keep their own Enter; a focused button takes it as a press.
    bool enterMovesFocus = true;
    // The edit being typed in is painted `focusColour` and gets the window colour back when left.
    bool paintFocusedEdit = false;
    // Sees every key of the window before the rules above and before the control: true takes the key.
    std::function<bool(QWidget* receiver, QKeyEvent* key)> keyPreview = {};
};
void installKeyRules(QWidget* window, KeyRules rules = {});

// An amount: right-aligned, shown with the form's mask when not being typed in (",0.00;- ,0.00" with two
// decimals, " ,0.0000;- ,0.0000" with four) and as plain digits with a comma while it is. An empty field
// reads as 0 in value() and as blank in isBlank().
// It holds an amount or nothing: a key or a paste that would leave text it cannot read as an amount (a
// dot that does not group thousands, "100.50", a letter, a decimal too many, an amount past
// Money::limit(), a minus where negatives are refused) is refused where it is typed; a grouped amount
// ("1.234,56", "R$ 1.234,56") is taken. The keypad's decimal key types the comma.
class CurrencyEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit CurrencyEdit(int decimals = 2, QWidget* parent = nullptr);

    int decimals() const { return m_decimals; }
    // Negative amounts are taken unless refused here.
    void setAcceptsNegative(bool accepts);
    bool acceptsNegative() const { return m_acceptsNegative; }
    Money value() const;
    // nullopt for an empty field or text that is not an amount.
    std::optional<Money> typedValue() const;
    bool isBlank() const;
    void setValue(Money value);
    void clearValue();
    // The entry screen's value field switches between reais ("R$ ,0.00;-R$ ,0.00", two decimals) and fiscal
    // units (" ,0.0000; ,0.0000", four): the decimals typed and the format shown when not being typed in.
    void setDisplayFormat(int decimals, MoneyFormat format);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showFormatted();
    QString plainText(Money value) const;
    int m_decimals;
    bool m_acceptsNegative = true;
    std::optional<MoneyFormat> m_format;
};

// An edit with a small button inside its right end.
class ButtonEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit ButtonEdit(const QString& buttonText, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;
    QToolButton* m_button;
};

// A date typed as "dd/mm/yyyy" with a calendar drop-down ("Selecione uma data", weeks from Sunday).
// Empty, it shows its separators only ("  /  /    ").
class DateEdit : public ButtonEdit
{
    Q_OBJECT

public:
    explicit DateEdit(QWidget* parent = nullptr);

    // An invalid QDate when blank or not a date.
    QDate date() const;
    bool isBlank() const;
    // Typed, but not a date ("31/02/2024").
    bool isInvalid() const { return !isBlank() && !date().isValid(); }
    void setDate(QDate date); // an invalid date blanks the field
    void clearDate() { setDate({}); }
    QToolButton* calendarButton() const { return m_button; }

signals:
    void dateChosen(QDate date);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showCalendar();
};

// An edit with a search button at its right (the forms' "CbEdt"); F2 in the edit presses it.
class SearchEdit : public ButtonEdit
{
    Q_OBJECT

public:
    explicit SearchEdit(QWidget* parent = nullptr);
    QToolButton* button() const { return m_button; }

signals:
    void buttonClicked();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace orv
