#pragma once

#include <QFlags>
#include <QList>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <initializer_list>

class QWidget;

namespace orv {

enum class MsgIcon
{
    Error,
    Warning,
    Information,
    Question,
    None
};
enum class MsgButton
{
    Ok = 0x1,
    Yes = 0x2,
    No = 0x4,
    Cancel = 0x8
};
using MsgButtons = QFlags<MsgButton>;

inline const QString defaultMessageTitle = QStringLiteral("Orvalis");

// Every message box of the program goes through these functions, so tests can answer them (ScriptedMessages).
// Texts use "\r" for a line break, as the program's messages are written.

// A box with the given buttons ("OK", "Sim", "Não", "Cancelar"); returns the one chosen. Esc chooses
// Cancel, else No, else OK when the box has it.
MsgButton showBox(QWidget* parent, const QString& text, MsgIcon icon, MsgButtons buttons,
                  MsgButton defaultButton, const QString& title = defaultMessageTitle);
// One "OK" button.
void showMessage(QWidget* parent, const QString& text, MsgIcon icon,
                 const QString& title = defaultMessageTitle);
// "Sim"/"Não" with the question icon; true for "Sim".
bool ask(QWidget* parent, const QString& text, MsgButton defaultButton = MsgButton::Yes,
         const QString& title = defaultMessageTitle);
// The last resort of the application's error handler: the error's own text in an error box, and on
// standard error.
void showError(QWidget* parent, const std::exception& error);

// A lost connection to the database: the error box asks "Deseja tentar reconectar agora?" and "Sim" runs
// this (again and again while it fails and the answer is "Sim"). Without it the box only says so; the next
// operation attaches again all the same.
void setReconnectAction(std::function<void()> reconnect);

// While the program ends on a signal nobody is there to answer: no box is shown, each is answered as Esc
// would answer it (a question gets "Não"), and its text goes to standard error.
void setProgramEnding(bool ending);
bool programEnding();

// The text as the box shows it: every "\r" (or "\r\n") becomes a line break.
QString displayText(const QString& text);

// While it lives, no real box is shown: each box is recorded and questions take their answers from a
// queue, first in first out. A question with no answer left stops the test run (qFatal) naming the
// question, unless answerUnscriptedWithDefault is set, in which case it takes its default button and is
// marked unscripted. Instances nest; the newest one answers.
class ScriptedMessages
{
public:
    struct Box
    {
        QString title;
        QString text; // as the caller gave it, "\r" included
        MsgIcon icon = MsgIcon::None;
        MsgButtons buttons;
        MsgButton defaultButton = MsgButton::Ok;
        MsgButton answer = MsgButton::Ok;
        bool unscripted = false;
    };

    ScriptedMessages();
    ~ScriptedMessages();
    ScriptedMessages(const ScriptedMessages&) = delete;
    ScriptedMessages& operator=(const ScriptedMessages&) = delete;

    void queueAnswer(MsgButton answer);
    void queueAnswers(std::initializer_list<MsgButton> answers);
    void answerUnscriptedWithDefault(bool on) { m_answerUnscripted = on; }

    const QList<Box>& boxes() const { return m_boxes; }
    QStringList texts() const;
    qsizetype pendingAnswers() const { return m_answers.size(); }
    void clear();

    // Used by showBox.
    MsgButton respond(Box box);

private:
    QList<Box> m_boxes;
    QList<MsgButton> m_answers;
    bool m_answerUnscripted = false;
    ScriptedMessages* m_previous = nullptr;
};

} // namespace orv

Q_DECLARE_OPERATORS_FOR_FLAGS(orv::MsgButtons)
