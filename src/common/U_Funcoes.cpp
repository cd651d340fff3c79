/*
 * Implements the shared text routines: stripping and padding for fixed-width fields, CNPJ and
 * FEBRABAN check digits, accent removal, folder separators, reversible password scrambling and an
 * address check. Every character-class test goes through the character's Windows-1252 code, so a
 * character outside that code page (code -1) is never printable and never an atom character.
 * Scrambling works on Windows-1252 bytes, writes each byte as two upper-case hexadecimal digits
 * after a start pair, and shares keyCode with unscramble. The address check is a state machine:
 * nextState consumes one character at a time, and validateEmail accepts only if the scan ends
 * inside a domain label.
 */
#include "common/U_Funcoes.h"

#include "common/Win1252.h"

#include <QRandomGenerator>

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace orv {

namespace {

bool isPrintable(QChar c)
{
    const int code = win1252Code(c);
    // Code -1, for a character outside the code page, falls below 33 and so counts as not
    // printable, as do blank (32) and DEL (127).
    return code >= 33 && code <= 126;
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isLetter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

QString fillLeft(const QString& text, int width, QChar fill)
{
    const QString stripped = trimNonPrintable(text);
    // std::max keeps the constructor from a negative count, so a negative width with any kept text
    // gives an empty result; "12345" at width 3 gives "***".
    if (stripped.size() > width)
        return QString(std::max(width, 0), u'*');
    return QString(width - stripped.size(), fill) + stripped;
}

// Weights the leading digits in order, one weight per digit, so the text must hold at least as
// many characters as there are weights. A remainder of 0 or 1 gives digit 0; a sum of 105 leaves 6
// and gives 5.
int checkDigit(const QString& digits, std::initializer_list<int> weights)
{
    int sum = 0;
    qsizetype i = 0;
    for (const int weight : weights)
        sum += (digits[i++].unicode() - u'0') * weight;
    const int remainder = sum % 11;
    return remainder < 2 ? 0 : 11 - remainder;
}

int hexValue(QChar c)
{
    if (isDigit(c))
        return c.unicode() - u'0';
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    throw std::invalid_argument("not a hexadecimal digit");
}

QString hexPair(int value)
{
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

// A key of no characters scrambles with code 0 throughout.
int keyCode(const QByteArray& key, qsizetype index)
{
    return key.isEmpty() ? 0 : static_cast<quint8>(key[index % key.size()]);
}

// Inverts scrambleFrom. XOR with the key byte at the same position restores c = (a + plain) % 255,
// and subtracting a recovers the byte. With key "B" (66), "0A09" gives a = 10, b = 9, c = 75 and
// plain 65, the letter 'A'.
QString unscramble(const QString& key, const QString& text)
{
    if (text.size() % 2 != 0)
        throw std::invalid_argument("scrambled text is not made of pairs");
    const QByteArray keyBytes = toWin1252(key);
    const auto pairAt = [&](qsizetype pair) {
        return hexValue(text[2 * pair]) * 16 + hexValue(text[2 * pair + 1]);
    };
    int a = pairAt(0);
    QByteArray plain;
    for (qsizetype pair = 1; pair < text.size() / 2; ++pair) {
        const int b = pairAt(pair);
        const int c = b ^ keyCode(keyBytes, pair - 1);
        // When a is not below c, the sum wrapped past 255: a = 200 and c = 45 give 45 - 200 + 255
        // = 100.
        int code = a < c ? c - a : c - a + 255;
        // Start 255 with code 255 leaves c = 0; code 0 is never scrambled, so this one reading is free.
        if (code == 0)
            code = 255;
        plain.append(static_cast<char>(code));
        a = b;
    }
    return fromWin1252(plain);
}

} // namespace

bool validateCnpj(const QString& cnpj)
{
    QString digits = cnpj;
    if (cnpj.size() > 14)
        digits = cnpj.mid(0, 2) + cnpj.mid(3, 3) + cnpj.mid(7, 3) + cnpj.mid(11, 4) + cnpj.mid(16, 2);
    if (digits.trimmed().isEmpty())
        return true;
    // A text shorter than 14, including a masked text that was cut short, fails here.
    if (digits.size() < 14 || !std::all_of(digits.cbegin(), digits.cbegin() + 14, isDigit))
        return false;

    QString computed = digits.left(12);
    // The first digit is appended before the second is computed, so the second digit's 13 weights
    // cover the first one too.
    computed += QChar(u'0' + checkDigit(computed, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
    computed += QChar(u'0' + checkDigit(computed, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
    return digits == computed;
}

QString formatPostalCode(const QString& postalCode)
{
    return postalCode.left(5) + u'-' + postalCode.mid(5, 3);
}

QString trimNonPrintable(const QString& text)
{
    qsizetype first = 0;
    while (first < text.size() && !isPrintable(text[first]))
        ++first;
    // Caps the span at 255 characters, counted from the first printable one, before the trailing
    // characters are stripped.
    QString kept = text.mid(first, 255);
    qsizetype end = kept.size();
    while (end > 0 && !isPrintable(kept[end - 1]))
        --end;
    kept.truncate(end);
    return kept;
}

QString padZeros(const QString& text, int width)
{
    return fillLeft(text, width, u'0');
}

QString padBlanks(const QString& text, int width)
{
    return fillLeft(text, width, u' ');
}

QString fixedField(const QString& text, QChar kind, int width)
{
    if (kind == u'C') {
        const QString stripped = trimNonPrintable(text);
        return stripped.leftJustified(width, u' ');
    }
    if (kind == u'N')
        return padZeros(text, width);
    if (kind == u'S')
        return padBlanks(text, width);
    return {};
}

QString rightAlignCut(const QString& text, int width)
{
    if (width <= 0)
        return {};
    return text.left(width).rightJustified(width, u' ');
}

QString removeAccents(const QString& text)
{
    static const QString accented = QStringLiteral("àâêôûãõáéíóúçüÀÂÊÔÛÃÕÁÉÍÓÚÇÜ");
    static const QString plain = QStringLiteral("aaeouaoaeioucuAAEOUAOAEIOUCU");
    QString result = text;
    for (QChar& c : result) {
        const qsizetype at = accented.indexOf(c);
        if (at >= 0)
            c = plain[at];
    }
    return result;
}

QString dayDifference(const QDateTime& first, const QDateTime& second)
{
    constexpr qint64 msecsPerDay = 24 * 60 * 60 * 1000;
    // Days and time of day are subtracted separately and summed in milliseconds, so 23:00 on one
    // day to 01:00 on the next is 2 hours and gives "0".
    const qint64 msecs =
        first.date().daysTo(second.date()) * msecsPerDay + first.time().msecsTo(second.time());
    return QString::number(msecs / msecsPerDay);
}

QString moduloTenDigit(const QString& digits)
{
    int sum = 0;
    int weight = 2;
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (!isDigit(digits[i]))
            throw std::invalid_argument("modulo 10 over a text that is not all digits");
        const int product = (digits[i].unicode() - u'0') * weight;
        // A doubled digit above 9 counts as the sum of its digits: 7 doubled is 14, which counts
        // as 5.
        sum += product > 9 ? product / 10 + product % 10 : product;
        weight = weight == 2 ? 1 : 2;
    }
    // "7" gives 14, counted as 5, so the digit is 10 - 5 = 5. An empty text sums to 0 and gives
    // "0".
    return QString::number(sum % 10 == 0 ? 0 : 10 - sum % 10);
}

QString moduloElevenDigit(const QString& digits)
{
    int sum = 0;
    int weight = 2;
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (!isDigit(digits[i]))
            throw std::invalid_argument("modulo 11 over a text that is not all digits");
        sum += (digits[i].unicode() - u'0') * weight;
        // Weights run 2 to 9 from the rightmost digit, then restart at 2: "12" sums 2*2 + 1*3 = 7
        // and gives 11 - 7 = 4.
        weight = weight == 9 ? 2 : weight + 1;
    }
    const int remainder = sum % 11;
    return QString::number(remainder <= 1 ? 0 : remainder == 10 ? 1 : 11 - remainder);
}

QString withTrailingBackslash(const QString& folder)
{
    return folder.endsWith(u'\\') ? folder : folder + u'\\';
}

QString withTrailingSeparator(const QString& folder)
{
    if (folder.isEmpty())
        return {};
    qsizetype end = folder.size();
    // Every trailing '/' or '\' is dropped before a single '/' is added, so "/srv//" gives "/srv/"
    // and "/" alone gives "/".
    while (end > 0 && (folder[end - 1] == u'/' || folder[end - 1] == u'\\'))
        --end;
    return folder.left(end) + u'/';
}

QString scramble(const QString& mode, const QString& key, const QString& text)
{
    if (text.isEmpty())
        return {};
    if (mode == u"C")
        return scrambleFrom(static_cast<int>(QRandomGenerator::global()->bounded(256)), key, text);
    if (mode == u"D")
        return unscramble(key, text);
    return {};
}

QString scrambleFrom(int start, const QString& key, const QString& text)
{
    const QByteArray plain = toWin1252(text);
    const QByteArray keyBytes = toWin1252(key);
    int a = start & 0xFF;
    QString result = hexPair(a);
    for (qsizetype i = 0; i < plain.size(); ++i) {
        // Each output byte chains on the previous one: the plain byte is added modulo 255, then
        // XORed with the key byte at this position, with the key repeating. With start 10 and key
        // "B", 'A' (65) gives 75 ^ 66 = 9, so the result is "0A09".
        a = ((a + static_cast<quint8>(plain[i])) % 255) ^ keyCode(keyBytes, i);
        result += hexPair(a);
    }
    return result;
}

namespace {

enum class EmailState
{
    Start,
    Atom,
    Quoted,
    QuotedEscape,
    QuoteEnd,
    LocalDot,
    DomainStart,
    Label,
    Hyphen
};

bool isAtomCharacter(QChar c)
{
    const int code = win1252Code(c);
    if (code < 33 || code == 127)
        return false;
    static const QString excluded = QStringLiteral("\"(),./:;<>@[\\]");
    return !excluded.contains(c);
}

// Gives the state after c, or nullopt when c may not follow in the current state. labels grows by
// one at each dot in the domain.
std::optional<EmailState> nextState(EmailState state, QChar c, int& labels)
{
    using S = EmailState;
    switch (state) {
    case S::Start:
        if (isAtomCharacter(c))
            return S::Atom;
        if (c == u'"')
            return S::Quoted;
        break;
    case S::Atom:
        if (c == u'@')
            return S::DomainStart;
        if (c == u'.')
            return S::LocalDot;
        if (isAtomCharacter(c))
            return S::Atom;
        break;
    case S::Quoted:
        if (c == u'\\')
            return S::QuotedEscape;
        if (c == u'"')
            return S::QuoteEnd;
        if (c != u'\r')
            return S::Quoted;
        break;
    case S::QuotedEscape:
        return S::Quoted;
    case S::QuoteEnd:
        if (c == u'@')
            return S::DomainStart;
        if (c == u'.')
            return S::LocalDot;
        break;
    case S::LocalDot:
        if (isAtomCharacter(c))
            return S::Atom;
        if (c == u'"')
            return S::Quoted;
        break;
    case S::DomainStart:
        if (isLetter(c))
            return S::Label;
        break;
    case S::Label:
        if (c == u'.') {
            ++labels;
            return S::DomainStart;
        }
        if (c == u'-')
            return S::Hyphen;
        if (isLetter(c) || isDigit(c))
            return S::Label;
        break;
    case S::Hyphen:
        if (c == u'-')
            return S::Hyphen;
        if (isLetter(c) || isDigit(c))
            return S::Label;
        break;
    }
    return std::nullopt;
}

} // namespace

bool validateEmail(const QString& address)
{
    EmailState state = EmailState::Start;
    int labels = 1;
    for (const QChar c : address) {
        const std::optional<EmailState> next = nextState(state, c, labels);
        if (!next)
            return false;
        state = *next;
    }
    return state == EmailState::Label && labels >= 2;
}

} // namespace orv
