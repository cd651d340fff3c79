/*
 * Turns a caught FbException into the program's DatabaseError, with the engine's own formatted
 * text trimmed, plus the engine codes and system error numbers taken from its status vector;
 * warnFailed writes that same text as a warning.
 */
#include "data/FbError.h"

#include "data/FbOwner.h"

#include <QtGlobal>

using namespace Firebird;

namespace orv {

DatabaseError toDatabaseError(const FbException& e, const QString& where)
{
    char buffer[2048];
    fbMaster()->getUtilInterface()->formatStatus(buffer, sizeof buffer, e.getStatus());
    QList<qint64> codes;
    QList<int> systemErrors;
    // The vector is read as kind and value pairs up to isc_arg_end: each pass reads a kind, keeps
    // the value when it is an engine code or a system error, and the ++v below steps past that
    // value.
    for (const intptr_t* v = e.getStatus()->getErrors(); v && *v != isc_arg_end;) {
        const intptr_t kind = *v++;
        if (kind == isc_arg_gds)
            codes.append(qint64(*v));
        else if (kind == isc_arg_unix)
            systemErrors.append(int(*v));
        ++v;
    }
    return DatabaseError(QString::fromUtf8(buffer).trimmed(), where, codes, systemErrors);
}

void fbdetail::warnFailed(const char* what, const FbException& e)
{
    qWarning("%s failed: %s", what, toDatabaseError(e, {}).what());
}

} // namespace orv
