#include "TestDatabase.h"

#include "data/JournalBaseline.h"
#include "data/SchemaScript.h"
#include "data/SchemaVersions.h"

#include <QFile>

#include <map>

namespace orv::test {

namespace {

// Building the schema takes most of a second; each test copies a database built once per process.
QString templateDatabase(TestDatabase::Content content)
{
    static QTemporaryDir folder;
    static std::map<TestDatabase::Content, QString> built;
    auto it = built.find(content);
    if (it != built.end())
        return it->second;
    const QString path = folder.filePath(QStringLiteral("template-%1.fdb").arg(int(content)));
    const ConnectionSettings settings{path, QStringLiteral("SYSDBA"), {}};
    // ORV_TEST_SCHEMA_FROM=1 (or 2): the schema as that version released it, brought up by the program's
    // upgrade, so that a test's main paths run on an upgraded database too.
    const QString from = qEnvironmentVariable("ORV_TEST_SCHEMA_FROM");
    if (from.isEmpty()) {
        auto db = Database::create(settings);
        schema::createSchema(*db, QStringLiteral("TESTE"));
        if (content == TestDatabase::Content::Demo) {
            runSqlScript(*db, builtInScript(QStringLiteral("demo")));
            WriteScope scope(*db);
            journal::sealBaseline(*db);
            scope.commit();
        }
    } else {
        {
            // The demonstration's rows go through the upgrade, as a treasury's do.
            auto db = Database::create(settings);
            runSqlScript(*db, releasedSchema(from.toInt()));
            if (content == TestDatabase::Content::Demo)
                runSqlScript(*db, builtInScript(QStringLiteral("demo")));
        }
        schema::UpgradeOptions options;
        options.station = QStringLiteral("TESTE");
        options.backupFolder = folder.path();
        schema::upgrade(settings, options);
    }
    built.emplace(content, path);
    return path;
}

} // namespace

QString releasedSchema(int version)
{
    QFile script(qEnvironmentVariable("ORV_SOURCE_DIR") +
                 QStringLiteral("/tests/data/schema/version%1.sql").arg(version));
    if (!script.open(QIODevice::ReadOnly))
        throw std::runtime_error("no schema of version " + std::to_string(version));
    return QString::fromUtf8(script.readAll());
}

TestDatabase::TestDatabase(Content content)
{
    if (!m_dir.isValid())
        throw std::runtime_error("no temporary folder");
    m_path = m_dir.filePath(QStringLiteral("ORV.FDB"));
    if (content == Content::Empty) {
        m_db = Database::create(settings());
        return;
    }
    if (!QFile::copy(templateDatabase(content), m_path))
        throw std::runtime_error("cannot copy the template database");
    QFile::setPermissions(m_path,
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
    m_db = Database::attach(settings());
}

ConnectionSettings TestDatabase::settings() const
{
    ConnectionSettings s;
    s.database = m_path;
    return s;
}

std::unique_ptr<Database> TestDatabase::attachAnother() const
{
    return Database::attach(settings());
}

} // namespace orv::test
