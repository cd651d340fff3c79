#pragma once

#include <QColor>
#include <QLabel>
#include <QPalette>
#include <QWidget>

namespace orv::cashier {

// The entry screen's colours: silver (12632256) where a panel is off, teal counters while no batch is in
// use, green for an open batch.
inline const QColor silver(192, 192, 192);
inline const QColor teal(0, 128, 128);
inline const QColor green(0, 128, 0);

inline void setBackground(QWidget* widget, QPalette::ColorRole role, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

inline void setTextColour(QLabel* label, const QColor& colour)
{
    setBackground(label, QPalette::WindowText, colour);
}

} // namespace orv::cashier
