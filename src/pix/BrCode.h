#pragma once

#include "common/Money.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <stdexcept>

namespace orv {
struct BatchKey;
}

namespace orv::pix {

// The kinds of PIX key a receiver may hold, each with its own rule.
enum class KeyKind
{
    Cpf,   // 11 digits with their two check digits
    Cnpj,  // 14 digits with their two check digits
    Phone, // "+55", area code and number
    Email, // an address, at most 77 characters
    Random // the key the bank drew: a UUID, written in lower case
};

// The one-letter code a kind is stored under: F, J, T, E, A.
QChar keyKindCode(KeyKind kind);
std::optional<KeyKind> keyKindFromCode(QStringView code);
// How the kind is called on the screen: "CPF", "CNPJ", "Telefone", "E-mail", "Chave aleatória".
QString keyKindName(KeyKind kind);

// The key as the payers' apps look it up (digits only for CPF and CNPJ, "+55" and digits for a phone, a
// lower-case UUID), or nullopt when the typed text breaks its kind's rule.
std::optional<QString> normalizedKey(KeyKind kind, const QString& typed);

// Name and city as payers' apps take them: letters folded to upper-case ASCII without their accents, digits
// and single blanks kept, everything else dropped, cut to `limit` characters.
QString merchantText(const QString& text, int limit);
constexpr int NameLimit = 25;
constexpr int CityLimit = 15;
constexpr int KeyLimit = 77;
constexpr int TxidLimit = 25;

// A static code's identifier: 1 to 25 letters and digits.
bool validTxid(const QString& txid);
// The identifier the counter gives a payment: desk, operator, batch date and the receipt's sequence
// ("C01O02D261214S0007"), unique for every receipt of every batch.
QString counterTxid(const BatchKey& batch, int sequence);

// A field the payload cannot carry; the text says which, in Portuguese.
class BrCodeError : public std::invalid_argument
{
public:
    explicit BrCodeError(const QString& text);
    QString text() const { return m_text; }

private:
    QString m_text;
};

// The fields of a static merchant-presented code. The texts are written as given (printable ASCII only);
// callers fold name and city with merchantText first.
struct BrCodeFields
{
    QString key;
    QString name;
    QString city;
    std::optional<Money> amount; // none: the payer types it; otherwise at least 0,01, whole cents
    QString txid = QStringLiteral("***");
};

// An amount a code may ask for: above zero, in whole cents.
bool payableAmount(Money amount);

// The payload, ending in its CRC. Throws BrCodeError when a field is empty, too long, not ASCII, an amount
// is not a positive number of whole cents or is too large, or the identifier breaks its rule ("***" stands
// for none).
QByteArray brCodePayload(const BrCodeFields& fields);

// CRC-16/CCITT-FALSE (polynomial 0x1021, initial 0xFFFF, no reflection), as four upper-case hex digits.
QByteArray crc16(QByteArrayView bytes);

} // namespace orv::pix
