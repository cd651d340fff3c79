/*
 * Small widget helpers. They centre a panel or window in its area, size a window to its screen,
 * and turn typing into upper case. They also hold a wait cursor for a scope and set bold fonts and
 * palette colours, writing a palette only when it differs.
 */
#include "ui/UiFuncoes.h"

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace orv {

void centerPanel(QWidget* form, QWidget* panel)
{
    // The client area of a main window is its central widget; the panel lives there.
    const QWidget* client = form;
    if (auto* main = qobject_cast<QMainWindow*>(form); main && main->centralWidget())
        client = main->centralWidget();
    const int width = client->width();
    const int height = client->height();
    // Integer halves: an 800x600 client and a 301x200 panel put the panel at 250, 200.
    panel->move(width / 2 - panel->width() / 2, height / 2 - panel->height() / 2);
    panel->repaint();
    form->repaint();
}

} // namespace orv

namespace orv {

void centerOnScreen(QWidget* window)
{
    // adjustSize runs first, so the centring uses the window's final size.
    window->adjustSize();
    window->move(window->screen()->availableGeometry().center() - window->rect().center());
}

QSize fittedWindowSize(const QSize& available, const QSize& minimum)
{
    // Each side takes 90% of the free space, or more if the minimum needs it, but never more than
    // the free space. Example: free 1000 and needed 500 give 900; needed 1200 gives 1000.
    const auto side = [](int free, int needed) { return std::min(free, std::max(needed, free * 9 / 10)); };
    return {side(available.width(), minimum.width()), side(available.height(), minimum.height())};
}

void fitToScreen(QWidget* window)
{
    // A window with a parent opens on its parent's screen; other windows open on the screen under
    // the cursor, or the primary screen when there is none.
    QScreen* screen = window->parentWidget() ? window->parentWidget()->window()->screen()
                                             : QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect free = screen->availableGeometry();
    window->resize(fittedWindowSize(free.size(), window->minimumSizeHint()));
    window->move(free.center() - window->rect().center());
}

void forceUpperCase(QLineEdit* edit)
{
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        const QString upper = text.toUpper();
        // setText does not emit textEdited, so this runs once per user edit; the cursor is
        // restored because setText moves it to the end.
        if (upper == text)
            return;
        const int cursor = edit->cursorPosition();
        edit->setText(upper);
        edit->setCursorPosition(cursor);
    });
}

} // namespace orv

namespace orv {

// Qt stacks override cursors, so each BusyCursor pairs with exactly one restore in its destructor,
// and nested ones unwind in order.
BusyCursor::BusyCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyCursor::~BusyCursor()
{
    QApplication::restoreOverrideCursor();
}

} // namespace orv

namespace orv {

void makeBold(QWidget* widget, double scale)
{
    QFont font = widget->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * scale);
    widget->setFont(font);
}

void keepReadableWhenDisabled(QWidget* widget)
{
    QPalette palette = widget->palette();
    // Nothing is written when both disabled colours already match, so repeated calls leave the
    // palette alone.
    if (palette.color(QPalette::Disabled, QPalette::Text) == readableWhenDisabled &&
        palette.color(QPalette::Disabled, QPalette::WindowText) == readableWhenDisabled)
        return;
    palette.setColor(QPalette::Disabled, QPalette::Text, readableWhenDisabled);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, readableWhenDisabled);
    widget->setPalette(palette);
}

bool hasColour(const QPalette& palette, QPalette::ColorRole role, const QColor& colour)
{
    return palette.color(QPalette::Active, role) == colour &&
           palette.color(QPalette::Inactive, role) == colour &&
           palette.color(QPalette::Disabled, role) == colour;
}

void setBackground(QWidget* widget, QPalette::ColorRole role, const QColor& colour)
{
    if (hasColour(widget->palette(), role, colour))
        return;
    QPalette palette = widget->palette();
    // setColor without a group sets all three groups, which is why hasColour checks all three.
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

void setTextColour(QLabel* label, const QColor& colour)
{
    // The label's text colour goes through the same check-before-set path as backgrounds.
    setBackground(label, QPalette::WindowText, colour);
}

} // namespace orv
