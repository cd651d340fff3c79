#pragma once

#include <QString>
#include <QStringList>

namespace orv {

struct SqlParameters
{
    QString positionalSql; // every ":name" replaced by "?"
    QStringList names;     // lower case, in order of appearance (a name may repeat)
};

// Finds ":name" parameters outside string literals, quoted identifiers and comments.
SqlParameters parseNamedParameters(const QString& sql);

} // namespace orv
