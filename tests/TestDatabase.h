#pragma once

#include "data/Database.h"

#include <QTemporaryDir>

#include <memory>

namespace orv::test {

// The schema as version `version` released it, kept in tests/data/schema exactly as it was.
QString releasedSchema(int version);

// A fresh embedded database in a temporary folder, removed with the fixture.
class TestDatabase
{
public:
    enum class Content
    {
        Empty,
        Schema,
        Demo
    };
    explicit TestDatabase(Content content = Content::Schema);

    Database& db() { return *m_db; }
    QString path() const { return m_path; }
    QString folder() const { return m_dir.path(); }
    ConnectionSettings settings() const;
    // A second attachment, as another workstation (or the administration tool) would open.
    std::unique_ptr<Database> attachAnother() const;

private:
    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<Database> m_db;
};

} // namespace orv::test
