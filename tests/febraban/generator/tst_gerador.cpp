/*
 * Tests the batch file generator. Receipts inserted into caixa_lancamentos of a demo TestDatabase
 * are written by GeradorLoteFebraban as 150-byte records: a header, one detail per written receipt
 * and a trailer, joined by CR LF with none after the last. init() gives each test a new database
 * and temporary folder, and individual() builds a request that tests then adjust (kind, content,
 * org code or path). generate() runs a new generator over the shared ScriptedPrompter, which
 * answers the overwrite question and records what was asked. Expected bytes are built with
 * blanks() and detail(), and records() splits a file back for checks at fixed offsets.
 */
#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "TestFiles.h"

#include "febraban/generator/GeradorLoteFebraban.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace orv;
using namespace orv::febraban;
using orv::test::readAll;
using orv::test::ScriptedPrompter;
using orv::test::TestDatabase;
using orv::test::writeFile;

namespace {

// The batch day and the request's today differ by one day, so a test can see which of the two a
// header or a selection uses.
const QDate batchDate(2026, 12, 11);
const QDate today(2026, 12, 12);
// The exact question text handed to ScriptedPrompter::answer; CR is its line break.
const QString replaceFile = QStringLiteral("O nome de arquivo especificado já existe no local "
                                           "indicado.\rDeseja continuar com a geração do arquivo?");

// Collection codes: only their place in the file matters here.
const QString codeA = QStringLiteral("81690000000100032482026121100000000000000001");
const QString codeB = QStringLiteral("81620000000005032482026121100000000000000002");
const QString codeC = QStringLiteral("81650000012345632482026121100000000000000003");
const QString codeD = QStringLiteral("81640000000200099992026121100000000000000004");
const QString codeE = QStringLiteral("81600000000300099992026121100000000000000005");

// The defaults describe an ordinary receipt: desk 1, operator 1, on the batch day, sequence 1,
// 10.00, movement N, revenue 2, with no bar code, reversal or own number. Tests override single
// fields with designated initializers.
struct Receipt
{
    int desk = 1;
    int operatorCode = 1;
    QDate date = batchDate;
    int sequence = 1;
    QString barCode{}; // empty: none
    QString amount = QStringLiteral("10.00");
    QString movement = QStringLiteral("N");
    // Sequence of the paired receipt; in standardSelection receipts 7 and 8 point to each other.
    std::optional<int> reversal{};
    std::optional<QString> ownNumber{};
    int revenue = 2;
};

void add(Database& db, const Receipt& r)
{
    // The amount string must parse, because the result is dereferenced without a check. cla_valor
    // and cla_vr_total both get this same amount.
    const Money amount = *Money::parse(r.amount);
    // The operation is fixed at CB, and an empty bar code is bound as a null SqlValue rather than
    // an empty string.
    db.exec(QStringLiteral("INSERT INTO caixa_lancamentos (cla_caixa, cla_operador, cla_data, cla_sequencia, "
                           "cla_receita, cla_operacao, cla_movimento, cla_barra, cla_valor, cla_vr_total, "
                           "cla_estorno, cla_nossonro) VALUES (:p_caixa, :p_operador, :p_data, :p_seq, "
                           ":p_receita, 'CB', :p_mov, :p_barra, :p_valor, :p_valor, :p_estorno, :p_nosso)"),
            {{"p_caixa", r.desk},
             {"p_operador", r.operatorCode},
             {"p_data", r.date},
             {"p_seq", r.sequence},
             {"p_receita", r.revenue},
             {"p_mov", r.movement},
             {"p_barra", r.barCode.isEmpty() ? SqlValue() : SqlValue(r.barCode)},
             {"p_valor", amount},
             {"p_estorno", r.reversal},
             {"p_nosso", r.ownNumber}});
}

// Every slip is inserted with situation P; its value is parsed the same way as a receipt's.
void addSlip(Database& db, int number, const QString& tax, const QString& year, const QString& instalment,
             int identification, int unit, const QString& value, QDate dueDate)
{
    db.exec(QStringLiteral(
                "INSERT INTO caixa_arrec (carr_arrec, carr_tributo, carr_ano, carr_parcela, "
                "carr_ident_proc, carr_unidade, carr_vrparcela, carr_dtvencto, carr_situacao) "
                "VALUES (:p_arrec, :p_trib, :p_ano, :p_parc, :p_ident, :p_unid, :p_valor, :p_venc, 'P')"),
            {{"p_arrec", number},
             {"p_trib", tax},
             {"p_ano", year},
             {"p_parc", instalment},
             {"p_ident", identification},
             {"p_unid", unit},
             {"p_valor", *Money::parse(value)},
             {"p_venc", dueDate}});
}

QByteArray blanks(int n)
{
    return QByteArray(n, ' ');
}

// One 150-byte detail: G and 16 zeros, 4 blanks, two 8-digit dates, the 44-character bar code at
// offset 37, 12 digits of cents at 81, fixed text, the 8-digit number at 100 and a fixed 42-byte
// tail. standardSelection reads these offsets with mid(37, 44) and mid(100, 8).
QByteArray detail(const QString& barCode, const char* cents, const char* number)
{
    return "G0000000000000000" + blanks(4) + "2026121120261211" + barCode.toLatin1() + cents + "0000100" +
           number + "0000    400000000               1         ";
}

// Records of a file: every line but the last ends with CR LF.
QList<QByteArray> records(const QByteArray& file)
{
    // Splitting at LF keeps each CR on its record, and since the last record has no LF, no empty
    // element appears at the end. A file ending in CR LF would show an extra empty record.
    return file.split('\n');
}

} // namespace

// Per-test state lives in m_db, m_dir and m_prompter. init() rebuilds them, so no data, file or
// scripted answer carries over between tests or data rows.
class TestGerador : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void threeReceiptsGiveFiveRecordsWithoutFinalLineEnd();
    void standardSelection_data();
    void standardSelection();
    void variantCompleteNumbersEveryRowAndCountsOnlyDetails();
    void variantCompanyOnly();
    void slipRegisterRebuildsBarCodesAndTrailerCountsOnlyWritten();
    void bankSlipTypedLineBecomesItsBarCode();
    void nothingSelectedWritesNothing_data();
    void nothingSelectedWritesNothing();
    void declinedOverwriteLeavesTheFileAndRunsNothing();
    void failureLeavesNothingNewAndKeepsAnExistingFile_data();
    void failureLeavesNothingNewAndKeepsAnExistingFile();
    void linkOrNonFileIsNeverWritten_data();
    void linkOrNonFileIsNeverWritten();

private:
    // Each call builds a new generator over the same database and prompter. A second call in one
    // test therefore finds the first call's file and needs an answer to the overwrite question.
    BatchFileResult generate(const BatchFileRequest& request)
    {
        return GeradorLoteFebraban(db(), m_prompter).generate(request);
    }
    Database& db() { return m_db->db(); }
    BatchFileRequest individual(int desk = 1, int operatorCode = 1) const;

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<QTemporaryDir> m_dir;
    ScriptedPrompter m_prompter;
};

void TestGerador::init()
{
    // The expectations assume none of the demo rows falls in the batches the tests request.
    m_db = std::make_unique<TestDatabase>(TestDatabase::Content::Demo);
    m_dir = std::make_unique<QTemporaryDir>();
    // Clears the scripted answers and recorded questions left by the previous test.
    m_prompter = {};
}

void TestGerador::cleanup()
{
    // The database goes before the folder; the next init() rebuilds both.
    m_db.reset();
    m_dir.reset();
}

BatchFileRequest TestGerador::individual(int desk, int operatorCode) const
{
    BatchFileRequest r;
    r.desk = desk;
    r.operatorCode = operatorCode;
    r.date = batchDate;
    // Every test writes the same file name, each in its own temporary folder.
    r.path = m_dir->filePath(QStringLiteral("11122026.txt"));
    r.today = today;
    // In these tests 9999 is the standard case; 3248 and 0392 are the variant and slip-register
    // cases set below.
    r.orgCode = QStringLiteral("9999");
    r.orgAcronym = QStringLiteral("PMC");
    return r;
}

void TestGerador::threeReceiptsGiveFiveRecordsWithoutFinalLineEnd()
{
    add(db(), {.sequence = 1, .barCode = codeA, .amount = QStringLiteral("10.00")});
    add(db(), {.sequence = 2, .barCode = codeB, .amount = QStringLiteral("0.50")});
    add(db(), {.sequence = 3, .barCode = codeC, .amount = QStringLiteral("1234.56")});
    add(db(), {.desk = 2, .sequence = 4, .barCode = codeD});     // another batch
    add(db(), {.date = today, .sequence = 5, .barCode = codeE}); // another day

    const BatchFileRequest request = individual();
    const BatchFileResult result = generate(request);

    QCOMPARE(result.outcome, Outcome::Generated);
    // Header: A0, then desk and operator as 001001. Trailer: Z, then 000005 records (header, three
    // details, trailer), then 10.00 + 0.50 + 1234.56 = 1245.06 as 17 digits of cents (124506),
    // padded with 126 blanks to 150 bytes.
    const QByteArray expected = "A0001001" + blanks(14) + "PMC" + blanks(17) + "901" + blanks(20) +
                                "20261212" + blanks(77) + "\r\n" + detail(codeA, "000000001000", "00000001") +
                                "\r\n" + detail(codeB, "000000000050", "00000002") + "\r\n" +
                                detail(codeC, "000000123456", "00000003") + "\r\n" + "Z000005" +
                                "00000000000124506" + blanks(126);
    QCOMPARE(readAll(request.path), expected);
    // Every record, less its CR where it has one, is exactly 150 bytes; the bool from endsWith
    // counts as 0 or 1 in the subtraction.
    for (const QByteArray& record : records(expected))
        QCOMPARE(record.size() - record.endsWith('\r'), 150);
    QCOMPARE(result.selected, 3);
    QCOMPARE(result.written, 3);
    QCOMPARE(result.icon, MessageIcon::Information);
    // The message uses CR line breaks and writes the total with a dot for thousands and a comma
    // for cents.
    QCOMPARE(result.message,
             QStringLiteral("Arquivo gerado com êxito em: ") + request.path +
                 QStringLiteral("\r\rTotal de registros: 3\rTotal geral:            R$ 1.245,06"));
    // No file existed, so no question was asked.
    QVERIFY(m_prompter.texts().isEmpty());
}

void TestGerador::standardSelection_data()
{
    QTest::addColumn<bool>("unified");
    QTest::addColumn<bool>("includeR");
    QTest::addColumn<QByteArray>("agreementAndBank"); // header positions 3-8 and 43-45
    QTest::addColumn<QStringList>("barCodes");
    QTest::addColumn<QStringList>("numbers");

    // Individual rows expect desk 012 and operator 003 in the header and numbers equal to the
    // receipts' sequences. Unified rows expect zeros there and numbers counted from 1 in writing
    // order.
    QTest::newRow("individual, normal movement only")
        << false << false << QByteArray("012003|912") << QStringList{codeA} << QStringList{"00000005"};
    QTest::newRow("individual with type R")
        << false << true << QByteArray("012003|912") << QStringList{codeA, codeB}
        << QStringList{"00000005", "00000006"};
    // The expected order D(4), A(5), E(10) follows the receipts' sequences across both batches,
    // not the batch each belongs to.
    QTest::newRow("unified numbers in writing order whatever the batch")
        << true << false << QByteArray("000000|900") << QStringList{codeD, codeA, codeE}
        << QStringList{"00000001", "00000002", "00000003"};
    QTest::newRow("unified with type R")
        << true << true << QByteArray("000000|900") << QStringList{codeD, codeA, codeB, codeE}
        << QStringList{"00000001", "00000002", "00000003", "00000004"};
}

void TestGerador::standardSelection()
{
    QFETCH(bool, unified);
    QFETCH(bool, includeR);
    QFETCH(QByteArray, agreementAndBank);
    QFETCH(QStringList, barCodes);
    QFETCH(QStringList, numbers);

    // Desk 12 operator 3 holds 5 (normal), 6 (movement R), 7 and 8 (reversing each other) and 9
    // (no bar code); desk 2 operator 2 holds 4 and 10. From desk 12 only 5 is expected, plus 6
    // when includeRegistrations is set.
    add(db(), {.desk = 12, .operatorCode = 3, .sequence = 5, .barCode = codeA});
    add(db(),
        {.desk = 12, .operatorCode = 3, .sequence = 6, .barCode = codeB, .movement = QStringLiteral("R")});
    add(db(), {.desk = 12, .operatorCode = 3, .sequence = 7, .barCode = codeC, .reversal = 8});
    add(db(), {.desk = 12,
               .operatorCode = 3,
               .sequence = 8,
               .barCode = codeC,
               .movement = QStringLiteral("E"),
               .reversal = 7});
    add(db(), {.desk = 12, .operatorCode = 3, .sequence = 9});
    add(db(), {.desk = 2, .operatorCode = 2, .sequence = 4, .barCode = codeD});
    add(db(), {.desk = 2, .operatorCode = 2, .sequence = 10, .barCode = codeE});

    BatchFileRequest request = individual(12, 3);
    if (unified) {
        request.kind = FileKind::Unificado;
        // A unified request carries desk and operator 0.
        request.desk = request.operatorCode = 0;
    }
    request.includeRegistrations = includeR;
    const BatchFileResult result = generate(request);

    QCOMPARE(result.outcome, Outcome::Generated);
    const QList<QByteArray> lines = records(readAll(request.path));
    // A header, one detail per expected bar code, and a trailer.
    QCOMPARE(lines.size(), barCodes.size() + 2);
    // mid() is zero-based, so offsets 2 and 42 are header positions 3-8 and 43-45.
    QCOMPARE(lines.first().mid(2, 6) + '|' + lines.first().mid(42, 3), agreementAndBank);
    QStringList written;
    QStringList writtenNumbers;
    for (const QByteArray& line : lines.mid(1, barCodes.size())) {
        written << QString::fromLatin1(line.mid(37, 44));
        writtenNumbers << QString::fromLatin1(line.mid(100, 8));
    }
    QCOMPARE(written, barCodes);
    QCOMPARE(writtenNumbers, numbers);
    // The trailer counts details plus header and trailer; with four bar codes it reads Z000006.
    QCOMPARE(lines.last().left(7),
             QStringLiteral("Z%1").arg(barCodes.size() + 2, 6, 10, QLatin1Char('0')).toLatin1());
    // Here every selected receipt has a bar code, so the selected count equals the details
    // written.
    QCOMPARE(result.selected, barCodes.size());
}

void TestGerador::variantCompleteNumbersEveryRowAndCountsOnlyDetails()
{
    // Receipt 2 has no bar code and revenue 2, and gets no detail. Receipt 3 has no bar code but
    // revenue 1, and gets a detail with 44 zeros for its bar code. Receipts 4 (movement R) and 5
    // (reversal) are not selected.
    add(db(), {.desk = 12, .sequence = 1, .barCode = codeA, .amount = QStringLiteral("10.00")});
    add(db(), {.desk = 12, .sequence = 2, .amount = QStringLiteral("3.00"), .revenue = 2}); // no detail
    add(db(), {.desk = 12, .sequence = 3, .amount = QStringLiteral("7.25"), .revenue = 1});
    add(db(), {.desk = 12, .sequence = 4, .barCode = codeB, .movement = QStringLiteral("R")});
    add(db(), {.desk = 12, .sequence = 5, .barCode = codeC, .reversal = 6});

    BatchFileRequest request = individual(12, 1);
    request.orgCode = QStringLiteral("3248");
    const BatchFileResult result = generate(request);

    QCOMPARE(result.outcome, Outcome::Generated);
    // The details keep their sequence numbers, so the second detail is 00000003. The trailer reads
    // Z000002 with 10.00 + 7.25 = 1725 cents; the header has 210 at positions 43-45 and carries
    // the batch day rather than today.
    const QByteArray expected = "A0012001" + blanks(14) + "PMC" + blanks(17) + "210" + blanks(20) +
                                "20261211" + blanks(77) + "\r\n" + detail(codeA, "000000001000", "00000001") +
                                "\r\n" + detail(QString(44, u'0'), "000000000725", "00000003") + "\r\n" +
                                "Z000002" + "00000000000001725" + blanks(126);
    QCOMPARE(readAll(request.path), expected);
    // Receipts 1, 2 and 3 are selected and two are written; the message's count and its 17,25
    // total leave out receipt 2's 3.00.
    QCOMPARE(result.selected, 3);
    QCOMPARE(result.written, 2);
    QCOMPARE(result.message,
             QStringLiteral("Arquivo gerado com êxito em: ") + request.path +
                 QStringLiteral("\r\rTotal de registros: 2\rTotal geral:            R$ 17,25"));
}

void TestGerador::variantCompanyOnly()
{
    const QString otherOrg = QStringLiteral("81690000000100099992026121100000000000000009");
    // On desk 7 only receipt 1 is expected to give a detail; receipt 2 (otherOrg bar code), 3
    // (revenue 20) and 4 (no bar code) give none in company-only content.
    add(db(), {.desk = 7, .sequence = 1, .barCode = codeA, .amount = QStringLiteral("10.00")});
    add(db(), {.desk = 7, .sequence = 2, .barCode = otherOrg});
    add(db(), {.desk = 7, .sequence = 3, .barCode = codeB, .revenue = 20});
    add(db(), {.desk = 7, .sequence = 4, .amount = QStringLiteral("1.00"), .revenue = 1});
    add(db(),
        {.desk = 8, .operatorCode = 2, .sequence = 1, .barCode = codeC, .amount = QStringLiteral("0.50")});

    BatchFileRequest request = individual(7, 1);
    request.orgCode = QStringLiteral("3248");
    request.content = Content::SomenteEmpresa;
    QCOMPARE(generate(request).outcome, Outcome::Generated);
    QList<QByteArray> lines = records(readAll(request.path));
    QCOMPARE(lines.size(), 3);
    // The company-only individual file has 700 at positions 43-45, and its trailer is Z000003 with
    // 1000 cents.
    QCOMPARE(lines[0].mid(42, 3), "700");
    QCOMPARE(lines[1], detail(codeA, "000000001000", "00000001") + '\r');
    QCOMPARE(lines[2], "Z000003" + QByteArray("00000000000001000") + blanks(126));

    request.kind = FileKind::Unificado;
    request.desk = request.operatorCode = 0;
    // The first call left its file behind, so the second call is asked to replace it and agrees.
    m_prompter.answer(replaceFile, true);
    QCOMPARE(generate(request).outcome, Outcome::Generated);
    lines = records(readAll(request.path));
    // In the unified company-only file, positions 3-8 and 43-45 are all zeros. Desk 8's receipt
    // becomes detail 2, and the total is 10.00 + 0.50 = 1050 cents.
    QCOMPARE(lines[0].mid(2, 6) + lines[0].mid(42, 3), "000000000");
    QCOMPARE(lines[1], detail(codeA, "000000001000", "00000001") + '\r');
    QCOMPARE(lines[2], detail(codeC, "000000000050", "00000002") + '\r');
    QCOMPARE(lines[3], "Z000004" + QByteArray("00000000000001050") + blanks(126));
}

void TestGerador::slipRegisterRebuildsBarCodesAndTrailerCountsOnlyWritten()
{
    // Receipts 1 and 3 reach slips 5001 and 5002 through their own numbers; slip 5003 also exists,
    // and own number 7777 matches no slip.
    addSlip(db(), 5001, QStringLiteral("1"), QStringLiteral("2026"), QStringLiteral("3"), 4567, 12,
            QStringLiteral("123.45"), QDate(2026, 12, 20));
    addSlip(db(), 5002, QStringLiteral("2"), QStringLiteral("2025"), QStringLiteral("1"), 42, 99,
            QStringLiteral("67.89"), QDate(2026, 1, 31));
    addSlip(db(), 5003, QStringLiteral("5"), QStringLiteral("2026"), QStringLiteral("1"), 1, 1,
            QStringLiteral("1.00"), QDate(2026, 1, 31));
    add(db(), {.sequence = 1,
               .barCode = codeA,
               .amount = QStringLiteral("125.00"),
               .ownNumber = QStringLiteral("5001")});
    add(db(), {.sequence = 2,
               .barCode = codeB,
               .amount = QStringLiteral("5.00"),
               .ownNumber = QStringLiteral("7777")});
    add(db(), {.sequence = 3,
               .barCode = codeC,
               .amount = QStringLiteral("70.00"),
               .ownNumber = QStringLiteral("5002")});
    add(db(), {.sequence = 4,
               .barCode = codeD,
               .amount = QStringLiteral("9.00"),
               .ownNumber = QStringLiteral("5003")});
    add(db(), {.sequence = 5, .barCode = codeE, .amount = QStringLiteral("1.00")});

    BatchFileRequest request = individual();
    request.orgCode = QStringLiteral("0392");
    const BatchFileResult result = generate(request);

    QCOMPARE(result.outcome, Outcome::Generated);
    const QList<QByteArray> lines = records(readAll(request.path));
    QCOMPARE(lines.size(), 5);
    // The slip's value and the organization code sit where a reading expects them; the amount stays the
    // receipt's.
    QCOMPARE(lines[1], detail(QStringLiteral("81770000001234503922026122000456701201032026"), "000000012500",
                              "00000001") +
                           '\r');
    QCOMPARE(lines[2], detail(QStringLiteral("81760000000678903922026013100004200002010025"), "000000007000",
                              "00000003") +
                           '\r');
    // Receipt 5 has no own number and keeps its bar code. Receipts 2 (own number 7777) and 4 (own
    // number 5003) produce no detail.
    QCOMPARE(lines[3], detail(codeE, "000000000100", "00000005") + '\r');
    // Three details plus header and trailer give 5, and 125.00 + 70.00 + 1.00 = 19600 cents.
    QCOMPARE(lines[4], "Z000005" + QByteArray("00000000000019600") + blanks(126));
    QCOMPARE(result.selected, 5);
    QCOMPARE(result.written, 3);
    QCOMPARE(result.notWritten, 1);
    QCOMPARE(result.total, *Money::parse(u"196.00"));
    // The message counts and totals all five selected receipts, 125 + 5 + 70 + 9 + 1 = 210,00, and
    // reports one not written, while the trailer holds only the written ones.
    QVERIFY2(
        result.message.endsWith(QStringLiteral("\rTotal de registros: 5\rTotal geral:            R$ 210,00"
                                               "\rRegistros não gravados: 1")),
        qPrintable(result.message));
}

void TestGerador::bankSlipTypedLineBecomesItsBarCode()
{
    // Field digits 7, 3 and 4 and general digit 5 all right: a slip a bank would accept.
    add(db(), {.sequence = 1, .barCode = QStringLiteral("03399123475670000001300000001024512340000012345")});
    const BatchFileRequest request = individual();
    QCOMPARE(generate(request).outcome, Outcome::Generated);
    const QList<QByteArray> lines = records(readAll(request.path));
    // The detail's 44-character bar code is built from the 47-digit typed line; the amount stays
    // the receipt's 10.00.
    QCOMPARE(lines[1], detail(QStringLiteral("03395123400000123459123456700000010000000102"), "000000001000",
                              "00000001") +
                           '\r');
}

void TestGerador::nothingSelectedWritesNothing_data()
{
    QTest::addColumn<QString>("orgCode");
    QTest::addColumn<bool>("existingFile");
    QTest::addColumn<QByteArray>("left"); // what is at the path afterwards

    QTest::newRow("standard, no file") << QStringLiteral("9999") << false << QByteArray();
    // The standard window gives the old file up as soon as the user agrees to replace it.
    QTest::newRow("standard, replacing") << QStringLiteral("9999") << true << QByteArray();
    QTest::newRow("variant, no file") << QStringLiteral("3248") << false << QByteArray();
    // With 3248 the old file is expected to survive when nothing is selected, even after the user
    // agreed to replace it.
    QTest::newRow("variant keeps the old file")
        << QStringLiteral("3248") << true << QByteArray("previous file");
}

void TestGerador::nothingSelectedWritesNothing()
{
    QFETCH(QString, orgCode);
    QFETCH(bool, existingFile);
    QFETCH(QByteArray, left);

    // Receipt 1 is excluded by its reversal mark; together with the two below, nothing is left to
    // select.
    add(db(), {.sequence = 1, .barCode = codeA, .reversal = 2});
    add(db(), {.sequence = 3, .movement = QStringLiteral("R")}); // no bar code, and not a normal movement
    add(db(), {.date = today, .sequence = 1, .barCode = codeB}); // another day
    BatchFileRequest request = individual();
    request.orgCode = orgCode;
    if (existingFile) {
        writeFile(request.path, "previous file");
        m_prompter.answer(replaceFile, true);
    }

    const BatchFileResult result = generate(request);

    QCOMPARE(result.outcome, Outcome::NothingSelected);
    QCOMPARE(result.icon, MessageIcon::Error);
    QCOMPARE(result.message, QStringLiteral("Nenhum registro encontrado. Arquivo não gerado."));
    // The overwrite question comes only when a file exists, and it is asked even though nothing
    // ends up written.
    QCOMPARE(m_prompter.texts(), existingFile ? QStringList{replaceFile} : QStringList{});
    QCOMPARE(QFile::exists(request.path), !left.isEmpty());
    QCOMPARE(readAll(request.path), left);
    // Hidden files are counted too, so no temporary file may remain beside the target.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden).size(), left.isEmpty() ? 0 : 1);
}

void TestGerador::declinedOverwriteLeavesTheFileAndRunsNothing()
{
    add(db(), {.sequence = 1, .barCode = codeA});
    const BatchFileRequest request = individual();
    writeFile(request.path, "previous file");
    // Declining the one question ends generation as Declined with no message, and the file keeps
    // its bytes.
    m_prompter.answer(replaceFile, false);
    const BatchFileResult result = generate(request);
    QCOMPARE(result.outcome, Outcome::Declined);
    QVERIFY(result.message.isEmpty());
    QCOMPARE(readAll(request.path), QByteArray("previous file"));
}

void TestGerador::failureLeavesNothingNewAndKeepsAnExistingFile_data()
{
    QTest::addColumn<QString>("orgCode");
    QTest::addColumn<bool>("missingFolder");
    // The expected start of the message; in the database case the engine's text, errorText,
    // follows it.
    QTest::addColumn<QString>("message");

    // The slip register disappears after the first detail is written.
    QTest::newRow("database error half-way")
        << QStringLiteral("0392") << false
        << QStringLiteral("Não foi possível gerar o arquivo.\rVerifique o nome do arquivo ou se a unidade "
                          "especificada está correta.\r\rMensagem de erro: ");
    // No replace question here, because the file never existed.
    QTest::newRow("folder that does not exist, variant")
        << QStringLiteral("3248") << true << QStringLiteral("Erro na geração do arquivo.");
}

void TestGerador::failureLeavesNothingNewAndKeepsAnExistingFile()
{
    QFETCH(QString, orgCode);
    QFETCH(bool, missingFolder);
    QFETCH(QString, message);

    add(db(), {.sequence = 1, .barCode = codeA});
    // Own number 5001 makes the generator look in caixa_arrec, while receipt 1 has no own number.
    add(db(), {.sequence = 2, .barCode = codeB, .ownNumber = QStringLiteral("5001")});
    // Dropping the slip register through the test's own connection makes that lookup fail during
    // generation.
    db().exec(QStringLiteral("DROP TABLE caixa_arrec"));
    BatchFileRequest request = individual();
    request.orgCode = orgCode;
    if (missingFolder) {
        request.path = m_dir->filePath(QStringLiteral("nao-existe/11122026.txt"));
    } else {
        writeFile(request.path, "previous file");
        m_prompter.answer(replaceFile, true);
    }

    const BatchFileResult result = generate(request);

    QCOMPARE(result.outcome, Outcome::Failed);
    QCOMPARE(result.icon, MessageIcon::Error);
    QVERIFY(!result.errorText.isEmpty());
    QVERIFY2(result.message.startsWith(message), qPrintable(result.message));
    // Only the database case compares the full text and checks that the old file kept its bytes.
    if (!missingFolder) {
        QCOMPARE(result.message, message + result.errorText);
        QCOMPARE(readAll(request.path), QByteArray("previous file"));
    }
    // Afterwards the folder holds only the original file, or nothing, so a half-written or
    // temporary file fails the test.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden),
             missingFolder ? QStringList{} : QStringList{QStringLiteral("11122026.txt")});
}

void TestGerador::linkOrNonFileIsNeverWritten_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("link to another file") << QStringLiteral("link");
    QTest::newRow("dangling link") << QStringLiteral("dangling");
    QTest::newRow("folder") << QStringLiteral("folder");
}

void TestGerador::linkOrNonFileIsNeverWritten()
{
    QFETCH(QString, kind);
    add(db(), {.sequence = 1, .barCode = codeA});
    const BatchFileRequest request = individual();
    const QString other = m_dir->filePath(QStringLiteral("outro.txt"));
    // The target name is taken by a link to an existing file, a link to a file that does not
    // exist, or a folder.
    if (kind == u"link") {
        writeFile(other, "someone else's file");
        QVERIFY(QFile::link(other, request.path));
    } else if (kind == u"dangling") {
        QVERIFY(QFile::link(other, request.path));
    } else {
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("11122026.txt")));
    }

    const BatchFileResult result = generate(request);

    QCOMPARE(result.outcome, Outcome::Failed);
    QVERIFY2(result.message.contains(request.path), qPrintable(result.message));
    // The linked file keeps its content and a dangling link's target is never created, so the
    // generator wrote nothing through the link.
    if (kind == u"link")
        QCOMPARE(readAll(other), QByteArray("someone else's file"));
    else
        QVERIFY(!QFile::exists(other));
    // The link itself is left in place, and the folder stays a folder rather than becoming a link.
    QCOMPARE(QFileInfo(request.path).isSymLink(), kind != u"folder");
}

QTEST_GUILESS_MAIN(TestGerador)
#include "tst_gerador.moc"
