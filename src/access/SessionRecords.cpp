#include "access/SessionRecords.h"

#include "common/Clock.h"
#include "data/Database.h"

#include <QRandomGenerator>
#include <QThread>

namespace orv::sessionRecords {

namespace {

// Stations logging in or out at the same instant meet on a key (the same user, the same next number) or on
// a row another one is deleting. The one that loses reads again and takes its turn, as it would have a
// moment later; the short random pause keeps two losers from meeting again.
template <typename Write> void takingTurns(Write write)
{
    constexpr int attempts = 20;
    for (int attempt = 1;; ++attempt) {
        try {
            write();
            return;
        } catch (const DatabaseError& e) {
            if (!isRaceWithAnotherStation(e) || attempt == attempts)
                throw;
        }
        QThread::msleep(QRandomGenerator::global()->bounded(1, 4 + attempt));
    }
}

} // namespace

bool isRaceWithAnotherStation(const DatabaseError& error)
{
    return error.isUniqueViolation() || error.isConflict();
}

void registerActiveUser(Database& db, const QString& user)
{
    takingTurns([&] {
        const Params byUser{{"p_usuario", user}};
        if (db.queryOne(QStringLiteral("SELECT ati_usuario FROM ativos WHERE ati_usuario = :p_usuario"),
                        byUser))
            db.exec(QStringLiteral("delete from ativos where ati_usuario = :p1"), {{"p1", user}},
                    CommitMode::CommitRetaining);
        db.exec(QStringLiteral("INSERT INTO ativos VALUES(:p_usuario, :p_hora)"),
                {{"p_usuario", user}, {"p_hora", Clock::time()}});
    });
}

void removeActiveUser(Database& db, const QString& user)
{
    takingTurns([&] {
        const Params byUser{{"p_usuario", user}};
        if (db.queryOne(QStringLiteral("SELECT * FROM ativos WHERE ati_usuario = :p_usuario"), byUser))
            db.exec(QStringLiteral("DELETE FROM ativos WHERE ati_usuario = :p_usuario"), byUser);
    });
}

void appendAccess(Database& db, const QString& user, const QString& kind)
{
    takingTurns([&] {
        const auto next = db.queryOne(QStringLiteral("SELECT MAX(ace_seq) + 1 AS proximo FROM acessos"));
        const qint64 sequence = next && !next->isNull(u"proximo") ? next->toInt(u"proximo") : 1;
        // Date and time from one reading, so an access at midnight is not logged a day off.
        const QDateTime now = Clock::now();
        const QTime time(now.time().hour(), now.time().minute(), now.time().second());
        db.exec(
            QStringLiteral("INSERT INTO acessos VALUES(:p_sequencia, :p_usuario, :p_data, :p_hora, :p_tipo)"),
            {{"p_sequencia", sequence},
             {"p_usuario", user},
             {"p_data", now.date()},
             {"p_hora", time},
             {"p_tipo", kind}});
    });
}

} // namespace orv::sessionRecords
