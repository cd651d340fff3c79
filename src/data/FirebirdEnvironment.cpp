#include "data/Database.h"

#include "common/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace orv {

namespace {

// SuperClassic lets several local processes (the program, a scheduled export, a backup) open one
// embedded database file at the same time; the engine's default mode locks it to one process.
const QByteArray firebirdConf = "ServerMode = SuperClassic\n";

QString rootFolder()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (base.isEmpty())
        base = QDir::tempPath();
    return base + QStringLiteral("/orv-caixa/firebird");
}

// The program and the command line share an embedded database only through this root: a root that could
// not be written is an error, never a silent fall-back to a mode that locks the others out.
[[noreturn]] void rootFailed(const QString& path, const QString& reason)
{
    throw DatabaseError(QStringLiteral("Não foi possível preparar a pasta do Firebird '%1': %2").arg(path, reason),
                        QStringLiteral("firebird root"));
}

void writeIfChanged(const QString& path, const QByteArray& content)
{
    QFile current(path);
    if (current.open(QIODevice::ReadOnly) && current.readAll() == content)
        return;
    if (const std::optional<QString> error = replaceFile(path, content, FileAccess::Umask))
        rootFailed(path, *error);
}

} // namespace

void prepareFirebirdEnvironment()
{
    static bool done = false;
    if (done || qEnvironmentVariableIsSet("FIREBIRD")) {
        done = true;
        return;
    }
    const QString root = rootFolder();
    if (!QDir().mkpath(root))
        rootFailed(root, QStringLiteral("a pasta não pôde ser criada"));
    writeIfChanged(root + QStringLiteral("/firebird.conf"), firebirdConf);
    const QString system = QStringLiteral(ORV_FIREBIRD_SYSTEM_ROOT);
    for (const char* entry : {"plugins", "intl", "firebird.msg", "plugins.conf", "UDF"}) {
        const QString name = QString::fromLatin1(entry);
        const QString link = root + u'/' + name;
        if (!QFileInfo(link).exists() && QFileInfo::exists(system + u'/' + name)) {
            QFile::remove(link); // a dangling link left by an older engine
            QFile target(system + u'/' + name);
            if (!target.link(link))
                rootFailed(link, target.errorString());
        }
    }
    qputenv("FIREBIRD", QFile::encodeName(root));
    done = true;
}

} // namespace orv
