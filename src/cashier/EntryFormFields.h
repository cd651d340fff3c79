#pragma once

#include "common/Money.h"
#include "ui/Edits.h"

#include <QLabel>
#include <QLineEdit>

#include <optional>

// What the entry screens share to move the form between their fields and the session.
namespace orv::cashier::formFields {

// An empty field stays empty in the session: no amount, not zero.
inline std::optional<Money> amountOf(const CurrencyEdit* edit)
{
    if (edit->isBlank())
        return std::nullopt;
    return edit->value();
}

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
