#pragma once

#include <QList>
#include <Qt>

#include <functional>

class QKeyEvent;

namespace orv {

// One row of a window's key table: the key with its modifiers, when it applies, and what it does. With
// anyModifiers the modifiers named must be held and any others may be held too; without, exactly those are
// held. The keypad's modifier never counts.
struct KeyBinding
{
    int key = 0;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    bool anyModifiers = false;
    std::function<bool()> condition = {}; // empty: always
    std::function<void()> action = {};
};

// The first row whose key, modifiers and condition match the press; null when none does.
const KeyBinding* bindingFor(const QList<KeyBinding>& table, const QKeyEvent* key);

} // namespace orv
