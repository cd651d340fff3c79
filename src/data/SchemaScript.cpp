/*
 * Splits SQL scripts into single statements, loads the scripts compiled in as Qt resources, and
 * has runSqlScript pass each split statement, in order, to Database::exec.
 */
#include "data/SchemaScript.h"

#include "data/Database.h"

#include <QFile>
#include <QRegularExpression>

namespace orv {

QStringList splitSqlScript(const QString& script)
{
    static const QRegularExpression setTerm(QStringLiteral("^\\s*SET\\s+TERM\\s+(\\S+)\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption);
    QStringList statements;
    QString terminator = QStringLiteral(";");
    QString current;
    const qsizetype n = script.size();
    qsizetype i = 0;
    // Ends the statement gathered so far; a SET TERM line changes the terminator and is not
    // returned: "SET TERM ^ ;" flushes "SET TERM ^" and sets "^", and "SET TERM ; ^" restores ";".
    auto flush = [&] {
        const QString statement = current.trimmed();
        current.clear();
        if (statement.isEmpty())
            return;
        const auto m = setTerm.match(statement);
        if (m.hasMatch())
            terminator = m.captured(1);
        else
            statements.append(statement);
    };
    while (i < n) {
        const QChar c = script[i];
        // A quoted run is copied whole up to its matching quote, so a terminator inside it never
        // splits; an unclosed quote takes the rest of the script.
        if (c == u'\'' || c == u'"') {
            qsizetype j = script.indexOf(c, i + 1);
            j = j < 0 ? n : j + 1;
            current += QStringView(script).mid(i, j - i);
            i = j;
        } else if (c == u'-' && i + 1 < n && script[i + 1] == u'-') {
            const qsizetype end = script.indexOf(u'\n', i);
            i = end < 0 ? n : end;
        } else if (c == u'/' && i + 1 < n && script[i + 1] == u'*') {
            const qsizetype end = script.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (QStringView(script).mid(i).startsWith(terminator)) {
            i += terminator.size();
            flush();
        } else {
            current += c;
            ++i;
        }
    }
    // Text after the last terminator is still a statement.
    flush();
    return statements;
}

QString builtInScript(const QString& name)
{
    QFile file(QStringLiteral(":/db/%1.sql").arg(name));
    if (!file.open(QIODevice::ReadOnly))
        throw DatabaseError(QStringLiteral("Script %1 is not built into the program").arg(name),
                            QStringLiteral("schema"));
    return QString::fromUtf8(file.readAll());
}

void runSqlScript(Database& db, const QString& script)
{
    for (const QString& statement : splitSqlScript(script))
        db.exec(statement);
}

} // namespace orv
