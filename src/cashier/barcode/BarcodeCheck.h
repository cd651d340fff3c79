#pragma once

#include <QChar>
#include <QDate>
#include <QString>

#include <optional>

namespace orv::cashier {

// How a code was given: as its bar code, or as the typed line printed under it for when it will not scan.
enum class SlipForm
{
    BarCode,  // 44 digits
    TypedLine // 48 digits for a collection slip, 47 for a bank slip
};

// The rule a code's general check digit follows.
enum class CheckRule
{
    Modulo10,
    Modulo11
};

// A collection code's general digit (position 4) checked by the rule its value identifier (position 3)
// names: modulo 11 for 8 and 9, modulo 10 for the others. Slips of 8 and 9 printed by systems that followed
// the old modulo-10 rule are still taken. The rule the digit matched, identifier's own first; nullopt when
// none. The caller has checked that the code is 44 digits.
std::optional<CheckRule> collectionCheckRule(const QString& code);

// What the bar-code field holds for operation "CB": a 44-digit collection code as it stands, or the 48-digit
// typed line (four fields of 11 digits, each followed by its digit) with any blanks, dots and hyphens it
// was typed or pasted with. The field digits follow the rule of the value identifier, all four the same.
struct CollectionCodeCheck
{
    bool valid = false;
    SlipForm form = SlipForm::BarCode;
    CheckRule rule = CheckRule::Modulo10; // of the general digit
    QString code;                         // the 44-digit code; empty when not valid
    int wrongField = 0;                   // a typed line whose field digit is wrong: that field, 1 to 4
};
CollectionCodeCheck checkCollectionText(const QString& text);

// What the bar-code field must let through for operation "CB" so that a typed line can be keyed or pasted as
// printed: at most this many characters, digits, blanks, dots and hyphens.
inline constexpr int collectionFieldMaxLength = 64;
inline const QString collectionFieldPattern = QStringLiteral("[0-9 .\\-]*");

// Forms of a bank slip's code.
inline constexpr QChar bankSlipBarcodeForm = u'L';   // 44-digit bar code
inline constexpr QChar bankSlipTypedLineForm = u'D'; // 47-digit typed line

// A FEBRABAN collection code: exactly 44 digits whose position 4 matches collectionCheckRule. Text with
// anything but digits is refused.
bool validateCollectionCode(const QString& text);

// A bank slip in form 'L' (44-digit bar code, trimmed first: free-field digits DV1 and DV2 and the
// general modulo-11 digit) or 'D' (47-digit typed line: the three field digits; the general digit is not
// checked). Text with anything but digits, or another form, is refused.
bool validateBankSlip(const QString& text, QChar form);

// The due date of a bank-slip factor. The factor restarted at 1000 on 22/02/2025 after 9999, so a factor
// from 1000 to 9999 is read in the cycle whose date lies nearest to today (factor 1000 is 03/07/2000 in
// the first cycle). Any other factor counts days from 03/07/2000 as it stands.
QDate bankSlipDueDate(int factor, const QDate& today);

} // namespace orv::cashier
