#pragma once

#include <QString>
#include <QStringList>

namespace orv {

// How logic below the windows asks the person at the desk. The entry screen answers with message boxes; the
// command line answers every question "Sim" and collects the texts.
class Prompter
{
public:
    virtual ~Prompter() = default;

    // A Yes/No question (question icon). Returns true for "Sim".
    virtual bool ask(const QString& text, const QString& title, bool yesIsDefault) = 0;
    // A Yes/No question shown with the error icon, for an error that offers a way out.
    virtual bool askAfterError(const QString& text, bool yesIsDefault)
    {
        return ask(text, QStringLiteral("Orvalis"), yesIsDefault);
    }
    // An OK box with the error icon.
    virtual void error(const QString& text, const QString& title = QStringLiteral("Orvalis")) = 0;
    // An OK box with the warning icon: something done that the cashier should notice.
    virtual void warning(const QString& text) { error(text); }
};

// Where nobody is at the desk (the command line, benchmarks): every question gets the same answer, and every
// text is kept, in order.
class FixedAnswerPrompter final : public Prompter
{
public:
    explicit FixedAnswerPrompter(bool answer = true) : m_answer(answer) {}

    bool ask(const QString& text, const QString&, bool) override
    {
        m_texts.append(text);
        return m_answer;
    }
    void error(const QString& text, const QString&) override { m_texts.append(text); }
    void warning(const QString& text) override { m_texts.append(text); }

    const QStringList& texts() const { return m_texts; }

private:
    bool m_answer;
    QStringList m_texts;
};

} // namespace orv
