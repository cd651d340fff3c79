#pragma once

#include "common/Money.h"
#include "ui/Edits.h"

#include <QLabel>
#include <QLineEdit>

#include <optional>

// What the entry screens share to move the form between their fields and the session.
namespace orv::cashier::formFields {

// What an amount field holds, parsed once for each text it holds: the form is read before every step. An
// empty field stays empty in the session (no amount, not zero); text that is no amount reads as zero, and is
// not what showing zero would put there.
class AmountReader
{
public:
    struct Reading
    {
        std::optional<Money> amount;
        bool readable = true;
    };
    const Reading& read(const CurrencyEdit* edit)
    {
        const QString text = edit->text();
        if (m_read && text == m_text)
            return m_reading;
        m_text = text;
        m_read = true;
        if (edit->isBlank()) {
            m_reading = {};
        } else {
            const std::optional<Money> typed = edit->typedValue();
            m_reading = {typed.value_or(Money()), typed.has_value()};
        }
        return m_reading;
    }

private:
    QString m_text;
    Reading m_reading;
    bool m_read = false;
};

// Only what differs is written: a field being typed in keeps its cursor.
inline void setText(QLineEdit* edit, const QString& text)
{
    if (edit->text() != text)
        edit->setText(text);
}

inline void setText(QLabel* label, const QString& text)
{
    if (label->text() != text)
        label->setText(text);
}

inline void setAmount(CurrencyEdit* edit, const std::optional<Money>& amount)
{
    if (!amount) {
        if (!edit->isBlank())
            edit->clearValue();
    } else if (edit->isBlank() || edit->typedValue() != *amount) {
        edit->setValue(*amount);
    }
}

} // namespace orv::cashier::formFields
