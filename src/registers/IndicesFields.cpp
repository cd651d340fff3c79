#include "registers/IndicesFields.h"

#include "ui/Edits.h"

#include <QComboBox>
#include <QLineEdit>

namespace orv {

namespace {

const QString divisor = QStringLiteral("Divisor");
const QString multiplicador = QStringLiteral("Multiplicador");

} // namespace

QLineEdit* yearEdit(QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QStringLiteral("EdtExercicio"));
    edit->setToolTip(QStringLiteral("Exercício"));
    edit->setMaxLength(4);
    acceptDigitsOnly(edit);
    edit->setMaximumWidth(70);
    return edit;
}

CurrencyEdit* indexAmountEdit(IndexAmount which, QWidget* parent)
{
    auto* edit = new CurrencyEdit(4, parent);
    const bool valor = which == IndexAmount::Valor;
    edit->setObjectName(valor ? QStringLiteral("CurrencyEdtValor") : QStringLiteral("CurrencyEdtFator"));
    edit->setToolTip(valor ? QStringLiteral("Valor do Índice")
                           : QStringLiteral("Fator de Cálculo do Índice"));
    edit->setMaximumWidth(130);
    edit->setValue(Money());
    return edit;
}

QComboBox* factorKindCombo(const QString& name, const QStringList& items, QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setToolTip(QStringLiteral("Tipo de Fator de Cálculo"));
    combo->addItems(items);
    combo->setCurrentIndex(combo->findText(multiplicador));
    return combo;
}

std::optional<QString> factorKindLetter(const QComboBox* combo)
{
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
