/*
 * Turns off echo on standard input's terminal for the life of a HiddenTyping object and puts the
 * saved settings back when it is destroyed. This happens only on Unix, and only when the stream's
 * device is a QFile on standard input that is a terminal.
 */
#pragma once

#include <QFile>
#include <QTextStream>

#ifdef Q_OS_UNIX
#include <termios.h>
#include <unistd.h>
#endif

namespace orv::admin {

// While it lives, a terminal on standard input does not echo what is typed.
class HiddenTyping
{
public:
    explicit HiddenTyping(QTextStream& in)
    {
#ifdef Q_OS_UNIX
        const auto* file = qobject_cast<QFile*>(in.device());
        // All four must hold, or nothing changes and the destructor restores nothing; piped input
        // leaves m_active false.
        m_active = file && file->handle() == STDIN_FILENO && isatty(STDIN_FILENO) &&
                   tcgetattr(STDIN_FILENO, &m_saved) == 0;
        if (m_active) {
            termios silent = m_saved;
            silent.c_lflag &= ~tcflag_t(ECHO);
            // TCSAFLUSH also drops input typed but not yet read, so nothing typed before the
            // switch leaks into the hidden line.
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent);
        }
#endif
    }
    ~HiddenTyping()
    {
#ifdef Q_OS_UNIX
        if (m_active)
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &m_saved);
#endif
    }
    HiddenTyping(const HiddenTyping&) = delete;
    HiddenTyping& operator=(const HiddenTyping&) = delete;
    bool active() const
    {
        return m_active;
    }

private:
    bool m_active = false;
#ifdef Q_OS_UNIX
    termios m_saved{};
#endif
};

} // namespace orv::admin
