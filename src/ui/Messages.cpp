/*
 * Routes every message box of the program through showBox. showBox settles the buttons, the
 * default and the Esc answer, then does one of three things: prints the text when the program is
 * ending, hands the box to the newest ScriptedMessages, or shows a real QMessageBox. showMessage,
 * ask and showError are built on showBox. The file-wide state is the active script, the reconnect
 * action and the ending flag, each changed only through its own function. ScriptedMessages
 * instances form a stack through m_previous, so they must be destroyed in the reverse order of
 * their creation.
 */
#include "ui/Messages.h"

#include "data/Database.h"

#include <QApplication>
#include <QHash>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include <cstdio>

namespace orv {

namespace {

// The newest live ScriptedMessages; null while boxes are real.
ScriptedMessages* activeScript = nullptr;
std::function<void()> reconnectAction;
bool ending = false;

QMessageBox::Icon toQt(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Error:
        return QMessageBox::Critical;
    case MsgIcon::Warning:
        return QMessageBox::Warning;
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::Question:
        return QMessageBox::Question;
    case MsgIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

struct ButtonKind
{
    MsgButton button;
    const char* caption;
    QMessageBox::ButtonRole role;
};

// This order sets the order in which buttons are added to a box, and which button showBox picks as
// the default when the one given is missing.
const ButtonKind buttonKinds[] = {
    {MsgButton::Yes, "Sim", QMessageBox::YesRole},
    {MsgButton::No, "Não", QMessageBox::NoRole},
    {MsgButton::Ok, "OK", QMessageBox::AcceptRole},
    {MsgButton::Cancel, "Cancelar", QMessageBox::RejectRole},
};

// A box given no buttons gets a single OK, so it can still be closed.
MsgButtons normalized(MsgButtons buttons)
{
    return buttons ? buttons : MsgButtons(MsgButton::Ok);
}

// What Esc (or closing the box) means.
MsgButton escapeButton(MsgButtons buttons, MsgButton defaultButton)
{
    // Example: Yes|No gives No; Ok alone gives Ok; Yes alone has none of the three and falls back
    // to the default, Yes.
    for (MsgButton b : {MsgButton::Cancel, MsgButton::No, MsgButton::Ok}) {
        if (buttons.testFlag(b))
            return b;
    }
    return defaultButton;
}

QString captionOf(MsgButton button)
{
    for (const ButtonKind& kind : buttonKinds) {
        if (kind.button == button)
            return QString::fromUtf8(kind.caption);
    }
    return {};
}

MsgButton execRealBox(QWidget* parent, const QString& text, MsgIcon icon, MsgButtons buttons,
                      MsgButton defaultButton, const QString& title)
{
    QMessageBox box(parent);
    box.setWindowTitle(title);
    box.setIcon(toQt(icon));
    // Error texts from the database may hold '<'; never let them turn into markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(displayText(text));

    // Maps each added push button back to its MsgButton, since clickedButton returns the widget.
    QHash<QAbstractButton*, MsgButton> chosen;
    const MsgButton escape = escapeButton(buttons, defaultButton);
    for (const ButtonKind& kind : buttonKinds) {
        if (!buttons.testFlag(kind.button))
            continue;
        QPushButton* pushButton = box.addButton(QString::fromUtf8(kind.caption), kind.role);
        chosen.insert(pushButton, kind.button);
        if (kind.button == defaultButton)
            box.setDefaultButton(pushButton);
        if (kind.button == escape)
            box.setEscapeButton(pushButton);
    }
    // Without a window manager (a kiosk session) nobody gives the focus back when the box closes: keys would
    // reach no control and no field would ever be left. The window that showed the box takes it back.
    const QPointer<QWidget> window = parent ? parent->window() : QApplication::activeWindow();
    // Taken before exec, while the focus still sits in the calling window.
    const QPointer<QWidget> focused = QApplication::focusWidget();
    box.exec();
    // The QPointer goes null if the window was deleted while the box ran, so a destroyed or hidden
    // window is left alone.
    if (window && window->isVisible()) {
        window->activateWindow();
        QApplication::setActiveWindow(window);
        if (focused && focused->isVisible() && focused->window() == window)
            focused->setFocus(Qt::OtherFocusReason);
    }
    // A close that clicked none of the added buttons reads as the Esc answer.
    return chosen.value(box.clickedButton(), escape);
}

} // namespace

QString displayText(const QString& text)
{
    QString shown = text;
    // "\r\n" is replaced first; replacing lone "\r" first would turn each "\r\n" into two line
    // breaks. Example: "a\r\nb\rc" becomes "a\nb\nc".
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

MsgButton showBox(QWidget* parent, const QString& text, MsgIcon icon, MsgButtons buttons,
                  MsgButton defaultButton, const QString& title)
{
    buttons = normalized(buttons);
    // A default that the box lacks is replaced by the first present button in buttonKinds order;
    // for Yes|No with default Ok, that is Yes.
    if (!buttons.testFlag(defaultButton)) {
        for (const ButtonKind& kind : buttonKinds) {
            if (buttons.testFlag(kind.button)) {
                defaultButton = kind.button;
                break;
            }
        }
    }
    // Ending takes precedence over scripting: the text goes to standard error and the Esc answer
    // is returned without asking anyone.
    if (ending) {
        std::fprintf(stderr, "%s\n", displayText(text).toLocal8Bit().constData());
        return escapeButton(buttons, defaultButton);
    }
    // The script sees the buttons and the default after they were normalized above.
    if (activeScript)
        return activeScript->respond({title, text, icon, buttons, defaultButton});
    return execRealBox(parent, text, icon, buttons, defaultButton, title);
}

void showMessage(QWidget* parent, const QString& text, MsgIcon icon, const QString& title)
{
    showBox(parent, text, icon, MsgButton::Ok, MsgButton::Ok, title);
}

bool ask(QWidget* parent, const QString& text, MsgButton defaultButton, const QString& title)
{
    return showBox(parent, text, MsgIcon::Question, MsgButton::Yes | MsgButton::No, defaultButton, title) ==
           MsgButton::Yes;
}

void showError(QWidget* parent, const std::exception& error)
{
    QString text = QString::fromUtf8(error.what());
    // Printed and flushed before any box, so the error reaches standard error even while the box
    // waits.
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
    // Only a DatabaseError flagged as a lost connection, with a reconnect action set and the
    // program not ending, gets the retry question; any other error gets a plain error box.
    const auto* database = dynamic_cast<const DatabaseError*>(&error);
    if (!database || !database->isConnectionLost() || !reconnectAction || ending)
        return showMessage(parent, text, MsgIcon::Error);
    // The cashier may attach again at once instead of waiting for the next operation.
    while (showBox(parent, text + QStringLiteral("\r\rDeseja tentar reconectar agora?"), MsgIcon::Error,
                   MsgButton::Yes | MsgButton::No, MsgButton::Yes) == MsgButton::Yes) {
        // Each Sim runs the action once. On success a confirmation is shown and the function
        // returns. On failure the text becomes the new error and the question comes again. Não
        // leaves the loop with no further box.
        try {
            reconnectAction();
            return showMessage(parent, QStringLiteral("Conexão com o banco de dados restabelecida."),
                               MsgIcon::Information);
        } catch (const std::exception& again) {
            text = QString::fromUtf8(again.what());
            std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        }
    }
}

void setReconnectAction(std::function<void()> reconnect)
{
    reconnectAction = std::move(reconnect);
}

void setProgramEnding(bool on)
{
    ending = on;
}

bool programEnding()
{
    return ending;
}

// Pushes this instance: it becomes the active script and remembers the one it hides.
ScriptedMessages::ScriptedMessages() : m_previous(activeScript)
{
    activeScript = this;
}

ScriptedMessages::~ScriptedMessages()
{
    activeScript = m_previous;
    // Answers left in the queue only produce a warning, not a fatal stop.
    if (!m_answers.isEmpty())
        qWarning("ScriptedMessages: %lld scripted answer(s) never used",
                 static_cast<long long>(m_answers.size()));
}

void ScriptedMessages::queueAnswer(MsgButton answer)
{
    m_answers.append(answer);
}

void ScriptedMessages::queueAnswers(std::initializer_list<MsgButton> answers)
{
    for (MsgButton answer : answers)
        m_answers.append(answer);
}

QStringList ScriptedMessages::texts() const
{
    QStringList result;
    for (const Box& box : m_boxes)
        result << box.text;
    return result;
}

void ScriptedMessages::clear()
{
    m_boxes.clear();
    m_answers.clear();
}

MsgButton ScriptedMessages::respond(Box box)
{
    // A box with only OK is answered OK without taking from the queue, so queued answers go to
    // boxes with a choice; an OK|Cancel box does take one.
    if (box.buttons == MsgButtons(MsgButton::Ok)) {
        box.answer = MsgButton::Ok;
    } else if (!m_answers.isEmpty()) {
        box.answer = m_answers.takeFirst();
        // A queued answer that the box does not offer stops the run instead of being returned.
        if (!box.buttons.testFlag(box.answer))
            qFatal("ScriptedMessages: scripted answer \"%s\" is not a button of \"%s\"",
                   qUtf8Printable(captionOf(box.answer)), qUtf8Printable(box.text));
    } else if (m_answerUnscripted) {
        // With no queued answer, the question takes its default and is flagged in the recorded
        // Box.
        box.answer = box.defaultButton;
        box.unscripted = true;
    } else {
        qFatal("ScriptedMessages: no scripted answer for \"%s\" (title \"%s\")", qUtf8Printable(box.text),
               qUtf8Printable(box.title));
    }
    // Every answered box is recorded in order, OK-only ones included.
    m_boxes.append(box);
    return box.answer;
}

} // namespace orv
