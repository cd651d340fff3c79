#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QComboBox;
class QLineEdit;
class QWidget;

namespace orv {

class CurrencyEdit;

// The fields the economic-index register and its yearly window share.

// "EdtExercicio": four digits at most.
QLineEdit* yearEdit(QWidget* parent);

enum class IndexAmount
{
    Valor, // "CurrencyEdtValor", the index value
    Fator  // "CurrencyEdtFator", the calculation factor
};
// A four-decimal amount field of an index.
CurrencyEdit* indexAmountEdit(QWidget* parent, IndexAmount which);

// The factor kinds "Divisor" and "Multiplicador" in the given order, "Multiplicador" selected.
QComboBox* factorKindCombo(QWidget* parent, const QString& name, const QStringList& items);
// "D" for "Divisor", "M" for "Multiplicador", nothing when no kind is selected.
std::optional<QString> factorKindLetter(const QComboBox* combo);
// Selects the kind of a stored letter; any other letter (or none) leaves the combo without a selection.
void selectFactorKind(QComboBox* combo, const QString& letter);

} // namespace orv
