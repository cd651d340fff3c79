/*
 * Builds a named push button with caption and tooltip for dialogs, and tells Return or keypad
 * Enter presses apart from other events.
 */
#include "registers/DialogHelpers.h"

#include <QKeyEvent>
#include <QPushButton>

namespace orv {

QPushButton* createDialogButton(QWidget* parent, const QString& name, const QString& caption,
                                const QString& hint)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setToolTip(hint);
    return button;
}

bool isEnterPress(const QEvent* event)
{
    // The type is checked before the cast; key releases and any other event give false.
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace orv
