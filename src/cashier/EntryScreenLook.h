#pragma once

#include <QApplication>
#include <QColor>
#include <QLabel>
#include <QPalette>
#include <QWidget>

#include "ui/UiFuncoes.h"

namespace orv::cashier {

// The entry screen's colours: silver (12632256) where a panel is off, teal counters while no batch is in
// use, green for an open batch.
inline const QColor silver(192, 192, 192);
inline const QColor teal(0, 128, 128);
inline const QColor green(0, 128, 0);

// An edit's own background: white where it can be typed in, silver where its panel is off.
inline void setEditColour(QWidget* edit, const QColor& colour)
{
    if (hasColour(edit->palette(), QPalette::Base, colour) &&
        edit->palette().color(QPalette::Disabled, QPalette::Text) == readableWhenDisabled)
        return;
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Active, QPalette::Base, colour);
    palette.setColor(QPalette::Inactive, QPalette::Base, colour);
    palette.setColor(QPalette::Disabled, QPalette::Base, colour);
    edit->setPalette(palette);
    keepReadableWhenDisabled(edit);
}

inline QColor buttonFace()
{
    return QApplication::palette().color(QPalette::Button);
}

inline QColor buttonShadow()
{
    return QApplication::palette().color(QPalette::Dark);
}

} // namespace orv::cashier
