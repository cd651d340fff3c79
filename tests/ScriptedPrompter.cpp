/*
 * Implements the scripted person at the desk. answer() queues replies, and every question goes
 * through respond(), which takes them off the queue in order. Errors and warnings are only
 * recorded. Every box, whether asked or not, is added to m_boxes in the order it was shown, so
 * texts() and takeBoxes() give a test that sequence to compare.
 */
#include "ScriptedPrompter.h"

#include <QTest>

namespace orv::test {

void ScriptedPrompter::answer(const QList<bool>& answers)
{
    for (bool yes : answers)
        m_answers.append({std::nullopt, yes});
}

void ScriptedPrompter::answer(const QString& question, bool yes)
{
    m_answers.append({question, yes});
}

QStringList ScriptedPrompter::texts() const
{
    QStringList list;
    for (const Box& box : m_boxes)
        list.append(box.text);
    return list;
}

QList<ScriptedPrompter::Box> ScriptedPrompter::takeBoxes()
{
    // Swaps in an empty list, so a later call returns only the boxes shown after this one.
    return std::exchange(m_boxes, {});
}

bool ScriptedPrompter::ask(const QString& text, const QString& title, bool yesIsDefault)
{
    return respond({Kind::Question, text, title, yesIsDefault});
}

bool ScriptedPrompter::askAfterError(const QString& text, bool yesIsDefault)
{
    return respond({Kind::ErrorQuestion, text, QStringLiteral("Orvalis"), yesIsDefault});
}

void ScriptedPrompter::error(const QString& text, const QString& title)
{
    m_boxes.append({Kind::Error, text, title});
}

void ScriptedPrompter::warning(const QString& text)
{
    m_boxes.append({Kind::Warning, text, QStringLiteral("Orvalis")});
}

// Called from inside the logic under test, which waits for a bool: the failure is recorded on the running
// test, and "Não" lets the logic go on to its end.
bool ScriptedPrompter::respond(Box box)
{
    // With nothing queued, the failure is recorded but box.answer keeps its default false, so the
    // logic under test sees "Não" and runs to its end.
    if (m_answers.isEmpty()) {
        QTest::qFail(
            qUtf8Printable(QStringLiteral("no scripted answer for the question \"%1\"").arg(box.text)),
            __FILE__, __LINE__);
    } else if (const Answer next = m_answers.takeFirst(); next.question && *next.question != box.text) {
        // The mismatched answer has already been taken off the queue, so later questions get the
        // answers scripted after it.
        QTest::qFail(
            qUtf8Printable(
                QStringLiteral("asked \"%1\" where \"%2\" was scripted").arg(box.text, *next.question)),
            __FILE__, __LINE__);
    } else {
        box.answer = next.yes;
    }
    // Failed questions are recorded too, so texts() still shows the unexpected one.
    m_boxes.append(box);
    return box.answer;
}

} // namespace orv::test
