// Bank slips of bank 033, for organization 0392 only.

#include "cashier/barcode/BarcodeCheck.h"
#include "cashier/barcode/ReaderRun.h"
#include "cashier/barcode/SlipText.h"
#include "data/Organization.h"

namespace orv::cashier {

namespace {

// Fields taken from a bank-033 slip, in either form.
struct BankSlipFields
{
    qint64 value = 0; // hundredths
    QString payeeCode;
    QString ourNumber;
    int factor = 0;
};

// 44 characters are read as the barcode; any other length as the typed line, where the payee code
// and our number are each split around a check digit and rejoined.
BankSlipFields bankSlipFields(const QString& s)
{
    if (s.size() == 44)
        return {slipNumber(s, 10, 19), slipDigits(s, 20, 30), slipDigits(s, 31, 37),
                int(slipNumber(s, 6, 9))};
    return {slipNumber(s, 38, 47), slipDigits(s, 5, 9) + slipDigits(s, 11, 16),
            slipDigits(s, 17, 20) + slipDigits(s, 22, 24), int(slipNumber(s, 34, 37))};
}

} // namespace

void BarcodeReader::readBankSlip(Run& run)
{
    const QString& s = run.text;
    // Rejected unless the bank is 033 and the run's organization reads bank slips; focus goes back
    // to the movement combo.
    if (slipDigits(s, 1, 3) != u"033" || !Organization(run.orgCode()).readsBankSlips()) {
        m_prompter.error(QStringLiteral("Boleto bancário não válido para esta empresa."));
        run.end(ReadingEnd::NotForThisOrganization, FocusTarget::MovementCombo);
        return;
    }
    const BankSlipFields fields = bankSlipFields(s);
    BarcodeReading& r = run.reading();
    // Cleared first, so nothing from an earlier reading survives.
    r = {};
    r.fields = FieldGroup::Guide;
    r.value = hundredths(fields.value);
    r.payeeCode = fields.payeeCode;
    r.ourNumber = fields.ourNumber;
    r.dueDate = bankSlipDueDate(fields.factor, run.context.today());
    r.currency = run.context.currencyCombo;
    // A '9' at position 4 marks the value as reais; any other character as the fiscal unit.
    r.valueFormat = slipChar(s, 4) == u'9' ? Currency::Real : Currency::FiscalUnit;
    r.slipOrgCode = run.orgCode();
    r.guideNumber = r.ourNumber;
    r.guideYear = QString::number(r.dueDate.year());
    r.systemCode = r.payeeCode;
    r.tax = r.slipTaxCode = slipDigits(s, 1, 4);
    r.debtKind = 1;
    // Charges are computed only after every field above is set.
    computeCharges(run);
}

} // namespace orv::cashier
