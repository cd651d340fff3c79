/*
 * Checks conversion between Windows-1252 bytes and QString in both directions, and the lookup of
 * one character's byte. fromWin1252 must give one character per byte for all 256 bytes, undefined
 * bytes included, so bytes that are read can be written back unchanged. toWin1252 puts '?' for any
 * character without a byte, one '?' per character even for a surrogate pair. win1252Code returns
 * -1 for such characters.
 */
#include "common/Win1252.h"

#include <QTest>

class TestWin1252 : public QObject
{
    Q_OBJECT

private slots:
    void everyByteRoundTrips();
    void encode_data();
    void encode();
    void decodeUpperControlRange_data();
    void decodeUpperControlRange();
    void code_data();
    void code();
};

void TestWin1252::everyByteRoundTrips()
{
    QByteArray all;
    for (int byte = 0; byte < 256; ++byte)
        all.append(static_cast<char>(byte));
    const QString text = orv::fromWin1252(all);
    QCOMPARE(text.size(), 256);
    QCOMPARE(orv::toWin1252(text), all);
    // win1252Code must agree with the decoder for every byte, so each character's position in the
    // decoded string equals its code.
    for (int byte = 0; byte < 256; ++byte)
        QCOMPARE(orv::win1252Code(text[byte]), byte);
}

// clang-format off
void TestWin1252::encode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("accented word") << QStringLiteral("Ação") << QByteArray("A\xE7\xE3o");
    QTest::newRow("euro sign") << QStringLiteral("€") << QByteArray("\x80");
    QTest::newRow("typographic quotes and dash")
        << QStringLiteral("“a”–b—") << QByteArray("\x93" "a\x94\x96" "b\x97");
    QTest::newRow("y with diaeresis both cases") << QStringLiteral("ÿŸ") << QByteArray("\xFF\x9F");
    QTest::newRow("Chinese character") << QStringLiteral("a中b") << QByteArray("a?b");
    // U+0080 has no byte: 0x80 decodes to the euro sign, so this Latin-1 control cannot map back
    // to it.
    QTest::newRow("Latin-1 control without a byte") << QString(QChar(0x0080)) << QByteArray("?");
    QTest::newRow("surrogate pair is one character") << QStringLiteral("x😀y") << QByteArray("x?y");
    QTest::newRow("empty") << QString() << QByteArray();
}
// clang-format on

void TestWin1252::encode()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(orv::toWin1252(text), bytes);
}

// clang-format off
void TestWin1252::decodeUpperControlRange_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("unicode");

    QTest::newRow("0x80 euro") << 0x80 << 0x20AC;
    // Bytes with no Windows-1252 meaning decode to the code point of the same value, which lets
    // every byte round-trip.
    QTest::newRow("0x81 undefined") << 0x81 << 0x0081;
    QTest::newRow("0x83 florin") << 0x83 << 0x0192;
    QTest::newRow("0x8A S caron") << 0x8A << 0x0160;
    QTest::newRow("0x8D undefined") << 0x8D << 0x008D;
    QTest::newRow("0x8F undefined") << 0x8F << 0x008F;
    QTest::newRow("0x90 undefined") << 0x90 << 0x0090;
    QTest::newRow("0x99 trade mark") << 0x99 << 0x2122;
    QTest::newRow("0x9D undefined") << 0x9D << 0x009D;
    QTest::newRow("0x9F Y diaeresis") << 0x9F << 0x0178;
    QTest::newRow("0xA0 no-break space") << 0xA0 << 0x00A0;
}
// clang-format on

void TestWin1252::decodeUpperControlRange()
{
    QFETCH(int, byte);
    QFETCH(int, unicode);
    QCOMPARE(int(orv::fromWin1252(QByteArray(1, static_cast<char>(byte)))[0].unicode()), unicode);
}

// clang-format off
void TestWin1252::code_data()
{
    QTest::addColumn<QChar>("character");
    QTest::addColumn<int>("code");

    QTest::newRow("letter") << QChar(u'A') << 65;
    QTest::newRow("c cedilla") << QChar(u'ç') << 0xE7;
    QTest::newRow("euro") << QChar(0x20AC) << 0x80;
    // The same rule runs backwards: U+0090 maps back to 0x90, while U+0080 and U+008A give -1
    // because their bytes already stand for other characters.
    QTest::newRow("undefined byte kept") << QChar(0x0090) << 0x90;
    QTest::newRow("Latin-1 control replaced by euro") << QChar(0x0080) << -1;
    QTest::newRow("Latin-1 control replaced by S caron") << QChar(0x008A) << -1;
    QTest::newRow("Chinese") << QChar(0x4E2D) << -1;
}
// clang-format on

void TestWin1252::code()
{
    QFETCH(QChar, character);
    QFETCH(int, code);
    QCOMPARE(orv::win1252Code(character), code);
}

QTEST_APPLESS_MAIN(TestWin1252)
#include "tst_win1252.moc"
