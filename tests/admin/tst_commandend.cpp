// The exit status of a failed backup or restore is the command's own: the engine is shut down in order
// before the process ends, so no thread of it is left running while its library unloads.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Run
{
    int status = -1;
    bool crashed = false;
    QByteArray err;
};

Run runAdmin(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(ORV_ADMIN_EXE), arguments);
    Run run;
    // Standard input left open, as a scheduled job's may be: nothing may wait on it.
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
    }
    run.crashed = process.exitStatus() != QProcess::NormalExit;
    run.status = process.exitCode();
    run.err = process.readAllStandardError();
    return run;
}

} // namespace

class TestCommandEnd : public QObject
{
    Q_OBJECT

private slots:
    void failedRestoreEndsWithItsOwnStatus();
    void messagesReachTheTerminalInUtf8();
};

void TestCommandEnd::failedRestoreEndsWithItsOwnStatus()
{
    QTemporaryDir folder;
    const QString config = folder.filePath(QStringLiteral("caixa.ini"));
    const QString database = folder.filePath(QStringLiteral("ORV.FDB"));
    const auto withDatabase = [&](const QString& db, QStringList arguments) {
        return QStringList{QStringLiteral("--config"), config, QStringLiteral("--database"), db} + arguments;
    };
    QCOMPARE(runAdmin(withDatabase(database, {QStringLiteral("init-db"), QStringLiteral("--demo")})).status,
             0);
    QCOMPARE(
        runAdmin(withDatabase(database, {QStringLiteral("backup"), QStringLiteral("--out"), folder.path()}))
            .status,
        0);
    QFile whole(folder.filePath(QStringLiteral("ORV.FBK")));
    QVERIFY(whole.open(QIODevice::ReadOnly));
    QFile cut(folder.filePath(QStringLiteral("cut.fbk")));
    QVERIFY(cut.open(QIODevice::WriteOnly));
    cut.write(whole.read(whole.size() / 2));
    cut.close();

    // The crash came in some runs only: enough of them that one would show.
    const QString restored = folder.filePath(QStringLiteral("RESTORED.FDB"));
    for (int i = 0; i < 40; ++i) {
        const Run run = runAdmin(withDatabase(restored, {QStringLiteral("restore"), QStringLiteral("--from"),
                                                         cut.fileName(), QStringLiteral("--yes")}));
        QVERIFY2(
            !run.crashed,
            qPrintable(QStringLiteral("run %1 crashed after: %2").arg(i).arg(QString::fromUtf8(run.err))));
        QCOMPARE(run.status, 1);
        QVERIFY(run.err.contains("Não foi possível restaurar o backup."));
        QVERIFY(!QFileInfo::exists(restored));
    }
}

// The accents survive the way to the terminal, whatever the machine's language.
void TestCommandEnd::messagesReachTheTerminalInUtf8()
{
    QTemporaryDir folder;
    const QString missing = folder.filePath(QStringLiteral("sumiu.fbk"));
    const Run refused = runAdmin({QStringLiteral("--config"), folder.filePath(QStringLiteral("caixa.ini")),
                                  QStringLiteral("restore"), QStringLiteral("--from"), missing,
                                  QStringLiteral("--yes")});
    QCOMPARE(refused.status, 1);
    QCOMPARE(refused.err, "restore: O arquivo de backup " + missing.toUtf8() + " não existe.\n");
    const Run wrong = runAdmin({QStringLiteral("barcode"), QStringLiteral("--rápido"), QStringLiteral("8163")});
    QCOMPARE(wrong.status, 2);
    QVERIFY2(wrong.err.startsWith("orv-caixa-admin: barcode: Opção desconhecida: 'rápido'.\n\nUso: "),
             wrong.err.constData());
}

QTEST_GUILESS_MAIN(TestCommandEnd)

#include "tst_commandend.moc"
