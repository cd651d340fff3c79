#pragma once

#include "closing/summary/DrawerCount.h"

#include <QList>
#include <QStringList>

#include <optional>

namespace orv {
class Database;
}

namespace orv::closing {

// The tables of the drawer count: the organization's choice (CONTROLE_CONFERENCIA) and the counts
// (CAIXA_CONFERENCIA). Reads tolerate a database without them (nothing counted, counting off).
class DrawerCountStore
{
public:
    explicit DrawerCountStore(Database& db) : m_db(db) {}

    // Creates whichever of the two tables (and their index) the database lacks, with the statements of the
    // built-in schema; the other tables are left as they are. A station that loses the race to another one
    // creating them at the same moment finds them there. Commits.
    void ensureTables();
    bool tablesExist();

    // ctc_conferir of row 1 is 'S'.
    bool countingOn();
    // Row 1 written (inserted or updated). Inside the caller's write scope when there is one.
    void setCountingOn(bool on);

    // The batch's receipts as the expected-cash rule reads them, and the rule applied.
    QList<DrawerReceipt> receipts(const BatchKey& key);
    Money expected(const BatchKey& key) { return expectedCash(receipts(key)); }

    // The batch's next count (sequence MAX + 1). Written inside the caller's write scope when there is one,
    // so it goes together with the closing.
    void insert(const BatchKey& key, const DrawerCount& count, const QString& user, const QDate& date,
                const QTime& time);
    // The batch's last count; nullopt when it was never counted.
    std::optional<StoredCount> latest(const BatchKey& key);
    // The last count of every batch dated in the range, by operator, date and desk.
    QList<StoredCount> period(const QDate& from, const QDate& to);

private:
    // Those of the two tables the database lacks.
    QStringList missingTables();

    Database& m_db;
};

} // namespace orv::closing
