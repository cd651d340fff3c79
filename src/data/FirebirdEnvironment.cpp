#include "data/Database.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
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

void writeIfChanged(const QString& path, const QByteArray& content)
{
    QFile current(path);
    if (current.open(QIODevice::ReadOnly) && current.readAll() == content)
        return;
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(content);
        file.commit();
    }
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
    QDir().mkpath(root);
    writeIfChanged(root + QStringLiteral("/firebird.conf"), firebirdConf);
    const QString system = QStringLiteral(ORV_FIREBIRD_SYSTEM_ROOT);
    for (const char* entry : {"plugins", "intl", "firebird.msg", "plugins.conf", "UDF"}) {
        const QString name = QString::fromLatin1(entry);
        const QString link = root + u'/' + name;
        if (!QFileInfo(link).exists() && QFileInfo::exists(system + u'/' + name)) {
            QFile::remove(link); // a dangling link left by an older engine
            QFile::link(system + u'/' + name, link);
        }
    }
    qputenv("FIREBIRD", QFile::encodeName(root));
    done = true;
}

} // namespace orv
