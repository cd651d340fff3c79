/*
 * Tests the user store against a real file in a temporary folder. Each test builds the same
 * two-user file through Fixture, then reopens it with a fresh UserStore and checks logins, right
 * levels, edits and saving. The tampering tests rewrite the JSON directly, some with the SHA-256
 * checksum recomputed as Fixture does it. They check which changes the store refuses and that
 * every login is then turned away. Other tests cover password hashing, a missing file, a save cut
 * short by a file size limit, and the permissions of a new file.
 */
#include "access/UserStore.h"

#include "FileSizeLimit.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace orv::access;

namespace {

// The check rows pass this password lowercased and padded with blanks and still expect Granted.
const QString anaPassword = QStringLiteral("Segredo1");
const QString bobPassword = QStringLiteral("caixa 22");
// The last day BOB may log in; the check rows pass it, and the day after it, as today's date.
const QDate bobLimit(2026, 12, 31);

// ANA administrator in ADMINISTRADORES; BOB in CAIXAS, which sees only Lanamentos1, until bobLimit.
struct Fixture
{
    QTemporaryDir dir;
    // Declared after dir, so dir already exists when path is built from it.
    QString path = dir.filePath(QString::fromUtf16(userFileName));

    // The group is added as "Caixas" and BOB as " bob " with group "caixas", while the tests look
    // them up as CAIXAS and BOB, so every test relies on the store trimming and upper-casing
    // names.
    Fixture()
    {
        UserStore store(path);
        QCOMPARE_EQ(addAdministrator(store, QStringLiteral("ana"), anaPassword), EditError::None);
        QCOMPARE_EQ(store.addGroup(QStringLiteral("Caixas")), EditError::None);
        QCOMPARE_EQ(store.setRight(QStringLiteral("CAIXAS"), QStringLiteral("Lanamentos1"), 2),
                    EditError::None);
        QCOMPARE_EQ(
            store.addUser(QStringLiteral(" bob "), QStringLiteral("caixas"), bobPassword, false, bobLimit),
            EditError::None);
        // Saved once here, so each test starts from a file on disk and reads it back through a new
        // UserStore.
        QVERIFY(store.save());
    }

    QByteArray bytes() const
    {
        QFile file(path);
        // Empty when the file cannot be read, for example when a folder stands at the path, so
        // byte comparisons still work.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void write(const QByteArray& content) const
    {
        QFile file(path);
        // Truncate, so shorter content leaves no tail of the old file behind.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }
    QJsonObject json() const { return QJsonDocument::fromJson(bytes()).object(); }
    // What someone who knows the format could do: the content changed and the checksum recomputed.
    void writeWithChecksum(QJsonObject content) const
    {
        // The digest is taken over the object without its own checksum field, in compact form,
        // then added back; QJsonObject keeps its keys sorted, so the field's position does not
        // change what is hashed.
        content.remove(u"checksum");
        content.insert(u"checksum",
                       QString::fromLatin1(
                           QCryptographicHash::hash(QJsonDocument(content).toJson(QJsonDocument::Compact),
                                                    QCryptographicHash::Sha256)
                               .toHex()));
        // Written indented, so the file's layout differs from the compact bytes the digest
        // covered.
        write(QJsonDocument(content).toJson());
    }
};

// Sets a field of the user at `index` in the file's JSON.
QJsonObject withUserField(QJsonObject content, int index, const QString& field, const QJsonValue& value)
{
    // QJsonObject and QJsonArray are values, so the user, the array and the content are each
    // changed and then put back in turn.
    QJsonArray users = content.value(u"users").toArray();
    QJsonObject user = users[index].toObject();
    user.insert(field, value);
    users[index] = user;
    content.insert(u"users", users);
    return content;
}

} // namespace

// Each slot builds its own Fixture or temporary folder, so the tests share no files.
class TestUserStore : public QObject
{
    Q_OBJECT

private slots:
    void storeSurvivesARoundTrip();
    void rightLevelOfItemsWithAndWithoutAnEntry();
    void check_data();
    void check();
    void invalidLimitDateIsRefusedAfterThePassword();
    void tamperedOrUnreadableFileRefusesEveryLogin_data();
    void tamperedOrUnreadableFileRefusesEveryLogin();
    void passwordNeverAppearsInTheHashOrTheFile();
    void editsThatWouldBreakTheStoreAreRefused();
    void noFileMeansFirstStart();
    void fullDiskKeepsTheOldFileAndFails();
    void fileIsPrivateAndAnEndlessOneRefused();
};

void TestUserStore::storeSurvivesARoundTrip()
{
    Fixture f;
    const UserStore store(f.path);
    QVERIFY(store.fileExists());
    QVERIFY2(store.usable(), qPrintable(store.problem()));
    // ANA and BOB, both from the fixture.
    QCOMPARE(store.users().size(), 2);
    const UserRecord* bob = store.user(QStringLiteral("BOB"));
    QVERIFY(bob);
    QCOMPARE(bob->group, QStringLiteral("CAIXAS"));
    QCOMPARE(bob->administrator, false);
    QCOMPARE(bob->limitDate, bobLimit);
    QVERIFY(store.user(QStringLiteral("ANA"))->administrator);
    QCOMPARE(store.group(QStringLiteral("CAIXAS"))->rights.value(QStringLiteral("Lanamentos1")), 2);

    // Saving what was loaded changes nothing: the checksum is stable over a reload.
    const QByteArray before = f.bytes();
    // A second load and save must give identical bytes, which needs the same layout and checksum
    // every time.
    UserStore again(f.path);
    QVERIFY(again.save());
    QCOMPARE(f.bytes(), before);
}

void TestUserStore::rightLevelOfItemsWithAndWithoutAnEntry()
{
    Fixture f;
    const UserStore store(f.path);
    QCOMPARE(store.rightLevel(QStringLiteral("CAIXAS"), QStringLiteral("Lanamentos1")), 2);
    // A normal group with no entry for an item gets level 0.
    QCOMPARE(store.rightLevel(QStringLiteral("CAIXAS"), QStringLiteral("Usuarios")), 0);
    // The administrators' group sees items it has never heard of (a later version's menu).
    QVERIFY(store.rightLevel(QString::fromUtf16(administratorsGroup), QStringLiteral("NovoItem2030")) > 0);
    // An unknown group gets 0, even for an item that CAIXAS has.
    QCOMPARE(store.rightLevel(QStringLiteral("FANTASMA"), QStringLiteral("Lanamentos1")), 0);
}

void TestUserStore::check_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<LoginStatus>("status");
    QTest::addColumn<QString>("refusal");

    // A date before bobLimit, so the limit plays no part except in the rows that pass their own
    // date.
    const QDate before(2026, 12, 12);
    const QString invalid = QStringLiteral("Acesso Negado !\r\rUsuário/Senha inválidos");
    QTest::newRow("administrator") << "ANA" << anaPassword << before << LoginStatus::Granted << QString();
    QTest::newRow("case and blanks of both do not matter")
        << "  ana "
        << " segredo1  " << before << LoginStatus::Granted << QString();
    // On bobLimit itself the login is granted: the limit day is included.
    QTest::newRow("last day of the limit")
        << "BOB" << bobPassword << bobLimit << LoginStatus::Granted << QString();
    QTest::newRow("wrong password") << "ANA"
                                    << "segredo2" << before << LoginStatus::InvalidCredentials << invalid;
    QTest::newRow("another user's password")
        << "BOB" << anaPassword << before << LoginStatus::InvalidCredentials << invalid;
    // A password of blanks is refused with the same status and text as a wrong one.
    QTest::newRow("empty password") << "ANA"
                                    << "  " << before << LoginStatus::InvalidCredentials << invalid;
    // An unknown user gets the same status and text as a wrong password.
    QTest::newRow("unknown user") << "CARLOS" << anaPassword << before << LoginStatus::InvalidCredentials
                                  << invalid;
    // The day after bobLimit gives Expired, and the text names the limit in day/month/year form.
    QTest::newRow("limit date passed")
        << "bob" << bobPassword << bobLimit.addDays(1) << LoginStatus::Expired
        << QStringLiteral("Acesso Negado!\r\rData limite para acesso expirou em 31/12/2026");
    // An expired limit with a wrong password still reports InvalidCredentials, so the date only
    // matters once the password matches.
    QTest::newRow("limit date passed, wrong password")
        << "bob" << anaPassword << bobLimit.addDays(1) << LoginStatus::InvalidCredentials << invalid;
}

void TestUserStore::check()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QDate, today);
    QFETCH(LoginStatus, status);
    QFETCH(QString, refusal);
    Fixture f;
    const UserStore store(f.path);
    const LoginCheck result = store.check(user, password, today);
    QCOMPARE(result.status, status);
    QCOMPARE(refusalText(result), refusal);
    // On success the user comes back trimmed and upper-cased, so "  ana " becomes "ANA", along
    // with its group and administrator flag.
    if (status == LoginStatus::Granted) {
        QCOMPARE(result.user, user.trimmed().toUpper());
        QCOMPARE(result.group,
                 result.user == u"ANA" ? QStringLiteral("ADMINISTRADORES") : QStringLiteral("CAIXAS"));
        QCOMPARE(result.administrator, result.user == u"ANA");
    }
}

void TestUserStore::invalidLimitDateIsRefusedAfterThePassword()
{
    Fixture f;
    // Index 1 is BOB, added after ANA; an impossible calendar date under a recomputed checksum
    // leaves the file usable, so only that login is affected.
    f.writeWithChecksum(
        withUserField(f.json(), 1, QStringLiteral("limitDate"), QStringLiteral("2026-02-30")));
    const UserStore store(f.path);
    QVERIFY2(store.usable(), qPrintable(store.problem()));
    // With the right password the bad date is reported; with a wrong one the result is
    // InvalidCredentials, so the date is looked at only after the password.
    const LoginCheck result = store.check(QStringLiteral("BOB"), bobPassword, QDate(2026, 1, 1));
    QCOMPARE(result.status, LoginStatus::InvalidLimitDate);
    QCOMPARE(refusalText(result), QStringLiteral("Acesso Negado!\r\rData limite inválida..."));
    QCOMPARE(store.check(QStringLiteral("BOB"), anaPassword, QDate(2026, 1, 1)).status,
             LoginStatus::InvalidCredentials);
}

void TestUserStore::tamperedOrUnreadableFileRefusesEveryLogin_data()
{
    QTest::addColumn<QString>("tampering");
    QTest::addColumn<QString>("problem"); // what the administrator reads of it, after the file's path
    const QString altered =
        QStringLiteral("a soma de verificação não confere: o arquivo foi alterado fora do sistema");
    const QString notUsers = QStringLiteral("não é um arquivo de usuários");
    // Each of these rows changes the content without recomputing the checksum, so each must read
    // as altered.
    QTest::newRow("the administrator's hash copied to another user") << "hash copied" << altered;
    QTest::newRow("a user moved to the administrators' group") << "group changed" << altered;
    QTest::newRow("administrator flag set") << "flag set" << altered;
    QTest::newRow("limit date removed") << "date removed" << altered;
    QTest::newRow("checksum removed") << "no checksum" << altered;
    // Here the checksum is recomputed, so only the store's check of the hash kind can refuse the
    // file.
    QTest::newRow("a weaker hash kind, checksum recomputed")
        << "weak hash" << QStringLiteral("há uma senha guardada de um tipo desconhecido");
    QTest::newRow("garbage") << "garbage" << notUsers;
    QTest::newRow("truncated") << "truncated" << notUsers;
    QTest::newRow("empty") << "empty" << notUsers;
    // The path exists but is a folder, so it cannot be read as a file.
    QTest::newRow("a folder where the file should be") << "folder" << QStringLiteral("não foi possível ler");
}

void TestUserStore::tamperedOrUnreadableFileRefusesEveryLogin()
{
    QFETCH(QString, tampering);
    Fixture f;
    const QJsonObject content = f.json();
    // users[0] is ANA, whose hash and group are the values copied onto BOB at index 1.
    const QJsonObject ana = content.value(u"users").toArray().at(0).toObject();
    // Only the weak-hash branch recomputes the checksum; the other JSON edits leave it stale, so
    // these rows show that it covers hashes, group, flag and date.
    if (tampering == u"hash copied")
        f.write(QJsonDocument(
                    withUserField(content, 1, QStringLiteral("passwordHash"), ana.value(u"passwordHash")))
                    .toJson());
    else if (tampering == u"group changed")
        f.write(
            QJsonDocument(withUserField(content, 1, QStringLiteral("group"), ana.value(u"group"))).toJson());
    else if (tampering == u"flag set")
        f.write(QJsonDocument(withUserField(content, 1, QStringLiteral("administrator"), true)).toJson());
    else if (tampering == u"date removed")
        f.write(QJsonDocument(withUserField(content, 1, QStringLiteral("limitDate"), QString())).toJson());
    else if (tampering == u"no checksum")
        f.write(QJsonDocument(QJsonObject(content)).toJson().replace("\"checksum\"", "\"checksun\""));
    else if (tampering == u"weak hash")
        f.writeWithChecksum(withUserField(content, 1, QStringLiteral("passwordHash"),
                                          QStringLiteral("$argon2i$v=19$m=8,t=1,p=1$c2FsdHNhbHQ$aGFzaA")));
    else if (tampering == u"garbage")
        f.write(QByteArray("\x00\xff\x13 not a user file", 20));
    else if (tampering == u"truncated")
        f.write(f.bytes().left(f.bytes().size() / 2));
    else if (tampering == u"empty")
        f.write({});
    else if (tampering == u"folder") {
        // The file is replaced by a folder of the same name.
        QVERIFY(QFile::remove(f.path));
        QVERIFY(QDir().mkdir(f.path));
    }
    // For the folder case bytes() cannot open the path and returns an empty array, and the final
    // comparison still holds.
    const QByteArray tampered = f.bytes();

    UserStore store(f.path);
    QVERIFY(store.fileExists());
    QVERIFY(!store.usable());
    QFETCH(QString, problem);
    // The path may come before or after the problem text, so both orders are accepted.
    QVERIFY2(store.problem().startsWith(f.path + QStringLiteral(": ") + problem) ||
                 store.problem().startsWith(problem + u' ' + f.path),
             qPrintable(store.problem()));
    // Even the right passwords of both users get FileUnusable, with an empty user and no
    // administrator flag.
    for (const auto& [user, password] : {std::pair{u"ANA", anaPassword}, std::pair{u"BOB", bobPassword}}) {
        const LoginCheck result = store.check(QString::fromUtf16(user), password, QDate(2026, 1, 1));
        QCOMPARE(result.status, LoginStatus::FileUnusable);
        QVERIFY(result.user.isEmpty());
        QVERIFY(!result.administrator);
        QVERIFY(refusalText(result).startsWith(u"Acesso Negado!"));
    }
    // On a refused file even the administrators' group gets level 0, unlike a usable store, where
    // it sees every item.
    QCOMPARE(store.rightLevel(QStringLiteral("ADMINISTRADORES"), QStringLiteral("Usuarios")), 0);
    // Nothing is built on a refused file, and it stays as it was for whoever looks into it.
    QCOMPARE(store.addUser(QStringLiteral("EVA"), QStringLiteral("CAIXAS"), QStringLiteral("x")),
             EditError::StoreUnusable);
    QVERIFY(!store.save());
    QCOMPARE(f.bytes(), tampered);
}

void TestUserStore::passwordNeverAppearsInTheHashOrTheFile()
{
    // Two hashes of one password must differ and both must be Argon2id.
    const QByteArray first = hashPassword(anaPassword);
    const QByteArray second = hashPassword(anaPassword);
    QVERIFY(first.startsWith("$argon2id$"));
    QVERIFY(first != second); // salted
    // The lowercased password verifies against the hash, matching the case-insensitive logins of
    // check().
    QVERIFY(verifyPassword(first, anaPassword.toLower()));
    QVERIFY(!verifyPassword(first, bobPassword));
    for (const QByteArray& hash : {first, second}) {
        // Neither the exact nor an upper-cased form of the password may appear in a hash.
        QVERIFY(!hash.contains(anaPassword.toUtf8()));
        QVERIFY(!hash.toUpper().contains(anaPassword.toUpper().toUtf8()));
    }
    Fixture f;
    // The whole file and each password are upper-cased before searching, so no case variant of
    // either may be stored.
    const QByteArray file = f.bytes().toUpper();
    for (const QString& password : {anaPassword, bobPassword})
        QVERIFY(!file.contains(password.toUpper().toUtf8()));
}

void TestUserStore::editsThatWouldBreakTheStoreAreRefused()
{
    Fixture f;
    UserStore store(f.path);
    // ANA is the only administrator, so removing her or moving her to CAIXAS without the flag is
    // refused.
    QCOMPARE(store.removeUser(QStringLiteral("ANA")), EditError::LastAdministrator);
    QCOMPARE(
        store.changeUser(QStringLiteral("ANA"), QStringLiteral("ANA"), QStringLiteral("CAIXAS"), false, {}),
        EditError::LastAdministrator);
    // CAIXAS still has BOB.
    QCOMPARE(store.removeGroup(QStringLiteral("CAIXAS")), EditError::GroupInUse);
    // Names compare after case folding, so "bob" duplicates BOB.
    QCOMPARE(store.addUser(QStringLiteral("bob"), QStringLiteral("CAIXAS"), QStringLiteral("x")),
             EditError::DuplicateName);
    QCOMPARE(store.addUser(QStringLiteral("EVA"), QStringLiteral("CAIXAS"), QStringLiteral("   ")),
             EditError::EmptyPassword);
    // A newline, an escape sequence and a 61-character name are refused; together with the next
    // line this puts the length limit at 60.
    for (const QString& name : {QStringLiteral("EVA\nADMIN"), QStringLiteral("EVA\x1b[2J"), QString(61, u'E')})
        QCOMPARE(store.addUser(name, QStringLiteral("CAIXAS"), QStringLiteral("x")), EditError::InvalidName);
    QCOMPARE(store.addUser(QString(60, u'E'), QStringLiteral("CAIXAS"), QStringLiteral("x")), EditError::None);
    // Group names refuse control characters too, a tab here.
    QCOMPARE(store.addGroup(QStringLiteral("GUICHE\t2")), EditError::InvalidName);
    // maxRightLevel + 1 is the first level refused.
    QCOMPARE(store.setRight(QStringLiteral("CAIXAS"), QStringLiteral("Caixas"), maxRightLevel + 1),
             EditError::LevelOutOfRange);

    // A renamed group takes its users along; an edited copy leaves the original alone.
    UserStore copy = store;
    // The rename, with level 0, moves BOB's group in the copy only: the copy is a separate value,
    // not a view of store.
    QCOMPARE(copy.changeGroup(QStringLiteral("CAIXAS"), QStringLiteral("Guiches"), 0), EditError::None);
    QCOMPARE(copy.user(QStringLiteral("BOB"))->group, QStringLiteral("GUICHES"));
    QCOMPARE(store.user(QStringLiteral("BOB"))->group, QStringLiteral("CAIXAS"));
    QVERIFY(store.group(QStringLiteral("CAIXAS")));

    // The copy is saved over the same path, so the reload sees both the renamed group and the new
    // password; "NOVA" matches "nova" because case is ignored.
    QCOMPARE(copy.setPassword(QStringLiteral("BOB"), QStringLiteral("nova")), EditError::None);
    QVERIFY(copy.save());
    const UserStore reloaded(f.path);
    QCOMPARE(reloaded.check(QStringLiteral("BOB"), QStringLiteral("NOVA"), QDate(2026, 1, 1)).group,
             QStringLiteral("GUICHES"));
    QCOMPARE(reloaded.check(QStringLiteral("BOB"), bobPassword, QDate(2026, 1, 1)).status,
             LoginStatus::InvalidCredentials);
}

void TestUserStore::noFileMeansFirstStart()
{
    QTemporaryDir dir;
    // A missing file leaves the store usable but with no users, so the ADMIN/ADMIN login is
    // refused.
    const UserStore store(dir.filePath(QString::fromUtf16(userFileName)));
    QVERIFY(!store.fileExists());
    QVERIFY(store.usable());
    QCOMPARE(store.check(QStringLiteral("ADMIN"), QStringLiteral("ADMIN"), QDate(2026, 1, 1)).status,
             LoginStatus::InvalidCredentials);
}

void TestUserStore::fullDiskKeepsTheOldFileAndFails()
{
    Fixture f;
    const QByteArray before = f.bytes();
    // The callback's return codes distinguish a refused edit (2), a save that worked (0) and a
    // save that failed (1); 64 bytes is far smaller than the fixture's file.
    const int outcome = orv::testing::runWithFileSizeLimit(64, [&f] {
        UserStore store(f.path);
        if (store.addUser(QStringLiteral("EVA"), QStringLiteral("CAIXAS"), QStringLiteral("senha")) !=
            EditError::None)
            return 2;
        return store.save() ? 0 : 1;
    });
    QCOMPARE(outcome, 1);
    // After the failed save, the old content is still there byte for byte.
    QCOMPARE(f.bytes(), before);
}

void TestUserStore::fileIsPrivateAndAnEndlessOneRefused()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromUtf16(userFileName));
    // Under umask 022 a plain new file would be 0644; expecting 0640 shows that save sets the mode
    // itself.
    const mode_t previous = umask(022);
    UserStore store(path);
    QCOMPARE(addAdministrator(store, QStringLiteral("ana"), anaPassword), EditError::None);
    const bool saved = store.save();
    // Restored before any check that could end the test early.
    umask(previous);
    QVERIFY(saved);
    struct stat created {};
    QCOMPARE(stat(QFile::encodeName(path).constData(), &created), 0);
    QCOMPARE(created.st_mode & 0777, mode_t(0640));

    QVERIFY(QFile::remove(path));
    // Through a symbolic link to /dev/zero the file never ends; the store must refuse it and name
    // the path in its problem.
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    const UserStore endless(path);
    QVERIFY(!endless.usable());
    QVERIFY2(endless.problem().contains(path), qPrintable(endless.problem()));
}

QTEST_GUILESS_MAIN(TestUserStore)
#include "tst_userstore.moc"
