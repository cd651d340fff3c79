/*
 * Reads the treasury key's passphrase from standard input and hands it over as UTF-8 bytes that
 * are zeroed when the Passphrase is destroyed. One HiddenTyping spans both reads, so echo stays
 * off for the confirmation too. Each rejected QString is wiped before a null result.
 */
#include "admin/TreasuryPassphrase.h"
#include "admin/HiddenTyping.h"

#include <sodium.h>

namespace orv::admin {

namespace {

constexpr int shortestPassphrase = 12;

QString readLineHidden(AdminIo& io, const HiddenTyping& hidden, const char* prompt)
{
    // The prompt appears only on a terminal, so piped input adds nothing to the error stream.
    if (hidden.active())
        io.err << prompt << Qt::flush;
    QString text = io.in.readLine();
    // The hidden Enter was not echoed, so a newline ends the prompt's line.
    if (hidden.active())
        io.err << Qt::endl;
    return text;
}

} // namespace

Passphrase::Passphrase(QString typed) : m_bytes(typed.toUtf8())
{
    wipe(typed);
}

Passphrase::~Passphrase()
{
    sodium_memzero(m_bytes.data(), size_t(m_bytes.size()));
}

void Passphrase::wipe(QString& text)
{
    if (!text.isEmpty())
        sodium_memzero(text.data(), size_t(text.size()) * sizeof(QChar));
    text.clear();
}

std::unique_ptr<Passphrase> readPassphrase(AdminIo& io, const QString& command, bool confirm)
{
    const HiddenTyping hidden(io.in);
    QString first = readLineHidden(io, hidden, "Frase-senha da chave do tesouro: ");
    QString again = confirm ? readLineHidden(io, hidden, "Repita a frase-senha: ") : first;
    // The comparison is made before `again` is wiped; without `confirm` it compares `first` with a
    // copy of itself.
    const bool same = first == again;
    Passphrase::wipe(again);
    if (first.isEmpty()) {
        io.err << command << ": Nenhuma frase-senha na entrada padrão." << Qt::endl;
        return nullptr;
    }
    if (!same) {
        Passphrase::wipe(first);
        io.err << command << ": As duas frases-senha são diferentes; nada foi gravado." << Qt::endl;
        return nullptr;
    }
    // The length floor applies only when confirming; size counts UTF-16 units, so 11 typed
    // characters are refused.
    if (confirm && first.size() < shortestPassphrase) {
        Passphrase::wipe(first);
        io.err << command << ": A frase-senha precisa ter pelo menos " << shortestPassphrase
               << " caracteres; nada foi gravado." << Qt::endl;
        return nullptr;
    }
    return std::make_unique<Passphrase>(std::move(first));
}

} // namespace orv::admin
