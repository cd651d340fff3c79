// The journal: the canonical text of every event kind against fixed vectors (tests/data/journal), values in
// canonical form, the station key's file, and chains appended by one attachment and by several at once.

#include "JournalChains.h"
#include "TestDatabase.h"
#include "common/Clock.h"
#include "data/Journal.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimeZone>

#include <atomic>
#include <latch>
#include <limits>
#include <optional>
#include <thread>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace orv;
using namespace orv::journal;
using namespace Qt::StringLiterals;

// Registers Body with Qt's meta-type system so that QTest::addColumn<Body> and QFETCH in
// eventText_data and checkEventText can carry whole event bodies as row data.
Q_DECLARE_METATYPE(orv::journal::Body)

namespace {

// The first two test keys of RFC 8032 (seed, public key).
const QByteArray seedHex = "9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60";
// The public key that seedHex must derive to. checkEventText checks the signature of every event
// signed with the default key against it, and keyFileIsMadeOnceAndKept compares the loaded key
// with it.
const QByteArray publicHex = "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a";
// A second seed, written to its own key file so that a test can sign with a key the database has
// not yet registered.
const QByteArray otherSeedHex = "4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb";
// The public key of otherSeedHex. checkEventText expects the CHAVE row to be signed with it,
// because that row switches to the other key before attaching.
const QByteArray otherPublicHex = "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c";
// The header line of a key file in format 1: this line, then the seed in hex and a newline, as
// writeKeyFile writes it. keyFileOfFormat2 shows that loading such a file rewrites it in format 2.
const QByteArray keyFileHeader = "ORV-CAIXA chave da estacao 1\n";

// The instant ScopedFixedClock pins in checkEventText, so an event's text and hash do not depend
// on when the test runs. It carries milliseconds, so the time fields keep their three decimals.
const QDateTime fixedInstant(QDate(2026, 12, 14), QTime(11, 30, 1, 123), Qt::UTC);
// The test batch's key: desk, operator code and date. batchParams turns it into the p_caixa,
// p_operador and p_data parameters of the SQL below.
const BatchKey batch{7, 3, QDate(2026, 12, 14)};
// The chain name every batch append and readChain call in these tests uses. eventText_data also
// feeds it as the chain column.
const QString batchName = u"L 7 3 2026-12-14"_s;

// Returns a fresh Params on each call. Callers then chain more << Param(...) onto their own copy
// without touching a shared list.
Params batchParams()
{
    return {{"p_caixa", batch.desk}, {"p_operador", batch.operatorCode}, {"p_data", batch.date}};
}

// A key file of format 2: the seed, its public key, their checksum.
QByteArray formatTwoKeyFile(const QByteArray& seed, const QByteArray& publicKey)
{
    // The exact bytes of a format-2 file up to its checksum: a header line, then the semente= and
    // publica= lines, each ending in a newline. Any byte changed here changes the checksum, which
    // keyFileOfFormat2 relies on to build both matching and mismatching files.
    const QByteArray text = "ORV-CAIXA chave da estacao 2\nsemente=" + seed + "\npublica=" + publicKey + '\n';
    // The checksum line is hashHex of all the text above it. Latin-1 is enough because hashHex
    // yields only hex digits.
    return text + "soma=" + hashHex(text).toLatin1() + '\n';
}

// Writes a format-1 key file with mode 0600. It throws std::runtime_error instead of using
// QVERIFY, so a failure in initTestCase stops the run before any test uses the key.
void writeKeyFile(const QString& path, const QByteArray& seed)
{
    QFile file(path);
    // Both a failed open and a negative count from write count as failure.
    if (!file.open(QIODevice::WriteOnly) || file.write(keyFileHeader + seed + '\n') < 0)
        throw std::runtime_error("cannot write the key file");
    // Closed before the mode is set, so the bytes are flushed. The mode is 0600, the same one the
    // loader gives the files it makes (keyFileIsMadeOnceAndKept checks it).
    file.close();
    ::chmod(QFile::encodeName(path).constData(), 0600);
}

// Returns the permission bits including setuid, setgid and sticky (st_mode & 07777), or -1 when
// stat fails. A missing path therefore never equals a real mode. For example, a regular file with
// st_mode 0100600 yields 0600.
int modeOf(const QString& path)
{
    struct stat st
    {
    };
    // Value-initialised stat buffer: no field is read unless stat returns 0.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Returns the whole file, or an empty array when it cannot be opened. Tests compare it before and
// after a load to prove the loader left the bytes untouched.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reads a fixed text vector from the source tree under tests/data/journal, found through
// ORV_SOURCE_DIR. A missing file gives an empty string, which checkEventText treats as a mismatch,
// dumping the text it made.
QString vector(const QString& name)
{
    QFile file(qEnvironmentVariable("ORV_SOURCE_DIR") + u"/tests/data/journal/"_s + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Builds a Row from names and values without a database. This is needed for the CAIXA_RESUMO
// image, which is a procedure's output rather than a stored row.
Row rowOf(const QStringList& columns, const QList<SqlValue>& values)
{
    return Row(QSharedPointer<const Columns>::create(columns), values);
}

} // namespace

// Tests for the signed journal. The slots share the two key files and the stored rows that
// initTestCase prepares once, and several of them change the process-wide key path or write format
// and then restore it.
class TstJournal : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before every slot: writes both key files, points the journal at the default key,
    // and copies the stored rows out of a throwaway database.
    void initTestCase();
    void canonicalValues_data();
    void canonicalValues();
    void storedValues();
    void imageColumnsAreTheTables_data();
    void imageColumnsAreTheTables();
    void eventText_data();
    void eventText();
    void eventTextFormat1_data();
    void eventTextFormat1();
    // Covers creating a key file, the modes of the file and its folder, reloading it unchanged,
    // and the signing primitives on known input.
    void keyFileIsMadeOnceAndKept();
    void damagedKeyFileIsRefusedAndKept_data();
    void damagedKeyFileIsRefusedAndKept();
    void keyFileOfFormat2_data();
    void keyFileOfFormat2();
    void missingKeyIsMadeAnewWithANotice();
    void keyMadeAtOnceEndsWithOneKey_data();
    void keyMadeAtOnceEndsWithOneKey();
    // Covers rolled-back appends, where the next append takes the freed number, and key
    // registration travelling with the first event it signs.
    void chainAppendsWithoutGaps();
    void anotherAttachmentsNumberMakesOneRetry_data();
    void anotherAttachmentsNumberMakesOneRetry();
    // Covers concurrent appends from four attachments into the same two chains, which must leave
    // no gaps and no forks.
    void attachmentsAppendingAtOnceNeverFork();

private:
    // Shared body of eventText and eventTextFormat1. The format argument selects the vector folder
    // and the format the event must report.
    void checkEventText(int format);

    // A temporary folder that lives as long as the test object, holding both key files for every
    // slot.
    QTemporaryDir m_keys;
    // The default key path. Every test that switches Journal::setKeyPath sets it back to this one.
    QString m_keyPath;
    // The key that the database does not know until a test attaches with it, used to produce a
    // CHAVE registration.
    QString m_otherKeyPath;
    // Rows as stored, read back from a database the fixture fills.
    Row m_lot, m_receipt, m_reversal, m_reversed, m_corrected, m_paid, m_pix, m_count;
};

// The fixture database lives only in this function. Each Row is copied out with * before the
// fixture is destroyed.
void TstJournal::initTestCase()
{
    m_keyPath = m_keys.filePath(u"estacao.chave"_s);
    m_otherKeyPath = m_keys.filePath(u"outra.chave"_s);
    writeKeyFile(m_keyPath, seedHex);
    writeKeyFile(m_otherKeyPath, otherSeedHex);
    // Set before the fixture is created, so the fixture's own journal events are signed with the
    // default key.
    Journal::setKeyPath(m_keyPath);

    test::TestDatabase fixture;
    Database& db = fixture.db();
    const Params key = batchParams();
    // The batch row is inserted first; the receipts, payments and count rows below share its key.
    db.exec(u"INSERT INTO caixa_lotes VALUES (:p_caixa, :p_operador, :p_data, '08:00:05', 'F', :p_data, "
            u"'17:45:00', NULL)"_s,
            key);
    // One INSERT is reused for two receipts that differ in sequence, movement, authentication and
    // reversal link. Its fixed values cover money with decimals, a zero, an empty string, a NULL
    // and non-ASCII text ('Ação').
    const QString receipt =
        u"INSERT INTO caixa_lancamentos (cla_caixa, cla_operador, cla_data, cla_sequencia, cla_receita, "
        u"cla_operacao, cla_movimento, cla_barra, cla_moeda, cla_data_vencto, cla_vr_barra, cla_valor, "
        u"cla_vr_corr, cla_vr_multa, cla_vr_juros, cla_vr_desc, cla_vr_total, cla_pagto, cla_nro_cheque, "
        u"cla_vr_troco, cla_vr_cheque, cla_qtd_acm, cla_vr_acm, cla_acumulo, cla_autenticacao, cla_data_aut, "
        u"cla_hora_aut, cla_cod1, cla_val1, cla_tipo_lanc, cla_codigo, cla_empresa, cla_estorno, "
        u"cla_vr_pago) "
        u"VALUES (:p_caixa, :p_operador, :p_data, :p_sequencia, 1101, 'CB', :p_movimento, "
        u"'81620000001234500001230000000000020261220000001', 'R', '2026-12-20', 123.45, 123.45, 0, 1.5, "
        u"0.25, 0, 125.2, 'D', 0, 4.8, 130, 0, 0, '', :p_autenticacao, :p_data, '08:30:01', 0, 0, 0, NULL, "
        u"'Ação', :p_estorno, 130)"_s;
    // Selects one receipt by its full key; the caller adds p_sequencia to the batch parameters.
    const QString select = u"SELECT * FROM caixa_lancamentos WHERE cla_caixa = :p_caixa AND cla_operador = "
                           u":p_operador AND cla_data = :p_data AND cla_sequencia = :p_sequencia"_s;
    // Receipt 1 is a normal movement ('N') with a NULL reversal link. Its authentication text
    // holds double quotes, which the canonical text must escape.
    db.exec(receipt, Params(key) << Param("p_sequencia", 1) << Param("p_movimento", u"N"_s)
                                 << Param("p_autenticacao", u"PMC 7 \"0001\" 14/12/26 R$ 125,20"_s)
                                 << Param("p_estorno", SqlValue()));
    // queryOne is dereferenced at once: the row was just inserted, so it is expected to exist.
    m_receipt = *db.queryOne(select, Params(key) << Param("p_sequencia", 1));
    // Receipt 2 is the reversal ('E') pointing at receipt 1 through cla_estorno = 1. A backslash
    // in its authentication exercises the second escape.
    db.exec(receipt, Params(key) << Param("p_sequencia", 2) << Param("p_movimento", u"E"_s)
                                 << Param("p_autenticacao", u"PMC 7 \"0002\" ESTORNO\\1"_s)
                                 << Param("p_estorno", 1));
    m_reversal = *db.queryOne(select, Params(key) << Param("p_sequencia", 2));
    // Receipt 1 is then marked as reversed by 2. m_reversed is its image after that change; the
    // ESTORNO body pairs it with m_reversal.
    db.exec(u"UPDATE caixa_lancamentos SET cla_estorno = 2 WHERE cla_sequencia = 1"_s);
    m_reversed = *db.queryOne(select, Params(key) << Param("p_sequencia", 1));
    // A further change to receipt 1 gives the corrected image. The CORRECAO body holds the image
    // before (m_reversed) and after (m_corrected).
    db.exec(u"UPDATE caixa_lancamentos SET cla_codigo = 4711, cla_unidade = 2, cla_ano = 2026 WHERE "
            u"cla_sequencia = 1"_s);
    m_corrected = *db.queryOne(select, Params(key) << Param("p_sequencia", 1));
    // The payments row: the bank name holds quotes and a tab, so both escapes appear in the
    // PAGAMENTO-related vectors.
    db.exec(u"INSERT INTO caixa_pagtos (cap_caixa, cap_operador, cap_data, cap_sequencia, cap_tipopagto1, "
            u"cap_valorpago1, cap_tipopagto2, cap_nrocheque2, cap_banco2, cap_valorpago2) VALUES (:p_caixa, "
            u":p_operador, :p_data, 1, 'D', 125.2, 'C', '000123', :p_banco, 5)"_s,
            Params(key) << Param("p_banco", u"Banco \"Sul\"\tAg. 12"_s));
    // This table holds only this one row, so it is read back without a WHERE clause; the same
    // holds for the PIX and count tables below.
    m_paid = *db.queryOne(u"SELECT * FROM caixa_pagtos"_s);
    // The received timestamp carries milliseconds (.250), which the canonical form keeps.
    db.exec(u"INSERT INTO caixa_pix (cpx_caixa, cpx_operador, cpx_data, cpx_sequencia, cpx_txid, cpx_valor, "
            u"cpx_recebido) VALUES (:p_caixa, :p_operador, :p_data, 1, 'C07O03D261214S0001', 125.2, "
            u"'2026-12-14 11:30:00.250')"_s,
            key);
    m_pix = *db.queryOne(u"SELECT * FROM caixa_pix"_s);
    // The count row has a negative difference and a reason holding CR, LF and a \x01 control
    // character, so the vectors cover those escapes too.
    db.exec(u"INSERT INTO caixa_conferencia (ccf_caixa, ccf_operador, ccf_data, ccf_seq, ccf_qtd_100, "
            u"ccf_qtd_20, ccf_qtd_m050, ccf_vr_cheques, ccf_vr_esperado, ccf_vr_contado, ccf_vr_diferenca, "
            u"ccf_motivo, ccf_usuario, ccf_data_conf, ccf_hora_conf) VALUES (:p_caixa, :p_operador, :p_data, "
            u"1, 1, 1, 3, 5, 130.2, 128.7, -1.5, :p_motivo, 'joão', :p_data, '17:40:12')"_s,
            Params(key) << Param("p_motivo", u"Falta de troco;\r\nconferido à tarde\x01"_s));
    m_count = *db.queryOne(u"SELECT * FROM caixa_conferencia"_s);
    // The batch row is read last; no statement above changes it.
    m_lot = *db.queryOne(u"SELECT * FROM caixa_lotes"_s);
}

// Expected canonical forms: a null of any type is "~", money always has four decimals, text is
// quoted with backslash escapes, and times carry milliseconds.
void TstJournal::canonicalValues_data()
{
    QTest::addColumn<SqlValue>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("null") << SqlValue() << u"~"_s;
    // A typed null (here text, below money) is still written "~", the same as an untyped one.
    QTest::newRow("null text") << SqlValue(QMetaType::fromType<QString>()) << u"~"_s;
    QTest::newRow("null money") << SqlValue(QMetaType::fromType<Money>()) << u"~"_s;
    QTest::newRow("integer") << SqlValue(qint64(-12)) << u"-12"_s;
    // Money is counted in ten-thousandths: 34500 units / 10000 = 3.4500.
    QTest::newRow("money") << SqlValue::fromValue(Money::fromUnits(34500)) << u"3.4500"_s;
    QTest::newRow("money zero") << SqlValue::fromValue(Money()) << u"0.0000"_s;
    QTest::newRow("negative money") << SqlValue::fromValue(Money::fromUnits(-34500)) << u"-3.4500"_s;
    // A value between -1 and 0 keeps its sign although its integer part is zero: -1 unit gives
    // -0.0001.
    QTest::newRow("negative below one") << SqlValue::fromValue(Money::fromUnits(-1)) << u"-0.0001"_s;
    // The lowest qint64, -9223372036854775808 units, must print as -922337203685477.5808 without
    // overflowing when its sign is split off.
    QTest::newRow("lowest money") << SqlValue::fromValue(Money::fromUnits(std::numeric_limits<qint64>::min()))
                                  << u"-922337203685477.5808"_s;
    QTest::newRow("text") << SqlValue(u"PMC"_s) << u"\"PMC\""_s;
    QTest::newRow("empty text") << SqlValue(u""_s) << u"\"\""_s;
    // Both the double quote and the backslash are escaped with a backslash inside the surrounding
    // quotes.
    QTest::newRow("quotes and backslash") << SqlValue(u"a \"b\" c\\d"_s) << u"\"a \\\"b\\\" c\\\\d\""_s;
    QTest::newRow("line breaks and tab") << SqlValue(u"1\r\n2\t3"_s) << u"\"1\\r\\n2\\t3\""_s;
    // Non-ASCII letters and the en dash pass through unescaped.
    QTest::newRow("accents") << SqlValue(u"Ação São João R$ 1,00 – ok"_s)
                             << u"\"Ação São João R$ 1,00 – ok\""_s;
    QTest::newRow("control characters") << SqlValue(u"a\x01"
                                                    "b\x1f"
                                                    "c\x7f"_s)
                                        << u"\"a\\u0001b\\u001fc\\u007f\""_s;
    // Dates are year-month-day with zero padding.
    QTest::newRow("date") << SqlValue(QDate(2026, 1, 2)) << u"2026-01-02"_s;
    // Times always carry three fractional digits: 5 ms becomes .005 and midnight becomes .000.
    QTest::newRow("time") << SqlValue(QTime(8, 30, 1, 5)) << u"08:30:01.005"_s;
    QTest::newRow("midnight") << SqlValue(QTime(0, 0)) << u"00:00:00.000"_s;
    // A timestamp joins its date and time with a T, with milliseconds.
    QTest::newRow("timestamp") << SqlValue(QDateTime(QDate(2026, 12, 14), QTime(23, 59, 59, 999)))
                               << u"2026-12-14T23:59:59.999"_s;
}

void TstJournal::canonicalValues()
{
    QFETCH(SqlValue, value);
    QFETCH(QString, expected);
    QCOMPARE(canonicalValue(value), expected);
}

// Unlike canonicalValues, the values here come back from the engine, so their Qt types are
// whatever the driver hands over for each SQL type.
void TstJournal::storedValues()
{
    // What the engine hands back for each kind of column, as an event writes it.
    test::TestDatabase fixture;
    // rdb$database has exactly one row, so queryOne yields one row with columns a to j in SELECT
    // order.
    const Row row = *fixture.db().queryOne(
        u"SELECT CAST(-3.45 AS NUMERIC(18,2)) AS a, CAST(1.2345 AS NUMERIC(18,4)) AS b, CAST(NULL AS "
        u"NUMERIC(18,2)) AS c, CAST(-7 AS INTEGER) AS d, CAST('N' AS CHAR(1)) AS e, CAST('x\"y' AS "
        u"VARCHAR(9)) "
        u"AS f, DATE '2026-12-14' AS g, TIME '08:30:01.5' AS h, TIMESTAMP '2026-12-14 08:30:01.25' AS i, "
        u"CAST('Ação' AS VARCHAR(4)) AS j FROM rdb$database"_s);
    QStringList canonical;
    for (int i = 0; i < row.size(); ++i)
        canonical << canonicalValue(row.value(i));
    // A NUMERIC(18,2) prints with four decimals, the same as NUMERIC(18,4), so the text does not
    // depend on the column's scale. TIME .5 and TIMESTAMP .25 come out as .500 and .250.
    QCOMPARE(canonical,
             (QStringList{u"-3.4500"_s, u"1.2345"_s, u"~"_s, u"-7"_s, u"\"N\""_s, u"\"x\\\"y\""_s,
                          u"2026-12-14"_s, u"08:30:01.500"_s, u"2026-12-14T08:30:01.250"_s, u"\"Ação\""_s}));
}

// Each list of image columns must equal the table's columns in stored order; a column added to a
// table and not to its list fails here.
void TstJournal::imageColumnsAreTheTables_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");
    QTest::newRow("receipts") << u"CAIXA_LANCAMENTOS"_s << receiptColumns();
    QTest::newRow("batches") << u"CAIXA_LOTES"_s << batchColumns();
    QTest::newRow("paid values") << u"CAIXA_PAGTOS"_s << paidColumns();
    QTest::newRow("PIX payments") << u"CAIXA_PIX"_s << pixColumns();
    QTest::newRow("counts") << u"CAIXA_CONFERENCIA"_s << countColumns();
    // CAIXA_RESUMO is a procedure, so its output parameters stand in for columns.
    QTest::newRow("summary") << u"CAIXA_RESUMO"_s << summaryColumns();
}

// Reads the engine's system tables. The names there are upper case and padded with blanks, hence
// trimmed() and toLower().
void TstJournal::imageColumnsAreTheTables()
{
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    test::TestDatabase fixture;
    QStringList stored;
    for (const Row& row : fixture.db().query(
             u"SELECT rdb$field_name AS n FROM rdb$relation_fields WHERE rdb$relation_name = :p_t ORDER BY "
             u"rdb$field_position"_s,
             {{"p_t", table}}))
        stored << row.toString(u"n").trimmed().toLower();
    // A table name with no fields is taken as a procedure; parameter type 1 selects its outputs,
    // ordered by their position.
    if (stored.isEmpty()) // a procedure: its outputs
        for (const Row& row : fixture.db().query(
                 u"SELECT rdb$parameter_name AS n FROM rdb$procedure_parameters WHERE rdb$procedure_name = "
                 u":p_t AND rdb$parameter_type = 1 ORDER BY rdb$parameter_number"_s,
                 {{"p_t", table}}))
            stored << row.toString(u"n").trimmed().toLower();
    // Both the names and their order must match, because the image writes its columns in that
    // order.
    QCOMPARE(columns, stored);
}

// One row per event kind and chain. The hash column pins the whole text only where the text holds
// no machine-dependent part.
void TstJournal::eventText_data()
{
    QTest::addColumn<QString>("chain");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("sequence"); // 0: none
    QTest::addColumn<Body>("body");
    QTest::addColumn<bool>("opened"); // follows the batch's fixed opening event
    QTest::addColumn<QString>("file");
    // The whole text's hash where nothing in it depends on the machine: a batch chain's events.
    QTest::addColumn<QString>("hash");

    // Sixty-four hex digits given through rawField wherever a body names another event's hash.
    const QString opened = u"0000000000000000000000000000000000000000000000000000000000000000"_s;
    // A body holding the single image of one stored row.
    const auto image = [](const QString& table, const Row& row, const QStringList& columns) {
        return Body().row(table, row, columns);
    };
    const QString receipts = u"caixa_lancamentos"_s;
    // Built by hand in summaryColumns order, as pairs of count and money. For example, 1252000
    // units is 125.2000, the receipt's total.
    const Row summary = rowOf(summaryColumns(), {qint64(1), SqlValue::fromValue(Money::fromUnits(1252000)),
                                                 qint64(1), SqlValue::fromValue(Money::fromUnits(1252000)),
                                                 qint64(0), SqlValue::fromValue(Money()), qint64(1),
                                                 SqlValue::fromValue(Money::fromUnits(1252000)), qint64(0),
                                                 SqlValue::fromValue(Money())});

    // A batch chain's events: each (but the opening) follows the batch's fixed opening event.
    QTest::newRow("LOTE_ABERTO") << batchName << kind::batchOpened << 0
                                 << image(u"caixa_lotes"_s, m_lot, batchColumns()) << false
                                 << u"L-LOTE_ABERTO.txt"_s
                                 << u"6b0f7f284b641b63bd4876b362d1d42402589617209e540ed9ed6b5bd3660114"_s;
    // Reopening follows the batch's opening event, so opened is true and checkEventText appends
    // that event first.
    QTest::newRow("LOTE_REABERTO") << batchName << kind::batchReopened << 0
                                   << image(u"caixa_lotes"_s, m_lot, batchColumns()) << true
                                   << u"L-LOTE_REABERTO.txt"_s
                                   << u"ab0beeb3d3bdc5ff1a3655b870d015afd18e3c13857952e16e67873d012daabf"_s;
    // A receipt event carries sequence 1, which ends up in the event's sequence column.
    QTest::newRow("LANCAMENTO") << batchName << kind::receiptStored << 1
                                << image(receipts, m_receipt, receiptColumns()) << true
                                << u"L-LANCAMENTO.txt"_s
                                << u"4355ee9b48d6dbc23b4bbb52c666a1e414390540ffe82c683daaa70e2881160d"_s;
    QTest::newRow("PAGAMENTO") << batchName << kind::payment << 1
                               << image(receipts, m_receipt, receiptColumns()) << true << u"L-PAGAMENTO.txt"_s
                               << u"fc8c33ed339b464bd91836fe716eee7189d814cf24db13306826c98b547c2d74"_s;
    QTest::newRow("ACUMULO") << batchName << kind::accumulation << 1
                             << image(receipts, m_receipt, receiptColumns()) << true << u"L-ACUMULO.txt"_s
                             << u"bdb612c5b2a40fdb2d63f0b4bd8fd122ee2dd8cce2755c83c5f2728e73b5425c"_s;
    // A reversal holds two images: the reversing receipt, then the receipt it reverses after being
    // marked.
    QTest::newRow("ESTORNO")
        << batchName << kind::reversal << 2
        << image(receipts, m_reversal, receiptColumns()).row(receipts, m_reversed, receiptColumns()) << true
        << u"L-ESTORNO.txt"_s << u"b83843daec71b03b3d7da06ab3dd59ab965285fe87256fcbcee9c8082693cb57"_s;
    // A correction names its panel first, then the images before and after the change, in that
    // order.
    QTest::newRow("CORRECAO") << batchName << kind::correction << 1
                              << Body()
                                     .field(u"painel"_s, u"tributo"_s)
                                     .row(receipts, m_reversed, receiptColumns())
                                     .row(receipts, m_corrected, receiptColumns())
                              << true << u"L-CORRECAO.txt"_s
                              << u"e3c99b0f30bdb80e002c23265e91c608e6199fb23e60ce134d6e0043f94d707c"_s;
    // A payment row event, with the quotes and the tab of the bank name in its text.
    QTest::newRow("VALORES_PAGOS") << batchName << kind::paidValues << 1
                                   << image(u"caixa_pagtos"_s, m_paid, paidColumns()) << true
                                   << u"L-VALORES_PAGOS.txt"_s
                                   << u"af57dc370ca21f05433cbb1f0faded7750d9e286015c356ddcf11f63e7b98982"_s;
    QTest::newRow("PIX") << batchName << kind::pix << 1 << image(u"caixa_pix"_s, m_pix, pixColumns()) << true
                         << u"L-PIX.txt"_s
                         << u"c41163e9048f5cd7122207309e48fbd1593eeb0c7bd693991efda475ec200d08"_s;
    // The batch's close names the global number, hash and perpetual total before its three images.
    QTest::newRow("LOTE_FECHADO") << batchName << kind::batchClosed << 0
                                  << Body()
                                         .field(u"global_numero"_s, 12)
                                         .rawField(u"global_hash"_s, opened)
                                         .field(u"total_perpetuo"_s,
                                                SqlValue::fromValue(Money::fromUnits(11252000)))
                                         .row(u"caixa_lotes"_s, m_lot, batchColumns())
                                         .row(u"caixa_resumo"_s, summary, summaryColumns())
                                         .row(u"caixa_conferencia"_s, m_count, countColumns())
                                  << true << u"L-LOTE_FECHADO.txt"_s
                                  << u"aa877cbc362e8127ea84b45934a4f46a18782986ba0faffc6850cdb58487d6ec"_s;
    // The approver of a count's difference beyond the supervisor's limit, named before the images.
    QTest::newRow("LOTE_FECHADO approved by a supervisor")
        << batchName << kind::batchClosed << 0
        << Body()
               .field(u"global_numero"_s, 12)
               .rawField(u"global_hash"_s, opened)
               .field(u"total_perpetuo"_s, SqlValue::fromValue(Money::fromUnits(11252000)))
               .field(u"supervisor"_s, u"MARIA DA SILVA"_s)
               .row(u"caixa_lotes"_s, m_lot, batchColumns())
               .row(u"caixa_resumo"_s, summary, summaryColumns())
               .row(u"caixa_conferencia"_s, m_count, countColumns())
        << true << u"L-LOTE_FECHADO-supervisor.txt"_s << QString();
    // The first event of a batch chain that does not open it counts the receipts stored before the journal.
    QTest::newRow("PAGAMENTO first in its chain")
        << batchName << kind::payment << 2 << image(receipts, m_reversal, receiptColumns()) << false
        << u"L-PAGAMENTO-primeiro.txt"_s
        << u"b1e82ec12483a898cc0f6f4b120abe673389957ff983e9db15959dae348c58b0"_s;
    // Receipt 2 without the opening event: the first event in its chain, with receipts 1 and 2
    // already stored.
    QTest::newRow("LANCAMENTO first in its chain")
        << batchName << kind::receiptStored << 2 << image(receipts, m_reversal, receiptColumns()) << false
        << u"L-LANCAMENTO-primeiro.txt"_s
        << u"91527eb12507d606c322decca6dbd8917433336f09e4b0fd33b4791ddaae285b"_s;

    // The global chain's events follow the database's own; "{anterior}" and "{estacao}" stand for the
    // previous event's hash and this machine's name.
    QTest::newRow("CHAVE") << globalChain << kind::key << 0 << Body() << false << u"G-CHAVE.txt"_s
                           << QString();
    // A schema step in the global chain, made of plain fields only.
    QTest::newRow("VERSAO") << globalChain << kind::schemaStep << 0
                            << Body()
                                   .field(u"versao"_s, 3)
                                   .field(u"descricao"_s, u"Diário de eventos assinado"_s)
                                   .field(u"programa"_s, u"0.2"_s)
                            << false << u"G-VERSAO.txt"_s << QString();
    // The global chain's note of a batch opening names the batch event's number and hash.
    QTest::newRow("G LOTE_ABERTO") << globalChain << kind::batchOpened << 0
                                   << Body().field(u"lote_numero"_s, 1).rawField(u"lote_hash"_s, opened)
                                   << false << u"G-LOTE_ABERTO.txt"_s << QString();
    QTest::newRow("G LOTE_REABERTO") << globalChain << kind::batchReopened << 0
                                     << Body().field(u"lote_numero"_s, 10).rawField(u"lote_hash"_s, opened)
                                     << false << u"G-LOTE_REABERTO.txt"_s << QString();
    QTest::newRow("G LOTE_FECHADO")
        << globalChain << kind::batchClosed << 0
        << Body()
               .field(u"lote_numero"_s, 9)
               .rawField(u"lote_hash"_s, opened)
               .field(u"total_lote"_s, SqlValue::fromValue(Money::fromUnits(1252000)))
               .field(u"selado_anterior"_s, SqlValue::fromValue(Money()))
               .field(u"total_anterior"_s, SqlValue::fromValue(Money::fromReais(1000)))
               .field(u"total_perpetuo"_s, SqlValue::fromValue(Money::fromUnits(11252000)))
        << false << u"G-LOTE_FECHADO.txt"_s << QString();
    // A restore names the backup file and the number, hash and instant of the last event it
    // replaced.
    QTest::newRow("RESTAURACAO") << globalChain << kind::restore << 0
                                 << Body()
                                        .field(u"arquivo"_s, u"/var/backups/ORV 2026-12-13.fbk"_s)
                                        .field(u"substituida_numero"_s, 41)
                                        .rawField(u"substituida_hash"_s, opened)
                                        .field(u"substituida_instante"_s,
                                               QDateTime(QDate(2026, 12, 13), QTime(18, 2, 3, 40)))
                                 << false << u"G-RESTAURACAO.txt"_s << QString();
    // With no event replaced, the number and instant are canonical nulls and the hash field is
    // written as a raw "~".
    QTest::newRow("RESTAURACAO of a database without events")
        << globalChain << kind::restore << 0
        << Body()
               .field(u"arquivo"_s, u"/var/backups/ORV.fbk"_s)
               .field(u"substituida_numero"_s, SqlValue())
               .rawField(u"substituida_hash"_s, u"~"_s)
               .field(u"substituida_instante"_s, SqlValue())
        << false << u"G-RESTAURACAO-vazia.txt"_s << QString();
}

// Checks every row against the current format's vectors.
void TstJournal::eventText()
{
    checkEventText(formatVersion);
}

// Events of the first format are still read and verified: the writer still makes them to the letter.
void TstJournal::eventTextFormat1_data()
{
    // The same rows as eventText, read against the first format's vectors.
    eventText_data();
}

// The write format is process-wide state.
void TstJournal::eventTextFormat1()
{
    Journal::setWriteFormat(1);
    // Restores the current format even when a QCOMPARE returns early, so later slots do not write
    // format 1.
    const auto back = qScopeGuard([] { Journal::setWriteFormat(formatVersion); });
    checkEventText(1);
}

void TstJournal::checkEventText(int format)
{
    QFETCH(QString, chain);
    QFETCH(QString, kind);
    QFETCH(int, sequence);
    QFETCH(Body, body);
    QFETCH(bool, opened);
    QFETCH(QString, file);
    QFETCH(QString, hash);
    // Vectors of later formats sit in formato<N>/.
    if (format != 1) {
        file.prepend(u"formato%1/"_s.arg(format));
        // The hash column is cleared because those hashes were computed from first-format texts.
        hash.clear(); // the vectors' own hashes stand for the first format
    }
    // Fixes the clock for this row, so the instant matches fixedInstant.
    ScopedFixedClock clock(fixedInstant);
    // A fresh database per row, so the global numbering starts from that database's own events.
    test::TestDatabase fixture;
    std::unique_ptr<Database> other;
    Database* db = &fixture.db();
    const bool batchChain = chain != globalChain;
    // For CHAVE, the key path is switched to the other key and a new attachment is made. Its
    // journal then loads a key the database has not registered, and registers it with the first
    // event it signs.
    if (kind == kind::key) {
        // A key new to the database registers itself before the first event it signs.
        Journal::setKeyPath(m_otherKeyPath);
        other = fixture.attachAnother();
        db = other.get();
    }
    // Each append gets its own write scope and is committed at once, as an application write would
    // be.
    const auto appendOne = [&](const QString& eventKind, const Subject& subject, const Body& eventBody) {
        WriteScope scope(*db);
        db->journal().append(chain, eventKind, subject, eventBody);
        scope.commit();
    };
    // Receipts 1 and 2 of the batch, stored before its first event.
    for (int sequence = 1; sequence <= 2; ++sequence)
        db->exec(
            u"INSERT INTO caixa_lancamentos (cla_caixa, cla_operador, cla_data, cla_sequencia, cla_receita, "
            u"cla_operacao, cla_movimento, cla_valor) VALUES (:p_caixa, :p_operador, :p_data, :p_sequencia, "
            u"1101, 'CB', 'N', 1)"_s,
            batchParams() << Param("p_sequencia", sequence));
    // Appends the batch's opening event first, so the event under test follows it in the chain.
    if (opened)
        appendOne(kind::batchOpened, {batch, {}}, Body().row(u"caixa_lotes"_s, m_lot, batchColumns()));
    // The global head just before the tested append. The vectors' {numero} becomes its number plus
    // 1, and {anterior} becomes its hash.
    const Head before = db->journal().head(globalChain);
    // For CHAVE a schema step is appended: the CHAVE event is the registration written just before
    // it, which index size - 2 below picks.
    appendOne(
        kind == kind::key ? kind::schemaStep : kind,
        {batchChain ? std::optional(batch) : std::nullopt, sequence ? std::optional(sequence) : std::nullopt},
        body);
    // Switched back at once, so the rows after this one sign with the default key.
    Journal::setKeyPath(m_keyPath);

    const QList<Event> events = readChain(*db, chain);
    const Event& event = events[events.size() - (kind == kind::key ? 2 : 1)];
    QString expected = vector(file);
    // {estacao} becomes the machine's host name in canonical (quoted) form, as the event text
    // holds it.
    expected.replace(u"{numero}"_s, QString::number(before.number + 1))
        .replace(u"{anterior}"_s, before.hash)
        .replace(u"{estacao}"_s, canonicalValue(QSysInfo::machineHostName()));
    // On a mismatch, or with no vector yet, the text made is written under the system temp folder
    // in orv-jornal/, keeping the vector's relative path.
    if (expected.isEmpty() || event.content != expected) {
        // The text as made, to see what differs (or to start a new vector).
        QFile out(QDir::temp().filePath(u"orv-jornal/"_s + file));
        QDir().mkpath(QFileInfo(out).absolutePath());
        if (out.open(QIODevice::WriteOnly))
            out.write(event.content.toUtf8());
    }
    QCOMPARE(event.content, expected);
    // An event's hash is hashHex of its UTF-8 text, so a matching text must also give a matching
    // hash.
    QCOMPARE(event.hash, hashHex(expected.toUtf8()));
    if (!hash.isEmpty())
        QCOMPARE(event.hash, hash);
    QVERIFY(event.problem.isEmpty());
    // Read back, each image holds its table's columns and nothing else: a field written after an image would
    // read as one of its columns.
    const QHash<QString, QStringList> columnsOf{{u"caixa_lancamentos"_s, receiptColumns()},
                                                {u"caixa_lotes"_s, batchColumns()},
                                                {u"caixa_pagtos"_s, paidColumns()},
                                                {u"caixa_pix"_s, pixColumns()},
                                                {u"caixa_resumo"_s, summaryColumns()},
                                                {u"caixa_conferencia"_s, countColumns()}};
    // The sections after the first are images; each must list exactly its table's columns, in
    // order, as columnsOf gives them.
    for (const Section& section : event.sections.mid(1)) {
        QStringList names;
        for (const auto& [name, value] : section.fields)
            names << name;
        QCOMPARE(names, columnsOf.value(section.table));
    }
    // The columns say what the text says.
    QCOMPARE(event.kind, kind);
    QCOMPARE(event.format, format);
    QCOMPARE(event.instant, fixedInstant);
    QCOMPARE(event.batch.has_value(), batchChain);
    QCOMPARE(event.sequence.value_or(0), sequence);
    // The key id column must equal the text's chave field, or be empty when the text has none.
    QCOMPARE(event.keyId, event.field(u"chave"_s).value_or(QString()));
    // The CHAVE row was signed with the other key, every other row with the default one.
    const QByteArray signer = QByteArray::fromHex(kind == kind::key ? otherPublicHex : publicHex);
    QCOMPARE(event.keyId, keyIdOf(signer));
    // The signature is checked over the hex hash, not over the text.
    QVERIFY(signatureValid(signer, event.hash, event.signature));
}

void TstJournal::keyFileIsMadeOnceAndKept()
{
    QTemporaryDir dir;
    // Made in a folder of its own, which only its user may enter.
    const QString path = dir.filePath(u"orv-caixa/estacao.chave"_s);
    // Neither the file nor its folder exists yet. The load creates the folder with 0700 and the
    // file with 0600, as the next two checks prove.
    const StationKey made = StationKey::loadOrCreate(path);
    QCOMPARE(modeOf(path), 0600);
    QCOMPARE(modeOf(QFileInfo(path).absolutePath()), 0700);
    const QByteArray bytes = bytesOf(path);
    // A new key is written in format 2.
    QVERIFY(bytes.startsWith("ORV-CAIXA chave da estacao 2\nsemente="));
    QVERIFY(made.madeNow());
    // A second load reads the same file, leaves it byte for byte as it was and reports that it
    // made nothing.
    const StationKey loaded = StationKey::loadOrCreate(path);
    QVERIFY(!loaded.madeNow());
    QCOMPARE(loaded.id(), made.id());
    QCOMPARE(loaded.publicKey(), made.publicKey());
    QCOMPARE(bytesOf(path), bytes);
    // No temporary or backup file is left beside the key.
    QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList{u"estacao.chave"_s});

    // A folder that was there keeps its mode: it may be shared with other files.
    const QString shared = dir.filePath(u"compartilhada"_s);
    // This folder exists before the load and is opened up to 0755.
    QVERIFY(QDir().mkpath(shared));
    ::chmod(QFile::encodeName(shared).constData(), 0755);
    StationKey::loadOrCreate(shared + u"/estacao.chave"_s);
    // The loader leaves the mode of an existing folder alone and still makes the file 0600.
    QCOMPARE(modeOf(shared), 0755);
    QCOMPARE(modeOf(shared + u"/estacao.chave"_s), 0600);

    // A known seed gives the standard key pair, its id and fingerprint from the public key's hash.
    const StationKey known = StationKey::loadOrCreate(m_keyPath);
    // The seed from the format-1 file yields the known public key.
    QCOMPARE(known.publicKey().toHex(), publicHex);
    // The id is the first 16 hex digits of the public key's hash.
    QCOMPARE(known.id(), hashHex(known.publicKey()).left(16));
    // The fingerprint is written as eight groups of four upper-case hex digits.
    QCOMPARE(known.fingerprint(), u"7849 AC30 4968 0BE1 EF76 2EFE 0D36 E017"_s);
    const QString digest = hashHex("abc");
    // Checking hashHex against a fixed digest of "abc" pins which hash every id, checksum and
    // event hash uses.
    QCOMPARE(digest, u"bddd813c634239723171ef3fee98579b94964e3bb1cb3e427262c8c068d52319"_s);
    const QString signature = known.signHex(digest);
    // A signature verifies only for the digest it signed and only under the key that signed it:
    // the next two checks flip the message and then the key.
    QVERIFY(signatureValid(known.publicKey(), digest, signature));
    QVERIFY(!signatureValid(known.publicKey(), hashHex("abd"), signature));
    QVERIFY(!signatureValid(StationKey::loadOrCreate(m_otherKeyPath).publicKey(), digest, signature));
}

// Each row is a key file the loader must refuse without changing it; shape says how the path is
// made.
void TstJournal::damagedKeyFileIsRefusedAndKept_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("shape"); // file, folder, link, unreadable
    QTest::newRow("empty") << QByteArray() << u"file"_s;
    QTest::newRow("another header") << "ORV-CAIXA chave 2\n" + seedHex + '\n' << u"file"_s;
    QTest::newRow("seed cut short") << keyFileHeader + seedHex.left(40) << u"file"_s;
    QTest::newRow("seed not hex") << keyFileHeader + QByteArray(64, 'z') + '\n' << u"file"_s;
    QTest::newRow("a stray character in the seed")
        << keyFileHeader + seedHex.left(30) + ' ' + seedHex.mid(30, 32) + "00\n" << u"file"_s;
    // 5000 characters after the header; the loader must refuse it.
    QTest::newRow("too long") << keyFileHeader + QByteArray(5000, '0') << u"file"_s;
    QTest::newRow("a folder") << QByteArray() << u"folder"_s;
    // A symbolic link whose target does not exist.
    QTest::newRow("a link to nothing") << QByteArray() << u"link"_s;
    // The mode is set to 0 below, so an unprivileged owner cannot read the file.
    QTest::newRow("unreadable") << keyFileHeader + seedHex + '\n' << u"unreadable"_s;
}

void TstJournal::damagedKeyFileIsRefusedAndKept()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, shape);
    // The superuser reads a file of any mode: the key is then loaded by a process of another user.
    const bool asAnotherUser = shape == u"unreadable" && ::geteuid() == 0;
    QTemporaryDir dir;
    const QString path = dir.filePath(u"estacao.chave"_s);
    if (shape == u"folder") {
        QVERIFY(QDir().mkpath(path));
    } else if (shape == u"link") {
        QVERIFY(QFile::link(dir.filePath(u"ausente"_s), path));
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        ::chmod(QFile::encodeName(path).constData(), shape == u"unreadable" ? 0 : 0600);
    }
    // Snapshot of the folder before any attempt. After both attempts it must be the same: nothing
    // created, renamed or removed.
    const QStringList entries =
        QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System);
    // 0711 lets the unprivileged child reach the key by its path without being able to list the
    // folder.
    if (asAnotherUser)
        ::chmod(QFile::encodeName(dir.path()).constData(), 0711);
    // Two attempts: the refusal must repeat, which proves the first attempt changed nothing the
    // second could see.
    for (int attempt = 0; attempt < 2; ++attempt) {
        QString refusal;
        if (asAnotherUser) {
            // Only a child that could not become another user, or not run at all, skips: one that crashed
            // or failed once running is a failure of the test.
            constexpr int noOtherUser = 97;
            QProcess child;
            // Runs in the child after fork and before exec. It drops the extra groups, then the
            // group, then the user: after setuid the group could no longer be changed.
            child.setChildProcessModifier([] {
                if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
                    ::_exit(noOtherUser);
            });
            // The child is this test binary in --make-key mode (see main), which prints the key's
            // id or "error: " and the message.
            child.start(QCoreApplication::applicationFilePath(), {u"--make-key"_s, path});
            if (!child.waitForStarted(30000))
                QSKIP("no process of another user could be started");
            // Releases the child, which waits for a line after printing ready.
            child.write("go\n");
            QVERIFY2(child.waitForFinished(30000), "the child making the key did not end");
            if (child.exitStatus() == QProcess::NormalExit && child.exitCode() == noOtherUser)
                QSKIP("no process of another user could be started");
            QVERIFY2(
                child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                qPrintable(u"the child making the key ended badly (%1, status %2): "_s
                               .arg(child.exitStatus() == QProcess::CrashExit ? u"crashed"_s : u"exited"_s)
                               .arg(child.exitCode()) +
                           QString::fromUtf8(child.readAllStandardError())));
            // The child exits 0 even on a refusal; the refusal shows only in its output.
            refusal = QString::fromUtf8(child.readAllStandardOutput());
            QVERIFY2(refusal.contains(u"error: "_s), qPrintable(refusal));
        } else {
            try {
                StationKey::loadOrCreate(path);
                QFAIL("a damaged key was taken");
            } catch (const KeyError& e) {
                refusal = e.message();
            }
        }
        // Each refusal names the path of the file it refused.
        QVERIFY2(refusal.contains(path), qPrintable(refusal));
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System), entries);
    // The file's bytes must be unchanged when the test wrote them.
    if (shape == u"file" || shape == u"unreadable")
        QCOMPARE(bytesOf(path), content);
}

// Format-2 files: content that matches itself loads; each kind of mismatch is refused with a
// specific reason.
void TstJournal::keyFileOfFormat2_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("refused"); // the reason; empty: the key is taken
    const QByteArray good = formatTwoKeyFile(seedHex, publicHex);
    QByteArray oneDigit = good;
    // "semente=" is 8 bytes long, so +20 is seed digit 12. It is flipped to another hex digit
    // without updating the checksum.
    oneDigit[good.indexOf("semente=") + 20] = oneDigit[good.indexOf("semente=") + 20] == 'f' ? 'e' : 'f';
    QByteArray sum = good;
    // size - 2 is the checksum's last digit, just before the final newline.
    sum[good.size() - 2] = sum[good.size() - 2] == '0' ? '1' : '0';
    const QString checksum = u"a soma de verificação não confere"_s;
    QTest::newRow("format 2") << good << QString();
    QTest::newRow("format 1, rewritten in format 2") << keyFileHeader + seedHex + '\n' << QString();
    QTest::newRow("one hex digit of the seed changed") << oneDigit << checksum;
    QTest::newRow("the checksum changed") << sum << checksum;
    // The checksum is recomputed over the wrong public key, so only the key-against-seed check can
    // refuse it.
    QTest::newRow("another public key, its checksum made to match")
        << formatTwoKeyFile(seedHex, otherPublicHex) << u"a chave pública gravada não é a da semente"_s;
    // No publica= line: the line check must refuse it before any checksum comparison.
    QTest::newRow("the public key's line missing")
        << QByteArray("ORV-CAIXA chave da estacao 2\nsemente=" + seedHex + "\nsoma=" + QByteArray(64, '0') + '\n')
        << u"não tem as linhas semente, publica e soma"_s;
}

void TstJournal::keyFileOfFormat2()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, refused);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"estacao.chave"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    ::chmod(QFile::encodeName(path).constData(), 0600);
    // A refused file must be left with its bytes untouched.
    if (!refused.isEmpty()) {
        try {
            StationKey::loadOrCreate(path);
            QFAIL("a key file that does not match itself was taken");
        } catch (const KeyError& e) {
            QVERIFY2(e.message().contains(path) && e.message().contains(refused), qPrintable(e.message()));
        }
        QCOMPARE(bytesOf(path), content);
        return;
    }
    const StationKey key = StationKey::loadOrCreate(path);
    QCOMPARE(key.publicKey().toHex(), publicHex);
    QVERIFY(!key.madeNow());
    // A file of format 1 is written again once, whole, in format 2, and then left as it is.
    QCOMPARE(bytesOf(path), formatTwoKeyFile(seedHex, publicHex));
    QCOMPARE(modeOf(path), 0600);
    // A second load keeps the same id and leaves the rewritten file as it is.
    QCOMPARE(StationKey::loadOrCreate(path).id(), key.id());
    QCOMPARE(bytesOf(path), formatTwoKeyFile(seedHex, publicHex));
    // The rewrite leaves no other file beside the key.
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{u"estacao.chave"_s});
}

// A station whose key file went missing gets a new key only with a notice, and its registration names the
// key it follows: the last one this station registered.
void TstJournal::missingKeyIsMadeAnewWithANotice()
{
    test::TestDatabase fixture;
    QTemporaryDir dir;
    QStringList notices;
    // Collects every notice the key code emits during this test.
    setKeyNotice([&](const QString& text) { notices << text; });
    // Clears the notice callback and restores the default key path, even when a check ends the
    // test early.
    const auto restore = qScopeGuard([this] {
        setKeyNotice({});
        Journal::setKeyPath(m_keyPath);
    });
    // Returns the latest CHAVE event in the global chain, or an empty Event when there is none.
    const auto registration = [](Database& db) {
        const QList<Event> global = readChain(db, globalChain);
        for (auto it = global.crbegin(); it != global.crend(); ++it)
            if (it->kind == kind::key)
                return *it;
        return Event{};
    };
    // The database's first key follows none.
    QCOMPARE(registration(fixture.db()).field(u"substitui"_s), u"~"_s);
    QCOMPARE(registration(fixture.db()).keyId, keyIdOf(QByteArray::fromHex(publicHex)));
    QVERIFY(notices.isEmpty());

    QString previous = keyIdOf(QByteArray::fromHex(publicHex));
    // Both paths are missing in a fresh folder, so each attachment makes a new key and emits one
    // notice: 1 after the first name, 2 after the second.
    for (const QString& name : {u"nova.chave"_s, u"outra-nova.chave"_s}) {
        const QString path = dir.filePath(name);
        Journal::setKeyPath(path);
        const std::unique_ptr<Database> station = fixture.attachAnother();
        // A note event forces the new attachment to load its key and register it before signing.
        test::appendNoteEvent(*station, u"depois da chave nova"_s);
        QCOMPARE(notices.size(), name == u"nova.chave" ? 1 : 2);
        QVERIFY2(notices.last().contains(path) && notices.last().contains(u"uma chave nova foi criada"_s),
                 qPrintable(notices.last()));
        const Event registered = registration(*station);
        QCOMPARE(registered.keyId, station->journal().key().id());
        QVERIFY2(notices.last().contains(station->journal().key().fingerprint()), qPrintable(notices.last()));
        // Each registration names, as canonical text, the id of the key registered before it.
        QCOMPARE(registered.field(u"substitui"_s), canonicalValue(previous));
        previous = registered.keyId;
    }
    // All chains still verify after two key changes.
    QCOMPARE(test::chainsProblem(fixture.db()), QString());
}

void TstJournal::keyMadeAtOnceEndsWithOneKey_data()
{
    QTest::addColumn<bool>("processes");
    QTest::newRow("threads") << false;
    QTest::newRow("processes") << true;
}

// Makers race to create the same missing key file; all must end up reporting the one key that the
// file keeps.
void TstJournal::keyMadeAtOnceEndsWithOneKey()
{
    QFETCH(bool, processes);
    // Processes cost more to start, hence 3 rounds of 4 makers against 20 rounds of 8 threads.
    const int rounds = processes ? 3 : 20;
    const int makers = processes ? 4 : 8;
    for (int round = 0; round < rounds; ++round) {
        QTemporaryDir dir;
        // The folder is missing too, so its creation is part of the race.
        const QString path = dir.filePath(u"orv-caixa/estacao.chave"_s);
        QStringList ids;
        if (processes) {
            std::vector<std::unique_ptr<QProcess>> children;
            for (int i = 0; i < makers; ++i) {
                children.push_back(std::make_unique<QProcess>());
                children.back()->start(QCoreApplication::applicationFilePath(), {u"--make-key"_s, path});
            }
            for (auto& child : children) {
                // Waits for each child's ready line and discards it, so the later read holds only
                // the id.
                QVERIFY(child->waitForReadyRead(30000)); // ready
                child->readAllStandardOutput();
            }
            // All children are released only after every one is ready, so they load at once.
            for (auto& child : children)
                child->write("go\n");
            for (auto& child : children) {
                QVERIFY(child->waitForFinished(30000));
                ids << QString::fromUtf8(child->readAllStandardOutput()).trimmed();
            }
        } else {
            // The latch holds every thread until all have arrived, then lets them race.
            std::latch start(makers);
            std::vector<QString> made(static_cast<size_t>(makers));
            std::vector<std::thread> threads;
            for (int i = 0; i < makers; ++i)
                threads.emplace_back([&, i] {
                    start.arrive_and_wait();
                    try {
                        // Errors become text, so they fail the comparison with the kept id.
                        made[size_t(i)] = StationKey::loadOrCreate(path).id();
                    } catch (const KeyError& e) {
                        made[size_t(i)] = u"error: "_s + e.message();
                    }
                });
            for (std::thread& t : threads)
                t.join();
            for (const QString& id : made)
                ids << id;
        }
        // The id in the file after the race. Every maker must have returned it, so none kept a key
        // other than the one on disk.
        const QString kept = StationKey::loadOrCreate(path).id();
        for (const QString& id : ids)
            QVERIFY2(id == kept,
                     qPrintable(u"round %1: %2 where the file holds %3"_s.arg(round).arg(id, kept)));
        // Only the key file is left, with no temporary or lock files.
        QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList{u"estacao.chave"_s});
    }
}

void TstJournal::chainAppendsWithoutGaps()
{
    test::TestDatabase fixture;
    Database& db = fixture.db();
    // The key is new here: its registration goes with the first event, and back with it.
    Journal::setKeyPath(m_otherKeyPath);
    auto station = fixture.attachAnother();
    // The key is read at its first use, so it is read here while the other path is still set;
    // after this the default path can be restored.
    station->journal().key(); // read at its first use
    Journal::setKeyPath(m_keyPath);
    // Counts the CHAVE rows in the journal table.
    const auto keyEvents = [&] {
        return station->queryOne(u"SELECT COUNT(*) AS n FROM caixa_jornal WHERE cj_tipo = 'CHAVE'"_s)
            ->toInt(u"n");
    };
    const qint64 keysBefore = keyEvents();
    const Head globalBefore = db.journal().head(globalChain);
    {
        WriteScope scope(*station);
        station->journal().append(batchName, kind::batchOpened, {batch, {}}, Body());
    } // rolled back
    QCOMPARE(keyEvents(), keysBefore);
    QCOMPARE(db.journal().head(globalChain).number, globalBefore.number);
    // An empty chain's head is number 0.
    QCOMPARE(db.journal().head(batchName).number, 0);

    Head last;
    // Odd n is written by the station (other key), even n by the original attachment (default
    // key). n = 3 and 5 roll back, so of six attempts four stay: n = 1, 2, 4, 6.
    for (int n = 1; n <= 6; ++n) {
        Database& writer = n % 2 ? *station : db;
        WriteScope scope(writer);
        // The opening event has no sequence; receipts carry n as theirs.
        last = writer.journal().append(batchName, n == 1 ? kind::batchOpened : kind::receiptStored,
                                       {batch, n == 1 ? std::nullopt : std::optional(n)},
                                       Body().field(u"n"_s, n));
        if (n == 3 || n == 5)
            continue; // rolled back: the next one takes its number
        scope.commit();
    }
    // The registration went in once, with the station's first committed event.
    QCOMPARE(keyEvents(), keysBefore + 1);
    const QList<Event> events = readChain(db, batchName);
    QCOMPARE(events.size(), 4);
    QCOMPARE(events.last().hash, last.hash);
    QStringList written;
    for (const Event& e : events)
        written << e.field(u"n"_s).value_or(QString());
    QCOMPARE(written, (QStringList{u"1"_s, u"2"_s, u"4"_s, u"6"_s}));
    // events[1] is n = 2, written by the original attachment with the default key; events[0] is n
    // = 1, written by the station with the other key.
    QCOMPARE(events[1].keyId, StationKey::loadOrCreate(m_keyPath).id());
    QCOMPARE(events[0].keyId, StationKey::loadOrCreate(m_otherKeyPath).id());
    const QString problem = test::chainsProblem(db);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void TstJournal::anotherAttachmentsNumberMakesOneRetry_data()
{
    QTest::addColumn<bool>("commits");
    QTest::newRow("the first commits: one retry") << true;
    QTest::newRow("the first rolls back: its number is free again") << false;
}

// The first attachment holds an uncommitted event while the second appends to the same chain
// through a body builder that receives the previous head.
void TstJournal::anotherAttachmentsNumberMakesOneRetry()
{
    QFETCH(bool, commits);
    test::TestDatabase fixture;
    Database& first = fixture.db();
    auto second = fixture.attachAnother();
    // The first scope is optional, so it can be committed or rolled back at a chosen moment with
    // commit and reset.
    std::optional<WriteScope> scope(std::in_place, first);
    const Head taken = first.journal().append(batchName, kind::batchOpened, {batch, {}}, Body());

    // The second station reads the committed head, so it takes the same number and waits on the first's row.
    std::atomic<int> built = 0;
    // Written only by the second thread and read after join.
    QList<int> seen;
    Head appended;
    QString failure;
    std::thread other([&] {
        try {
            WriteScope otherScope(*second);
            // The builder runs once per attempt, so seen records the head each attempt was built
            // on.
            appended = second->journal().append(batchName, kind::receiptStored, {batch, 1},
                                                [&](const Head& previous) {
                                                    seen << previous.number;
                                                    ++built;
                                                    return Body().field(u"anterior_visto"_s, previous.number);
                                                });
            otherScope.commit();
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
    });
    // Waits until the second append has built its body at least once, then sleeps 200 ms to give
    // it time to reach the first's row.
    QTRY_VERIFY_WITH_TIMEOUT(built >= 1, 30000);
    QThread::msleep(200);
    if (commits)
        scope->commit();
    // Ends the first scope: it commits when commits is true, otherwise it rolls back.
    scope.reset();
    other.join();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    const QList<Event> events = readChain(first, batchName);
    if (commits) {
        // Two attempts: first on head 0, then on the committed event 1, so the appended event
        // becomes number 2.
        QCOMPARE(seen, (QList<int>{0, taken.number}));
        QCOMPARE(appended.number, 2);
        QCOMPARE(events.size(), 2);
        QCOMPARE(events[1].previous, taken.hash);
        QCOMPARE(events[1].field(u"anterior_visto"_s), u"1"_s);
    } else {
        // One attempt on head 0: the rolled-back number 1 is free and is taken.
        QCOMPARE(seen, QList<int>{0});
        QCOMPARE(appended.number, 1);
        QCOMPARE(events.size(), 1);
        QCOMPARE(events[0].kind, kind::receiptStored);
    }
    QCOMPARE(events.last().hash, appended.hash);
    const QString problem = test::chainsProblem(first);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void TstJournal::attachmentsAppendingAtOnceNeverFork()
{
    // Stations writing at once, each its own attachment, into one batch chain and the global one.
    test::TestDatabase fixture;
    // 4 stations × 25 receipts give 100 batch events. Every fifth n (0, 5, 10, 15, 20) also writes
    // a global event: 5 per station, 20 in all, which is stations * eventsEach / 5.
    const int stations = 4;
    const int eventsEach = 25;
    const int globalBefore = fixture.db().journal().head(globalChain).number;
    std::vector<std::unique_ptr<Database>> attachments;
    for (int i = 0; i < stations; ++i)
        attachments.push_back(fixture.attachAnother());
    // Holds every thread until all four can start together.
    std::latch start(stations);
    // One slot per thread, so no thread writes another's failure.
    std::vector<QString> failures(stations);
    std::vector<std::thread> threads;
    for (int i = 0; i < stations; ++i)
        threads.emplace_back([&, i] {
            Database& db = *attachments[size_t(i)];
            start.arrive_and_wait();
            try {
                for (int n = 0; n < eventsEach; ++n) {
                    WriteScope scope(db);
                    // i * 100 + n keeps the stations' sequences apart (for example station 2's run
                    // from 200 to 224).
                    db.journal().append(batchName, kind::receiptStored, {batch, i * 100 + n},
                                        Body().field(u"estacao"_s, i).field(u"n"_s, n));
                    // The global append shares the batch append's scope, so both commit or neither
                    // does.
                    if (n % 5 == 0)
                        db.journal().append(globalChain, kind::batchOpened, {},
                                            Body().field(u"estacao"_s, i).field(u"n"_s, n));
                    scope.commit();
                }
            } catch (const std::exception& e) {
                failures[size_t(i)] = QString::fromUtf8(e.what());
            }
        });
    for (std::thread& t : threads)
        t.join();
    for (const QString& failure : failures)
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    Database& db = fixture.db();
    QCOMPARE(readChain(db, batchName).size(), stations * eventsEach);
    QCOMPARE(readChain(db, globalChain).size(), globalBefore + stations * eventsEach / 5);
    const QString problem = test::chainsProblem(db);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

// A custom main instead of QTEST_MAIN, so the same binary also serves as the key-making child.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // --make-key needs a path as its second argument; otherwise the tests run.
    if (argc > 2 && qstrcmp(argv[1], "--make-key") == 0) {
        // One of several processes making the same key at once: each says it is ready, waits for a line,
        // then prints the id it ended with.
        std::fputs("ready\n", stdout);
        // Flushed so that the parent's waitForReadyRead sees the ready line at once.
        std::fflush(stdout);
        // Eight bytes hold "go\n" and its terminator.
        char go[8];
        // Stdin closed before the go line: the child returns 2 without touching the key.
        if (!std::fgets(go, sizeof go, stdin))
            return 2;
        try {
            // The id goes to stdout, where the parent collects and compares it.
            std::printf("%s\n", qPrintable(StationKey::loadOrCreate(app.arguments().at(2)).id()));
        } catch (const KeyError& e) {
            // A refusal is printed with an "error: " prefix and still exits 0; the parent tells
            // the cases apart by that prefix.
            std::printf("error: %s\n", e.what());
        }
        return 0;
    }
    // Without --make-key, the binary runs the test object with the command-line arguments.
    TstJournal test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_journal.moc"
