#pragma once

class QWidget;

namespace orv {

// Places the panel in the middle of the form's client area (integer halves) and repaints both at once.
// It does not follow later resizing.
void centerPanel(QWidget* form, QWidget* panel);

} // namespace orv
