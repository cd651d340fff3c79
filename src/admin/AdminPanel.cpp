/*
 * Prints the treasurer's panel for a date as indented JSON: the desk rows and their totals, read
 * once through TreasuryPanel on a read-only attachment. --json must be given, and --date defaults
 * to the clock's day.
 */
#include "admin/AdminCommands.h"

#include "closing/panel/TreasuryPanel.h"
#include "common/Clock.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <memory>

namespace orv::admin {

// The treasurer's panel for scripts: the same rows, read once on a read-only attachment.
int panelCommand(const Invocation& inv, AdminIo& io)
{
    const CommandLine line(inv, {.flags = {QStringLiteral("json")}, .valued = {QStringLiteral("date")}});
    if (!line.isSet(QStringLiteral("json")))
        line.fail(QStringLiteral("--json é obrigatório: a saída é JSON."));
    // Checked with isSet because date() gives an invalid date, not today, when the option is left
    // out.
    const QDate date = line.isSet(QStringLiteral("date")) ? line.date(QStringLiteral("date")) : Clock::today();

    ConnectionSettings settings = connectionSettings(inv);
    // Read-only, so that this command cannot change the database it reports on.
    settings.readOnly = true;
    std::unique_ptr<Database> db;
    try {
        db = Database::attach(settings);
    } catch (const DatabaseError& e) {
        io.err << "painel: " << cannotOpen(settings.database, e) << Qt::endl;
        return 1;
    }
    panel::TreasuryPanel panel(*db);
    panel.refresh(date);
    QJsonArray rows;
    for (const panel::DeskRow& row : panel.rows())
        rows.append(panel::toJson(row));
    // The totals go through the same toJson as a row; the listed keys are removed so the total
    // keeps only the remaining fields.
    QJsonObject total = panel::toJson(panel::totalsOf(panel.rows()));
    for (const char* key : {"caixa", "operador", "nome_operador", "data", "situacao", "aberto_as"})
        total.remove(QString::fromLatin1(key));
    const QJsonObject json{{QStringLiteral("data"), date.toString(QStringLiteral("dd/MM/yyyy"))},
                           {QStringLiteral("caixas"), rows},
                           {QStringLiteral("total"), total}};
    // Indented JSON ends with its own newline, so the stream is only flushed.
    io.out << QJsonDocument(json).toJson(QJsonDocument::Indented);
    io.out.flush();
    return 0;
}

} // namespace orv::admin
