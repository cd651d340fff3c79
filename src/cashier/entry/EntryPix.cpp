// PIX at the counter: the payment in hand shown to the taxpayer as a code and, once the cashier sees the
// credit, stored as paid in another form with the payment's own row.

#include "cashier/entry/EntrySession.h"
#include "common/Clock.h"

namespace orv::cashier {

namespace {

const QString orvalis = QStringLiteral("Orvalis");

// The taxpayer's window stays up only while the cashier is asked, whatever ends the question.
class ShownToTaxpayer
{
public:
    ShownToTaxpayer(const PixDisplay& display, const pix::PixCharge& charge) : m_display(display)
    {
        if (m_display.show)
            m_display.show(charge);
    }
    ~ShownToTaxpayer()
    {
        if (m_display.hide)
            m_display.hide();
    }
    ShownToTaxpayer(const ShownToTaxpayer&) = delete;
    ShownToTaxpayer& operator=(const ShownToTaxpayer&) = delete;

private:
    const PixDisplay& m_display;
};

} // namespace

void EntrySession::payByPix()
{
    const Step cashierStep(*this);
    if (!paymentPending() || !pixOffered())
        return;
    // Settings changed since the screen opened (removed, another key) are taken as they are now.
    m_pixSettings = m_pix.settings();
    if (!m_pixSettings)
        return;
    const Money owed = pixAmount();
    // A receipt paid alone whose revenue is an outflow is money the desk hands out, not a charge.
    if (owed <= Money() || (payingAlone() && m_receipts.revenueType(m_form.revenue.toLongLong()) == u"S")) {
        m_prompter.error(QStringLiteral("Não há valor a receber por PIX."));
        enter(m_phase);
        return;
    }
    const pix::PixCharge charge =
        pix::counterCharge(*m_pixSettings, m_batch.key(), m_receipt.sequence(), owed);
    bool received = false;
    {
        const ShownToTaxpayer shown(m_pixDisplay, charge);
        received = m_prompter.ask(QStringLiteral("Pagamento PIX recebido?"), orvalis, false);
    }
    if (!received) {
        enter(m_phase);
        return;
    }
    storePixPayment(charge);
}

void EntrySession::refreshPaidByPix()
{
    m_rows.setPaidByPix(m_pix.paidSequences(m_batch.key()));
}

Money EntrySession::pixAmount() const
{
    // What the change is worked out against: the block just ended, or the receipt alone.
    return m_accum.owed(m_receipt.total()).value_or(Money());
}

bool EntrySession::payingAlone() const
{
    return m_accum.payingAlone();
}

void EntrySession::storePixPayment(const pix::PixCharge& charge)
{
    m_pix.storePayment(m_receipts, charge, Clock::now());
    refreshPaidByPix();
    m_form.payment = PaymentKind::Other;
    m_form.paid = charge.amount;
    m_payment.take(Money());
    paymentStored();
}

} // namespace orv::cashier
