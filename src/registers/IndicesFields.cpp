/*
 * Builds the fields shared by the economic-index screens and translates the factor-kind combo
 * between its displayed words and the letters stored for them. The translation compares item
 * texts, so selection works only when the items passed in contain exactly "Divisor" and
 * "Multiplicador".
 */
#include "registers/IndicesFields.h"

#include "ui/Edits.h"
#include "ui/Widgets.h"

#include <QComboBox>
#include <QLineEdit>

namespace orv {

namespace {

// The texts compared with the combo's items, both when reading a letter and when selecting one.
const QString divisor = QStringLiteral("Divisor");
const QString multiplicador = QStringLiteral("Multiplicador");

} // namespace

QLineEdit* yearEdit(QWidget* parent)
{
    QLineEdit* edit =
        createDigitsEdit(parent, QStringLiteral("EdtExercicio"), QStringLiteral("Exercício"), 4);
    edit->setMaximumWidth(70);
    return edit;
}

CurrencyEdit* indexAmountEdit(QWidget* parent, IndexAmount which)
{
    // The two kinds differ only in object name and tooltip; both take four decimals and start at
    // zero.
    const bool valor = which == IndexAmount::Valor;
    CurrencyEdit* edit = createCurrencyEdit(
        parent, valor ? QStringLiteral("CurrencyEdtValor") : QStringLiteral("CurrencyEdtFator"),
        valor ? QStringLiteral("Valor do Índice") : QStringLiteral("Fator de Cálculo do Índice"), 4);
    edit->setMaximumWidth(130);
    edit->setValue(Money());
    return edit;
}

QComboBox* factorKindCombo(QWidget* parent, const QString& name, const QStringList& items)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setToolTip(QStringLiteral("Tipo de Fator de Cálculo"));
    combo->addItems(items);
    // findText gives -1 when the items lack "Multiplicador", which leaves the combo with no
    // selection.
    combo->setCurrentIndex(combo->findText(multiplicador));
    return combo;
}

std::optional<QString> factorKindLetter(const QComboBox* combo)
{
    // Goes by the current text, so any other item, or no selection, yields nullopt.
    if (combo->currentText() == divisor)
        return QStringLiteral("D");
    if (combo->currentText() == multiplicador)
        return QStringLiteral("M");
    return std::nullopt;
}

void selectFactorKind(QComboBox* combo, const QString& letter)
{
    if (letter == u"D")
        combo->setCurrentIndex(combo->findText(divisor));
    else if (letter == u"M")
        combo->setCurrentIndex(combo->findText(multiplicador));
    else
        combo->setCurrentIndex(-1);
}

} // namespace orv
