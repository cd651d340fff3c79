/*
 * Keeps the receipt being worked on. The authenticated and clearAuthentication functions set or
 * empty the movement letter, time and text together. The read function copies the slip fields from
 * a barcode reading. The show and formCleared functions set or reset the shown row, its sequence
 * and authentication, and the form total together.
 */
#include "cashier/entry/ReceiptInHand.h"

namespace orv::cashier {

void ReceiptInHand::clearAuthentication()
{
    m_authText.clear();
    m_authTime.clear();
    m_movementLetter.clear();
}

void ReceiptInHand::authenticated(const QString& movementLetter, const QString& time, const QString& text)
{
    m_movementLetter = movementLetter;
    m_authTime = time;
    m_authText = text;
}

void ReceiptInHand::read(const BarcodeReading& reading)
{
    m_slip = {reading.slipOrgCode, reading.slipTaxCode, reading.debtKind, reading.guideCode,
              reading.valueFormat};
}

void ReceiptInHand::show(const Row& row)
{
    m_shown = row;
    m_shownSequence = int(row.toInt(u"cla_sequencia"));
    m_shownAuthentication = row.toString(u"cla_autenticacao");
    m_formTotal = row.toMoney(u"cla_vr_total");
    // A stored receipt on the form leaves no slip value format pending, just as a cleared form
    // does.
    m_slip.valueFormat.reset();
}

void ReceiptInHand::formCleared()
{
    m_formTotal.reset();
    m_shown.reset();
    m_shownSequence = 0;
    m_shownAuthentication.clear();
    m_slip.valueFormat.reset();
}

} // namespace orv::cashier
