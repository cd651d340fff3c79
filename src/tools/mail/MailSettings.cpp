#include "tools/mail/MailSettings.h"

#include "common/IniFile.h"
#include "common/U_Funcoes.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <stdexcept>

namespace orv::mail {

namespace {

const QString section = QStringLiteral("Email");
// Part of the file's format: every version of the program reads what the others wrote. A scramble, not
// encryption; what keeps the password from other users is the file's mode.
const QString scrambleKey = QStringLiteral("QwErTzuMnBvXa)(=+?#-:;,gKp|>]}[{/_");

QString unscrambled(const QString& stored)
{
    try {
        return scramble(QStringLiteral("D"), scrambleKey, stored);
    } catch (const std::invalid_argument&) {
        return {}; // written by hand, never scrambled: not a login this program stored
    }
}

constexpr QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
constexpr QFile::Permissions others =
    QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;

} // namespace

MailSettingsFile::MailSettingsFile(const QString& folder)
    : m_folder(folder), m_path(QDir(folder).filePath(mailSettingsFileName))
{
}

MailAccount MailSettingsFile::account() const
{
    const IniFile ini(m_path);
    const auto read = [&](const char16_t* key) {
        return ini.value(section, QString::fromUtf16(key)).value_or(QString());
    };
    MailAccount a;
    a.name = read(u"NomeConta");
    a.address = read(u"Email");
    a.server = read(u"EmailSaida");
    a.port = ini.value(section, QStringLiteral("Porta")).value_or(QStringLiteral("25"));
    a.authentication = read(u"Autenticacao") == u"S";
    a.user = unscrambled(read(u"Username"));
    a.password = unscrambled(read(u"Password"));
    a.allowClearLogin = read(u"LoginSemTLS") == u"S";
    return a;
}

MailAccount MailSettingsFile::openAccount()
{
    if (!IniFile(m_path).hasKey(section, QStringLiteral("Porta"))) {
        makePrivate();
        IniFile(m_path).setValue(section, QStringLiteral("Porta"), QStringLiteral("25"));
    }
    return account();
}

void MailSettingsFile::saveAccount(const MailAccount& a)
{
    const bool login = a.authentication;
    const auto flag = [](bool on) { return on ? QStringLiteral("S") : QStringLiteral("N"); };
    makePrivate();
    IniFile(m_path).setValues(
        section,
        {{QStringLiteral("NomeConta"), a.name},
         {QStringLiteral("Email"), a.address},
         {QStringLiteral("EmailSaida"), a.server},
         {QStringLiteral("Porta"), a.port},
         {QStringLiteral("Autenticacao"), flag(login)},
         {QStringLiteral("Username"), login ? scramble(QStringLiteral("C"), scrambleKey, a.user) : QString()},
         {QStringLiteral("Password"),
          login ? scramble(QStringLiteral("C"), scrambleKey, a.password) : QString()},
         {QStringLiteral("LoginSemTLS"), flag(login && a.allowClearLogin)}});
}

QString MailSettingsFile::lastTo() const
{
    return IniFile(m_path).value(section, QStringLiteral("EmailDestino")).value_or(QString());
}

QString MailSettingsFile::lastCc() const
{
    return IniFile(m_path).value(section, QStringLiteral("Cc")).value_or(QString());
}

void MailSettingsFile::saveLastRecipients(const QString& to, const QString& cc)
{
    makePrivate();
    IniFile(m_path).setValues(section, {{QStringLiteral("EmailDestino"), to}, {QStringLiteral("Cc"), cc}});
}

// The file holds a login: it is created owner-only before anything is written into it, and a file that
// was made readable by others is closed again. The atomic replacement keeps the mode of the file it
// replaces.
void MailSettingsFile::makePrivate()
{
    if (!QDir().mkpath(m_folder))
        throw IniFileError(m_path, QStringLiteral("a pasta não pôde ser criada"));
    QFile file(m_path);
    if (!file.exists()) {
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly))
            throw IniFileError(m_path, file.errorString());
        file.close();
    } else if ((file.permissions() & others) && !file.setPermissions(ownerOnly)) {
        throw IniFileError(m_path, file.errorString());
    }
}

QString defaultMailSettingsFolder()
{
    const QString configured = qEnvironmentVariable("ORV_CAIXA_MAIL_DIR");
    if (!configured.isEmpty())
        return QDir(configured).absolutePath();
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("orv-caixa"));
}

} // namespace orv::mail
