/*
 * Runs the admin tool's add-user command as a separate process against a fresh station folder,
 * then reads the user file it wrote back through access::UserStore to check logins, administrator
 * rights and groups. Each test builds its own Station, whose temporary folder gives the config
 * path and the user file path; that file exists only after an add-user succeeds. The cases cover a
 * first administrator, a second one sharing its group, a user joining an existing group, every
 * refusal with its exit status and message, and a hand-edited file the tool will not rewrite.
 */
#include "AdminRun.h"
#include "access/UserStore.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace orv;

namespace {

using Run = test::AdminRun;

// Members are initialised in declaration order, so dir must stay first: config and users are both
// built from dir.filePath.
struct Station
{
    QTemporaryDir dir;
    QString config = dir.filePath(QStringLiteral("caixa.ini"));
    QString users = dir.filePath(QString::fromUtf16(access::userFileName));

    // The input text goes to the run as typed input, here the password entered twice.
    Run addUser(const QStringList& options, const QString& input) const
    {
        return test::admin(QStringList{"--config", config, "add-user"} + options, input);
    }
    // A missing or unreadable file reads as an empty array.
    QByteArray bytes() const
    {
        QFile file(users);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

// Fixed login day handed to every check.
const QDate today(2026, 12, 12);

} // namespace

class TestUsersCli : public QObject
{
    Q_OBJECT

private slots:
    void addsAnAdministratorWhoCanLogIn();
    void addsAUserToAnExistingGroup();
    void refusals_data();
    void refusals();
    void leavesARefusedFileAlone();
};

void TestUsersCli::addsAnAdministratorWhoCanLogIn()
{
    Station station;
    const Run run = station.addUser({"maria", "--admin"}, QStringLiteral("Senh@ Forte\nSenh@ Forte\n"));
    QCOMPARE(run.status, 0);
    // The name was typed as "maria" but is reported in upper case.
    QVERIFY2(run.out.contains(u"MARIA"), qPrintable(run.out));
    // The password, compared upper-cased, must appear in neither stream nor the stored file.
    for (const QString& text : {run.out, run.err, QString::fromUtf8(station.bytes())})
        QVERIFY(!text.toUpper().contains(u"SENH@ FORTE"));

    const access::UserStore store(station.users);
    // Granted although the password's case differs from what was typed.
    const access::LoginCheck check =
        store.check(QStringLiteral("MARIA"), QStringLiteral("senh@ forte"), today);
    QCOMPARE(check.status, access::LoginStatus::Granted);
    QVERIFY(check.administrator);
    QVERIFY(store.rightLevel(check.group, QStringLiteral("Usuarios")) > 0);

    // A second administrator joins the same group; the first keeps working.
    QCOMPARE(station.addUser({"jose", "--admin"}, QStringLiteral("outra\noutra\n")).status, 0);
    const access::UserStore both(station.users);
    // Both administrators end up in a single group.
    QCOMPARE(both.groups().size(), 1);
    QCOMPARE(both.check(QStringLiteral("MARIA"), QStringLiteral("SENH@ FORTE"), today).status,
             access::LoginStatus::Granted);
}

void TestUsersCli::addsAUserToAnExistingGroup()
{
    Station station;
    QCOMPARE(station.addUser({"maria", "--admin"}, QStringLiteral("a\na\n")).status, 0);
    // A group is given by name; the user checked below logs in with "B" after typing "b".
    const Run run = station.addUser({"caixa1", "--group", "administradores"}, QStringLiteral("b\nb\n"));
    QCOMPARE(run.status, 0);
    const access::LoginCheck check =
        access::UserStore(station.users).check(QStringLiteral("CAIXA1"), QStringLiteral("B"), today);
    QCOMPARE(check.status, access::LoginStatus::Granted);
    QVERIFY(!check.administrator);
}

void TestUsersCli::refusals_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    // Exit 2 marks wrong usage, exit 1 marks a refusal of the input or the request.
    QTest::newRow("password on the command line")
        << QStringList{"maria", "segredo", "--admin"} << "segredo\nsegredo\n"
        << 2 << "nunca da linha de comando";
    QTest::newRow("no name") << QStringList{"--admin"} << "a\na\n" << 2 << "Falta o nome do usuário.";
    QTest::newRow("neither administrator nor group") << QStringList{"maria"} << "a\na\n" << 2 << "--group";
    QTest::newRow("nothing on standard input") << QStringList{"maria", "--admin"} << "" << 1 << "Nenhuma senha na entrada padrão.";
    QTest::newRow("blank password") << QStringList{"maria", "--admin"} << "   \n   \n" << 1 << "Nenhuma senha na entrada padrão.";
    QTest::newRow("typed once") << QStringList{"maria", "--admin"} << "segredo\n" << 1 << "As duas senhas são diferentes.";
    QTest::newRow("two different passwords") << QStringList{"maria", "--admin"} << "segredo\nsegredi\n"
                                             << 1 << "As duas senhas são diferentes.";
    QTest::newRow("unknown group") << QStringList{"maria", "--group", "CAIXAS"} << "a\na\n"
                                   << 1 << "Não existe o grupo CAIXAS";
}

void TestUsersCli::refusals()
{
    QFETCH(QStringList, options);
    QFETCH(QString, input);
    QFETCH(int, status);
    QFETCH(QString, message);
    Station station;
    const Run run = station.addUser(options, input);
    QCOMPARE(run.status, status);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    // No refusal may leave a user file behind.
    QVERIFY(!QFileInfo::exists(station.users));
}

void TestUsersCli::leavesARefusedFileAlone()
{
    Station station;
    QCOMPARE(station.addUser({"maria", "--admin"}, QStringLiteral("a\na\n")).status, 0);
    // The same name in another case counts as already there.
    QCOMPARE(station.addUser({"Maria", "--admin"}, QStringLiteral("b\nb\n")).status, 1); // already there

    QByteArray tampered = station.bytes();
    // Flipping the stored flag must make the tool refuse the file; the last check shows it also
    // leaves the bytes untouched.
    tampered.replace("\"administrator\": true", "\"administrator\": false");
    QFile file(station.users);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(tampered);
    file.close();
    const Run run = station.addUser({"intruso", "--admin"}, QStringLiteral("c\nc\n"));
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.contains(u"O arquivo de usuários não pôde ser lido"), qPrintable(run.err));
    QCOMPARE(station.bytes(), tampered);
}

QTEST_GUILESS_MAIN(TestUsersCli)
#include "tst_users_cli.moc"
