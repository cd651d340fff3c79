#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace orv {

// Runs an attachment on a thread of its own while the event loop goes on, so the program never freezes
// without a window: after a moment a small window says "Conectando..." until it ends (the user's input
// waits meanwhile). Rethrows what the attachment threw.
void waitWhileConnecting(QWidget* parent, const std::function<void()>& attach);
// The same small window for longer work: `text` at first, then each line the work says (from its thread).
using SayLine = std::function<void(const QString& line)>;
void waitWhileWorking(QWidget* parent, const QString& objectName, const QString& text,
                      const std::function<void(const SayLine& say)>& work);
// An attachment is being waited for.
bool connectingNow();

} // namespace orv
