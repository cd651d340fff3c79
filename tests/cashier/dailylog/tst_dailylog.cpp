/*
 * Tests the cashier's daily log: the path built from a folder, a name mask, the batch date and the
 * desk; fixed-width lines appended to that file, with a header and a rule of 484 dashes written
 * first whenever the file is missing or empty; the client variant that puts the date first; and
 * how odd values are shown. Failures come back as a LogResult status and message, not as
 * exceptions, and a cut-short write leaves only whole lines. sampleEntry, samplePieces and
 * sampleLine are the expected baseline that most cases change one piece of. A ScopedFixedClock
 * sets the time that starts each line. The seal lines kept in SELOS.txt beside the log are checked
 * last.
 */
#include "FileSizeLimit.h"
#include "TestDatabase.h"
#include "TestMoney.h"

#include "cashier/dailylog/DailyLog.h"
#include "common/Clock.h"
#include "common/U_Funcoes.h"
#include "data/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace orv;
using namespace orv::cashier;
using namespace Qt::StringLiterals;
using orv::test::money;
using orv::test::TestDatabase;

// LogEntry is a QTest data column in unusualRows_data, which needs it registered as a metatype.
Q_DECLARE_METATYPE(orv::cashier::LogEntry)

namespace {

// The fixed clock's instant; its time, 10:15:42, is the first field of sampleLine, and 10:16:42
// after a 60-second advance.
const QDateTime storedAt(QDate(2012, 12, 5), QTime(10, 15, 42));
// 44 characters; the bar code piece is 50 wide, so this one is followed by 6 blanks.
const QString barcode = u"81620000000123456789012345678901234567890123"_s;

// A receipt with the fields the sample line shows; correction, discount, the extras, reversal and
// own number stay unset and print as zeros or blanks. barcodeValue has four decimals, 12.3456, and
// prints as 12,35.
LogEntry sampleEntry()
{
    LogEntry e;
    e.desk = 3;
    e.operatorCode = 7;
    e.date = QDate(2012, 12, 5);
    e.sequence = 12;
    e.revenue = 2;
    e.operation = u"CB"_s;
    e.movement = u"N"_s;
    e.barcode = barcode;
    e.currency = u"R"_s;
    e.dueDate = QDate(2012, 12, 10);
    e.barcodeValue = money("12.3456");
    e.value = money("1234.50");
    e.fine = money("2.00");
    e.interest = money("10.20");
    e.total = money("1246.70");
    e.authentication = u"PMC-05/12/2012-0003-0007-00012 R$ 1.246,70"_s;
    e.authDate = QDate(2012, 12, 5);
    e.authTime = u"10:15:40"_s;
    e.guideNumber = 123;
    e.guideYear = 2012;
    e.guideSystem = 1;
    e.identification = 45678;
    e.unit = 1;
    e.tax = 1;
    e.year = 2012;
    e.company = u"9999"_s;
    return e;
}

// The pieces of sampleEntry()'s line after the revenue code, each with the blanks that follow it.
QByteArrayList samplePieces()
{
    // Amounts are right-aligned in 14 characters with a comma and one blank after; the total has
    // two. Codes are zero-padded. The last two pieces are the reversal (000000) and the own number
    // (7 blanks when empty).
    return QByteArrayList{"CB  ",
                          "N  ",
                          "81620000000123456789012345678901234567890123      ",
                          "R   ",
                          "10/12/2012 ",
                          "         12,35 ",
                          "       1234,50 ",
                          "          0,00 ",
                          "          2,00 ",
                          "         10,20 ",
                          "          0,00 ",
                          "          0,00 ",
                          "          0,00 ",
                          "          0,00 ",
                          "       1246,70  ",
                          "PMC-05/12/2012-0003-0007-00012 R$ 1.246,70  ",
                          "05/12/2012 ",
                          "10:15:40  ",
                          "000123    ",
                          "2012     ",
                          "0001     ",
                          "00000      ",
                          "000000      ",
                          "000000     ",
                          "000000   ",
                          "000000   ",
                          "000000  ",
                          "000045678 ",
                          "0001 ",
                          "0001   ",
                          "0000    ",
                          "2012    ",
                          "9999      ",
                          "000000     ",
                          "       "};
}

// Joined with no separator, because each piece already carries its trailing blanks.
QByteArray sampleTail()
{
    return samplePieces().join();
}

// Where a piece stands in samplePieces().
enum PieceAt
{
    // Each value must equal the piece's index in samplePieces; inserting a piece there shifts
    // every later index. Extra1 to Extra3 are the three amounts after the discount.
    BarcodePiece = 2,
    ValuePiece = 6,
    Extra1Piece = 11,
    Extra2Piece = 12,
    Extra3Piece = 13,
    CompanyPiece = 32,
};

// Time, sequence in 5 digits, desk and operator in 2, batch date, revenue in 3 digits, then the
// tail; it has no line ending, the file adds CRLF.
const QByteArray sampleLine = "10:15:42 00012 03 07 05/12/2012 002 " + sampleTail();

// Built from adjacent literals; the file starts with this header, CRLF, 484 dashes and CRLF.
const QByteArray header = "HORA      SEQ  CX OP    DATA    REC OP MOV COD_BARRAS                             "
                          "         MOEDA   VENCTO    "
                          "VR_COD_BARRAS          VALOR    VR_CORRECAO       VR_MULTA       VR_JUROS    "
                          "VR_DESCONTO      VR_EXTRA1      "
                          "VR_EXTRA2      VR_EXTRA3       VR_TOTAL  AUTENTICACAO                             "
                          "          DATA_AUT  HORA_AUT "
                          "NRO_GUIA ANO_GUIA SIS_GUIA NRO_FICHA NRO_EMPENHO SUB_EMPENHO BANCO_PGTO ART_CX "
                          "TIPO_LANC  IDENTIF  UNID TRIB "
                          "SUB_TRIB EXERC. FEBRABAN COD_ESTORNO NOSSO_NRO";

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A marker instead of an empty array, so a missing file cannot match an expected empty
    // content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

class TestDailyLog : public QObject
{
    Q_OBJECT

private slots:
    void path_data();
    void path();
    void firstEntryCreatesTheFileThenLinesAreAppended();
    void clientVariantPutsTheDateFirst();
    void unusualRows_data();
    void unusualRows();
    void missingFolderIsReportedAndNothingWritten();
    void unwritableFileIsReportedNotThrown();
    void fullDiskLeavesOnlyWholeLines();
    void lineFromAStoredRow();
    void everyColumnInItsPiece();
    void closingSealsAreAppendedBesideTheLog();
};

void TestDailyLog::path_data()
{
    // Mask letters: AA two-digit year, MM month, DD day, CX desk. For 5 December 2012 and desk 3,
    // AAMMDDCX gives 12 12 05 03, that is 12120503.txt.
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QDate>("batchDate");
    QTest::addColumn<int>("desk");
    QTest::addColumn<QString>("expected");

    // Given with its trailing backslash, so the expected path only adds the file name.
    const QString folder = u"C:\\Caixa\\Log\\"_s;
    const QDate day(2012, 12, 5);
    QTest::newRow("AAMMDDCX") << folder << u"AAMMDDCX"_s << day << 3 << u"C:\\Caixa\\Log\\12120503.txt"_s;
    QTest::newRow("DDMMAACX") << folder << u"DDMMAACX"_s << day << 3 << u"C:\\Caixa\\Log\\05121203.txt"_s;
    QTest::newRow("CXAAMMDD") << folder << u"CXAAMMDD"_s << day << 3 << u"C:\\Caixa\\Log\\03121205.txt"_s;
    QTest::newRow("CXDDMMAA") << folder << u"CXDDMMAA"_s << QDate(2013, 1, 31) << 7
                              << u"C:\\Caixa\\Log\\07310113.txt"_s;
    // Desk 123 does not fit two digits and is written whole: 121205123.
    QTest::newRow("desk above 99 written whole")
        << folder << u"AAMMDDCX"_s << day << 123 << u"C:\\Caixa\\Log\\121205123.txt"_s;
    // Each of these rows gives an empty path; appendLogLine then reports NotLogging.
    QTest::newRow("empty folder") << u""_s << u"AAMMDDCX"_s << day << 3 << u""_s;
    QTest::newRow("pattern in lower case") << folder << u"aammddcx"_s << day << 3 << u""_s;
    QTest::newRow("empty pattern") << folder << u""_s << day << 3 << u""_s;
    QTest::newRow("no batch date") << folder << u"AAMMDDCX"_s << QDate() << 3 << u""_s;
}

void TestDailyLog::path()
{
    QFETCH(QString, folder);
    QFETCH(QString, mask);
    QFETCH(QDate, batchDate);
    QFETCH(int, desk);
    QFETCH(QString, expected);
    QCOMPARE(buildLogFilePath(folder, mask, batchDate, desk), expected);
}

// The folder as the login builds it, with a trailing backslash; the file is on this system's disk.
void TestDailyLog::firstEntryCreatesTheFileThenLinesAreAppended()
{
    QTemporaryDir dir;
    // withTrailingBackslash mirrors the login's folder; the file is then looked up through
    // dir.filePath, this system's form of the same path.
    const QString path =
        buildLogFilePath(withTrailingBackslash(dir.path()), u"AAMMDDCX"_s, QDate(2012, 12, 5), 3);
    const QString file = dir.filePath(u"12120503.txt"_s);
    ScopedFixedClock clock(storedAt);

    const LogResult first = appendLogLine(path, sampleEntry(), LogLayout::Standard);
    QCOMPARE(first.status, LogResult::Status::Written);
    QVERIFY(first.message().isEmpty());
    // What the first append leaves: header, rule, one line, each ended by CRLF.
    const QByteArray created = header + "\r\n" + QByteArray(484, '-') + "\r\n" + sampleLine + "\r\n";
    QCOMPARE(readFile(file), created);

    // A reversal of that receipt: movement E, the reversed sequence in cla_estorno, no header again.
    LogEntry reversal = sampleEntry();
    // Sequence 13, movement E, cla_estorno 12 and an own number change just those pieces; the
    // header is not repeated.
    reversal.sequence = 13;
    reversal.movement = u"E"_s;
    reversal.reversal = 12;
    reversal.ownNumber = u"1234567890"_s;
    // Moves the line's time to 10:16:42.
    clock.advanceSeconds(60);
    QCOMPARE(appendLogLine(path, reversal, LogLayout::Standard).status, LogResult::Status::Written);
    QByteArray reversalLine = "10:16:42 00013 03 07 05/12/2012 002 " + sampleTail();
    reversalLine.replace("CB  N  ", "CB  E  ");
    // The own number's 10 characters take the place of the 7 blanks: the last field is not cut to
    // its width.
    reversalLine.replace("000000     "
                         "       ",
                         "000012     "
                         "1234567890");
    QCOMPARE(readFile(file), created + reversalLine + "\r\n");

    // A file deleted during the day is created again, header first.
    QVERIFY(QFile::remove(file));
    QCOMPARE(appendLogLine(path, sampleEntry(), LogLayout::Standard).status, LogResult::Status::Written);
    // The clock is still at 10:16:42, so only the line's time differs from created; the leading
    // newline makes the replace match the line start and not the header.
    QCOMPARE(readFile(file), QByteArray(created).replace("\n10:15:42 ", "\n10:16:42 "));

    // An empty file, as a program killed between creating the file and writing to it leaves: header first.
    QFile empty(file);
    // Truncates to zero bytes: an empty file gets the header first, as a missing one does.
    QVERIFY(empty.open(QIODevice::WriteOnly | QIODevice::Truncate));
    empty.close();
    QCOMPARE(appendLogLine(path, sampleEntry(), LogLayout::Standard).status, LogResult::Status::Written);
    QCOMPARE(readFile(file), QByteArray(created).replace("\n10:15:42 ", "\n10:16:42 "));
}

void TestDailyLog::clientVariantPutsTheDateFirst()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"07310113.txt"_s);
    ScopedFixedClock clock(storedAt);

    QCOMPARE(appendLogLine(path, sampleEntry(), LogLayout::ClientVariant).status, LogResult::Status::Written);
    QByteArray variantHeader = header;
    // Only the leading columns swap; the rest of the header and the 484-dash rule stay.
    variantHeader.replace("HORA      SEQ  CX OP    DATA    ", "DATA       HORA      SEQ  CX OP ");
    // The batch date leads, then time, sequence, desk and operator; the date after the operator is
    // gone.
    QCOMPARE(readFile(path), variantHeader + "\r\n" + QByteArray(484, '-') + "\r\n" +
                                 "05/12/2012 10:15:42 00012 03 07 002 " + sampleTail() + "\r\n");
}

void TestDailyLog::unusualRows_data()
{
    QTest::addColumn<LogEntry>("entry");
    QTest::addColumn<QByteArrayList>("pieces");

    // Each row starts from fresh copies, so a row differs from the sample in exactly one piece.
    LogEntry entry = sampleEntry();
    QByteArrayList pieces = samplePieces();
    entry.barcode.clear();
    // An empty bar code fills the whole 50: a 47-wide field and 3 blanks, which the 47-digit row
    // below fills exactly.
    pieces[BarcodePiece] = QByteArray(47 + 3, ' ');
    QTest::newRow("no bar code: 47 blanks") << entry << pieces;

    entry = sampleEntry();
    pieces = samplePieces();
    entry.barcode = barcode + u"456"_s;
    pieces[BarcodePiece] = barcode.toLatin1() + "456" + "   ";
    QTest::newRow("typed line of 47 digits") << entry << pieces;

    // Shown as the NUMERIC(18,2) columns keep them: halves away from zero.
    entry = sampleEntry();
    pieces = samplePieces();
    // Halves away from zero: 0.0250 gives 0,03 and -0.0050 gives -0,01, while 0.0049 gives 0,00.
    entry.extra1 = money("0.0250");
    entry.extra2 = money("-0.0050");
    entry.extra3 = money("0.0049");
    pieces[Extra1Piece] = "          0,03 ";
    pieces[Extra2Piece] = "         -0,01 ";
    pieces[Extra3Piece] = "          0,00 ";
    QTest::newRow("amounts rounded to two decimals") << entry << pieces;

    entry = sampleEntry();
    pieces = samplePieces();
    // 123456789012,34 is 15 characters, one more than the field's 14, so the field is filled with
    // asterisks.
    entry.value = money("123456789012.34");
    pieces[ValuePiece] = QByteArray(14, '*') + ' ';
    QTest::newRow("amount wider than its field") << entry << pieces;

    entry = sampleEntry();
    pieces = samplePieces();
    // The company is text, so its leading zero stays.
    entry.company = u"0392"_s;
    pieces[CompanyPiece] = "0392      ";
    QTest::newRow("organization code with a leading zero") << entry << pieces;
}

void TestDailyLog::unusualRows()
{
    QFETCH(LogEntry, entry);
    QFETCH(QByteArrayList, pieces);
    // logLine takes the time as an argument, so no clock or file is involved.
    QCOMPARE(logLine(entry, LogLayout::Standard, storedAt.time()).toLatin1(),
             "10:15:42 00012 03 07 05/12/2012 002 " + pieces.join());
}

void TestDailyLog::missingFolderIsReportedAndNothingWritten()
{
    QTemporaryDir dir;
    // The Log folder is never created here; the append must not create it either.
    const QString folder = dir.filePath(u"Log"_s) + u'\\';
    const QString path = buildLogFilePath(folder, u"AAMMDDCX"_s, QDate(2012, 12, 5), 3);

    const LogResult result = appendLogLine(path, sampleEntry(), LogLayout::Standard);
    QCOMPARE(result.status, LogResult::Status::FolderMissing);
    QVERIFY(result.failed());
    // The message embeds the folder as given, and a carriage return splits it into two lines.
    QCOMPARE(result.message(), u"Não foi possível gravar o arquivo de log em '"_s + folder +
                                   u"'. Verifique se a pasta existe\rou altere o caminho no menu "
                                   u"Configurações>Parâmetros do Sistema>Configurações Adicionais"_s);
    QVERIFY(!QDir(dir.filePath(u"Log"_s)).exists());

    // The same path writes once the folder exists.
    QVERIFY(QDir(dir.path()).mkdir(u"Log"_s));
    QCOMPARE(appendLogLine(path, sampleEntry(), LogLayout::Standard).status, LogResult::Status::Written);

    // An empty path means the desk does not log: no write is tried and nothing is reported as
    // failed.
    QCOMPARE(appendLogLine(QString(), sampleEntry(), LogLayout::Standard).status,
             LogResult::Status::NotLogging);
}

// A name taken by something that cannot be appended to: the stored receipt must still go on to be printed.
void TestDailyLog::unwritableFileIsReportedNotThrown()
{
    QTemporaryDir dir;
    // A directory with the log file's name cannot be opened for appending; the result is
    // WriteFailed.
    QVERIFY(QDir(dir.path()).mkdir(u"12120503.txt"_s));
    const LogResult result =
        appendLogLine(dir.filePath(u"12120503.txt"_s), sampleEntry(), LogLayout::Standard);
    QCOMPARE(result.status, LogResult::Status::WriteFailed);
    QVERIFY(result.message().startsWith(u"Não foi possível gravar o arquivo de log '"_s));
}

// A write cut short by a full disk is taken back: the next line never starts in the middle of another.
void TestDailyLog::fullDiskLeavesOnlyWholeLines()
{
    QTemporaryDir dir;
    const QString path =
        buildLogFilePath(withTrailingBackslash(dir.path()), u"AAMMDDCX"_s, QDate(2012, 12, 5), 3);
    const QString file = dir.filePath(u"12120503.txt"_s);
    ScopedFixedClock clock(storedAt);
    // Runs one append under a size limit of the file's present size plus room bytes, and returns
    // its status as an int. With no file the size is 0, so the limit is 100 bytes, less than the
    // header alone.
    auto appendWithRoomFor = [&](qint64 room) {
        return orv::testing::runWithFileSizeLimit(QFileInfo(file).size() + room, [&] {
            return int(appendLogLine(path, sampleEntry(), LogLayout::Standard).status);
        });
    };

    // The file's first write, header and rule, cut short: no file is left without its header.
    QCOMPARE(appendWithRoomFor(100), int(LogResult::Status::WriteFailed));
    // The cut-short first write is removed, not left as a partial header.
    QVERIFY(!QFile::exists(file));

    QCOMPARE(appendLogLine(path, sampleEntry(), LogLayout::Standard).status, LogResult::Status::Written);
    const QByteArray oneLine = readFile(file);
    // 100 bytes are less than one line, so the append fails and the earlier content must be byte
    // for byte unchanged.
    QCOMPARE(appendWithRoomFor(100), int(LogResult::Status::WriteFailed));
    QCOMPARE(readFile(file), oneLine);

    QCOMPARE(appendLogLine(path, sampleEntry(), LogLayout::Standard).status, LogResult::Status::Written);
    // The next unlimited append starts on a fresh line right after the first one.
    QCOMPARE(readFile(file), oneLine + sampleLine + "\r\n");
}

// The entry screen hands over the row its grid query holds; nulls read as zeros and blanks.
void TestDailyLog::lineFromAStoredRow()
{
    TestDatabase t;
    Database& db = t.db();
    // Only the columns sampleEntry sets are filled; the rest are null, and fromRow must read them
    // as zeros and blanks so the line equals sampleLine.
    db.exec(
        u"INSERT INTO caixa_lancamentos (cla_caixa, cla_operador, cla_data, cla_sequencia, cla_receita, "
        "cla_operacao, cla_movimento, cla_barra, cla_moeda, cla_data_vencto, cla_vr_barra, cla_valor, "
        "cla_vr_multa, cla_vr_juros, cla_vr_total, cla_autenticacao, cla_data_aut, cla_hora_aut, "
        "cla_nro_guia, cla_ano_guia, cla_sis_guia, cla_codigo, cla_unidade, cla_tributo, cla_ano, "
        "cla_empresa) VALUES (:p_caixa, 7, '2012-12-05', 12, 2, 'CB', 'N', :p_barra, 'R', '2012-12-10', "
        "12.3456, 1234.50, 2, 10.20, 1246.70, :p_aut, '2012-12-05', '10:15:40', 123, 2012, 1, 45678, 1, 1, "
        "2012, '9999')"_s,
        {{"p_caixa", 3}, {"p_barra", barcode}, {"p_aut", sampleEntry().authentication}});
    const std::optional<Row> row = db.queryOne(u"SELECT * FROM caixa_lancamentos"_s);
    QVERIFY(row);

    const QString line = logLine(LogEntry::fromRow(*row), LogLayout::Standard, storedAt.time());
    QCOMPARE(line.toLatin1(), sampleLine);
}

// Every logged column a different value, so that a piece taken from the wrong column shows; cla_parcela
// is not logged.
void TestDailyLog::everyColumnInItsPiece()
{
    TestDatabase t;
    Database& db = t.db();
    // cla_parcela gets 14, which appears nowhere in the expected line; cla_data_aut is the 6th and
    // cla_ano_guia 2011, so they cannot be mixed up with cla_data or cla_ano.
    db.exec(
        u"INSERT INTO caixa_lancamentos (cla_caixa, cla_operador, cla_data, cla_sequencia, cla_receita, "
        "cla_operacao, cla_movimento, cla_barra, cla_moeda, cla_data_vencto, cla_vr_barra, cla_valor, "
        "cla_vr_corr, cla_vr_multa, cla_vr_juros, cla_vr_desc, cla_vr_extra1, cla_vr_extra2, cla_vr_extra3, "
        "cla_vr_total, cla_autenticacao, cla_data_aut, cla_hora_aut, cla_nro_guia, cla_ano_guia, "
        "cla_sis_guia, cla_ficha, cla_empenho, cla_subemp, cla_banco_pgto, cla_artcx, cla_tipo_lanc, "
        "cla_codigo, cla_unidade, cla_tributo, cla_sub_trib, cla_parcela, cla_ano, cla_empresa, cla_estorno, "
        "cla_nossonro) VALUES (:p_caixa, 7, '2012-12-05', 12, 2, 'RG', 'S', :p_barra, 'U', '2012-12-10', "
        "12.3456, 1234.50, 0.11, 2, 10.20, 0.22, 0.33, 0.44, 0.55, 1246.70, :p_aut, '2012-12-06', "
        "'10:15:40', 123, 2011, 1, 5, 6, 7, 8, 9, 10, 45678, 11, 12, 13, 14, 2012, '0392', 15, '1234567')"_s,
        {{"p_caixa", 3}, {"p_barra", barcode}, {"p_aut", sampleEntry().authentication}});
    const std::optional<Row> row = db.queryOne(u"SELECT * FROM caixa_lancamentos"_s);
    QVERIFY(row);

    // The last piece, the own number, has no trailing blanks when filled.
    const QByteArray expected = QByteArrayList{"10:15:42 ",
                                               "00012 ",
                                               "03 ",
                                               "07 ",
                                               "05/12/2012 ",
                                               "002 ",
                                               "RG  ",
                                               "S  ",
                                               barcode.toLatin1() + "      ",
                                               "U   ",
                                               "10/12/2012 ",
                                               "         12,35 ",
                                               "       1234,50 ",
                                               "          0,11 ",
                                               "          2,00 ",
                                               "         10,20 ",
                                               "          0,22 ",
                                               "          0,33 ",
                                               "          0,44 ",
                                               "          0,55 ",
                                               "       1246,70  ",
                                               "PMC-05/12/2012-0003-0007-00012 R$ 1.246,70  ",
                                               "06/12/2012 ",
                                               "10:15:40  ",
                                               "000123    ",
                                               "2011     ",
                                               "0001     ",
                                               "00005      ",
                                               "000006      ",
                                               "000007     ",
                                               "000008   ",
                                               "000009   ",
                                               "000010  ",
                                               "000045678 ",
                                               "0011 ",
                                               "0012   ",
                                               "0013    ",
                                               "2012    ",
                                               "0392      ",
                                               "000015     ",
                                               "1234567"}
                                    .join();
    const QString line = logLine(LogEntry::fromRow(*row), LogLayout::Standard, storedAt.time());
    QCOMPARE(line.toLatin1(), expected);
}

// One line per closing, and the key's line at its first, in the log's folder; a batch not logged has none.
void TestDailyLog::closingSealsAreAppendedBesideTheLog()
{
    QTemporaryDir dir;
    const QString logPath =
        buildLogFilePath(withTrailingBackslash(dir.path()), u"AAMMDDCX"_s, QDate(2012, 12, 5), 3);
    // The seal file is SELOS.txt in the log file's folder; an empty log path gives an empty seal
    // path.
    const QString path = sealFilePath(logPath);
    QCOMPARE(path, withTrailingBackslash(dir.path()) + u"SELOS.txt"_s);
    QCOMPARE(sealFilePath(QString()), QString());
    ScopedFixedClock clock(storedAt);
    // Desk 3, operator 7, event 41, total of minus 1234567 reais, and a key fingerprint.
    SealEntry seal{3, 7, QDate(2012, 12, 5), 41, u"0123456789ABCDEF"_s, Money::fromReais(-1234567),
                   u"ABCD 1234 ABCD 1234 ABCD 1234 ABCD 1234"_s};

    // The first append, with a fingerprint, writes the seal line and then a CHAVE line with the
    // fingerprint.
    QCOMPARE(appendSealLines(path, seal).status, LogResult::Status::Written);
    // With the fingerprint empty, the second append writes only its seal line.
    seal.fingerprint.clear();
    seal.eventNumber = 44;
    // 15025000 units show as 1502,50, so a real is 10000 units here.
    seal.perpetualTotal = Money::fromUnits(15025000);
    clock.advanceSeconds(60);
    QCOMPARE(appendSealLines(path, seal).status, LogResult::Status::Written);

    QCOMPARE(readFile(dir.filePath(u"SELOS.txt"_s)),
             QByteArray("05/12/2012 10:15:42 CX 003 OP 007 LOTE 05/12/2012 EVENTO 41 SELO 0123456789ABCDEF "
                        "TOTAL -1234567,00\r\n"
                        "05/12/2012 10:15:42 CX 003 OP 007 LOTE 05/12/2012 CHAVE ABCD 1234 ABCD 1234 ABCD 1234 "
                        "ABCD 1234\r\n"
                        "05/12/2012 10:16:42 CX 003 OP 007 LOTE 05/12/2012 EVENTO 44 SELO 0123456789ABCDEF "
                        "TOTAL 1502,50\r\n"));
    // With no seal path nothing is written and NotLogging is reported.
    QCOMPARE(appendSealLines(QString(), seal).status, LogResult::Status::NotLogging);
}

QTEST_GUILESS_MAIN(TestDailyLog)
#include "tst_dailylog.moc"
