#include "Receipts.h"
#include "TestDatabase.h"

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
using orv::test::TestDatabase;

namespace {

const QString restoreQuestion = QStringLiteral(
    "Foi solicitado o retorno de uma cópia realizada anteriormente.\rCaso o procedimento seja confirmado, "
    "todas as operações \refetuadas após a geração da cópia serão perdidas.\r\rConfirma a execução do "
    "procedimento?");

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The database of a session in which ANA is logged in, with receipts.
struct Desk
{
    Desk()
    {
        session.loggedUser = QStringLiteral("ANA");
        session.databasePath = fixture.path();
        fixture.db().exec(QStringLiteral("INSERT INTO ativos VALUES ('ANA', '10:00:00')"));
        test::addReceipts(fixture.db(), 40);
    }
    Database& db() { return fixture.db(); }
    QString backupFile() const { return QDir(folder.path()).filePath(tools::backupFileName); }

    TestDatabase fixture{TestDatabase::Content::Demo};
    SessionSettings session;
    QTemporaryDir folder;
};

// The window as its menu item opens it, the folder typed.
void open(BackupWindow& window, const QString& folder)
{
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.unidade->setFocus();
    window.unidade->setText(folder);
}

std::unique_ptr<BackupWindow> windowOf(bool restore, Desk& desk)
{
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
    TF_Backup window(desk.db(), desk.session);
    QCOMPARE(window.windowTitle(), QStringLiteral("ORV - Efetuar Cópia de Segurança"));
    open(window, desk.folder.path());
    QTest::mouseClick(window.b_confirma, Qt::LeftButton);

    QCOMPARE(messages.texts(), QStringList{QStringLiteral("Backup efetuado com sucesso em: \r") +
                                           QDir::toNativeSeparators(desk.backupFile())});
    QCOMPARE(messages.boxes().first().icon, MsgIcon::Warning);
    QVERIFY(readAll(desk.backupFile()).size() > 1024);
    QVERIFY(window.Memo1->toPlainText().contains(QStringLiteral("gbak:")));
    QVERIFY(!window.isVisible());
    QVERIFY(desk.db().isConnected());
    QCOMPARE(test::receiptRows(desk.db()).size(), 40);
}

void TestBackupWindows::restoreAnsweredSimBringsTheBackupBack()
{
    Desk desk;
    const QStringList saved = test::receiptRows(desk.db());
    desk.db().disconnect();
    QVERIFY(tools::backupDatabase(desk.fixture.settings(), desk.folder.path(), {}).ok);
    desk.db().reconnect();
    test::addReceipts(desk.db(), 2, 700);

    ScriptedMessages messages;
    messages.queueAnswer(MsgButton::Yes);
    TF_Restore window(desk.db(), desk.session);
    QCOMPARE(window.windowTitle(), QStringLiteral("ORV - Restaurar Cópia de Segurança"));
    open(window, desk.folder.path());
    QTest::mouseClick(window.b_confirma, Qt::LeftButton);

    QCOMPARE(messages.texts(),
             (QStringList{restoreQuestion, QStringLiteral("Restauração efetuada com sucesso em: \r") +
                                               QDir::toNativeSeparators(desk.fixture.folder())}));
    QCOMPARE(messages.boxes().first().defaultButton, MsgButton::Yes);
    QVERIFY(!window.Memo1->toPlainText().isEmpty());
    QVERIFY(!window.isVisible());
    QCOMPARE(test::receiptRows(desk.db()), saved);
}

void TestBackupWindows::restoreAnsweredNaoLeavesEverythingAsItWas()
{
    Desk desk;
    desk.db().disconnect();
    QVERIFY(tools::backupDatabase(desk.fixture.settings(), desk.folder.path(), {}).ok);
    desk.db().reconnect();
    test::addReceipts(desk.db(), 2, 700);
    const QStringList live = test::receiptRows(desk.db());
    const int prepared = desk.db().preparedStatementCount();

    ScriptedMessages messages;
    messages.queueAnswer(MsgButton::No);
    TF_Restore window(desk.db(), desk.session);
    open(window, desk.folder.path());
    QTest::mouseClick(window.b_confirma, Qt::LeftButton);

    QCOMPARE(messages.texts(), QStringList{restoreQuestion});
    QVERIFY(!window.isVisible());
    QCOMPARE(desk.db().preparedStatementCount(), prepared + 1); // only the look at ATIVOS: never reconnected
    QCOMPARE(test::receiptRows(desk.db()), live);
}

void TestBackupWindows::anotherUserLoggedInStopsBeforeTheConnectionIsClosed_data()
{
    QTest::addColumn<bool>("restore");
    QTest::addColumn<QString>("message");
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
    QFile::copy(desk.fixture.path(), desk.backupFile()); // anything: it must not be read
    desk.db().exec(QStringLiteral("INSERT INTO ativos VALUES ('JOAO', '10:05:00')"));
    const QByteArray before = readAll(desk.backupFile());
    test::receiptRows(desk.db());
    const int prepared = desk.db().preparedStatementCount();

    ScriptedMessages messages;
    const auto window = windowOf(restore, desk);
    open(*window, desk.folder.path());
    QTest::mouseClick(window->b_confirma, Qt::LeftButton);

    QCOMPARE(messages.texts(), QStringList{message});
    QCOMPARE(messages.boxes().first().icon, MsgIcon::Error);
    QVERIFY(!window->isVisible());
    QCOMPARE(desk.db().preparedStatementCount(), prepared + 1);
    QCOMPARE(readAll(desk.backupFile()), before);
    QVERIFY(window->Memo1->toPlainText().isEmpty());
}

void TestBackupWindows::aFolderThatIsNotReadyKeepsTheFocus_data()
{
    QTest::addColumn<bool>("restore");
    QTest::addColumn<bool>("byTab");
    QTest::addColumn<QString>("message");
    const QString backupText = QStringLiteral(
        "A unidade selecionada não está pronta.\r\rInsira um disco na unidade e tente novamente.");
    const QString restoreText = QStringLiteral(
        "A unidade selecionada não está pronta\r\rInsira um disco na unidade e tente novamente");
    QTest::newRow("backup, leaving the folder") << false << true << backupText;
    QTest::newRow("backup, OK") << false << false << backupText;
    QTest::newRow("restore, leaving the folder") << true << true << restoreText;
    QTest::newRow("restore, OK") << true << false << restoreText;
}

void TestBackupWindows::aFolderThatIsNotReadyKeepsTheFocus()
{
    QFETCH(bool, restore);
    QFETCH(bool, byTab);
    QFETCH(QString, message);
    Desk desk;
    ScriptedMessages messages;
    const auto window = windowOf(restore, desk);
    open(*window, desk.folder.filePath(QStringLiteral("pendrive")));
    if (byTab)
        QTest::keyClick(window->unidade, Qt::Key_Tab);
    else
        QTest::mouseClick(window->b_confirma, Qt::LeftButton);

    QCOMPARE(messages.texts(), QStringList{message});
    QVERIFY(window->isVisible());
    QCOMPARE(QApplication::focusWidget(), window->unidade);
    QVERIFY(desk.db().isConnected());
}

void TestBackupWindows::failedBackupTellsWhyAndKeepsThePreviousCopy()
{
    Desk desk;
    QFile previous(desk.backupFile());
    QVERIFY(previous.open(QIODevice::WriteOnly));
    previous.write("the last good copy");
    previous.close();
    // The new copy cannot be made beside the old one: a folder with a file in it holds its name.
    QVERIFY(QDir().mkpath(desk.backupFile() + QStringLiteral(".novo/x")));

    ScriptedMessages messages;
    TF_Backup window(desk.db(), desk.session);
    open(window, desk.folder.path());
    QTest::mouseClick(window.b_confirma, Qt::LeftButton);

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
    damaged.write(QByteArray(2048, 'x'));
    damaged.close();
    const QStringList live = test::receiptRows(desk.db());

    ScriptedMessages messages;
    messages.queueAnswer(MsgButton::Yes);
    TF_Restore window(desk.db(), desk.session);
    open(window, desk.folder.path());
    QTest::mouseClick(window.b_confirma, Qt::LeftButton);

    QCOMPARE(messages.boxes().size(), 2);
    QVERIFY(messages.texts().last().startsWith(QStringLiteral("Não foi possível restaurar o backup.\r\r")));
    QVERIFY(!window.isVisible());
    QCOMPARE(test::receiptRows(desk.db()), live);
}

QTEST_MAIN(TestBackupWindows)
#include "tst_backupwindows.moc"
