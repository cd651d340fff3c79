#pragma once

#include <QString>

namespace orv::cashier {

// How the cashier logic asks the person at the desk. The entry screen answers with message boxes; the
// command line answers every question "Sim" and collects the texts.
class Prompter
{
public:
    virtual ~Prompter() = default;

    // A Yes/No question (question icon). Returns true for "Sim".
    virtual bool ask(const QString& text, const QString& title, bool yesIsDefault) = 0;
    // An OK box with the error icon.
    virtual void error(const QString& text, const QString& title = QStringLiteral("Orvalis")) = 0;
};

} // namespace orv::cashier
