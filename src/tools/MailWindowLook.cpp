/*
 * Paints the check boxes and plain-text edits of a window with focusColour while they hold the
 * focus, and gives them back the parent's colours when they lose it. One filter object, parented
 * to the window, is installed on each such child that exists at the time of the call, so children
 * created afterwards are not painted.
 */
#include "tools/MailWindowLook.h"

#include "ui/Edits.h"

#include <QCheckBox>
#include <QEvent>
#include <QPlainTextEdit>

namespace orv {

namespace {

class FocusPainter : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut)
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        const bool focused = event->type() == QEvent::FocusIn;
        // The unfocused colour is read from the parent's palette, so the widget goes back to what
        // its container shows rather than to a fixed colour.
        const QPalette normal = widget->parentWidget()->palette();
        QPalette palette = widget->palette();
        if (qobject_cast<QCheckBox*>(widget)) {
            // A check box fills its background only while focused and is coloured through its
            // Window role; the text edits are coloured through their Base role instead.
            widget->setAutoFillBackground(focused);
            palette.setColor(QPalette::Window, focused ? focusColour : normal.color(QPalette::Window));
        } else {
            palette.setColor(QPalette::Base, focused ? focusColour : normal.color(QPalette::Base));
        }
        widget->setPalette(palette);
        // Returning false lets the focus event still reach the widget.
        return false;
    }
};

} // namespace

void paintFocusedBoxes(QWidget* window)
{
    auto* painter = new FocusPainter(window);
    for (QCheckBox* box : window->findChildren<QCheckBox*>())
        box->installEventFilter(painter);
    for (QPlainTextEdit* text : window->findChildren<QPlainTextEdit*>())
        text->installEventFilter(painter);
}

} // namespace orv
