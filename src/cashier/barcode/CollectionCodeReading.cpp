// Collection codes of the organizations other than 3248.

#include "cashier/barcode/ReaderRun.h"
#include "cashier/barcode/SlipText.h"
#include "data/Organization.h"

namespace orv::cashier {

namespace {

// Positions 28-30 equal to this prefix make realOnly() true, which moves unit, identification,
// instalment and year to other positions and forbids fiscal units.
const QString realOnlyPrefix = QStringLiteral("047");

// Two digits above 60 go to the 1900s and the rest to the 2000s, so "61" gives "1961" and "60"
// gives "2060"; text that is not a number reads as 0 and gets "20" in front.
QString fourDigitYear(const QString& yy)
{
    return (yy.toInt() > 60 ? QStringLiteral("19") : QStringLiteral("20")) + yy;
}

// Fills the shared BarcodeReading in stages that must run in order: readBase clears and fills
// every field, and each later stage overwrites some of them. It holds references to the code text
// and the reading, so it must not outlive them.
class CollectionCode
{
public:
    CollectionCode(const QString& code, const ReadingContext& context, BarcodeReading& reading)
        : s(code), org(context.orgCode()), currentYear(QString::number(context.currentYear)), r(reading)
    {
    }

    void readBase();
    void readIdentification();
    void adjust();
    bool yearQuestionApplies() const
    {
        // Positions 40-41 holding "00" or "20" mark an account whose year may be questioned, but
        // only for organizations that ask about other years.
        return org.asksAboutOtherYears() && (at(40, 41) == u"00" || at(40, 41) == u"20");
    }
    QString yearOnSlip() const { return at(34, 37); }
    void readCurrentYearAccount();
    void writeFields();
    bool guideIssuedBefore(const QDate& today) const
    {
        // Only true once writeFields has switched the reading to guide fields; compares with the
        // YYYYMMDD date at positions 20-27 as read.
        return r.fields == FieldGroup::Guide && today > dateRead();
    }

private:
    QString at(int from, int to) const { return slipDigits(s, from, to); }
    QDate dateRead() const { return slipDate(s, 20); }
    // Currency and format always change together, and the value is read again from the printed
    // digits rather than rescaled, so calling this twice switches the scale instead of compounding
    // it.
    void setAmount(Currency currency)
    {
        r.currency = currency;
        r.valueFormat = currency;
        r.value = currency == Currency::Real ? hundredths(printed()) : tenThousandths(printed());
    }
    // The eleven digits at positions 5-15, before any scale is applied.
    qint64 printed() const { return slipNumber(s, 5, 15); }
    bool realOnly() const { return at(28, 30) == realOnlyPrefix; }
    void adjustOrg1125();

    const QString& s;
    const Organization org;
    const QString currentYear;
    BarcodeReading& r;
};

void CollectionCode::readBase()
{
    // Clearing first drops every field of an earlier reading, so readBase has to be the first
    // stage.
    r = {};
    r.slipOrgCode = at(16, 19);
    r.dueDate = dateRead();
    r.identification = at(28, 36);
    // Provisional: readIdentification sets the value again in the currency it chooses.
    r.value = hundredths(printed());
    r.instalment = at(39, 40);
    r.year = fourDigitYear(at(43, 44));
    r.tax = at(37, 38);
    r.subTax = at(41, 42);
    r.guideCode = guideCodeOf(s);
}

void CollectionCode::readIdentification()
{
    // The first identification digit picks the layout: '0' and '9' are RI layouts, and any other
    // digit keeps readBase's nine-digit identification with no unit.
    const QChar first = slipChar(s, 28);
    if (first == u'0') {
        setAmount(Currency::Real);
        r.unit = realOnly() ? QStringLiteral("000") : at(34, 36);
        r.identification = realOnly() ? at(39, 44) : at(28, 33);
        r.layout = QStringLiteral("RI");
        r.debtKind = 1;
        // For organizations reading fiscal-unit debts, digits "91" at 43-44 mark a fiscal-unit
        // debt of kind 3 with unit "00".
        if (org.readsFiscalUnitDebts() && !realOnly()) {
            if (at(43, 44) == u"91") {
                setAmount(Currency::FiscalUnit);
                r.unit = QStringLiteral("00");
                r.debtKind = 3;
            } else {
                setAmount(Currency::Real);
            }
        }
        // These two tests run after the block above and in this order, so a code with "08" at
        // 41-42 and "00" at 43-44 ends in reais.
        if (org.readsFiscalUnitDebts() && at(41, 42) == u"08")
            setAmount(Currency::FiscalUnit);
        if (org.readsFiscalUnitDebts() && at(43, 44) == u"00")
            setAmount(Currency::Real);
    } else if (first == u'9') {
        setAmount(org.readsFiscalUnitDebts() ? Currency::FiscalUnit : Currency::Real);
        r.unit = at(35, 36);
        r.identification = at(29, 34);
        r.layout = QStringLiteral("RI");
        r.debtKind = 3;
    } else {
        setAmount(Currency::Real);
        r.identification = at(28, 36);
        r.unit.clear();
    }
}

// Each rule can overwrite tax, instalment and year set by an earlier one, and adjustOrg1125 runs
// last.
void CollectionCode::adjust()
{
    if (org.hasOwnSlipPositions() && slipChar(s, 2) == u'2') {
        r.instalment = at(38, 39);
        r.year = at(34, 37);
        r.tax = QStringLiteral("20");
    }
    // Tax 40 gives debt kind 40 and reads the value in hundredths again.
    if (r.tax == u"40") {
        r.debtKind = 40;
        r.value = hundredths(printed());
    }
    if (org.hasTaxCode51() && at(40, 41) == u"51") {
        r.tax = QStringLiteral("51");
        r.debtKind = 51;
    }
    // Real-only slips take tax 20, instalment 31-32 and the two digits at 33-34 as the year.
    if (realOnly()) {
        r.tax = QStringLiteral("20");
        r.instalment = at(31, 32);
        r.subTax = QStringLiteral("00");
        r.year = at(33, 34);
    }
    if (org.readsFiscalUnitDebts() && !realOnly())
        adjustOrg1125();
}

void CollectionCode::adjustOrg1125()
{
    r.instalment = at(38, 39);
    r.subTax = QStringLiteral("00");
    // Positions 43-44 choose the case: "91" gives tax "00", "00" gives tax "20" with debt kind 1
    // and subtax from 40-41, and anything else keeps the generic positions.
    if (at(43, 44) == u"91") {
        r.tax = QStringLiteral("00");
        r.year = at(34, 37);
    } else if (at(43, 44) == u"00") {
        r.tax = QStringLiteral("20");
        r.subTax = at(40, 41);
        r.year = at(34, 37);
        r.debtKind = 1;
    } else {
        r.tax = at(37, 38);
        r.instalment = at(39, 40);
        // r.year is still the four-digit year set earlier; "95" at 43-44 gives "1995", which is
        // below 2000, so the two digits at 36-37 replace it.
        if (r.year.toInt() < 2000)
            r.year = at(36, 37);
        if (r.tax.toInt() == 1 && at(41, 44) == currentYear)
            r.year = at(41, 44);
    }
}

// Rereads the fields after the year question, with the unit fixed at "000" and the subtax taken as
// the single digit at 42.
void CollectionCode::readCurrentYearAccount()
{
    r.unit = QStringLiteral("000");
    r.tax = at(40, 41);
    r.subTax = at(42, 42);
    r.instalment = at(38, 39);
    r.year = at(34, 37);
}

void CollectionCode::writeFields()
{
    // slipTaxCode keeps the tax as read before a guide rewrite, and only codes with "96" at 41-42
    // go on to become guides.
    r.slipTaxCode = r.tax;
    if (at(41, 42) != u"96")
        return;
    if (org.hasOwnSlipPositions()) {
        r.tax = r.slipTaxCode = at(37, 38);
        r.instalment = at(39, 40);
        r.year = at(36, 37);
    }
    // In a guide the identification, year and instalment become guide number, guide year and
    // system code; the cleared tax fields make checkPaidTaxes skip its tax key.
    r.debtKind = 5;
    r.valueFormat = Currency::Real;
    r.layout = QStringLiteral("GN");
    r.fields = FieldGroup::Guide;
    r.guideNumber = r.identification;
    r.guideYear = r.year;
    r.systemCode = r.instalment;
    r.identification.clear();
    r.unit.clear();
    r.subTax.clear();
    r.instalment.clear();
    r.year.clear();
}

} // namespace

void BarcodeReader::readCollectionCode(Run& run)
{
    CollectionCode code(run.text, run.context, run.reading());
    code.readBase();
    code.readIdentification();
    code.adjust();
    if (code.yearQuestionApplies()) {
        // The cashier is only asked when the slip year differs from the session year; a refusal
        // returns before any guide rewrite or finishing.
        if (code.yearOnSlip() != QString::number(run.context.currentYear) && !confirmCurrentYear(run))
            return;
        code.readCurrentYearAccount();
    }
    code.writeFields();
    if (code.guideIssuedBefore(run.context.today()))
        m_prompter.error(QStringLiteral("ATENÇÃO:\r\rA data de emissão da guia é INFERIOR à data atual."));
    finishCollectionCode(run);
}

bool BarcodeReader::confirmCurrentYear(Run& run)
{
    return confirmOrAbandon(
        run,
        QStringLiteral("Esta conta não pertence ao EXERCÍCIO CORRENTE (%1).\rDeseja continuar?")
            .arg(run.context.currentYear),
        QStringLiteral("Confirmação"));
}

// The organization check, the charged amount, the charges and the revenue, in the order each case asks.
void BarcodeReader::finishCollectionCode(Run& run)
{
    BarcodeReading& r = run.reading();
    // A slip of another organization goes on only if the cashier accepts it; a refusal resets the
    // entry.
    const bool sameOrganization = run.orgCode() == r.slipOrgCode;
    if (!sameOrganization &&
        !m_prompter.ask(readerText::notThisOrganization, QStringLiteral("Orvalis"), false)) {
        run.end(ReadingEnd::EntryReset, FocusTarget::MovementCombo);
        return;
    }
    // A zero value stops here, leaving the charged amount, charges and revenue unset.
    if (r.value.isZero())
        return;
    // Fiscal-unit values are multiplied by ufValue: 2 units with ufValue 150.00 give 300.00
    // charged.
    run.outcome.charged = r.currency == Currency::Real ? r.value : r.value * run.context.parameters.ufValue;
    // For another organization's slip, the revenue is only looked up when the charges succeed.
    if (!sameOrganization) {
        if (computeCharges(run))
            findLinkedRevenue(run);
        return;
    }
    // Own slips look up the revenue first, because the due-date move below depends on it, and only
    // then compute charges.
    findLinkedRevenue(run);
    if (Organization(run.orgCode()).postponesRevenue16() &&
        run.outcome.revenueLookup == RevenueLookup::Found && run.outcome.revenue.code == 16) {
        // For revenue 16, the two listed due dates move ten days later before the charges are
        // computed.
        if (r.dueDate == QDate(2017, 2, 10))
            r.dueDate = QDate(2017, 2, 20);
        else if (r.dueDate == QDate(2019, 2, 10))
            r.dueDate = QDate(2019, 2, 20);
    }
    computeCharges(run);
}

} // namespace orv::cashier
