/*
 * Builds push buttons that their parent widget owns, each carrying a control name, a caption and a
 * tooltip.
 */
#include "ui/DialogButtons.h"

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

} // namespace orv
