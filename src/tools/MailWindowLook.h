#pragma once

class QWidget;

namespace orv {

// The mail windows paint their check boxes and the message text light yellow while focused, as their
// one-line edits.
void paintFocusedBoxes(QWidget* window);

} // namespace orv
