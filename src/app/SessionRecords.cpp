#include "app/SessionRecords.h"

#include "common/Clock.h"
#include "data/Database.h"

namespace orv::sessionRecords {

void registerActiveUser(Database& db, const QString& user)
{
    const Params byUser{{"p_usuario", user}};
    if (db.queryOne(QStringLiteral("SELECT ati_usuario FROM ativos WHERE ati_usuario = :p_usuario"), byUser))
        db.exec(QStringLiteral("delete from ativos where ati_usuario = :p1"), {{"p1", user}},
                CommitMode::CommitRetaining);
    db.exec(QStringLiteral("INSERT INTO ativos VALUES(:p_usuario, :p_hora)"),
            {{"p_usuario", user}, {"p_hora", Clock::time()}});
}

void removeActiveUser(Database& db, const QString& user)
{
    const Params byUser{{"p_usuario", user}};
    if (db.queryOne(QStringLiteral("SELECT * FROM ativos WHERE ati_usuario = :p_usuario"), byUser))
        db.exec(QStringLiteral("DELETE FROM ativos WHERE ati_usuario = :p_usuario"), byUser);
}

void appendAccess(Database& db, const QString& user, const QString& kind)
{
    // Two stations logging in at the same instant read the same maximum; the key refuses the second
    // insert, which then takes the next number instead of failing the login.
    constexpr int attempts = 5;
    for (int attempt = 1;; ++attempt) {
        const auto next = db.queryOne(QStringLiteral("SELECT MAX(ace_seq) + 1 AS proximo FROM acessos"));
        const qint64 sequence = next && !next->isNull(u"proximo") ? next->toInt(u"proximo") : 1;
        // Date and time from one reading, so an access at midnight is not logged a day off.
        const QDateTime now = Clock::now();
        const QTime time(now.time().hour(), now.time().minute(), now.time().second());
        try {
            db.exec(QStringLiteral(
                        "INSERT INTO acessos VALUES(:p_sequencia, :p_usuario, :p_data, :p_hora, :p_tipo)"),
                    {{"p_sequencia", sequence},
                     {"p_usuario", user},
                     {"p_data", now.date()},
                     {"p_hora", time},
                     {"p_tipo", kind}});
            return;
        } catch (const DatabaseError& e) {
            if (!e.isUniqueViolation() || attempt == attempts)
                throw;
        }
    }
}

} // namespace orv::sessionRecords
