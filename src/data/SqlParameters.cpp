/*
 * Rewrites SQL that uses :name parameters into positional form, replacing each one with ? and
 * recording its name in lower case, in order. A single left-to-right scan copies quoted literals,
 * quoted identifiers, line comments and block comments through unchanged, so a colon inside them
 * is never taken as a parameter. Every other character is copied one at a time.
 */
#include "data/SqlParameters.h"

namespace orv {

namespace {

bool isNameStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

} // namespace

SqlParameters parseNamedParameters(const QString& sql)
{
    SqlParameters result;
    result.positionalSql.reserve(sql.size());
    const qsizetype n = sql.size();
    qsizetype i = 0;
    auto copyUntil = [&](qsizetype end) {
        result.positionalSql += QStringView(sql).mid(i, end - i);
        i = end;
    };
    while (i < n) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {
            qsizetype j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    // Two quote characters in a row stay inside the literal: for 'it''s' the scan
                    // skips the pair and stops only at the last quote.
                    if (j + 1 < n && sql[j + 1] == c) { // doubled quote inside the literal
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // An unterminated literal leaves j at n, so min keeps the copy inside the text and
            // everything left is copied as literal.
            copyUntil(std::min(j + 1, n));
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            const qsizetype end = sql.indexOf(u'\n', i);
            // The newline itself is left for the general branch, which copies it on the next pass.
            copyUntil(end < 0 ? n : end);
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            copyUntil(end < 0 ? n : end + 2);
        } else if (c == u':' && i + 1 < n && isNameStart(sql[i + 1])) {
            qsizetype j = i + 1;
            while (j < n && isNameChar(sql[j]))
                ++j;
            result.names.append(sql.mid(i + 1, j - i - 1).toLower());
            result.positionalSql += u'?';
            i = j;
        } else {
            result.positionalSql += c;
            ++i;
        }
    }
    return result;
}

} // namespace orv
