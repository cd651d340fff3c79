#pragma once

#include <QChar>
#include <QDate>
#include <QString>

namespace orv::cashier {

// Forms of a bank slip's code.
inline constexpr QChar bankSlipBarcodeForm = u'L';   // 44-digit bar code
inline constexpr QChar bankSlipTypedLineForm = u'D'; // 47-digit typed line

// A FEBRABAN collection code: exactly 44 digits whose position 4 is the modulo-10 digit of the others,
// whatever the value identifier at position 3 says. Text with anything but digits is refused.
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
