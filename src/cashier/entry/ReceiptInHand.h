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

    // The total of the receipt on the form: a stored receipt's as stored, a typed one's as its amounts came
    // to when last worked out; none on a cleared form, or once the charged amount is emptied.
    const std::optional<Money>& formTotal() const { return m_formTotal; }
    void setFormTotal(std::optional<Money> total) { m_formTotal = total; }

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
    std::optional<Money> m_formTotal;
    std::optional<Row> m_shown;
    // Read once from the row: the screen asks them at every update.
    int m_shownSequence = 0;
    QString m_shownAuthentication;
    std::optional<NewReceipt> m_unsettled;
};

// The payment in hand: the change worked out when the amount handed over was taken, which is what the
// payment stores and what is shown while it is paid.
class PaymentInHand
{
public:
    Money changeOrZero() const { return m_change.value_or(Money()); }
    const std::optional<Money>& change() const { return m_change; }
    // Taken or refused since the payment opened: what the screen shows of it is its own, not the stored
    // row's.
    bool answered() const { return m_change.has_value() || m_refused; }
    // Taken and not yet acted on by leaving the payment: leaving it stores what was taken as it was.
    bool takenSinceLeft() const { return m_takenSinceLeft; }

    // A payment opens on a receipt or a block just stored.
    void open()
    {
        m_change.reset();
        m_refused = false;
        m_takenSinceLeft = false;
    }
    void take(Money change)
    {
        m_change = change;
        m_refused = false;
        m_takenSinceLeft = true;
    }
    // An amount below what is owed not accepted: no change, and nothing taken.
    void refuse()
    {
        m_change.reset();
        m_refused = true;
        m_takenSinceLeft = false;
    }
    void left() { m_takenSinceLeft = false; }

private:
    std::optional<Money> m_change;
    bool m_refused = false;
    bool m_takenSinceLeft = false;
};

} // namespace orv::cashier
