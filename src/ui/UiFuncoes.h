#pragma once

#include <QColor>
#include <QPalette>
#include <QSize>

class QLabel;
class QWidget;

namespace orv {

// Places the panel in the middle of the form's client area (integer halves) and repaints both at once.
// It does not follow later resizing.
void centerPanel(QWidget* form, QWidget* panel);

} // namespace orv

class QLineEdit;

namespace orv {

// Places a window in the middle of its screen: the dialogs shown before the main window has a parent that
// is not on screen yet.
void centerOnScreen(QWidget* window);

// A large working window's size on a screen whose free area is `available`: nine tenths of it each way, so
// the areas grow with the screen, never less than what the window's controls need (`minimum`) unless the
// screen itself is smaller; then the whole free area.
QSize fittedWindowSize(const QSize& available, const QSize& minimum);
// Sizes the window so on the screen it opens on (its parent's, else the one under the pointer) and centres
// it there.
void fitToScreen(QWidget* window);

// The edit shows and keeps what is typed or pasted in upper case, the cursor staying where it was.
void forceUpperCase(QLineEdit* edit);

} // namespace orv

namespace orv {

// The hourglass while a long action runs, the normal pointer back in every case.
class BusyCursor
{
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace orv

namespace orv {

// Bold, and larger by `scale`.
void makeBold(QWidget* widget, double scale = 1.0);

// A switched-off field still shows what it holds: its text dark grey rather than the faint default.
// The grey of a disabled control's text that stays readable.
inline const QColor readableWhenDisabled(96, 96, 96);
void keepReadableWhenDisabled(QWidget* widget);

// Screens set their colours again after every step: a colour already there is not set again (a palette
// change restyles the widget and its children).
bool hasColour(const QPalette& palette, QPalette::ColorRole role, const QColor& colour);
void setBackground(QWidget* widget, QPalette::ColorRole role, const QColor& colour);
void setTextColour(QLabel* label, const QColor& colour);

} // namespace orv
