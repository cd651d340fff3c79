// Warnings about debts already paid or instalment plans cancelled.

#include "cashier/barcode/ReaderRun.h"
#include "cashier/barcode/SlipText.h"
#include "common/Format.h"

namespace orv::cashier {

namespace {

QString dateText(const QDate& date)
{
    // An invalid date prints as an empty string in the message.
    return date.isValid() ? formatDate(date) : QString();
}

// The five tax fields as integers; a field that is not a number (an empty unit) leaves the search out.
std::optional<PaidTaxKey> taxKeyOf(const BarcodeReading& r, const QString& orgCode)
{
    const auto identification = integerOf(r.identification);
    const auto unit = integerOf(r.unit);
    const auto tax = integerOf(r.tax);
    const auto instalment = integerOf(r.instalment);
    const auto year = integerOf(r.year);
    if (!identification || !unit || !tax || !instalment || !year)
        return std::nullopt;
    return PaidTaxKey{*identification, *unit, *tax, *instalment, *year, orgCode};
}

std::optional<PaidGuideKey> guideKeyOf(const BarcodeReading& r)
{
    // All four fields must parse as integers; the value enters the key as read.
    const auto number = integerOf(r.guideNumber);
    const auto year = integerOf(r.guideYear);
    const auto system = integerOf(r.systemCode);
    const auto tax = integerOf(r.tax);
    if (!number || !year || !system || !tax)
        return std::nullopt;
    return PaidGuideKey{*number, *year, *system, *tax, r.value};
}

} // namespace

void BarcodeReader::checkPaidTaxes(Run& run)
{
    const BarcodeReading& r = run.reading();
    // The paid search runs only with flag "S" and a found revenue 20 or 1; the cancelled-plan
    // check below runs in every case.
    const bool paidCheck = run.context.paidBarcodeFlag == u"S" &&
                           run.outcome.revenueLookup == RevenueLookup::Found &&
                           (run.outcome.revenue.code == 20 || run.outcome.revenue.code == 1);
    if (paidCheck) {
        std::optional<QDate> paid;
        // Guides have an empty identification, so they skip the tax key.
        const auto taxKey = r.identification.isEmpty() ? std::nullopt : taxKeyOf(r, run.orgCode());
        if (taxKey)
            paid = m_lookups.paidTaxDate(*taxKey);
        const auto guideKey = r.guideNumber.isEmpty() ? std::nullopt : guideKeyOf(r);
        // The guide date is only searched when the tax search found nothing.
        if (!paid && guideKey)
            paid = m_lookups.paidGuideDate(*guideKey);
        // A refusal returns before the cancelled-plan check.
        if (paid &&
            !confirmOrAbandon(run,
                              QStringLiteral("Este lançamento consta como PAGO em %1. Deseja continuar?")
                                  .arg(dateText(*paid)),
                              QStringLiteral("CONTA PAGA")))
            return;
    }
    const QString& s = run.text;
    // Only '9' layout codes are checked for cancelled plans, keyed by positions 35-38, 29-34 and
    // 41-44.
    if (slipChar(s, 28) != u'9')
        return;
    const auto cancelled =
        m_lookups.cancelledPlanDate(slipNumber(s, 35, 38), slipNumber(s, 29, 34), slipNumber(s, 41, 44));
    if (cancelled)
        confirmOrAbandon(run,
                         QStringLiteral("Este parcelamento consta como CANCELADO em %1. Deseja continuar?")
                             .arg(dateText(*cancelled)),
                         QStringLiteral("PARCELAMENTO CANCELADO"));
}

void BarcodeReader::checkPaidBarcode(Run& run)
{
    // The whole trimmed text is the key.
    const auto paid = m_lookups.paidBarcodeDate(run.text);
    if (paid)
        confirmOrAbandon(
            run,
            QStringLiteral("Este lançamento consta como PAGO em %1.\rDeseja continuar?").arg(dateText(*paid)),
            QStringLiteral("CONTA PAGA"));
}

} // namespace orv::cashier
