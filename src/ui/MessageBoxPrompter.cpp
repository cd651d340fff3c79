/*
 * Passes the Prompter's questions and messages on to the shared message-box functions, and shows
 * each box over the window given at construction.
 */
#include "ui/MessageBoxPrompter.h"

#include "ui/Messages.h"

namespace orv {

bool MessageBoxPrompter::ask(const QString& text, const QString& title, bool yesIsDefault)
{
    return orv::ask(m_parent, text, yesIsDefault ? MsgButton::Yes : MsgButton::No, title);
}

bool MessageBoxPrompter::askAfterError(const QString& text, bool yesIsDefault)
{
    // Sim/Não under the error icon, not the question icon that ask uses; true only when Sim is
    // chosen.
    return showBox(m_parent, text, MsgIcon::Error, MsgButton::Yes | MsgButton::No,
                   yesIsDefault ? MsgButton::Yes : MsgButton::No) == MsgButton::Yes;
}

void MessageBoxPrompter::warning(const QString& text)
{
    showMessage(m_parent, text, MsgIcon::Warning);
}

void MessageBoxPrompter::error(const QString& text, const QString& title)
{
    showMessage(m_parent, text, MsgIcon::Error, title);
}

} // namespace orv
