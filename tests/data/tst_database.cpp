/*
 * Qt Test cases for the database layer. The pure helpers are checked on strings and error codes
 * alone: named-parameter parsing, script splitting, remote-name detection and lost-connection
 * meanings. Every other slot builds its own empty TestDatabase, creates the tables it needs and
 * drives Database's exec, query, queryOne and forEach against a Firebird engine, so no state
 * carries from one slot to the next. A second attachment from attachAnother, or a second process,
 * shows what has really been committed. WriteScope groups writes so they commit together, while an
 * exec outside any scope is visible to the other attachment as soon as it returns. Each slot
 * ending in _data adds rows that its twin slot reads with QFETCH, and QTest runs the twin once per
 * row.
 */
#include "TestDatabase.h"
#include "TestMoney.h"

#include "data/SchemaScript.h"
#include "data/SqlParameters.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <ibase.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>

using namespace orv;
using orv::test::money;
using orv::test::TestDatabase;

namespace {

// Most tests share this table, and its sizes matter below. The two NUMERIC scales drive the
// rounding cases, VARCHAR(30) drives the truncation case and CHAR(6) drives the padded results
// such as "AB    ".
void createSample(Database& db)
{
    db.exec(QStringLiteral("CREATE TABLE sample (id INTEGER NOT NULL PRIMARY KEY, amount NUMERIC(18,4), "
                           "cents NUMERIC(18,2), name VARCHAR(30), code CHAR(6), dia DATE, momento TIME, "
                           "carimbo TIMESTAMP)"));
}

} // namespace

// QTest runs these private slots in the order they are declared. A slot with a _data twin runs
// once for each row that twin adds.
class TestDatabaseLayer : public QObject
{
    Q_OBJECT

private slots:
    void namedParametersAreFoundOutsideLiteralsAndComments_data();
    void namedParametersAreFoundOutsideLiteralsAndComments();
    void scriptSplitting();
    void remoteDatabaseNames_data();
    void remoteDatabaseNames();
    void lostConnectionMeaningInPortuguese_data();
    void lostConnectionMeaningInPortuguese();

    void createRefusesAnExistingFile();
    void theLayersOwnTextsArePortuguese();
    void anEndAtOnceRunsNoExitHandler();
    void typedValuesRoundTrip();
    void moneyRoundTripsExactly_data();
    void moneyRoundTripsExactly();
    void nullsAndRepeatedParameters();
    void valuesTheColumnsLayoutTakesOrTheServerConverts_data();
    void valuesTheColumnsLayoutTakesOrTheServerConverts();
    void everyKindTravelsThroughBothLayouts_data();
    void everyKindTravelsThroughBothLayouts();
    void aValueOrColumnOfNoKindIsRefusedInWords();
    void aTextTooLongForItsColumnIsRefused_data();
    void aTextTooLongForItsColumnIsRefused();
    void aNameBindsItsFirstValueWhateverItsCase();
    void aWriteReturningItsRowCommitsInAGroup();
    void statementsArePreparedOnceAndSurviveCommits();
    void anotherAttachmentSeesCommittedRowsAtOnce();
    void writeScopeCommitsTogetherOrNotAtAll();
    void aWriteWhoseCommitFailsIsUndone_data();
    void aWriteWhoseCommitFailsIsUndone();
    void duplicateKeyIsRecognisedAndCarriesServerText();
    void executeProcedureReturnsItsOutputs();
    void unboundParameterIsAnError();
    void aFailedRunLeavesTheStatementUsable();
    void anotherProcessSharesTheEmbeddedFile();
};

void TestDatabaseLayer::namedParametersAreFoundOutsideLiteralsAndComments_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("positional");
    QTest::addColumn<QStringList>("names");

    // Names come back lowercased, so :P_Data is listed as p_data, and each marker becomes a bare
    // question mark in the same place.
    QTest::newRow("plain") << "SELECT * FROM t WHERE a = :p_caixa AND b=:P_Data"
                           << "SELECT * FROM t WHERE a = ? AND b=?" << QStringList{"p_caixa", "p_data"};
    // A name used twice is listed twice, one entry per question mark, so the same value is bound
    // at both positions.
    QTest::newRow("repeated") << "UPDATE t SET a = :p1 WHERE b = :p1"
                              << "UPDATE t SET a = ? WHERE b = ?" << QStringList{"p1", "p1"};
    // The doubled quote in 'it''s :p_y' does not close the literal, so :p_y is still text and only
    // :p_z outside the quotes counts.
    QTest::newRow("inside literal") << "SELECT ':p_x', 'it''s :p_y' FROM t WHERE c = :p_z"
                                    << "SELECT ':p_x', 'it''s :p_y' FROM t WHERE c = ?" << QStringList{"p_z"};
    QTest::newRow("comments") << "SELECT a -- :p_no\nFROM t /* :p_no */ WHERE a = :p_yes"
                              << "SELECT a -- :p_no\nFROM t /* :p_no */ WHERE a = ?" << QStringList{"p_yes"};
    // The colons inside the quoted time are not markers, so the SQL is returned unchanged and the
    // name list is empty.
    QTest::newRow("time literal is not a parameter") << "SELECT '12:30:00' FROM t"
                                                     << "SELECT '12:30:00' FROM t" << QStringList{};
}

void TestDatabaseLayer::namedParametersAreFoundOutsideLiteralsAndComments()
{
    QFETCH(QString, sql);
    QFETCH(QString, positional);
    QFETCH(QStringList, names);
    // The parse returns the rewritten positional SQL together with the names in the order they
    // appear.
    const SqlParameters parsed = parseNamedParameters(sql);
    QCOMPARE(parsed.positionalSql, positional);
    QCOMPARE(parsed.names, names);
}

void TestDatabaseLayer::scriptSplitting()
{
    // Semicolons inside the header comment, the block comment and the 'a;b' literal do not split.
    // SET TERM swaps the terminator to ^ so the procedure keeps its inner "x = 1;", and the two
    // SET TERM lines are consumed rather than returned. The last statement has no terminator and
    // is still kept.
    const QString script = QStringLiteral("-- header; with a semicolon\n"
                                          "CREATE TABLE a (x INTEGER);\n"
                                          "/* block; comment */ INSERT INTO a VALUES (1);\n"
                                          "INSERT INTO b VALUES ('a;b');\n"
                                          "SET TERM ^ ;\n"
                                          "CREATE PROCEDURE p AS BEGIN x = 1; END^\n"
                                          "SET TERM ; ^\n"
                                          "DROP TABLE a;");
    const QStringList statements = splitSqlScript(script);
    // Five statements result: the header comment alone yields none, and the leading block comment
    // is dropped from the INSERT it precedes.
    QCOMPARE(statements, (QStringList{"CREATE TABLE a (x INTEGER)", "INSERT INTO a VALUES (1)",
                                      "INSERT INTO b VALUES ('a;b')",
                                      "CREATE PROCEDURE p AS BEGIN x = 1; END", "DROP TABLE a"}));
}

void TestDatabaseLayer::remoteDatabaseNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("remote");
    // Plain, relative and drive-letter paths are local, even though the drive letter puts a colon
    // in the name.
    QTest::newRow("plain path") << "/srv/orv/ORV.FDB" << false;
    QTest::newRow("relative path") << "ORV.FDB" << false;
    QTest::newRow("drive letter") << "C:\\Orv\\ORV.FDB" << false;
    // A host before the colon, with or without a /port, marks the name as remote.
    QTest::newRow("host") << "127.0.0.1:/srv/orv/ORV.FDB" << true;
    QTest::newRow("host and port") << "servidor/3051:/srv/orv/ORV.FDB" << true;
    // The name holds both a host colon and a drive colon, and it still counts as remote.
    QTest::newRow("host with windows path") << "servidor:C:\\Orv\\ORV.FDB" << true;
}

void TestDatabaseLayer::remoteDatabaseNames()
{
    QFETCH(QString, name);
    QFETCH(bool, remote);
    QCOMPARE(Database::isRemote(name), remote);
}

void TestDatabaseLayer::createRefusesAnExistingFile()
{
    // Content::Empty has already created the database file, so creating it again with the same
    // settings must throw.
    TestDatabase t(TestDatabase::Content::Empty);
    QVERIFY_THROWS_EXCEPTION(DatabaseError, Database::create(t.settings()));
}

// What the layer says of itself reaches cashiers and administrators as the error's own text.
void TestDatabaseLayer::theLayersOwnTextsArePortuguese()
{
    TestDatabase t(TestDatabase::Content::Empty);
    Database& db = t.db();
    createSample(db);
    // Runs the callable and returns the message of any DatabaseError it throws, or an empty string
    // otherwise, so a call that fails to throw shows up as a mismatch.
    auto messageOf = [](const std::function<void()>& run) {
        try {
            run();
        } catch (const DatabaseError& e) {
            return e.message();
        }
        return QString();
    };
    // The message for an existing database names the database from the same settings.
    QCOMPARE(messageOf([&] { Database::create(t.settings()); }),
             QStringLiteral("O banco de dados %1 já existe.").arg(t.settings().database));
    // The inner scope ends without its commit, so the outer group's commit must refuse the whole
    // group.
    QCOMPARE(messageOf([&] {
                 WriteScope group(db);
                 {
                     WriteScope part(db);
                     db.exec(QStringLiteral("INSERT INTO sample (id) VALUES (1)"));
                 } // given up without its commit
                 group.commit();
             }),
             QStringLiteral("Uma das gravações deste grupo falhou; nada foi gravado."));
    // A row must exist so that queryOne returns one whose missing column can be asked for.
    db.exec(QStringLiteral("INSERT INTO sample (id) VALUES (1)"));
    // Asking for a column the result lacks throws, and the message repeats the name as the caller
    // wrote it.
    QCOMPARE(messageOf([&] { db.queryOne(QStringLiteral("SELECT id FROM sample"))->value(u"nome"); }),
             QStringLiteral("A coluna nome não está no resultado"));
    // Once disconnected, a query throws instead of reaching the server.
    db.disconnect();
    QCOMPARE(messageOf([&] { db.query(QStringLiteral("SELECT id FROM sample")); }),
             QStringLiteral("A conexão com o banco de dados está fechada."));
    // Reconnecting leaves the attachment open again before t goes out of scope.
    db.reconnect();
}

// An engine that did not shut down leaves threads of its own: the process ends with the program's status and
// what it wrote, and none of the exit handlers runs beside those threads.
void TestDatabaseLayer::anEndAtOnceRunsNoExitHandler()
{
    // The pipe carries to the parent both the child's redirected stdout and anything an exit
    // handler writes.
    int output[2];
    QCOMPARE(::pipe(output), 0);
    // Static, so the capture-less lambda given to atexit, which takes a plain function pointer,
    // can still reach the descriptor.
    static int handlerOutput = -1;
    // Forking means endAtOnce ends only the child, leaving the test runner alive to check the
    // result.
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    // In the child the read end is closed and stdout is pointed at the pipe, so both outputs
    // arrive on one stream.
    if (child == 0) {
        ::close(output[0]);
        handlerOutput = output[1];
        ::dup2(output[1], STDOUT_FILENO);
        std::atexit([] { [[maybe_unused]] const auto n = ::write(handlerOutput, "handler", 7); });
        std::fputs("status kept", stdout); // left in the buffer
        // The test expects "status kept" and no "handler". So endAtOnce must flush the stdio
        // buffer and keep status 7, yet skip the atexit handler.
        endAtOnce(7);
    }
    ::close(output[1]);
    QByteArray written;
    char buffer[64];
    // Reads until end-of-file or an error and collects everything the child wrote.
    for (ssize_t n; (n = ::read(output[0], buffer, sizeof buffer)) > 0;)
        written.append(buffer, n);
    ::close(output[0]);
    int status = 0;
    // waitpid reaps the child. The status must show a normal exit with code 7, not a death by
    // signal.
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 7);
    QCOMPARE(written, QByteArray("status kept"));
}

void TestDatabaseLayer::typedValuesRoundTrip()
{
    TestDatabase t(TestDatabase::Content::Empty);
    Database& db = t.db();
    createSample(db);
    const QDate day(2026, 2, 28);
    // The half-second part of the time checks that milliseconds survive the trip.
    const QTime moment(23, 59, 58, 500);
    const QDateTime stamp(QDate(1900, 1, 1), QTime(0, 0, 1));
    db.exec(QStringLiteral("INSERT INTO sample (id, name, code, dia, momento, carimbo) "
                           "VALUES (:p_id, :p_name, :p_code, :p_day, :p_moment, :p_stamp)"),
            {{"p_id", 1},
             {"p_name", QStringLiteral("São João – Ação €")},
             {"p_code", "AB"},
             {"p_day", day},
             {"p_moment", moment},
             {"p_stamp", stamp}});
    const auto row = db.queryOne(QStringLiteral("SELECT * FROM sample WHERE id = :p_id"), {{"p_id", 1}});
    QVERIFY(row);
    // The INTEGER id column reads back as a 64-bit LongLong.
    QCOMPARE(row->value(u"ID").typeId(), QMetaType::LongLong);
    QCOMPARE(row->toString(u"name"), QStringLiteral("São João – Ação €"));
    QCOMPARE(row->toString(u"code"), QStringLiteral("AB    ")); // CHAR keeps its blanks, in characters
    QCOMPARE(row->toDate(u"dia"), day);
    QCOMPARE(row->toTime(u"momento"), moment);
    QCOMPARE(row->value(u"carimbo").toDateTime(), stamp);
    // amount was never inserted, so it reads back as NULL.
    QVERIFY(row->isNull(u"amount"));
}

void TestDatabaseLayer::moneyRoundTripsExactly_data()
{
    QTest::addColumn<Money>("sent");
    QTest::addColumn<Money>("fourDecimals");
    QTest::addColumn<Money>("twoDecimals");

    // Each value goes into both NUMERIC(18,4) and NUMERIC(18,2). fourDecimals is the exact
    // read-back, and twoDecimals is the server's rounding to cents: 0.0001 gives 0.00, 0.0050
    // gives 0.01 and -1234.5678 gives -1234.57.
    QTest::newRow("smallest unit") << money("0.0001") << money("0.0001") << money("0.00");
    QTest::newRow("half a cent rounds up on the server")
        << money("0.0050") << money("0.0050") << money("0.01");
    QTest::newRow("negative") << money("-1234.5678") << money("-1234.5678") << money("-1234.57");
    QTest::newRow("zero") << money("0") << money("0") << money("0");
    // Rounding the largest four-decimal value carries over to 100000000000000.00. That is
    // seventeen digits, which still fits NUMERIC(18,2).
    QTest::newRow("largest NUMERIC(18,4)")
        << money("99999999999999.9999") << money("99999999999999.9999") << money("100000000000000.00");
    QTest::newRow("billions") << money("1234567890123.45") << money("1234567890123.45")
                              << money("1234567890123.45");
}

void TestDatabaseLayer::moneyRoundTripsExactly()
{
    QFETCH(Money, sent);
    QFETCH(Money, fourDecimals);
    QFETCH(Money, twoDecimals);
    TestDatabase t(TestDatabase::Content::Empty);
    Database& db = t.db();
    createSample(db);
    db.exec(QStringLiteral("INSERT INTO sample (id, amount, cents) VALUES (1, :p_amount, :p_cents)"),
            {{"p_amount", sent}, {"p_cents", sent}});
    const auto row = db.queryOne(QStringLiteral("SELECT amount, cents FROM sample"));
    // The amount comes back as a Money value, not a double, which is what keeps it exact.
    QCOMPARE(row->value(u"amount").metaType(), QMetaType::fromType<Money>());
    QCOMPARE(row->toMoney(u"amount"), fourDecimals);
    QCOMPARE(row->toMoney(u"cents"), twoDecimals);
}

void TestDatabaseLayer::nullsAndRepeatedParameters()
{
    TestDatabase t(TestDatabase::Content::Empty);
    Database& db = t.db();
    createSample(db);
    db.exec(QStringLiteral(
                "INSERT INTO sample (id, amount, name, dia) VALUES (:p_id, :p_amount, :p_name, :p_day)"),
            {{"p_id", 7}, {"p_amount", sqlNull}, {"p_name", std::optional<QString>()}, {"p_day", QDate()}});
    const auto row =
        db.queryOne(QStringLiteral("SELECT * FROM sample WHERE id = :p_id OR id = :p_id + 0"), {{"p_id", 7}});
    QVERIFY(row);
    QVERIFY(row->isNull(u"amount"));
    QVERIFY(row->isNull(u"name"));
    QVERIFY(row->isNull(u"dia"));
    // Reading a NULL gives a default Money and a null QString, not an error.
    QCOMPARE(row->toMoney(u"amount"), Money());
    QCOMPARE(row->toString(u"name"), QString());
}

// A statement's parameters keep the form the server described when it was prepared; a value of another type
// (or a text longer than its column) is sent as it is, and the server converts it as it always has.
void TestDatabaseLayer::valuesTheColumnsLayoutTakesOrTheServerConverts_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<SqlValue>("value");
    QTest::addColumn<SqlValue>("stored");

    // Builds a Money inside a QVariant for the SqlValue cells of a row.
    const auto m = [](const char* text) { return QVariant::fromValue(money(text)); };
    QTest::newRow("whole number into an integer") << "n" << SqlValue(qint64(42)) << SqlValue(qint64(42));
    // The text "42" is sent unchanged, and the server converts it to the integer 42.
    QTest::newRow("text into an integer") << "n" << SqlValue(QStringLiteral("42")) << SqlValue(qint64(42));
    QTest::newRow("whole number into a NUMERIC(18,2)") << "cents" << SqlValue(qint64(12)) << m("12.00");
    // The server rounds 1.2345 to 1.23 for a scale of two.
    QTest::newRow("amount into a NUMERIC(18,2)") << "cents" << m("1.2345") << m("1.23");
    QTest::newRow("large whole number into a BIGINT")
        << "big" << SqlValue(qint64(4000000000000000000)) << SqlValue(qint64(4000000000000000000));
    // The text "7.5" is stored at scale four and reads back as 7.5000.
    QTest::newRow("text into an amount") << "amount" << SqlValue(QStringLiteral("7.5")) << m("7.5000");
    QTest::newRow("accented text filling its column")
        << "name" << SqlValue(QStringLiteral("ÇÃOÉÍÚçãoé")) << SqlValue(QStringLiteral("ÇÃOÉÍÚçãoé"));
    QTest::newRow("empty text") << "name" << SqlValue(QStringLiteral("")) << SqlValue(QStringLiteral(""));
    // CHAR(6) pads "AB" with four blanks.
    QTest::newRow("short text into a CHAR")
        << "code" << SqlValue(QStringLiteral("AB")) << SqlValue(QStringLiteral("AB    "));
    // The integer 123 sent to a VARCHAR is stored as the text "123".
    QTest::newRow("whole number into a text")
        << "name" << SqlValue(qint64(123)) << SqlValue(QStringLiteral("123"));
    QTest::newRow("text into a date")
        << "dia" << SqlValue(QStringLiteral("2026-12-01")) << SqlValue(QDate(2026, 12, 1));
    // A bare date sent to a TIMESTAMP is stored at midnight.
    QTest::newRow("date into a timestamp")
        << "carimbo" << SqlValue(QDate(2026, 12, 1)) << SqlValue(QDateTime(QDate(2026, 12, 1), QTime(0, 0)));
    QTest::newRow("text into a time")
        << "momento" << SqlValue(QStringLiteral("10:30:15")) << SqlValue(QTime(10, 30, 15));
    QTest::newRow("truth into a boolean") << "flag" << SqlValue(true) << SqlValue(true);
    QTest::newRow("fraction into a double") << "real" << SqlValue(2.5) << SqlValue(2.5);
    // The integer 3 reads back as the double 3.0 because the column gives the type.
    QTest::newRow("whole number into a double") << "real" << SqlValue(qint64(3)) << SqlValue(3.0);
}

void TestDatabaseLayer::valuesTheColumnsLayoutTakesOrTheServerConverts()
{
    QFETCH(QString, column);
    QFETCH(SqlValue, value);
    QFETCH(SqlValue, stored);
    TestDatabase t(TestDatabase::Content::Empty);
    Database& db = t.db();
    createSample(db);
    // Adds the integer, bigint, boolean and double columns these rows need. The double column is
    // created with the quoted name REAL.
    db.exec(QStringLiteral("ALTER TABLE sample ADD n INTEGER, ADD big BIGINT, ADD flag BOOLEAN, "
                           "ADD \"REAL\" DOUBLE PRECISION"));
    // The row key "real" is swapped for the quoted name so the INSERT names the column created
    // above. The read at 339 still finds it by "real".
    const QString insert = QStringLiteral("INSERT INTO sample (id, %1) VALUES (:p_id, :p_value)")
                               .arg(column == u"real" ? QStringLiteral("\"REAL\"") : column);
    // The first run fixes the statement's layout; the second sends the value under test through it.
    db.exec(insert, {{"p_id", 1}, {"p_value", sqlNull}});
    // The row id differs from the first run so the primary key does not collide.
    db.exec(insert, {{"p_id", 2}, {"p_value", value}});
    const auto row = db.queryOne(QStringLiteral("SELECT * FROM sample WHERE id = 2"));
    QVERIFY(row);
    // Reads the column by the row's name and compares it with the expected stored value.
    QCOMPARE(row->value(column), stored);
}

// Each kind of value, bound through the statement's fixed layout and through the message typed by its values
// (a key given as text does not take the fixed layout, so the whole message goes the other way), then read
// back in the type the column gives.
void TestDatabaseLayer::everyKindTravelsThroughBothLayouts_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<SqlValue>("value");
    QTest::addColumn<SqlValue>("stored");

    const auto m = [](const char* text) { return QVariant::fromValue(money(text)); };
    const auto whole = [](qint64 n) { return SqlValue(n); };
    // Each integer kind is tested at an edge of its width: the SMALLINT minimum, the INTEGER
    // maximum and the qint64 minimum for BIGINT.
    QTest::newRow("SMALLINT") << "s" << whole(-32768) << whole(-32768);
    QTest::newRow("INTEGER") << "n" << whole(2147483647) << whole(2147483647);
    QTest::newRow("BIGINT") << "big" << whole(std::numeric_limits<qint64>::min())
                            << whole(std::numeric_limits<qint64>::min());
    QTest::newRow("amount in a NUMERIC(18,4)") << "amount" << m("-1234.5678") << m("-1234.5678");
    QTest::newRow("amount rounded by the server to a NUMERIC(18,2)") << "cents" << m("0.0050") << m("0.01");
    // Scaled by 100 for storage, -1234567.89 is -123456789, which fits in 32 bits; likewise 99.99
    // is 9999 for the SMALLINT case.
    QTest::newRow("amount in a NUMERIC(9,2), an INTEGER underneath")
        << "mid" << m("-1234567.89") << m("-1234567.89");
    QTest::newRow("amount in a NUMERIC(4,2), a SMALLINT underneath") << "tiny" << m("99.99") << m("99.99");
    QTest::newRow("whole number into an amount") << "amount" << whole(12) << m("12");
    QTest::newRow("DOUBLE PRECISION") << "dbl" << SqlValue(-2.5e-7) << SqlValue(-2.5e-7);
    // 0.375 is three eighths, exact in single precision, so reading it back as a double loses
    // nothing.
    QTest::newRow("FLOAT, read as a double") << "f" << SqlValue(0.375) << SqlValue(0.375);
    QTest::newRow("accented text in a VARCHAR") << "name" << SqlValue(QStringLiteral("São João – Ação €"))
                                                << SqlValue(QStringLiteral("São João – Ação €"));
    QTest::newRow("empty text") << "name" << SqlValue(QString()) << SqlValue(QString());
    // "ç1" is two characters and is padded to six, so the padding counts characters, not bytes.
    QTest::newRow("text in a CHAR, padded")
        << "code" << SqlValue(QStringLiteral("ç1")) << SqlValue(QStringLiteral("ç1    "));
    QTest::newRow("date") << "dia" << SqlValue(QDate(2026, 2, 28)) << SqlValue(QDate(2026, 2, 28));
    QTest::newRow("date before the engine's first day")
        << "dia" << SqlValue(QDate(1800, 1, 1)) << SqlValue(QDate(1800, 1, 1));
    QTest::newRow("time to the millisecond")
        << "momento" << SqlValue(QTime(23, 59, 58, 501)) << SqlValue(QTime(23, 59, 58, 501));
    QTest::newRow("timestamp") << "carimbo" << SqlValue(QDateTime(QDate(1900, 1, 1), QTime(0, 0, 1, 2)))
                               << SqlValue(QDateTime(QDate(1900, 1, 1), QTime(0, 0, 1, 2)));
    QTest::newRow("true") << "flag" << SqlValue(true) << SqlValue(true);
    QTest::newRow("false") << "flag" << SqlValue(false) << SqlValue(false);
    QTest::newRow("null amount") << "amount" << SqlValue() << SqlValue();
    QTest::newRow("null text") << "name" << SqlValue() << SqlValue();
    QTest::newRow("null timestamp") << "carimbo" << SqlValue() << SqlValue();
    // Only a NULL is tried for the BLOB, because reading a non-null BLOB is refused, as the next
    // test shows.
    QTest::newRow("null BLOB") << "memo" << SqlValue() << SqlValue();
}

void TestDatabaseLayer::everyKindTravelsThroughBothLayouts()
{
    QFETCH(QString, column);
    QFETCH(SqlValue, value);
    QFETCH(SqlValue, stored);
    TestDatabase t(TestDatabase::Content::Empty);
    Database& db = t.db();
    // One column per kind of value, each read back by the row's column name.
    db.exec(
        QStringLiteral("CREATE TABLE kinds (id INTEGER NOT NULL PRIMARY KEY, s SMALLINT, n INTEGER, "
                       "big BIGINT, amount NUMERIC(18,4), cents NUMERIC(18,2), mid NUMERIC(9,2), "
                       "tiny NUMERIC(4,2), dbl DOUBLE PRECISION, f FLOAT, name VARCHAR(30), code CHAR(6), "
                       "dia DATE, momento TIME, carimbo TIMESTAMP, flag BOOLEAN, memo BLOB SUB_TYPE TEXT)"));
    const QString insert = QStringLiteral("INSERT INTO kinds (id, %1) VALUES (:p_id, :p_value)").arg(column);
    const QString select = QStringLiteral("SELECT %1 FROM kinds WHERE id = :p_id").arg(column);
    // Runs twice. The integer id 1 lets the message take the fixed layout, while the text id "2"
    // sends the whole message typed by its values. The two ids also keep the inserts from
    // colliding.
    for (const SqlValue& id : {SqlValue(qint64(1)), SqlValue(QStringLiteral("2"))}) {
        db.exec(insert, {{"p_id", id}, {"p_value", value}});
        const auto row = db.queryOne(select, {{"p_id", id}});
        QVERIFY(row);
        // Read by position, since the SELECT names only that column.
        QCOMPARE(row->value(0), stored);
        // The type is checked as well, so a value that merely converts equal still fails.
        QCOMPARE(row->value(0).metaType(), stored.metaType());
    }
}

// What the program can neither send nor read is refused in its words, naming the parameter or the column.
void TestDatabaseLayer::aValueOrColumnOfNoKindIsRefusedInWords()
{
    TestDatabase t(TestDatabase::Content::Empty);
    Database& db = t.db();
    db.exec(QStringLiteral("CREATE TABLE notes (id INTEGER NOT NULL PRIMARY KEY, memo BLOB SUB_TYPE TEXT)"));
    const QString insert = QStringLiteral("INSERT INTO notes (id, memo) VALUES (:p_id, :p_memo)");
    try {
        // A QStringList has no SQL type. The refusal names the parameter, colon included.
        db.exec(insert, {{"p_id", 1}, {"p_memo", SqlValue(QStringList{QStringLiteral("x")})}});
        QFAIL("a list was sent");
    } catch (const DatabaseError& e) {
        QCOMPARE(e.message(), QStringLiteral("O parâmetro :p_memo tem um tipo que não pode ser enviado"));
    }
    db.exec(insert, {{"p_id", 2}, {"p_memo", QStringLiteral("texto longo")}}); // the server makes the BLOB
    try {
        // The query is refused as soon as its result includes the BLOB column, which is named in
        // upper case.
        db.query(QStringLiteral("SELECT id, memo FROM notes"));
        QFAIL("a BLOB was read");
    } catch (const DatabaseError& e) {
        QCOMPARE(e.message(), QStringLiteral("A coluna MEMO tem um tipo que o programa não lê"));
    }
}

void TestDatabaseLayer::aTextTooLongForItsColumnIsRefused_data()
{
    QTest::addColumn<QString>("text");
    // Thirty-one characters against VARCHAR(30). The accented case still fits the column's bytes,
    // so the refusal counts characters.
    QTest::newRow("31 letters") << QString(31, u'a');
    QTest::newRow("31 accented letters, within the column's bytes") << QString(31, u'ç');
}

void TestDatabaseLayer::aTextTooLongForItsColumnIsRefused()
{
    QFETCH(QString, text);
    TestDatabase t(TestDatabase::Content::Empty);
    Database& db = t.db();
    createSample(db);
    const QString insert = QStringLiteral("INSERT INTO sample (id, name) VALUES (:p_id, :p_name)");
    // The first insert fills the column with exactly thirty accented letters and succeeds, which
    // also fixes the statement's layout before the long text goes through it.
    db.exec(insert, {{"p_id", 1}, {"p_name", QString(30, u'ç')}});
    try {
        db.exec(insert, {{"p_id", 2}, {"p_name", text}});
        QFAIL("a text longer than its column was stored");
    } catch (const DatabaseError& e) {
        // The server's own text must mention truncation; QVERIFY2 prints it if it does not.
        QVERIFY2(e.serverText().contains(QStringLiteral("truncation")), qPrintable(e.serverText()));
    }
    // Row 1 keeps its thirty letters and row 2 is absent, so the failed insert stored nothing and
    // disturbed nothing already stored.
    QCOMPARE(db.queryOne(QStringLiteral("SELECT name FROM sample WHERE id = 1"))->toString(u"name"),
             QString(30, u'ç'));
    QVERIFY(!db.queryOne(QStringLiteral("SELECT name FROM sample WHERE id = 2")));
}

void TestDatabaseLayer::aNameBindsItsFirstValueWhateverItsCase()
{
    TestDatabase t(TestDatabase::Content::Empty);
    Database& db = t.db();
    createSample(db);
    // :P_Name and :p_name both parse to p_name, so both take the same value.
    const QString insert =
        QStringLiteral("INSERT INTO sample (id, name, code) VALUES (:p_id, :P_Name, :p_name)");
    // When names differ only in case, the first in list order wins: P_ID gives 1, not the later
    // p_id's 2, and p_name gives "first", not P_NAME's "second". The extra name "unused" raises no
    // error.
    db.exec(insert, {{"unused", 9}, {"P_ID", 1}, {"p_name", "first"}, {"p_id", 2}, {"P_NAME", "second"}});
    const auto row = db.queryOne(QStringLiteral("SELECT * FROM sample"));
    QCOMPARE(row->toInt(u"id"), qint64(1));
    QCOMPARE(row->toString(u"name"), QStringLiteral("first"));
    // "first" has five letters and CHAR(6) pads it to six.
    QCOMPARE(row->toString(u"code"), QStringLiteral("first "));
    // Column lookup ignores case.
    QCOMPARE(row->toString(u"CODE"), QStringLiteral("first "));
}

// A write with RETURNING read as a query, inside a group: the row comes back and the group commits it.
void TestDatabaseLayer::aWriteReturningItsRowCommitsInAGroup()
{
    TestDatabase t(TestDatabase::Content::Empty);
    Database& db = t.db();
    createSample(db);
    // A second attachment confirms that the group's commit really happened.
    auto other = t.attachAnother();
    std::optional<Row> written;
    {
        WriteScope scope(db);
        // Read as a query, the INSERT's RETURNING clause yields a row inside the open scope.
        written = db.queryOne(QStringLiteral("INSERT INTO sample (id, cents) VALUES (:p_id, :p_cents) "
                                             "RETURNING id, cents, name"),
                              {{"p_id", 5}, {"p_cents", money("2.345")}});
        scope.commit();
    }
    QVERIFY(written);
    // The returned column names come back in upper case, as the server describes them.
    QCOMPARE(written->columns().names(), (QStringList{"ID", "CENTS", "NAME"}));
    // RETURNING gives the stored value: 2.345 rounded to cents is 2.35.
    QCOMPARE(written->toMoney(u"cents"), money("2.35"));
    QVERIFY(written->isNull(u"name"));
    // After the scope commits, the other attachment reads the same rounded amount.
    QCOMPARE(other->queryOne(QStringLiteral("SELECT cents FROM sample WHERE id = 5"))->toMoney(u"cents"),
             money("2.35"));
    // An update of no row answers nulls.
    const auto none = db.queryOne(QStringLiteral("UPDATE sample SET cents = 1 WHERE id = 6 RETURNING id"));
    QVERIFY(none && none->isNull(u"id"));
    db.rollback();
}

void TestDatabaseLayer::statementsArePreparedOnceAndSurviveCommits()
{
    TestDatabase t(TestDatabase::Content::Empty);
    Database& db = t.db();
    createSample(db);
    const QString insert = QStringLiteral("INSERT INTO sample (id) VALUES (:p_id)");
    const QString next = QStringLiteral("SELECT MAX(id) + 1 AS proximo FROM sample");
    // Counted before the loop, so only the statements this loop prepares are measured.
    const int before = db.preparedStatementCount();
    for (int i = 1; i <= 50; ++i) {
        const auto row = db.queryOne(next);
        // On an empty table MAX(id) + 1 is NULL, so value_or supplies 1. After inserting i, the
        // next round reads i + 1.
        QCOMPARE(row->optInt(u"proximo").value_or(1), qint64(i));
        db.exec(insert, {{"p_id", i}}); // commits: the prepared SELECT must keep working afterwards
    }
    // Two SQL texts, each run fifty times, add exactly two prepared statements.
    QCOMPARE(db.preparedStatementCount(), before + 2);
    // exec returns the number of rows touched: ids 46 to 50 give 5.
    QCOMPARE(db.exec(QStringLiteral("UPDATE sample SET name = 'x' WHERE id > :p_id"), {{"p_id", 45}}),
             qint64(5));
    // No row 99 exists, so nothing is deleted and the count is 0.
    QCOMPARE(db.exec(QStringLiteral("DELETE FROM sample WHERE id = :p_id"), {{"p_id", 99}}), qint64(0));
}

void TestDatabaseLayer::anotherAttachmentSeesCommittedRowsAtOnce()
{
    TestDatabase t(TestDatabase::Content::Empty);
    createSample(t.db());
    auto other = t.attachAnother();
    const QString next = QStringLiteral("SELECT MAX(id) AS maximo FROM sample");
    QVERIFY(other->queryOne(next)->isNull(u"maximo")); // opens the other station's transaction
    // Each insert commits on its own, and the other attachment sees it on its next read.
    for (int i = 1; i <= 3; ++i) {
        t.db().exec(QStringLiteral("INSERT INTO sample (id) VALUES (:p_id)"), {{"p_id", i}});
        QCOMPARE(other->queryOne(next)->toInt(u"maximo"), qint64(i));
        QVERIFY(other->inTransaction()); // same read-committed transaction, no restart needed
    }
    // A write that is not committed yet stays invisible to the other station.
    {
        WriteScope scope(t.db());
        t.db().exec(QStringLiteral("INSERT INTO sample (id) VALUES (99)"));
        // The uncommitted row 99 is hidden, so the maximum stays at 3.
        QCOMPARE(other->queryOne(next)->toInt(u"maximo"), qint64(3));
        scope.commit();
    }
    // Once the scope commits, the other attachment sees 99 without reopening anything.
    QCOMPARE(other->queryOne(next)->toInt(u"maximo"), qint64(99));
}

void TestDatabaseLayer::aWriteWhoseCommitFailsIsUndone_data()
{
    QTest::addColumn<bool>("grouped");
    QTest::newRow("a single write") << false;
    QTest::newRow("a write group") << true;
}

void TestDatabaseLayer::aWriteWhoseCommitFailsIsUndone()
{
    QFETCH(bool, grouped);
    TestDatabase t(TestDatabase::Content::Empty);
    Database& db = t.db();
    createSample(db);
    // The exception and the commit trigger make any commit fail while row 13 exists, even though
    // the insert itself succeeds.
    db.exec(QStringLiteral("CREATE EXCEPTION ex_refused 'refused'"));
    db.exec(QStringLiteral("CREATE TRIGGER tg_refuse ON TRANSACTION COMMIT AS BEGIN "
                           "IF (EXISTS(SELECT 1 FROM sample WHERE id = 13)) THEN EXCEPTION ex_refused; END"));
    const QString insert = QStringLiteral("INSERT INTO sample (id) VALUES (:p_id)");

    if (grouped) {
        WriteScope scope(db);
        db.exec(insert, {{"p_id", 12}});
        db.exec(insert, {{"p_id", 13}});
        // Row 12 is valid, but it shares the commit that the trigger refuses.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, scope.commit());
    } else {
        // Alone, the insert fails at its own commit, so exec throws.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, db.exec(insert, {{"p_id", 13}}));
    }
    // The refused rows must not ride along with the next write's commit.
    db.exec(insert, {{"p_id", 1}});
    // A fresh attachment sees only committed rows. A count of 1 with maximum 1 means rows 12 and
    // 13 are gone, row 12 included in the grouped case.
    auto other = t.attachAnother();
    const Row stored = *other->queryOne(QStringLiteral("SELECT COUNT(*) AS n, MAX(id) AS id FROM sample"));
    QCOMPARE(stored.toInt(u"n"), qint64(1));
    QCOMPARE(stored.toInt(u"id"), qint64(1));
}

void TestDatabaseLayer::writeScopeCommitsTogetherOrNotAtAll()
{
    TestDatabase t(TestDatabase::Content::Empty);
    Database& db = t.db();
    createSample(db);
    auto other = t.attachAnother();
    const QString count = QStringLiteral("SELECT COUNT(*) AS n FROM sample");
    const QString insert = QStringLiteral("INSERT INTO sample (id) VALUES (:p_id)");

    // The duplicate throws inside the scope, and the scope unwinds without its commit, so the
    // first insert of id 1 is discarded too.
    try {
        WriteScope scope(db);
        db.exec(insert, {{"p_id", 1}});
        db.exec(insert, {{"p_id", 1}}); // duplicate key
        scope.commit();
        QFAIL("the duplicate key was accepted");
    } catch (const DatabaseError&) {
    }
    // Zero on our own attachment as well, so the first row was undone, not merely left
    // uncommitted.
    QCOMPARE(db.queryOne(count)->toInt(u"n"), qint64(0));
    QCOMPARE(other->queryOne(count)->toInt(u"n"), qint64(0));

    {
        WriteScope scope(db);
        db.exec(insert, {{"p_id", 1}});
        db.exec(insert, {{"p_id", 2}});
        scope.commit();
    }
    // Both rows of the committed scope appear together to the other attachment.
    QCOMPARE(other->queryOne(count)->toInt(u"n"), qint64(2));

    // A failure caught inside the scope must not let the rest commit as if whole.
    WriteScope scope(db);
    db.exec(insert, {{"p_id", 3}});
    // The duplicate's error is caught right here, so the scope itself is never unwound.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, db.exec(insert, {{"p_id", 3}}));
    // Commit still refuses, because one write in the group failed.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, scope.commit());
    // The count stays at 2, so row 3 was not stored.
    QCOMPARE(other->queryOne(count)->toInt(u"n"), qint64(2));
}

void TestDatabaseLayer::duplicateKeyIsRecognisedAndCarriesServerText()
{
    TestDatabase t(TestDatabase::Content::Empty);
    Database& db = t.db();
    createSample(db);
    db.exec(QStringLiteral("INSERT INTO sample (id) VALUES (1)"));
    try {
        db.exec(QStringLiteral("INSERT INTO sample (id) VALUES (1)"));
        QFAIL("no error");
    } catch (const DatabaseError& e) {
        // The error is recognised as a unique-key violation; the server's text names the table and
        // where() holds the statement.
        QVERIFY(e.isUniqueViolation());
        QVERIFY2(e.serverText().contains(QStringLiteral("SAMPLE")), qPrintable(e.serverText()));
        QVERIFY(e.where().contains(QStringLiteral("INSERT INTO sample")));
    }
    try {
        db.query(QStringLiteral("SELECT nothing FROM sample"));
        QFAIL("no error");
    } catch (const DatabaseError& e) {
        // A missing column is a different error, and the server's text names that column in upper
        // case.
        QVERIFY(!e.isUniqueViolation());
        QVERIFY2(e.serverText().contains(QStringLiteral("NOTHING")), qPrintable(e.serverText()));
    }
}

void TestDatabaseLayer::executeProcedureReturnsItsOutputs()
{
    TestDatabase t(TestDatabase::Content::Empty);
    Database& db = t.db();
    // The script changes the terminator so the procedure body's semicolons stay inside one
    // statement.
    runSqlScript(
        db, QStringLiteral("SET TERM ^ ;\n"
                           "CREATE PROCEDURE halves (p_valor NUMERIC(18,4)) RETURNS (r_metade NUMERIC(18,4), "
                           "r_qtd INTEGER) AS BEGIN r_metade = p_valor / 2; r_qtd = 2; SUSPEND; END^\n"
                           "SET TERM ; ^\n"));
    // EXECUTE PROCEDURE read with queryOne returns the outputs as one row: 10.0002 / 2 gives
    // 5.0001 at scale four.
    const auto executed =
        db.queryOne(QStringLiteral("EXECUTE PROCEDURE halves(:p_valor)"), {{"p_valor", money("10.0002")}});
    QVERIFY(executed);
    // Output names match whatever their case: R_METADE here, r_qtd below.
    QCOMPARE(executed->toMoney(u"R_METADE"), money("5.0001"));
    QCOMPARE(executed->toInt(u"r_qtd"), qint64(2));
    // The SUSPEND makes the procedure selectable as well, and 3 / 2 gives 1.5.
    const auto selected =
        db.queryOne(QStringLiteral("SELECT * FROM halves(:p_valor)"), {{"p_valor", money("3")}});
    QCOMPARE(selected->toMoney(u"r_metade"), money("1.5"));
}

void TestDatabaseLayer::unboundParameterIsAnError()
{
    TestDatabase t(TestDatabase::Content::Empty);
    createSample(t.db());
    // :p_name has no value, so the query throws instead of binding a NULL.
    QVERIFY_THROWS_EXCEPTION(DatabaseError,
                             t.db().query(QStringLiteral("SELECT * FROM sample WHERE id = :p_id "
                                                         "AND name = :p_name"),
                                          {{"p_id", 1}}));
}

// A reader that gives up half-way, or a value that cannot be sent, must leave the prepared statement, its
// cursor and the transaction fit for the next run.
void TestDatabaseLayer::aFailedRunLeavesTheStatementUsable()
{
    TestDatabase t(TestDatabase::Content::Empty);
    Database& db = t.db();
    createSample(db);
    // Three rows, ids 1 to 3, for the reads that follow.
    for (int id = 1; id <= 3; ++id)
        db.exec(QStringLiteral("INSERT INTO sample (id, name) VALUES (:p_id, :p_name)"),
                {{"p_id", id}, {"p_name", QStringLiteral("nome %1").arg(id)}});

    const QString select = QStringLiteral("SELECT id FROM sample WHERE id >= :p_id ORDER BY id");
    // The reader throws on the first row. The std::runtime_error reaches the caller as it is, not
    // wrapped in a DatabaseError.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, db.forEach(select, {{"p_id", 1}}, [](const Row&) {
        throw std::runtime_error("reader gave up");
    }));
    // The same prepared SELECT runs again and returns all three rows.
    QCOMPARE(db.query(select, {{"p_id", 1}}).size(), 3);

    // A value that cannot be sent fails before the run.
    QVERIFY_THROWS_EXCEPTION(DatabaseError,
                             db.query(select, {{"p_id", SqlValue(QStringList{QStringLiteral("x")})}}));
    // The same statement then runs normally: ids from 2 give two rows.
    QCOMPARE(db.query(select, {{"p_id", 2}}).size(), 2);
    // A write after both failures still commits and can be read back.
    db.exec(QStringLiteral("UPDATE sample SET name = :p_name WHERE id = :p_id"),
            {{"p_id", 3}, {"p_name", QStringLiteral("outro")}});
    QCOMPARE(db.queryOne(QStringLiteral("SELECT name FROM sample WHERE id = 3"))->toString(u"name"),
             QStringLiteral("outro"));
}

void TestDatabaseLayer::anotherProcessSharesTheEmbeddedFile()
{
    // The test is skipped where the isql-fb tool cannot be found on the path.
    const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    if (isql.isEmpty())
        QSKIP("isql-fb is not installed");
    TestDatabase t(TestDatabase::Content::Empty);
    createSample(t.db());
    t.db().exec(QStringLiteral("INSERT INTO sample (id, name) VALUES (1, 'first station')"));
    QVERIFY(t.db().queryOne(QStringLiteral("SELECT COUNT(*) AS n FROM sample"))); // keep this attachment busy

    QProcess other; // inherits FIREBIRD, so it runs the same engine configuration
    // isql runs quietly as SYSDBA on the same database file.
    other.start(isql, {QStringLiteral("-q"), QStringLiteral("-u"), QStringLiteral("SYSDBA"), t.path()});
    QVERIFY(other.waitForStarted());
    // The second process commits row 2, then reads row 1, which the first attachment committed.
    other.write("INSERT INTO sample (id, name) VALUES (2, 'second process'); COMMIT;\n"
                "SELECT name FROM sample WHERE id = 1;\n");
    // Closing stdin ends isql's input, so it exits after the last statement.
    other.closeWriteChannel();
    // Waits up to sixty seconds for isql to finish.
    QVERIFY(other.waitForFinished(60000));
    // Standard output and error are joined so that any failure message shows what isql printed.
    const QString output = QString::fromUtf8(other.readAllStandardOutput() + other.readAllStandardError());
    QVERIFY2(output.contains(QStringLiteral("first station")), qPrintable(output));
    // The first attachment reads the row the other process committed.
    const auto row = t.db().queryOne(QStringLiteral("SELECT name FROM sample WHERE id = 2"));
    QVERIFY(row);
    QCOMPARE(row->toString(u"name"), QStringLiteral("second process"));
}

void TestDatabaseLayer::lostConnectionMeaningInPortuguese_data()
{
    QTest::addColumn<QList<qint64>>("codes");
    QTest::addColumn<QString>("meaning");
    // Each row is a list of status codes and the expected meaning. The first code with a known
    // meaning decides it, so the network error after the write error is ignored.
    QTest::newRow("read error") << QList<qint64>{isc_net_read_err}
                                << "Erro ao ler dados da conexão com o servidor.";
    QTest::newRow("write error, then the network's") << QList<qint64>{isc_net_write_err, isc_network_error}
                                                     << "Erro ao enviar dados pela conexão com o servidor.";
    QTest::newRow("shut down by the server")
        << QList<qint64>{isc_att_shutdown} << "A conexão foi encerrada pelo servidor.";
    // An unknown code is skipped, and the known one after it supplies the meaning.
    QTest::newRow("unknown code, then a known one")
        << QList<qint64>{isc_random, isc_lost_db_connection} << "A conexão com o banco de dados caiu.";
    // With no known code at all, the result is an empty string.
    QTest::newRow("no known code") << QList<qint64>{isc_random} << "";
}

void TestDatabaseLayer::lostConnectionMeaningInPortuguese()
{
    QFETCH(QList<qint64>, codes);
    QFETCH(QString, meaning);
    QCOMPARE(connectionLostMeaning(codes), meaning);
}

// Runs the tests with a non-GUI application. The moc include is needed because a Q_OBJECT class is
// declared in this .cpp file.
QTEST_GUILESS_MAIN(TestDatabaseLayer)
#include "tst_database.moc"
