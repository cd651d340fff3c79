#include "ui/Edits.h"

#include "common/Clock.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QToolButton>
#include <QValidator>

namespace orv {

namespace {

// Digits 0 to 9 and nothing else: each character looked at, where a regular expression would run a match
// every time the text is set.
class DigitsValidator final : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        for (const QChar c : input)
            if (c < u'0' || c > u'9')
                return Invalid;
        return Acceptable;
    }
};

} // namespace

void acceptDigitsOnly(QLineEdit* edit)
{
    edit->setValidator(new DigitsValidator(edit));
}

void acceptOneLetterOf(QLineEdit* edit, const QString& letters)
{
    const QString set = QRegularExpression::escape(letters.toUpper() + letters.toLower());
    edit->setMaxLength(1);
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[%1]?").arg(set)), edit));
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        if (text != text.toUpper())
            edit->setText(text.toUpper());
    });
}

bool isEnterPress(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
           (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

namespace {

bool movesOnEnter(QObject* object)
{
    return qobject_cast<QLineEdit*>(object) || qobject_cast<QComboBox*>(object) ||
           qobject_cast<QAbstractSpinBox*>(object) || qobject_cast<QCheckBox*>(object) ||
           qobject_cast<QRadioButton*>(object);
}

// Sees the window's keys and focus changes before its controls do, as the forms always have.
class KeyRulesFilter : public QObject
{
public:
    KeyRulesFilter(QWidget* window, KeyRules rules) : QObject(window), m_window(window), m_rules(rules)
    {
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != m_window)
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::KeyPress:
            if (m_rules.keyPreview && m_rules.keyPreview(widget, static_cast<QKeyEvent*>(event)))
                return true;
            // Buttons that are not auto-default (so that Enter in a field never presses them) still take
            // Enter as a press when they have the focus.
            if (auto* button = qobject_cast<QPushButton*>(widget);
                button && !button->autoDefault() && isEnterPress(event)) {
                button->click();
                return true;
            }
            if (m_rules.enterMovesFocus && isEnterPress(event) && movesOnEnter(widget)) {
                QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
                QCoreApplication::sendEvent(widget, &tab);
                return true;
            }
            break;
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            if (m_rules.paintFocusedEdit && qobject_cast<QLineEdit*>(widget))
                paint(widget, event->type() == QEvent::FocusIn);
            break;
        default:
            break;
        }
        return false;
    }

private:
    void paint(QWidget* edit, bool focused)
    {
        QPalette palette = edit->palette();
        const QColor colour = focused ? focusColour : m_window->palette().color(QPalette::Base);
        palette.setColor(QPalette::Active, QPalette::Base, colour);
        palette.setColor(QPalette::Inactive, QPalette::Base, colour);
        edit->setPalette(palette);
    }

    QWidget* m_window;
    KeyRules m_rules;
};

} // namespace

void installKeyRules(QWidget* window, KeyRules rules)
{
    new KeyRulesFilter(window, rules);
}

// ---------------------------------------------------------------------------------------------------------

namespace {

// What an amount field holds: an optional minus, digits with dots only where they group thousands, and a
// comma with at most the field's decimals; the masks shown ("R$ ", blanks) besides. Anything else is refused.
class AmountValidator final : public QValidator
{
public:
    explicit AmountValidator(CurrencyEdit* edit) : QValidator(edit), m_edit(edit) {}

    State validate(QString& input, int&) const override
    {
        QString plain = input;
        plain.remove(QLatin1Char(' '));
        plain.remove(QLatin1String("R$"));
        if (plain.isEmpty())
            return Acceptable;
        static const QRegularExpression form(QStringLiteral("^(-?)([0-9.]*)(?:,([0-9]*))?$"));
        const QRegularExpressionMatch match = form.match(plain);
        if (!match.hasMatch())
            return Invalid;
        if (match.capturedLength(1) > 0 && !m_edit->acceptsNegative())
            return Invalid;
        if ((plain.contains(QLatin1Char(',')) && m_edit->decimals() == 0) ||
            match.capturedLength(3) > m_edit->decimals())
            return Invalid;
        if (match.capturedLength(2) + match.capturedLength(3) == 0)
            return Intermediate; // "-" or "," on the way to an amount
        // A dot that does not group thousands ("100.50", "1234.56") is no amount.
        const std::optional<Money> value = parseMoney(plain);
        return value && value->withinLimit() ? Acceptable : Invalid;
    }

    // "-1234,50": the amount with the field's decimals, as it is typed.
    static QString plainAmount(Money value, int decimals)
    {
        QString plain = value.toPlainString(); // "-1234.5000"
        plain.chop(decimals == 0 ? 5 : 4 - decimals);
        return plain.replace(QLatin1Char('.'), QLatin1Char(','));
    }

private:
    CurrencyEdit* m_edit;
};

} // namespace

CurrencyEdit::CurrencyEdit(int decimals, QWidget* parent) : QLineEdit(parent), m_decimals(decimals)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValidator(new AmountValidator(this));
}

void CurrencyEdit::setAcceptsNegative(bool accepts)
{
    m_acceptsNegative = accepts;
}

void CurrencyEdit::setDisplayFormat(int decimals, MoneyFormat format)
{
    const std::optional<Money> typed = typedValue();
    m_decimals = decimals;
    m_format = format;
    if (typed)
        setValue(*typed);
}

std::optional<Money> CurrencyEdit::typedValue() const
{
    QString plain = text();
    plain.remove(QLatin1Char(' '));
    plain.remove(QStringLiteral("R$"));
    if (plain.isEmpty())
        return std::nullopt;
    return parseMoney(plain);
}

Money CurrencyEdit::value() const
{
    return typedValue().value_or(Money());
}

bool CurrencyEdit::isBlank() const
{
    return text().trimmed().isEmpty();
}

void CurrencyEdit::setValue(Money value)
{
    const Money shown = value.rounded(m_decimals);
    const MoneyFormat format =
        m_format.value_or(m_decimals == 2 ? MoneyFormat::GroupedSpacedSign : MoneyFormat::FourDecimals);
    if (!hasFocus())
        return setText(formatMoney(shown, format));
    // Written while the cashier is in the field: what is typed next replaces it, never lands behind it.
    setText(plainText(shown));
    selectAll();
}

QString CurrencyEdit::plainText(Money value) const
{
    return AmountValidator::plainAmount(value, m_decimals);
}

void CurrencyEdit::clearValue()
{
    clear();
}

void CurrencyEdit::focusInEvent(QFocusEvent* event)
{
    // Typed in as plain digits and a comma; the grouping comes back when the field is left.
    if (const auto typed = typedValue())
        setText(plainText(typed->rounded(m_decimals)));
    QLineEdit::focusInEvent(event);
    // What is typed replaces the amount shown: with the cursor behind "0,00" every digit would be a third
    // decimal, refused. A click leaves the cursor where it was put.
    if (event->reason() != Qt::MouseFocusReason)
        selectAll();
}

void CurrencyEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    showFormatted();
}

void CurrencyEdit::keyPressEvent(QKeyEvent* event)
{
    // The keypad's decimal key is the decimal comma, whatever the keyboard's layout says.
    if (event->modifiers().testFlag(Qt::KeypadModifier) &&
        (event->key() == Qt::Key_Period || event->key() == Qt::Key_Comma)) {
        QKeyEvent comma(QEvent::KeyPress, Qt::Key_Comma, event->modifiers(), QStringLiteral(","));
        QLineEdit::keyPressEvent(&comma);
        event->setAccepted(comma.isAccepted());
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void CurrencyEdit::showFormatted()
{
    if (const auto typed = typedValue())
        setValue(*typed);
    else if (!isBlank())
        clear(); // a lone minus or comma is no amount
}

// ---------------------------------------------------------------------------------------------------------

ButtonEdit::ButtonEdit(const QString& buttonText, QWidget* parent)
    : QLineEdit(parent), m_button(new QToolButton(this))
{
    m_button->setText(buttonText);
    m_button->setCursor(Qt::ArrowCursor);
    m_button->setFocusPolicy(Qt::NoFocus);
}

void ButtonEdit::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    const int side = height() - 2 * frame;
    m_button->setGeometry(width() - frame - side, frame, side, side);
    setTextMargins(0, 0, side, 0);
}

DateEdit::DateEdit(QWidget* parent) : ButtonEdit(QStringLiteral("▾"), parent)
{
    setInputMask(QStringLiteral("99/99/9999; "));
    connect(m_button, &QToolButton::clicked, this, &DateEdit::showCalendar);
}

QDate DateEdit::date() const
{
    return parseDate(text());
}

bool DateEdit::isBlank() const
{
    QString digits = text();
    digits.remove(QLatin1Char('/'));
    return digits.trimmed().isEmpty();
}

void DateEdit::setDate(QDate date)
{
    setText(date.isValid() ? formatDate(date) : QString());
}

void DateEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Down && event->modifiers() == Qt::AltModifier) {
        showCalendar();
        return;
    }
    ButtonEdit::keyPressEvent(event);
}

void DateEdit::showCalendar()
{
    auto* calendar = new QCalendarWidget(this);
    calendar->setWindowFlags(Qt::Popup);
    calendar->setAttribute(Qt::WA_DeleteOnClose);
    calendar->setWindowTitle(QStringLiteral("Selecione uma data"));
    calendar->setFirstDayOfWeek(Qt::Sunday);
    calendar->setLocale(brazilianLocale());
    calendar->setGridVisible(true);
    calendar->setSelectedDate(date().isValid() ? date() : Clock::today());
    connect(calendar, &QCalendarWidget::clicked, this, [this, calendar](QDate chosen) {
        setDate(chosen);
        calendar->close();
        setFocus();
        emit dateChosen(chosen);
    });
    calendar->adjustSize();
    calendar->move(mapToGlobal(QPoint(0, height())));
    calendar->show();
}

SearchEdit::SearchEdit(QWidget* parent) : ButtonEdit(QStringLiteral("..."), parent)
{
    connect(m_button, &QToolButton::clicked, this, &SearchEdit::buttonClicked);
}

void SearchEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F2 && event->modifiers() == Qt::NoModifier) {
        m_button->click();
        return;
    }
    ButtonEdit::keyPressEvent(event);
}

} // namespace orv
