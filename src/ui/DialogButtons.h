#pragma once

#include <QString>

class QPushButton;
class QWidget;

namespace orv {

// A button of the registers' dialogs, found by its control name, with its caption and hint.
QPushButton* createDialogButton(QWidget* parent, const QString& name, const QString& caption,
                                const QString& hint);

} // namespace orv
