#include "TestDatabase.h"

#include "data/SchemaScript.h"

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
    {
        auto db = Database::create({path, QStringLiteral("SYSDBA"), {}});
        runSqlScript(*db, builtInScript(QStringLiteral("schema")));
        if (content == TestDatabase::Content::Demo)
            runSqlScript(*db, builtInScript(QStringLiteral("demo")));
    }
    built.emplace(content, path);
    return path;
}

} // namespace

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
