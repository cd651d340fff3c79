/*
 * Builds the windows' controls. Each factory creates a Qt control under the given parent, gives it
 * the object name it is found by and, when one is given, a tooltip, then adds what its kind needs:
 * a length limit, a digits-only or upper-case filter, or Enter kept away from a button. The shared
 * `named` step does the naming, and the specialised line edits build on createEdit.
 */
#include "ui/Widgets.h"

#include "ui/Edits.h"
#include "ui/UiFuncoes.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace orv {

namespace {

// Returns the same pointer with its own static type, so createCurrencyEdit and the others get a
// CurrencyEdit* and the like back without a cast. An empty hint leaves the tooltip untouched.
template <typename Control> Control* named(Control* control, const QString& name, const QString& hint)
{
    control->setObjectName(name);
    if (!hint.isEmpty())
        control->setToolTip(hint);
    return control;
}

} // namespace

QPushButton* createButton(QWidget* parent, const QString& name, const QString& caption, const QString& hint,
                          ButtonEnter enter)
{
    auto* button = named(new QPushButton(caption, parent), name, hint);
    // With autoDefault off, focusing this button in a dialog does not make it the default, so
    // Enter stays with the fields.
    if (enter == ButtonEnter::Never)
        button->setAutoDefault(false);
    return button;
}

QLineEdit* createEdit(QWidget* parent, const QString& name, const QString& hint, int maxLength)
{
    auto* edit = named(new QLineEdit(parent), name, hint);
    edit->setMaxLength(maxLength);
    return edit;
}

QLineEdit* createDigitsEdit(QWidget* parent, const QString& name, const QString& hint, int maxLength)
{
    QLineEdit* edit = createEdit(parent, name, hint, maxLength);
    acceptDigitsOnly(edit);
    return edit;
}

QLineEdit* createUpperCaseEdit(QWidget* parent, const QString& name, const QString& hint, int maxLength)
{
    QLineEdit* edit = createEdit(parent, name, hint, maxLength);
    forceUpperCase(edit);
    return edit;
}

CurrencyEdit* createCurrencyEdit(QWidget* parent, const QString& name, const QString& hint, int decimals)
{
    return named(new CurrencyEdit(decimals, parent), name, hint);
}

DateEdit* createDateEdit(QWidget* parent, const QString& name, const QString& hint)
{
    return named(new DateEdit(parent), name, hint);
}

SearchEdit* createSearchEdit(QWidget* parent, const QString& name, const QString& hint)
{
    return named(new SearchEdit(parent), name, hint);
}

QComboBox* createComboBox(QWidget* parent, const QString& name, const QString& hint)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setToolTip(hint);
    return combo;
}

QLabel* createLabel(QWidget* parent, const QString& name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

QLabel* createCaption(QWidget* parent, const QString& text, QWidget* buddy)
{
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

QWidget* fileRow(QWidget* parent, QLineEdit* edit, QPushButton* button)
{
    auto* row = new QWidget(parent);
    // Zero margins let the row line up with the form's other fields. Stretch 1 gives the edit all
    // the extra width, while the button keeps its natural size.
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(edit, 1);
    layout->addWidget(button);
    return row;
}

} // namespace orv
