/*
 * Picks the first key-table row that a key press matches, by key, modifiers and the row's
 * condition.
 */
#include "ui/KeyTable.h"

#include <QKeyEvent>

namespace orv {

namespace {

bool matches(const KeyBinding& binding, const QKeyEvent* key)
{
    if (key->key() != binding.key)
        return false;
    // The keypad modifier is masked off, so a key pressed on the keypad matches a binding written
    // without it.
    const Qt::KeyboardModifiers held = key->modifiers() & ~Qt::KeypadModifier;
    // With anyModifiers a Ctrl binding also matches Ctrl+Shift; without it, Ctrl+Shift does not
    // match.
    return binding.anyModifiers ? (held & binding.modifiers) == binding.modifiers : held == binding.modifiers;
}

} // namespace

const KeyBinding* bindingFor(const QList<KeyBinding>& table, const QKeyEvent* key)
{
    for (const KeyBinding& binding : table)
        if (matches(binding, key) && (!binding.condition || binding.condition()))
            return &binding;
    return nullptr;
}

} // namespace orv
