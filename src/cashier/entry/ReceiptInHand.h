#pragma once

#include "cashier/barcode/BarcodeReading.h"
#include "cashier/receipt/ReceiptStore.h"
#include "cashier/receipt/ReceiptTotal.h"
#include "data/Database.h"

#include <optional>

namespace orv::cashier {

// What the last slip reading left for the revenue link, the charges and the recording.
struct SlipRead
{
    QString orgCode;
    QString taxCode;
    int debtKind = 0;
    QString guideCode;
    // How the slip gives its value (two or four decimals), until the cashier chooses the currency.
    std::optional<Currency> valueFormat;
};

// The receipt the cashier works on: the slip read for it, its diverse revenues, and once stored, its
// sequence, total and authentication (the payment and the accumulation's end write to it); the stored
// receipt shown on the form, as read; a receipt whose insert was cut off by a lost connection.
class ReceiptInHand
{
public:
    // The receipt stored last here: what the payment, the accumulation's end and PIX write to.
    int sequence() const { return m_sequence; }
    Money total() const { return m_total; }
    QString movementLetter() const { return m_movementLetter; }
    QString authTime() const { return m_authTime; }
    QString authText() const { return m_authText; }
    void setTotal(Money total) { m_total = total; }
    // About to be authenticated: nothing of the last one stands for it.
    void clearAuthentication();
    void authenticated(const QString& movementLetter, const QString& time, const QString& text);
    void stored(int sequence) { m_sequence = sequence; }

    const SlipRead& slip() const { return m_slip; }
    void read(const BarcodeReading& reading);
    void forgetSlip() { m_slip = {}; }
    void forgetValueFormat() { m_slip.valueFormat.reset(); }

    const DiverseRevenues& diverse() const { return m_diverse; }
    void setDiverse(const DiverseRevenues& revenues) { m_diverse = revenues; }
    void forgetDiverse() { m_diverse = {}; }

    // The stored receipt on the form, as read: what a correction changes.
    const std::optional<Row>& shown() const { return m_shown; }
    int shownSequence() const { return m_shownSequence; }
    const QString& shownAuthentication() const { return m_shownAuthentication; }
    void show(const Row& row);
    // The form cleared: no stored receipt on it, no slip's value format.
    void formCleared();

    // Cut off with its insert or commit on the way: stored or not, only a look-up can tell.
    const std::optional<NewReceipt>& unsettled() const { return m_unsettled; }
    void setUnsettled(const NewReceipt& receipt) { m_unsettled = receipt; }
    void settled() { m_unsettled.reset(); }

private:
    int m_sequence = 0;
    Money m_total;
    QString m_movementLetter;
    QString m_authTime;
    QString m_authText;
    SlipRead m_slip;
    DiverseRevenues m_diverse{};
    std::optional<Row> m_shown;
    // Read once from the row: the screen asks them at every update.
    int m_shownSequence = 0;
    QString m_shownAuthentication;
    std::optional<NewReceipt> m_unsettled;
};

// The payment in hand: the change worked out when the amount handed over was taken, which is what the
// payment stores.
class PaymentInHand
{
public:
    Money changeOrZero() const { return m_change.value_or(Money()); }
    void take(Money change) { m_change = change; }
    void refuse() { m_change.reset(); }

private:
    std::optional<Money> m_change;
};

} // namespace orv::cashier
