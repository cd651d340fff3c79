#pragma once

// The treasury key's passphrase, read from standard input (not echoed on a terminal) by every command that
// opens or makes the key.

#include "admin/AdminCli.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace orv::admin {

// The passphrase's UTF-8 bytes; what the text held is overwritten once they are taken.
class Passphrase
{
public:
    explicit Passphrase(QString typed);
    ~Passphrase();
    Passphrase(const Passphrase&) = delete;
    Passphrase& operator=(const Passphrase&) = delete;
    const QByteArray& bytes() const { return m_bytes; }

    static void wipe(QString& text);

private:
    QByteArray m_bytes;
};

// The passphrase typed once (twice when `confirm`, which also asks for a long one); null after saying why
// not.
std::unique_ptr<Passphrase> readPassphrase(AdminIo& io, const QString& command, bool confirm);

} // namespace orv::admin
