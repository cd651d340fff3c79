/*
 * Drives the backup and restore windows as a user would: each window is shown, a folder is typed
 * into "unidade", and then b_confirma is clicked or Tab leaves the field. The slots then check the
 * message boxes that ScriptedMessages captures, the Memo1 log, whether the window closed, where
 * the focus is, and what the database holds. Every slot builds a Desk: the demo database with ANA
 * as the logged user, 40 receipts, and temporary folders for the copy and the daily log. A change
 * in preparedStatementCount shows whether the connection was closed and reopened. The data-driven
 * slots run the same checks for both windows through windowOf.
 */
#include "Controls.h"
#include "Receipts.h"
#include "TestDatabase.h"
#include "TestFiles.h"

#include "access/SessionRecords.h"
#include "data/Checkpoints.h"
#include "data/SessionSettings.h"
#include "tools/URestore.h"
#include "tools/backup/BackupRestore.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace orv;
using orv::test::child;
using orv::test::readAll;
using orv::test::TestDatabase;

namespace {

// The restore's confirmation text, with '\r' as line breaks. The tests expect it, unchanged, as
// the first message box of a restore that reaches the question.
const QString restoreQuestion = QStringLiteral(
    "Foi solicitado o retorno de uma cópia realizada anteriormente.\rCaso o procedimento seja confirmado, "
    "todas as operações \refetuadas após a geração da cópia serão perdidas.\r\rConfirma a execução do "
    "procedimento?");

// The database of a session in which ANA is logged in, with receipts.
struct Desk
{
    Desk()
    {
        // ANA is the session's user and the only row in ativos, so neither window finds anyone
        // else logged in unless a slot adds another user.
        session.loggedUser = QStringLiteral("ANA");
        session.databasePath = fixture.path();
        // The daily log's folder, where a restore's checkpoint goes (SELOS.txt).
        session.logFolder = logs.path() + u'/';
        session.logFileMask = QStringLiteral("AAMMDDCX");
        fixture.db().exec(QStringLiteral("INSERT INTO ativos VALUES ('ANA', '10:00:00')"));
        // Several slots check that there are still 40 receipts after a backup, to show the
        // connection was reopened onto the same data.
        test::addReceipts(fixture.db(), 40);
    }
    Database& db() { return fixture.db(); }
    // The copy's full path, made of the Desk's folder and tools::backupFileName. This is the file
    // that a backup writes and a restore reads.
    QString backupFile() const { return QDir(folder.path()).filePath(tools::backupFileName); }

    // Members are built in declaration order, before the constructor body runs, so the fixture and
    // both folders already exist when the constructor uses them. The temporary folders are deleted
    // along with the Desk.
    TestDatabase fixture{TestDatabase::Content::Demo};
    SessionSettings session;
    QTemporaryDir folder;
    QTemporaryDir logs;
};

// The window as its menu item opens it, the folder typed.
void open(BackupWindow& window, const QString& folder)
{
    window.show();
    // The window must be active before focus is given to the field. Otherwise the slots could not
    // check QApplication::focusWidget afterwards, and Tab would reach no field.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    child<QLineEdit>(&window, "unidade")->setFocus();
    child<QLineEdit>(&window, "unidade")->setText(folder);
}

std::unique_ptr<BackupWindow> windowOf(bool restore, Desk& desk)
{
    // Both windows are returned through the BackupWindow base, so one data row can choose either
    // window.
    if (restore)
        return std::make_unique<TF_Restore>(desk.db(), desk.session);
    return std::make_unique<TF_Backup>(desk.db(), desk.session);
}

} // namespace

class TestBackupWindows : public QObject
{
    Q_OBJECT

private slots:
    void backupWritesTheFileLogsTheServiceAndReopensTheConnection();
    void restoreAnsweredSimBringsTheBackupBack();
    void restoreAnsweredNaoLeavesEverythingAsItWas();
    void restoreFromAFolderWithoutACopyAsksNothing();
    void anotherUserLoggedInStopsBeforeTheConnectionIsClosed_data();
    void anotherUserLoggedInStopsBeforeTheConnectionIsClosed();
    void aFolderThatIsNotReadyKeepsTheFocus_data();
    void aFolderThatIsNotReadyKeepsTheFocus();
    void failedBackupTellsWhyAndKeepsThePreviousCopy();
    void failedRestoreTellsWhyAndLeavesTheDatabase();
};

void TestBackupWindows::backupWritesTheFileLogsTheServiceAndReopensTheConnection()
{
    Desk desk;
    ScriptedMessages messages;
    // The window works on the Desk's database and session. It is built after ScriptedMessages, so
    // its message boxes are captured.
    TF_Backup window(desk.db(), desk.session);
    QCOMPARE(window.windowTitle(), QStringLiteral("ORV - Efetuar Cópia de Segurança"));
    open(window, desk.folder.path());
    QTest::mouseClick(child<QPushButton>(&window, "b_confirma"), Qt::LeftButton);

    // A single message is expected, giving the copy's path with native separators after a '\r'.
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("Backup efetuado com sucesso em: \r") +
                                           QDir::toNativeSeparators(desk.backupFile())});
    QCOMPARE(messages.boxes().first().icon, MsgIcon::Information);
    // A real copy is written, larger than 1024 bytes. Memo1 shows the gbak tool's output.
    QVERIFY(readAll(desk.backupFile()).size() > 1024);
    QVERIFY(child<QPlainTextEdit>(&window, "Memo1")->toPlainText().contains(QStringLiteral("gbak:")));
    QVERIFY(!window.isVisible());
    // After the backup the window closes and the connection is open again, with all 40 receipts.
    QVERIFY(desk.db().isConnected());
    QCOMPARE(test::receiptRows(desk.db()).size(), 40);
}

// The sessions of the backup's time stay behind: another user then logged in and a batch then open are
// not there after the restore, the restoring user's own session is recorded again, the access log stays.
void TestBackupWindows::restoreAnsweredSimBringsTheBackupBack()
{
    Desk desk;
    const QStringList saved = test::receiptRows(desk.db());
    // JOSE's session, an open batch and an access entry for JOSE all go into the copy. Only the
    // access entry should still be there after the restore.
    desk.db().exec(QStringLiteral("INSERT INTO ativos VALUES ('JOSE', '09:00:00')"));
    desk.db().exec(QStringLiteral("INSERT INTO caixa_aberto VALUES (1, 1, '2026-12-11')"));
    sessionRecords::appendAccess(desk.db(), QStringLiteral("JOSE"), QStringLiteral("ENTRADA"));
    desk.db().disconnect();
    QVERIFY(tools::backupDatabase(desk.fixture.settings(), desk.folder.path(), {}).ok);
    desk.db().reconnect();
    desk.db().exec(QStringLiteral("DELETE FROM ativos WHERE ati_usuario = 'JOSE'"));
    desk.db().exec(QStringLiteral("DELETE FROM ativos WHERE ati_usuario = 'ANA'"));
    // These two receipts are made after the copy, so the restore must drop them.
    test::addReceipts(desk.db(), 2, 700);

    ScriptedMessages messages;
    // The restore question is answered Yes, which lets the restore go ahead.
    messages.queueAnswer(MsgButton::Yes);
    TF_Restore window(desk.db(), desk.session);
    QCOMPARE(window.windowTitle(), QStringLiteral("ORV - Restaurar Cópia de Segurança"));
    open(window, desk.folder.path());
    QTest::mouseClick(child<QPushButton>(&window, "b_confirma"), Qt::LeftButton);

    // The success message names the database's folder, not the folder of the copy.
    QCOMPARE(messages.texts(),
             (QStringList{restoreQuestion, QStringLiteral("Restauração efetuada com sucesso em: \r") +
                                               QDir::toNativeSeparators(desk.fixture.folder())}));
    QCOMPARE(messages.boxes().first().defaultButton, MsgButton::No); // it destroys what came after
    QCOMPARE(messages.boxes().last().icon, MsgIcon::Information);
    QVERIFY(!child<QPlainTextEdit>(&window, "Memo1")->toPlainText().isEmpty());
    QVERIFY(!window.isVisible());
    // The receipts are exactly those saved before the backup was made.
    QCOMPARE(test::receiptRows(desk.db()), saved);
    const auto column = [&](const QString& sql) {
        QStringList values;
        for (const Row& row : desk.db().query(sql))
            values << row.value(0).toString();
        return values;
    };
    QCOMPARE(column(QStringLiteral("SELECT ati_usuario FROM ativos")), QStringList{QStringLiteral("ANA")});
    QCOMPARE(column(QStringLiteral("SELECT cab_caixa FROM caixa_aberto")), QStringList());
    QCOMPARE(column(QStringLiteral("SELECT ace_usuario FROM acessos")), QStringList{QStringLiteral("JOSE")});
    // The restored head left the station at once: a MARCO after the restore, signed into the seals file.
    const journal::Head head = desk.db().journal().head(journal::globalChain);
    // The last event of the global chain is the checkpoint. SELOS.txt in the log folder holds one
    // checkpoint, at the number of the head after the restore.
    QCOMPARE(journal::readChain(desk.db(), journal::globalChain).last().kind, journal::kind::checkpoint);
    const QList<journal::Checkpoint> kept =
        journal::parseCheckpoints(readAll(desk.logs.filePath(QStringLiteral("SELOS.txt"))), {});
    QCOMPARE(kept.size(), 1);
    QCOMPARE(kept[0].number, head.number);
}

// A folder without a copy says so before the question, and another folder can be chosen.
void TestBackupWindows::restoreFromAFolderWithoutACopyAsksNothing()
{
    Desk desk;
    ScriptedMessages messages;
    TF_Restore window(desk.db(), desk.session);
    open(window, desk.folder.path());
    QTest::mouseClick(child<QPushButton>(&window, "b_confirma"), Qt::LeftButton);

    // The error comes before any question, naming ORV.FBK and the typed folder. The window stays
    // open with focus back in the folder field, and the connection is never closed.
    QCOMPARE(messages.texts(),
             QStringList{QStringLiteral("A cópia de segurança ORV.FBK não foi encontrada na pasta:\r") +
                         QDir::toNativeSeparators(desk.folder.path())});
    QCOMPARE(messages.boxes().first().icon, MsgIcon::Error);
    QVERIFY(window.isVisible());
    QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(&window, "unidade"));
    QVERIFY(desk.db().isConnected());
}

void TestBackupWindows::restoreAnsweredNaoLeavesEverythingAsItWas()
{
    Desk desk;
    desk.db().disconnect();
    QVERIFY(tools::backupDatabase(desk.fixture.settings(), desk.folder.path(), {}).ok);
    desk.db().reconnect();
    // These receipts are made after the copy. They must survive, because the answer is No.
    test::addReceipts(desk.db(), 2, 700);
    const QStringList live = test::receiptRows(desk.db());
    const int prepared = desk.db().preparedStatementCount();

    ScriptedMessages messages;
    // The question is answered No, so nothing is restored.
    messages.queueAnswer(MsgButton::No);
    TF_Restore window(desk.db(), desk.session);
    open(window, desk.folder.path());
    QTest::mouseClick(child<QPushButton>(&window, "b_confirma"), Qt::LeftButton);

    // The question is the only message. The window closes without restoring, and the receipts
    // include the two added after the copy.
    QCOMPARE(messages.texts(), QStringList{restoreQuestion});
    QVERIFY(!window.isVisible());
    QCOMPARE(desk.db().preparedStatementCount(), prepared + 1); // only the look at ATIVOS: never reconnected
    QCOMPARE(test::receiptRows(desk.db()), live);
}

void TestBackupWindows::anotherUserLoggedInStopsBeforeTheConnectionIsClosed_data()
{
    QTest::addColumn<bool>("restore");
    QTest::addColumn<QString>("message");
    // The backup and restore windows word this refusal differently. Each row expects its own
    // window's text.
    QTest::newRow("backup") << false
                            << "Existem outros usuários conectados ao Sistema.\r\rDesconecte-os e repita o "
                               "procedimento.";
    QTest::newRow("restore")
        << true
        << "Não foi possível restaurar o backup.\r\rExistem outros usuários conectados ao "
           "Sistema.";
}

void TestBackupWindows::anotherUserLoggedInStopsBeforeTheConnectionIsClosed()
{
    QFETCH(bool, restore);
    QFETCH(QString, message);
    Desk desk;
    // The copy's bytes are recorded, so the slot can show that neither window wrote or replaced
    // the file.
    QFile::copy(desk.fixture.path(), desk.backupFile()); // anything: it must not be read
    // JOAO being in ativos is what makes both windows refuse.
    desk.db().exec(QStringLiteral("INSERT INTO ativos VALUES ('JOAO', '10:05:00')"));
    const QByteArray before = readAll(desk.backupFile());
    test::receiptRows(desk.db());
    const int prepared = desk.db().preparedStatementCount();

    ScriptedMessages messages;
    const auto window = windowOf(restore, desk);
    open(*window, desk.folder.path());
    QTest::mouseClick(child<QPushButton>(window.get(), "b_confirma"), Qt::LeftButton);

    QCOMPARE(messages.texts(), QStringList{message});
    QCOMPARE(messages.boxes().first().icon, MsgIcon::Error);
    QVERIFY(!window->isVisible());
    // Exactly one new statement, the look at ativos, shows the windows stopped before closing the
    // connection. The copy is unchanged, and Memo1 is empty because no tool ran.
    QCOMPARE(desk.db().preparedStatementCount(), prepared + 1);
    QCOMPARE(readAll(desk.backupFile()), before);
    QVERIFY(child<QPlainTextEdit>(window.get(), "Memo1")->toPlainText().isEmpty());
}

void TestBackupWindows::aFolderThatIsNotReadyKeepsTheFocus_data()
{
    QTest::addColumn<bool>("restore");
    QTest::addColumn<bool>("byTab");
    QTest::addColumn<QString>("name");
    // An empty message tells the slot to expect the "A pasta ... não existe." text. It is built in
    // the slot, from the chosen path with native separators.
    QTest::addColumn<QString>("message"); // empty: the folder's own "A pasta ... não existe."
    const QString backupText = QStringLiteral(
        "A unidade selecionada não está pronta.\r\rInsira um disco na unidade e tente novamente.");
    const QString restoreText = QStringLiteral(
        "A unidade selecionada não está pronta\r\rInsira um disco na unidade e tente novamente");
    // "ficheiro" is a plain file made by the slot, not a folder. "pendrive" does not exist at all.
    QTest::newRow("backup, leaving the folder") << false << true << "ficheiro" << backupText;
    QTest::newRow("backup, OK") << false << false << "ficheiro" << backupText;
    QTest::newRow("restore, leaving the folder") << true << true << "ficheiro" << restoreText;
    QTest::newRow("restore, OK") << true << false << "ficheiro" << restoreText;
    QTest::newRow("backup, no such folder") << false << true << "pendrive"
                                            << "";
    QTest::newRow("restore, no such folder") << true << false << "pendrive"
                                             << "";
}

void TestBackupWindows::aFolderThatIsNotReadyKeepsTheFocus()
{
    QFETCH(bool, restore);
    QFETCH(bool, byTab);
    QFETCH(QString, name);
    QFETCH(QString, message);
    Desk desk;
    const QString chosen = desk.folder.filePath(name);
    // An empty file named "ficheiro" is created, so that choosing that name points at something
    // that exists but is not a folder.
    QFile notAFolder(desk.folder.filePath(QStringLiteral("ficheiro")));
    QVERIFY(notAFolder.open(QIODevice::WriteOnly));
    notAFolder.close();
    if (message.isEmpty())
        message =
            QStringLiteral("A pasta ") + QDir::toNativeSeparators(chosen) + QStringLiteral(" não existe.");
    ScriptedMessages messages;
    const auto window = windowOf(restore, desk);
    open(*window, chosen);
    // byTab leaves the field with Tab, and otherwise the slot clicks OK. Each row expects the same
    // single message, the window still open, focus back in "unidade" and the connection untouched.
    if (byTab)
        QTest::keyClick(child<QLineEdit>(window.get(), "unidade"), Qt::Key_Tab);
    else
        QTest::mouseClick(child<QPushButton>(window.get(), "b_confirma"), Qt::LeftButton);

    QCOMPARE(messages.texts(), QStringList{message});
    QVERIFY(window->isVisible());
    QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(window.get(), "unidade"));
    QVERIFY(desk.db().isConnected());
}

void TestBackupWindows::failedBackupTellsWhyAndKeepsThePreviousCopy()
{
    Desk desk;
    QFile previous(desk.backupFile());
    QVERIFY(previous.open(QIODevice::WriteOnly));
    // These bytes stand for the last good copy. A backup that fails must leave them exactly as
    // they are.
    previous.write("the last good copy");
    previous.close();
    // The new copy cannot be made beside the old one: a folder with a file in it holds its name.
    QVERIFY(QDir().mkpath(desk.backupFile() + QStringLiteral(".novo/x")));

    ScriptedMessages messages;
    TF_Backup window(desk.db(), desk.session);
    open(window, desk.folder.path());
    QTest::mouseClick(child<QPushButton>(&window, "b_confirma"), Qt::LeftButton);

    // One error box is expected: the Portuguese heading, then the service's reason. The old copy
    // keeps its bytes, the connection is open again and the 40 receipts are still there.
    QCOMPARE(messages.boxes().size(), 1);
    QVERIFY2(messages.texts().first().startsWith(QStringLiteral("Não foi possível efetuar o backup.\r\r")),
             qPrintable(messages.texts().first()));
    QVERIFY(messages.texts().first().size() > 40); // the service's own reason follows
    QCOMPARE(messages.boxes().first().icon, MsgIcon::Error);
    QCOMPARE(readAll(desk.backupFile()), QByteArray("the last good copy"));
    QVERIFY(desk.db().isConnected());
    QCOMPARE(test::receiptRows(desk.db()).size(), 40);
}

void TestBackupWindows::failedRestoreTellsWhyAndLeavesTheDatabase()
{
    Desk desk;
    QFile damaged(desk.backupFile());
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    // 2048 'x' bytes give a file that exists but is not a valid copy.
    damaged.write(QByteArray(2048, 'x'));
    damaged.close();
    const QStringList live = test::receiptRows(desk.db());

    ScriptedMessages messages;
    // The question is answered Yes, so the restore is attempted on the damaged file.
    messages.queueAnswer(MsgButton::Yes);
    TF_Restore window(desk.db(), desk.session);
    open(window, desk.folder.path());
    QTest::mouseClick(child<QPushButton>(&window, "b_confirma"), Qt::LeftButton);

    // Two boxes appear: the question, then the error.
    QCOMPARE(messages.boxes().size(), 2);
    // What happened in Portuguese, then the engine's own words.
    const QStringList lines = messages.texts().last().split(u'\r');
    // The error splits into four lines at '\r': the heading, an empty line from "\r\r", the
    // Portuguese reason, and the engine's message, which must not be empty. The receipts stay as
    // they were.
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[0], QStringLiteral("Não foi possível restaurar o backup."));
    QCOMPARE(lines[2], QStringLiteral("O arquivo não é uma cópia de segurança válida ou está incompleto."));
    QVERIFY(!lines[3].isEmpty());
    QVERIFY(!window.isVisible());
    QCOMPARE(test::receiptRows(desk.db()), live);
}

// QTEST_MAIN is used here because the windows need a QApplication.
QTEST_MAIN(TestBackupWindows)
#include "tst_backupwindows.moc"
