/*
 * Tests the Pix BR Code builder end to end. Payloads are built from BrCodeFields and taken apart
 * again by fieldsOf, which reads id, length and value fields the way a payer's app does. Their
 * trailing CRC is checked against referenceCrc, a table-driven computation that does not use
 * crc16. Data-driven rows cover key normalization, folding and cutting of merchant text, amounts,
 * and the refusals that normalizedKey, brCodePayload and counterTxid raise with their Portuguese
 * messages. The last tests render a payload with qrImage and decode it back through readQr, so the
 * image must give back the payload byte for byte.
 */
#include "data/BatchKey.h"
#include "pix/BrCode.h"
#include "pix/PixQr.h"

#include "TestMoney.h"
#include "pix/QrReading.h"

#include <QMap>
#include <QTest>

using namespace orv;
using namespace orv::pix;
using orv::test::money;

namespace {

// The payload's fields by id, read back as a payer's app reads them; fails the test on a length that does
// not match what follows it.
QMap<QByteArray, QByteArray> fieldsOf(const QByteArray& data)
{
    // Keyed by id, so a repeated id keeps only its last value. QMap keeps keys sorted, so keys()
    // lists ids in ascending order whatever order the payload used.
    QMap<QByteArray, QByteArray> fields;
    qsizetype at = 0;
    while (at < data.size()) {
        // Every field needs two id characters and two length digits. With fewer than four bytes
        // left the header is cut short, and the empty map returned makes every later comparison
        // fail.
        if (at + 4 > data.size()) {
            qWarning("truncated field header at %lld", qlonglong(at));
            return {};
        }
        const QByteArray id = data.mid(at, 2);
        bool ok = false;
        // The length is two decimal digits. For example, "000201..." read at 0 gives id "00",
        // length 2 and value "01", and the next field starts at 6.
        const int length = data.mid(at + 2, 2).toInt(&ok);
        // A length that runs past the end of the data is a length that does not match what follows
        // it.
        if (!ok || at + 4 + length > data.size()) {
            qWarning("bad length of field %s", id.constData());
            return {};
        }
        fields.insert(id, data.mid(at + 4, length));
        // Skips the four-byte header and the value, so nested fields such as 26 and 62 can be
        // parsed again by the same function.
        at += 4 + length;
    }
    return fields;
}

// The CRC worked out here another way: a table of the 256 byte remainders.
QByteArray referenceCrc(QByteArrayView bytes)
{
    // Built once, on the first call, as a function-local static. Entry i is byte i placed in the
    // high half and shifted eight times, XOR-ing the polynomial 0x1021 whenever the top bit falls
    // out.
    static const auto table = [] {
        std::array<quint16, 256> t{};
        for (int i = 0; i < 256; ++i) {
            quint16 r = quint16(i << 8);
            for (int b = 0; b < 8; ++b)
                r = (r & 0x8000) ? quint16((r << 1) ^ 0x1021) : quint16(r << 1);
            t[i] = r;
        }
        return t;
    }();
    // Starts at 0xFFFF and runs most significant bit first. Each byte is XOR-ed with the high byte
    // of crc to pick a table entry, and crc is shifted left by 8. Empty input returns FFFF
    // unchanged.
    quint16 crc = 0xFFFF;
    for (const char c : bytes)
        crc = quint16((crc << 8) ^ table[((crc >> 8) ^ quint8(c)) & 0xFF]);
    // Four upper-case hex digits, zero-padded, so a remainder of 0x2B1 is written "02B1".
    return QStringLiteral("%1").arg(crc, 4, 16, QChar(u'0')).toUpper().toLatin1();
}

// An empty string means no amount, and the payload then has no field 54. Any other text is parsed
// by money. The pointer must not be null.
std::optional<Money> optionalAmount(const char* text)
{
    return *text ? std::optional(money(text)) : std::nullopt;
}

} // namespace

// Each slot builds its inputs directly; no state is shared between slots.
class TestBrCode : public QObject
{
    Q_OBJECT

private slots:
    // Gives only key, name and city. The expected bytes show that a missing amount leaves field 54
    // out and a missing txid is written as "***" in subfield 05 of field 62.
    void manualExampleReproduces()
    {
        BrCodeFields fields;
        fields.key = QStringLiteral("123e4567-e12b-12d1-a456-426655440000");
        fields.name = QStringLiteral("Fulano de Tal");
        fields.city = QStringLiteral("BRASILIA");
        QCOMPARE(brCodePayload(fields),
                 QByteArray(
                     "00020126580014br.gov.bcb.pix0136123e4567-e12b-12d1-a456-4266554400005204000053039865802"
                     "BR5913Fulano de Tal6008BRASILIA62070503***63041D3D"));
    }

    void crcOfTheCheckString()
    {
        // The nine-digit check string must give 29B1. Empty input must give back the start value
        // FFFF.
        QCOMPARE(crc16("123456789"), QByteArray("29B1"));
        QCOMPARE(crc16(""), QByteArray("FFFF"));
    }

    void counterPayloads_data()
    {
        // Typed inputs come first. The last four columns are the values expected in fields 26/01,
        // 59, 60 and 54.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("typedKey");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("txid");
        QTest::addColumn<QByteArray>("key26");
        QTest::addColumn<QByteArray>("name59");
        QTest::addColumn<QByteArray>("city60");
        QTest::addColumn<QByteArray>("amount54");

        const auto row = [](const char* name, KeyKind kind, const char* key, const char* merchant,
                            const char* city, const char* amount, const char* txid, const char* key26,
                            const char* name59, const char* city60, const char* amount54) {
            // Key, merchant and city are read as UTF-8 because they carry accents. Amount and txid
            // are read as Latin-1 because they are plain ASCII.
            QTest::newRow(name) << int(kind) << QString::fromUtf8(key) << QString::fromUtf8(merchant)
                                << QString::fromUtf8(city) << QString::fromLatin1(amount)
                                << QString::fromLatin1(txid) << QByteArray(key26) << QByteArray(name59)
                                << QByteArray(city60) << QByteArray(amount54);
        };
        row("cpf typed with punctuation, smallest amount", KeyKind::Cpf, "529.982.247-25",
            "Prefeitura de Itu", "Itu", "0.01", "A", "52998224725", "PREFEITURA DE ITU", "ITU", "0.01");
        // A txid of the counter's own form, and the largest amount given by any row here.
        row("cnpj, largest amount", KeyKind::Cnpj, "11.222.333/0001-81", "Tesouraria", "Sao Paulo",
            "99999999.99", "C01O02D261214S0007", "11222333000181", "TESOURARIA", "SAO PAULO", "99999999.99");
        // "1234.5" comes out as "1234.50", so the amount is always written with two decimals.
        row("phone, accents folded", KeyKind::Phone, "+55 (61) 98765-4321", "Município de São João",
            "Brasília", "1234.5", "TX1", "+5561987654321", "MUNICIPIO DE SAO JOAO", "BRASILIA", "1234.50");
        row("landline phone", KeyKind::Phone, "+551132654321", "Caixa", "Itu", "10", "T", "+551132654321",
            "CAIXA", "ITU", "10.00");
        row("e-mail, symbols dropped", KeyKind::Email, "tesouraria@itu.sp.gov.br",
            "Pref. Mun. d'Itu & Cia (SP)", "Itu-SP", "50", "X", "tesouraria@itu.sp.gov.br",
            "PREF MUN DITU CIA SP", "ITUSP", "50.00");
        // The empty amount column means field 54 must be absent.
        row("random key in upper case is written in lower case", KeyKind::Random,
            "123E4567-E12B-12D1-A456-426655440000", "Fulano de Tal", "BRASILIA", "", "***",
            "123e4567-e12b-12d1-a456-426655440000", "FULANO DE TAL", "BRASILIA", "");
        // The name comes out at 25 characters and the city at 15, through NameLimit and CityLimit.
        // The 25-character txid is accepted.
        row("over-long name and city are cut", KeyKind::Cpf, "52998224725",
            "Secretaria Municipal da Fazenda de Conceição", "Conceição das Alagoas", "7.77",
            "ABCDEFGHIJKLMNOPQRSTUVWXY", "52998224725", "SECRETARIA MUNICIPAL DA F", "CONCEICAO DAS A",
            "7.77");
        // Runs of blanks become one blank before the cut. "TESOURARIA MUNICIPAL CENT" is exactly
        // 25 characters.
        row("blanks collapse and the cut leaves no blank at the end", KeyKind::Cpf, "52998224725",
            "  Tesouraria   Municipal     Central  ", "Ponta  Grossa", "3", "a1", "52998224725",
            "TESOURARIA MUNICIPAL CENT", "PONTA GROSSA", "3.00");
        // "Nº" folds to "NO" and "ª" to "A". Accented capitals and the cedilla lose their marks.
        row("accented capitals, cedilla and ordinals", KeyKind::Cpf, "52998224725", "ÁGUA Ç Nº 1ª", "Açu",
            "0.10", "Z9", "52998224725", "AGUA C NO 1A", "ACU", "0.10");
    }

    // Builds the fields the way the counter does (normalizedKey, then merchantText with each
    // limit), then checks each field of the payload separately.
    void counterPayloads()
    {
        QFETCH(int, kind);
        QFETCH(QString, typedKey);
        QFETCH(QString, name);
        QFETCH(QString, city);
        QFETCH(QString, amount);
        QFETCH(QString, txid);

        const std::optional<QString> key = normalizedKey(KeyKind(kind), typedKey);
        QVERIFY(key);
        BrCodeFields fields;
        fields.key = *key;
        fields.name = merchantText(name, NameLimit);
        fields.city = merchantText(city, CityLimit);
        fields.amount = optionalAmount(amount.toLatin1().constData());
        fields.txid = txid;
        const QByteArray payload = brCodePayload(fields);

        const QMap<QByteArray, QByteArray> top = fieldsOf(payload);
        // The expected ids are in ascending order because QMap sorts them. 54 appears only when an
        // amount is given.
        QCOMPARE(top.keys(),
                 (amount.isEmpty()
                      ? QList<QByteArray>{"00", "26", "52", "53", "58", "59", "60", "62", "63"}
                      : QList<QByteArray>{"00", "26", "52", "53", "54", "58", "59", "60", "62", "63"}));
        QCOMPARE(top["00"], QByteArray("01"));
        // Field 26 nests its own id-length-value fields: 00 holds the fixed domain and 01 holds
        // the normalized key.
        const QMap<QByteArray, QByteArray> account = fieldsOf(top["26"]);
        QCOMPARE(account.keys(), (QList<QByteArray>{"00", "01"}));
        QCOMPARE(account["00"], QByteArray("br.gov.bcb.pix"));
        QTEST(account["01"], "key26");
        QCOMPARE(top["52"], QByteArray("0000"));
        QCOMPARE(top["53"], QByteArray("986"));
        // For an absent 54, value() gives an empty array, which matches the empty amount54 column.
        QTEST(top.value("54"), "amount54");
        QCOMPARE(top["58"], QByteArray("BR"));
        QTEST(top["59"], "name59");
        QTEST(top["60"], "city60");
        // Field 62 must hold subfield 05 with the txid and nothing else.
        QCOMPARE(fieldsOf(top["62"]), (QMap<QByteArray, QByteArray>{{"05", txid.toLatin1()}}));
        // The CRC field, with length 04, must come last.
        QVERIFY(payload.endsWith("6304" + top["63"]));
        // The CRC covers everything up to and including "6304", that is, all of the payload except
        // its last four hex digits.
        QCOMPARE(top["63"], referenceCrc(payload.chopped(4)));
    }

    void refusedKeys_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("typed");
        const auto row = [](const char* name, KeyKind kind, const char* typed) {
            QTest::newRow(name) << int(kind) << QString::fromUtf8(typed);
        };
        row("cpf with a wrong first check digit", KeyKind::Cpf, "529.982.247-35");
        row("cpf with a wrong second check digit", KeyKind::Cpf, "52998224726");
        // The check digits of a single repeated digit work out correctly, yet the key is still
        // refused.
        row("cpf of one repeated digit", KeyKind::Cpf, "111.111.111-11");
        row("cpf too short", KeyKind::Cpf, "5299822472");
        row("cnpj with a wrong check digit", KeyKind::Cnpj, "11.222.333/0001-82");
        row("cnpj of zeros", KeyKind::Cnpj, "00000000000000");
        // Fourteen digits that make a valid CNPJ are still refused when the kind is CPF.
        row("cnpj given for a cpf", KeyKind::Cpf, "11222333000181");
        row("empty cnpj", KeyKind::Cnpj, "");
        row("phone without +55", KeyKind::Phone, "61987654321");
        row("phone of another country", KeyKind::Phone, "+14155550100");
        row("phone too short", KeyKind::Phone, "+55619876543");
        row("phone with area code 0", KeyKind::Phone, "+5501987654321");
        row("e-mail without domain", KeyKind::Email, "tesouraria@");
        row("e-mail with an accent", KeyKind::Email, "tesouraria@itú.gov.br");
        row("e-mail of 78 characters", KeyKind::Email,
            "abcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefg@itu.gov.br");
        row("random key without hyphens", KeyKind::Random, "123e4567e12b12d1a456426655440000");
        row("random key with a letter past f", KeyKind::Random, "123e4567-e12b-12d1-a456-42665544000g");
    }

    // normalizedKey reports refusal by returning nullopt, not by throwing.
    void refusedKeys()
    {
        QFETCH(int, kind);
        QFETCH(QString, typed);
        QCOMPARE(normalizedKey(KeyKind(kind), typed), std::nullopt);
    }

    void refusedFields_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("txid");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        // Each row breaks one rule. The message column is the exact Portuguese text that
        // BrCodeError::text() must return.
        const auto row = [](const char* name, const char* amount, const char* txid, const char* merchant,
                            const char* message) {
            QTest::newRow(name) << QString::fromLatin1(amount) << QString::fromUtf8(txid)
                                << QString::fromUtf8(merchant) << QString::fromUtf8(message);
        };
        row("amount zero", "0", "A", "CAIXA", "Valor do PIX inválido.");
        row("negative amount", "-1", "A", "CAIXA", "Valor do PIX inválido.");
        // A positive amount below one cent is refused as invalid, not rounded.
        row("amount below a cent", "0.005", "A", "CAIXA", "Valor do PIX inválido.");
        // Fourteen characters is too long, while the thirteen of largestAmountFits are accepted.
        row("amount of 14 characters", "10000000000.00", "A", "CAIXA", "Valor do PIX acima do limite.");
        row("empty txid", "1", "", "CAIXA", "Identificador do PIX deve ter de 1 a 25 letras e dígitos.");
        row("txid of 26", "1", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "CAIXA",
            "Identificador do PIX deve ter de 1 a 25 letras e dígitos.");
        row("txid with a hyphen", "1", "C01-02", "CAIXA",
            "Identificador do PIX deve ter de 1 a 25 letras e dígitos.");
        row("txid with an accent", "1", "PAGAMENTOÁ", "CAIXA",
            "Identificador do PIX deve ter de 1 a 25 letras e dígitos.");
        // brCodePayload does not fold text itself. A name still carrying accents is refused, so
        // callers must pass it through merchantText first.
        row("name not folded", "1", "A", "SÃO JOÃO",
            "Nome do beneficiário do PIX com caracteres não aceitos.");
        // The name limit is counted in bytes.
        row("name of 26 bytes", "1", "A", "ABCDEFGHIJKLMNOPQRSTUVWXYZ",
            "Nome do beneficiário do PIX deve ter de 1 a 25 caracteres.");
        row("empty name", "1", "A", "", "Nome do beneficiário do PIX deve ter de 1 a 25 caracteres.");
    }

    void refusedFields()
    {
        QFETCH(QString, amount);
        QFETCH(QString, txid);
        QFETCH(QString, name);
        QFETCH(QString, message);
        BrCodeFields fields;
        // A valid key and city, so only the row's amount, txid or name can cause the refusal.
        fields.key = QStringLiteral("52998224725");
        fields.name = name;
        fields.city = QStringLiteral("ITU");
        fields.amount = money(amount.toLatin1().constData());
        fields.txid = txid;
        try {
            // The result is discarded; only whether it throws matters.
            brCodePayload(fields);
            QFAIL("payload made");
        } catch (const BrCodeError& e) {
            QCOMPARE(e.text(), message);
        }
    }

    void largestAmountFits()
    {
        // Aggregate order is key, name, city, amount, txid.
        BrCodeFields fields{QStringLiteral("52998224725"), QStringLiteral("A"), QStringLiteral("B"),
                            money("9999999999.99"), QStringLiteral("T")};
        // The largest accepted amount, 13 characters, appears whole in field 54.
        QCOMPARE(fieldsOf(brCodePayload(fields))["54"], QByteArray("9999999999.99"));
    }

    void counterTxids_data()
    {
        QTest::addColumn<int>("desk");
        QTest::addColumn<int>("operatorCode");
        QTest::addColumn<int>("sequence");
        QTest::addColumn<QString>("txid");
        // Desk and operator are padded to two digits and the sequence to four. The date is written
        // as D followed by yyMMdd digits.
        QTest::newRow("small codes are padded") << 1 << 2 << 7 << QStringLiteral("C01O02D261214S0007");
        // Wider values are not cut. This txid comes to exactly 25 characters.
        QTest::newRow("long codes are kept whole")
            << 1234 << 56789 << 123456 << QStringLiteral("C1234O56789D261214S123456");
    }

    void counterTxids()
    {
        QFETCH(int, desk);
        QFETCH(int, operatorCode);
        QFETCH(int, sequence);
        const BatchKey batch{desk, operatorCode, QDate(2026, 12, 14)};
        QTEST(counterTxid(batch, sequence), "txid");
        // A generated txid must pass validTxid itself, so counter charges never reach the txid
        // refusal.
        QVERIFY(validTxid(counterTxid(batch, sequence)));
    }

    void counterTxidPastTheLimitIsRefused()
    {
        // C123456, O123456, the D date and S1234567 come to 29 characters, past the limit, so
        // counterTxid throws instead of cutting.
        QVERIFY_THROWS_EXCEPTION(BrCodeError,
                                 counterTxid(BatchKey{123456, 123456, QDate(2026, 12, 14)}, 1234567));
    }

    void qrImageDecodesToThePayload_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::newRow("no amount") << QString();
        QTest::newRow("small amount") << QStringLiteral("0.01");
        QTest::newRow("largest amount") << QStringLiteral("99999999.99");
    }

    void qrImageDecodesToThePayload()
    {
        QFETCH(QString, amount);
        BrCodeFields fields;
        // A long e-mail key, a name and city at their limits and a counter txid make the payload
        // about as large as the counter produces.
        fields.key = QStringLiteral("tesouraria.municipal.de.conceicao.das.alagoas@prefeitura.sp.gov.br");
        fields.name = merchantText(QStringLiteral("Secretaria Municipal da Fazenda"), NameLimit);
        fields.city = merchantText(QStringLiteral("Conceição das Alagoas"), CityLimit);
        fields.amount = optionalAmount(amount.toLatin1().constData());
        fields.txid = counterTxid(BatchKey{12, 34, QDate(2026, 12, 14)}, 9999);
        const QByteArray payload = brCodePayload(fields);

        const QImage image = qrImage(payload);
        // The image must be square, no wider than QrSide and wider than three quarters of it.
        QVERIFY(image.width() <= QrSide);
        QVERIFY(image.width() > QrSide * 3 / 4);
        QCOMPARE(image.height(), image.width());
        // Decoded by ZXing from a greyscale copy, as a payer's app would read it.
        const std::optional<QByteArray> read = test::readQr(image);
        QVERIFY(read);
        QCOMPARE(*read, payload);
    }

    // More than a QR code holds: the cashier reads why F6 showed nothing, in Portuguese.
    void aPayloadNoCodeHoldsIsRefusedInPortuguese()
    {
        try {
            // 4000 bytes is more than a QR code can hold. The error is caught as
            // std::runtime_error and its what() is read as UTF-8.
            qrImage(QByteArray(4000, 'A'));
            QFAIL("a code was made of more than a QR code holds");
        } catch (const std::runtime_error& e) {
            QCOMPARE(QString::fromUtf8(e.what()),
                     QStringLiteral("Não foi possível gerar o QR Code do pagamento PIX."));
        }
    }
};

// A Q_OBJECT class declared in a .cpp file needs its generated moc file included after it.
QTEST_GUILESS_MAIN(TestBrCode)
#include "tst_brcode.moc"
