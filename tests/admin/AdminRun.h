#pragma once

#include "admin/AdminCli.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

namespace orv::test {

// One run of the administration command line: its exit status and what it wrote.
struct AdminRun
{
    int status = 0;
    QString out;
    QString err;
};

// `input` is what the command reads on standard input (passwords).
inline AdminRun admin(const QStringList& arguments, const QString& input = {})
{
    AdminRun run;
    QString in = input;
    QTextStream outStream(&run.out);
    QTextStream errStream(&run.err);
    QTextStream inStream(&in);
    run.status = runAdmin(arguments, {outStream, errStream, inStream});
    outStream.flush();
    errStream.flush();
    return run;
}

} // namespace orv::test
