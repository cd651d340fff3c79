#include "TestDatabase.h"

#include "data/SchemaScript.h"

namespace orv::test {

TestDatabase::TestDatabase(Content content)
{
    if (!m_dir.isValid())
        throw std::runtime_error("no temporary folder");
    m_path = m_dir.filePath(QStringLiteral("ORV.FDB"));
    m_db = Database::create(settings());
    if (content != Content::Empty)
        runSqlScript(*m_db, builtInScript(QStringLiteral("schema")));
    if (content == Content::Demo)
        runSqlScript(*m_db, builtInScript(QStringLiteral("demo")));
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
