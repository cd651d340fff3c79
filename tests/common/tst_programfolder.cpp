/*
 * Checks how programFolderFor picks the folder the program works in, from the executable's folder
 * and an optional configured folder, by building each layout under a temporary root. A configured
 * folder wins whether or not it exists. Otherwise a bin folder with a sibling share/orv-caixa
 * counts as installed and maps to a var/lib/orv-caixa folder, and any other executable folder is
 * used as it is.
 */
#include "common/ProgramFolder.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace orv;

class TestProgramFolder : public QObject
{
    Q_OBJECT

private slots:
    void followsTheLayoutOfTheCopy_data();
    void followsTheLayoutOfTheCopy();
};

void TestProgramFolder::followsTheLayoutOfTheCopy_data()
{
    QTest::addColumn<QString>("executable"); // under a scratch root
    QTest::addColumn<QString>("installedData"); // created under the root; empty: none
    QTest::addColumn<QString>("configured");    // ORV_CAIXA_DIR, under the root
    QTest::addColumn<QString>("folder");        // under the root

    QTest::newRow("build folder") << "build/src/app" << "" << "" << "build/src/app";
    QTest::newRow("build folder, moved") << "build/src/app" << "" << "run" << "run";
    // An installed copy under usr maps to var/lib/orv-caixa at the root, not under usr, while
    // another prefix keeps var/lib/orv-caixa under itself.
    QTest::newRow("installed under /usr") << "usr/bin" << "usr/share/orv-caixa" << "" << "var/lib/orv-caixa";
    QTest::newRow("installed under /usr, moved") << "usr/bin" << "usr/share/orv-caixa" << "station"
                                                 << "station";
    QTest::newRow("installed under another prefix")
        << "opt/orv/bin" << "opt/orv/share/orv-caixa" << "" << "opt/orv/var/lib/orv-caixa";
    // A folder named bin is not enough on its own; without share/orv-caixa beside it, the
    // executable's own folder is kept.
    QTest::newRow("a bin folder without the installed data") << "usr/bin" << "" << "" << "usr/bin";
}

void TestProgramFolder::followsTheLayoutOfTheCopy()
{
    QFETCH(QString, executable);
    QFETCH(QString, installedData);
    QFETCH(QString, configured);
    QFETCH(QString, folder);
    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkpath(executable));
    if (!installedData.isEmpty())
        QVERIFY(QDir(root.path()).mkpath(installedData));
    const QString exe = root.filePath(executable);
    // An empty configured column is passed as a null string, so those rows check the case with no
    // setting.
    QCOMPARE(programFolderFor(exe, configured.isEmpty() ? QString() : root.filePath(configured)),
             root.filePath(folder));
}

QTEST_GUILESS_MAIN(TestProgramFolder)
#include "tst_programfolder.moc"
