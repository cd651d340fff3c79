#pragma once

#include "common/Prompter.h"

class QWidget;

namespace orv {

// The cashier logic's questions and messages as the program's message boxes, over the given window.
class MessageBoxPrompter final : public Prompter
{
public:
    explicit MessageBoxPrompter(QWidget* parent) : m_parent(parent) {}

    bool ask(const QString& text, const QString& title, bool yesIsDefault) override;
    bool askAfterError(const QString& text, bool yesIsDefault) override;
    void error(const QString& text, const QString& title = QStringLiteral("Orvalis")) override;
    void warning(const QString& text) override;

private:
    QWidget* m_parent;
};

} // namespace orv
