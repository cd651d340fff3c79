#include "admin/AdminCli.h"
#include "common/ProgramFolder.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    orv::shareCreatedFilesWithGroup();
    QTextStream out(stdout);
    QTextStream err(stderr);
    QTextStream in(stdin);
    return orv::runAdmin(app.arguments().mid(1), {out, err, in});
}
