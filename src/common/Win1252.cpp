/*
 * Converts between QString and Windows-1252 bytes through a 256-entry table built at compile time.
 * Each byte maps to the same code point except 0x80..0x9F, which are taken from the 32-entry range
 * table. The reverse lookup searches that same range table, so both directions agree.
 */
#include "common/Win1252.h"

#include <array>

namespace orv {

namespace {

// 0x80..0x9F: the only bytes that differ from Latin-1.
constexpr std::array<char16_t, 32> upperControlRange = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

constexpr std::array<char16_t, 256> makeTable()
{
    std::array<char16_t, 256> table{};
    for (int code = 0; code < 256; ++code)
        table[code] = static_cast<char16_t>(code);
    for (int i = 0; i < 32; ++i)
        table[0x80 + i] = upperControlRange[i];
    return table;
}

constexpr std::array<char16_t, 256> byteToChar = makeTable();

} // namespace

int win1252Code(QChar character)
{
    const char16_t unit = character.unicode();
    // Outside these two ranges the code is searched among the 32 range entries.
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF))
        return unit;
    for (int i = 0; i < 32; ++i) {
        if (upperControlRange[i] == unit)
            return 0x80 + i;
    }
    return -1;
}

QChar win1252Char(quint8 code)
{
    return QChar(byteToChar[code]);
}

QByteArray toWin1252(QStringView text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar character = text[i];
        // The low surrogate is skipped, and the high one, having no byte, gives the single '?'.
        if (character.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        const int code = win1252Code(character);
        bytes.append(code < 0 ? '?' : static_cast<char>(code));
    }
    return bytes;
}

QString fromWin1252(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size());
    // The cast to quint8 comes first, because a plain char above 0x7F is negative and would index
    // outside the table.
    for (const char byte : bytes)
        text.append(win1252Char(static_cast<quint8>(byte)));
    return text;
}

} // namespace orv
