#pragma once

#include "common/Prompter.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace orv::test {

// The person at the desk, as a test scripts them: every box shown is kept (kind, text, title, default), and
// each question takes the next answer queued. A question nobody scripted, or another than the one scripted,
// fails the running test with its text and is answered "Não".
class ScriptedPrompter final : public Prompter
{
public:
    enum class Kind
    {
        Question,
        ErrorQuestion, // a question shown with the error icon
        Error,
        Warning
    };
    struct Box
    {
        Kind kind = Kind::Question;
        QString text;
        QString title;
        bool yesIsDefault = false;
        bool answer = false; // questions only

        bool isQuestion() const { return kind == Kind::Question || kind == Kind::ErrorQuestion; }
    };

    // The next questions, whatever their text, in order.
    void answer(const QList<bool>& answers);
    // The next question, which must be exactly `question`.
    void answer(const QString& question, bool yes);
    qsizetype pending() const { return m_answers.size(); }

    const QList<Box>& boxes() const { return m_boxes; }
    QStringList texts() const;
    // The boxes shown so far, forgotten here.
    QList<Box> takeBoxes();
    // Forgets the boxes shown; the answers still queued stay.
    void clear() { m_boxes.clear(); }

    bool ask(const QString& text, const QString& title, bool yesIsDefault) override;
    bool askAfterError(const QString& text, bool yesIsDefault) override;
    void error(const QString& text, const QString& title = QStringLiteral("Orvalis")) override;
    void warning(const QString& text) override;

private:
    struct Answer
    {
        std::optional<QString> question;
        bool yes = false;
    };
    bool respond(Box box);

    QList<Answer> m_answers;
    QList<Box> m_boxes;
};

} // namespace orv::test
