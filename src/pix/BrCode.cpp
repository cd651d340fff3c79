/*
 * Builds the static PIX payment code: typed keys are checked and normalized by kind, name and city
 * are folded to upper-case ASCII, and brCodePayload assembles ID-length-value fields. The key goes
 * inside the account field, the identifier inside the additional-data field, and a CRC of
 * everything before it closes the payload. The field helpers throw BrCodeError with a Portuguese
 * text that names the field, so a caller can show it as it is. brCodePayload only rejects bad
 * fields. Folding and normalizing happen in merchantText and normalizedKey, which callers run
 * first.
 */
#include "pix/BrCode.h"

#include "common/U_Funcoes.h"
#include "data/BatchKey.h"

#include <QRegularExpression>

namespace orv::pix {

namespace {

bool allDigits(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Every digit the same passes the check digits but is no one's number.
bool allSame(QStringView digits)
{
    return std::all_of(digits.begin(), digits.end(), [&](QChar c) { return c == digits.front(); });
}

// Each check digit weighs the digits before it from count + 1 down to 2: 10..2 for the first,
// 11..2 for the second. A sum of 295 leaves remainder 9 and gives 11 - 9 = 2, while a remainder of
// 0 or 1 gives 0.
bool validCpf(const QString& digits)
{
    if (digits.size() != 11 || !allDigits(digits) || allSame(digits))
        return false;
    auto check = [&](int count) {
        int sum = 0;
        for (int i = 0; i < count; ++i)
            sum += (digits[i].unicode() - u'0') * (count + 1 - i);
        const int remainder = sum % 11;
        return remainder < 2 ? 0 : 11 - remainder;
    };
    return digits[9].unicode() - u'0' == check(9) && digits[10].unicode() - u'0' == check(10);
}

// What a person types around a CPF or CNPJ ("123.456.789-09", "12.345.678/0001-95").
QString withoutPunctuation(const QString& typed)
{
    QString digits = typed.trimmed();
    // Only dots, hyphens, slashes and blanks are removed; any other stray character stays and
    // makes the digit check fail.
    digits.remove(QRegularExpression(QStringLiteral("[.\\-/ ]")));
    return digits;
}

bool printableAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u' ' && c <= u'~'; });
}

// ASCII only, so accented or other non-ASCII letters never pass.
bool alphanumeric(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// Writes the ID, then the value's byte count padded to two digits, then the value. The limits keep
// each value below 100 bytes; the account field, for example, reaches at most 18 + 4 + 77 = 99.
void appendField(QByteArray& out, const char* id, const QByteArray& value)
{
    out += id;
    out += QByteArray::number(value.size()).rightJustified(2, '0');
    out += value;
}

// A text field: printable ASCII, 1 to `limit` bytes as written.
QByteArray textField(const QString& value, int limit, const QString& what)
{
    // The ASCII check runs before encoding, so the UTF-8 byte count equals the character count.
    if (!printableAscii(value))
        throw BrCodeError(QStringLiteral("%1 do PIX com caracteres não aceitos.").arg(what));
    const QByteArray bytes = value.toUtf8();
    if (bytes.isEmpty() || bytes.size() > limit)
        throw BrCodeError(QStringLiteral("%1 do PIX deve ter de 1 a %2 caracteres.").arg(what).arg(limit));
    return bytes;
}

QByteArray amountField(Money amount)
{
    if (!payableAmount(amount))
        throw BrCodeError(QStringLiteral("Valor do PIX inválido."));
    // The amount becomes whole cents, split into units and a two-digit remainder: 1250 cents gives
    // "12.50", 5 cents gives "0.05". A text longer than 13 characters is refused.
    const qint64 cents = amount.toScaled(2);
    const QByteArray text =
        QByteArray::number(cents / 100) + '.' + QByteArray::number(cents % 100).rightJustified(2, '0');
    if (text.size() > 13)
        throw BrCodeError(QStringLiteral("Valor do PIX acima do limite."));
    return text;
}

} // namespace

bool payableAmount(Money amount)
{
    // Whole cents means the stored units are a multiple of Money::Scale / 100; zero and negative
    // amounts fail.
    return amount.units() > 0 && amount.units() % (Money::Scale / 100) == 0;
}

// what() carries the UTF-8 bytes, while text() returns the QString as given.
BrCodeError::BrCodeError(const QString& text) : std::invalid_argument(text.toStdString()), m_text(text) {}

QChar keyKindCode(KeyKind kind)
{
    switch (kind) {
    case KeyKind::Cpf:
        return u'F';
    case KeyKind::Cnpj:
        return u'J';
    case KeyKind::Phone:
        return u'T';
    case KeyKind::Email:
        return u'E';
    case KeyKind::Random:
        return u'A';
    }
    // Reached only for a value outside the enumerators, and falls back to the random-key code.
    return u'A';
}

std::optional<KeyKind> keyKindFromCode(QStringView code)
{
    // Compares against keyKindCode itself, so the two mappings cannot drift apart. Anything but a
    // single matching letter, including empty or lower-case text, gives nullopt.
    for (KeyKind kind : {KeyKind::Cpf, KeyKind::Cnpj, KeyKind::Phone, KeyKind::Email, KeyKind::Random}) {
        if (code.size() == 1 && code.front() == keyKindCode(kind))
            return kind;
    }
    return std::nullopt;
}

QString keyKindName(KeyKind kind)
{
    switch (kind) {
    case KeyKind::Cpf:
        return QStringLiteral("CPF");
    case KeyKind::Cnpj:
        return QStringLiteral("CNPJ");
    case KeyKind::Phone:
        return QStringLiteral("Telefone");
    case KeyKind::Email:
        return QStringLiteral("E-mail");
    case KeyKind::Random:
        return QStringLiteral("Chave aleatória");
    }
    return {};
}

std::optional<QString> normalizedKey(KeyKind kind, const QString& typed)
{
    switch (kind) {
    case KeyKind::Cpf: {
        const QString digits = withoutPunctuation(typed);
        return validCpf(digits) ? std::optional(digits) : std::nullopt;
    }
    case KeyKind::Cnpj: {
        const QString digits = withoutPunctuation(typed);
        if (digits.size() != 14 || !allDigits(digits) || allSame(digits) || !validateCnpj(digits))
            return std::nullopt;
        return digits;
    }
    case KeyKind::Phone: {
        QString phone = typed.trimmed();
        // Blanks, parentheses and hyphens are dropped, but "+55" must be typed, and a nine-digit
        // number must start with 9.
        phone.remove(QRegularExpression(QStringLiteral("[ ()\\-]")));
        // Area code (two digits, neither starting with 0) and a number of 8 digits, or 9 for a mobile.
        static const QRegularExpression rule(QStringLiteral("^\\+55[1-9][1-9](9\\d{8}|\\d{8})$"));
        return rule.match(phone).hasMatch() ? std::optional(phone) : std::nullopt;
    }
    case KeyKind::Email: {
        const QString address = typed.trimmed();
        if (address.size() > KeyLimit || !printableAscii(address) || !validateEmail(address))
            return std::nullopt;
        return address;
    }
    case KeyKind::Random: {
        // Lower-cased before matching, so a UUID typed in upper case is accepted and returned in
        // lower case.
        const QString key = typed.trimmed().toLower();
        static const QRegularExpression rule(
            QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
        return rule.match(key).hasMatch() ? std::optional(key) : std::nullopt;
    }
    }
    return std::nullopt;
}

QString merchantText(const QString& text, int limit)
{
    // Compatibility decomposition splits an accented letter into its base letter and a combining
    // accent, so "São" yields S, a, a tilde and o, which folds to "SAO".
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString folded;
    for (QChar c : decomposed) {
        if (c.isSpace()) {
            // Leading whitespace is skipped and any run of whitespace becomes one blank.
            if (!folded.isEmpty() && !folded.endsWith(u' '))
                folded += u' ';
            continue;
        }
        // What is left outside ASCII after decomposition (combining accents, symbols) is dropped.
        if (alphanumeric(c))
            folded += c.toUpper();
    }
    // The cut counts folded characters. Trimming afterwards drops a blank left at the cut or at
    // the end, so the result may be shorter than `limit` or even empty.
    folded.truncate(limit);
    return folded.trimmed();
}

bool validTxid(const QString& txid)
{
    return !txid.isEmpty() && txid.size() <= TxidLimit && std::all_of(txid.begin(), txid.end(), alphanumeric);
}

QString counterTxid(const BatchKey& batch, int sequence)
{
    // The widths are minimums. A two-digit desk and operator with a four-digit sequence give 18
    // characters; larger numbers lengthen the identifier, and it is refused only past 25.
    const QString txid = QStringLiteral("C%1O%2D%3S%4")
                             .arg(batch.desk, 2, 10, QChar(u'0'))
                             .arg(batch.operatorCode, 2, 10, QChar(u'0'))
                             .arg(batch.date.toString(QStringLiteral("yyMMdd")))
                             .arg(sequence, 4, 10, QChar(u'0'));
    if (!validTxid(txid))
        throw BrCodeError(QStringLiteral("Identificador do PIX acima de 25 caracteres."));
    return txid;
}

QByteArray brCodePayload(const BrCodeFields& fields)
{
    QByteArray account;
    appendField(account, "00", "br.gov.bcb.pix");
    appendField(account, "01", textField(fields.key, KeyLimit, QStringLiteral("Chave")));

    // The "***" default means no identifier and skips the letters-and-digits rule.
    if (fields.txid != QLatin1String("***") && !validTxid(fields.txid))
        throw BrCodeError(QStringLiteral("Identificador do PIX deve ter de 1 a 25 letras e dígitos."));
    QByteArray additional;
    appendField(additional, "05", fields.txid.toLatin1());

    QByteArray payload;
    appendField(payload, "00", "01");
    // The account field is built whole first, because its length prefix must be known before it is
    // appended.
    appendField(payload, "26", account);
    appendField(payload, "52", "0000");
    appendField(payload, "53", "986");
    // Left out when no amount is given, so the payer types one.
    if (fields.amount)
        appendField(payload, "54", amountField(*fields.amount));
    appendField(payload, "58", "BR");
    appendField(payload, "59", textField(fields.name, NameLimit, QStringLiteral("Nome do beneficiário")));
    appendField(payload, "60", textField(fields.city, CityLimit, QStringLiteral("Cidade")));
    appendField(payload, "62", additional);
    // The CRC covers every byte up to and including its own ID and length, "6304", so it is
    // computed after they are appended.
    payload += "6304";
    payload += crc16(payload);
    return payload;
}

QByteArray crc16(QByteArrayView bytes)
{
    quint16 crc = 0xFFFF;
    for (const char byte : bytes) {
        crc ^= quint16(quint8(byte)) << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
    }
    // QByteArray::number drops leading zeros, and the padding restores four digits: 0xA3F becomes
    // "0A3F".
    return QByteArray::number(crc, 16).toUpper().rightJustified(4, '0');
}

} // namespace orv::pix
