#include "ui/MessageBoxPrompter.h"

#include "ui/Messages.h"

namespace orv {

bool MessageBoxPrompter::ask(const QString& text, const QString& title, bool yesIsDefault)
{
    return orv::ask(m_parent, text, yesIsDefault ? MsgButton::Yes : MsgButton::No, title);
}

void MessageBoxPrompter::error(const QString& text, const QString& title)
{
    showMessage(m_parent, text, MsgIcon::Error, title);
}

} // namespace orv
