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
// (CAIXA_CONFERENCIA), which the schema's upgrade adds to an older database. Reads tolerate a database
// without them (nothing counted, counting off): the command line's reports may read one not yet upgraded.
class DrawerCountStore
{
public:
    explicit DrawerCountStore(Database& db) : m_db(db) {}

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

    Database& m_db;
};

} // namespace orv::closing
