#pragma once

#include <QApplication>
#include <QColor>
#include <QLabel>
#include <QPalette>
#include <QWidget>

#include "ui/Edits.h"
#include "ui/UiFuncoes.h"

namespace orv::cashier {

// The entry screen's colours: silver (12632256) where a panel is off, teal counters while no batch is in
// use, green for an open batch.
inline const QColor silver(192, 192, 192);
inline const QColor teal(0, 128, 128);
inline const QColor green(0, 128, 0);

// An edit's own background: white where it can be typed in, silver where its panel is off. White says
// "type here": an edit of a panel that is on, switched off with the whole form, looks as off as the form's
// other edits. The edit being typed in keeps the colour that shows it focused until the cashier leaves it.
inline void setEditColour(QWidget* edit, const QColor& colour)
{
    const QColor on = edit->hasFocus() ? focusColour : colour;
    const QColor off = colour == QColor(Qt::white)
                           ? QApplication::palette(edit).color(QPalette::Disabled, QPalette::Base)
                           : colour;
    QPalette palette = edit->palette();
    if (palette.color(QPalette::Active, QPalette::Base) == on &&
        palette.color(QPalette::Inactive, QPalette::Base) == on &&
        palette.color(QPalette::Disabled, QPalette::Base) == off &&
        palette.color(QPalette::Disabled, QPalette::Text) == readableWhenDisabled)
        return;
    palette.setColor(QPalette::Active, QPalette::Base, on);
    palette.setColor(QPalette::Inactive, QPalette::Base, on);
    palette.setColor(QPalette::Disabled, QPalette::Base, off);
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
