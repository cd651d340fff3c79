// Organization 3248: the code itself decides the revenue; no tax-code links are used.

#include "cashier/barcode/ReaderRun.h"
#include "cashier/barcode/SlipText.h"
#include "data/Organization.h"

namespace orv::cashier {

namespace {

// Dates the organization moved after its slips were printed.
QDate movedDueDate(const QDate& read)
{
    // The mapping is applied once, so a date moved onto the third listed date is not moved a
    // second time.
    if (read == QDate(2019, 1, 18) || read == QDate(2019, 2, 18))
        return QDate(2019, 2, 22);
    if (read == QDate(2019, 2, 22))
        return QDate(2019, 3, 8);
    return read;
}

int classOf(const QString& s, const QDate& read)
{
    // In the one listed due year a class of "00" counts as 1; otherwise positions 28-29 are read
    // as a number.
    if (read.year() == 2018 && slipDigits(s, 28, 29) == u"00")
        return 1;
    return int(slipNumber(s, 28, 29));
}

int yearOf(int yy)
{
    // 60 and below go to the 2000s and the rest to the 1900s, so 60 gives 2060 and 61 gives 1961.
    return yy <= 60 ? 2000 + yy : 1900 + yy;
}

bool isFederalTax(const QString& s)
{
    // Tax codes 40 and 41 at positions 37-38.
    return slipDigits(s, 37, 38) == u"40" || slipDigits(s, 37, 38) == u"41";
}

bool isCaseOne(const QString& s)
{
    return isFederalTax(s) && slipDigits(s, 41, 42) == u"95";
}

using detail::SlipParts;

// The readings of a code whose revenue is still 0 (cases i to v), and of revenues 75 to 78.
class Org3248Parts
{
public:
    // Holds references to the code text and the index look-ups, so it must not outlive either of
    // them.
    Org3248Parts(const QString& code, const QDate& read, Money ufValue, ChargeLookups& indices)
        : s(code), m_read(read), m_ufValue(ufValue), m_indices(indices)
    {
    }

    void readCaseOne(SlipParts& p) const
    {
        // Identification 28-32, tax 95, year 43-44, value in hundredths, revenue 20.
        p = {slipNumber(s, 28, 32), 0, 95, 0, yy(43, 44), hundredths(printed()), 20};
    }

    void readByRevenue(SlipParts& p) const
    {
        switch (p.revenue) {
        case 75:
        case 76:
            // A zero-valued revenue 76 becomes 18, which findRevenue3248 then sends to the value
            // field.
            p = {0, 0, 0, 0, 0, hundredths(printed()), p.revenue};
            if (p.revenue == 76 && p.value.isZero())
                p.revenue = 18;
            return;
        case 77:
        case 78:
            // Revenues 77 and 78 are printed in fiscal units and are converted by ufValue.
            p = {0, 0, 0, 0, 0, hundredths(printed()) * m_ufValue, p.revenue};
            return;
        default:
            readUndecided(p);
        }
    }

private:
    // The first matching test wins. A '9' layout, unless 28-32 is 93805, multiplies
    // ten-thousandths by the index of the due month as read; tax 12 reads its scale from position
    // 34; the generic layout takes its year from 22-23, the due date's own two digits, and gets
    // revenue 22 only for 93805 codes whose tax is not 01.
    void readUndecided(SlipParts& p) const
    {
        if (isCaseOne(s))
            readCaseOne(p);
        else if (slipChar(s, 28) == u'9' && slipDigits(s, 28, 32) != u"93805")
            p = {number(29, 34),
                 number(35, 36),
                 number(37, 38),
                 number(39, 40),
                 yy(43, 44),
                 tenThousandths(printed()) * index(),
                 16};
        else if (slipDigits(s, 37, 38) == u"12")
            p = {number(28, 33),
                 0,
                 12,
                 number(39, 40),
                 yy(43, 44),
                 unitValue(slipChar(s, 34) == u'1') * index(),
                 18};
        else if (slipDigits(s, 37, 38) == u"08" && slipDigits(s, 31, 35) != u"90000")
            readCaseFour(p);
        else
            p = {number(28, 33),
                 number(34, 36),
                 number(37, 38),
                 number(39, 40),
                 yy(22, 23),
                 hundredths(printed()),
                 slipDigits(s, 37, 38) != u"01" && slipDigits(s, 28, 32) == u"93805" ? 22 : 2};
    }

    void readCaseFour(SlipParts& p) const
    {
        int year = yy(43, 44);
        // A year of 0 is read as 3, which also forces the index below.
        if (year == 0)
            year = 3;
        const bool inTenThousandths = slipChar(s, 41) == u'1';
        const std::optional<Money> indexRow = indexValue();
        Money value = unitValue(inTenThousandths);
        // With no index the value is multiplied by ufValue; with one, only ten-thousandths, a due
        // year before 2004 or year 3 use the index, and anything else stays as printed.
        if (!indexRow)
            value = value * m_ufValue;
        else if (inTenThousandths || slipNumber(s, 20, 23) < 2004 || year == 3)
            value = value * *indexRow;
        p = {number(28, 33), number(34, 36), 8, number(39, 40), year, value, 19};
    }

    qint64 number(int from, int to) const { return slipNumber(s, from, to); }
    int yy(int from, int to) const { return int(slipNumber(s, from, to)); }
    qint64 printed() const { return slipNumber(s, 5, 15); }
    Money unitValue(bool inTenThousandths) const
    {
        return inTenThousandths ? tenThousandths(printed()) : hundredths(printed());
    }
    // ind_valor of the month of the due date as read; the index look-up already counts 0 as missing.
    std::optional<Money> indexValue() const
    {
        const std::optional<IndexRow> row = m_indices.index(m_read.month(), m_read.year());
        return row ? std::optional<Money>(row->value) : std::nullopt;
    }
    // A month without an index falls back to ufValue.
    Money index() const { return indexValue().value_or(m_ufValue); }

    const QString& s;
    QDate m_read;
    Money m_ufValue;
    ChargeLookups& m_indices;
};

} // namespace

void BarcodeReader::readOrg3248(Run& run)
{
    const QString& s = run.text;
    const QDate read = slipDate(s, 20);
    BarcodeReading& r = run.reading();
    r = {};
    r.slipOrgCode = slipDigits(s, 16, 19);
    r.guideCode = guideCodeOf(s);
    // Only the stored due date is moved; the class and the index look-ups use the date as read.
    r.dueDate = movedDueDate(read);
    r.revenueClass = classOf(s, read);

    const Org3248Parts reader(s, read, run.context.parameters.ufValue, m_chargeLookups);
    SlipParts parts;
    // Own slips are classified first; other organizations go through readOtherOrganization3248,
    // except case-one slips from a charged origin, which are read directly.
    if (r.slipOrgCode == run.orgCode()) {
        if (!classify3248(run, parts))
            return;
        reader.readByRevenue(parts);
    } else if (Organization(r.slipOrgCode).isUnchargedSlipOrigin() || !isCaseOne(s)) {
        if (!readOtherOrganization3248(run, parts))
            return;
    } else {
        reader.readCaseOne(parts);
    }

    r.identification = QString::number(parts.identification);
    r.unit = QString::number(parts.unit);
    r.tax = QString::number(parts.tax);
    r.instalment = QString::number(parts.instalment);
    // The two-digit year becomes four digits here, so SlipParts.yy never reaches the reading
    // as-is.
    r.year = QString::number(yearOf(parts.yy));
    r.value = parts.value;
    r.chargeRevenue = int(parts.revenue);
    // The revenue is looked up only when the charges succeed.
    if (computeCharges(run))
        findRevenue3248(run, parts.revenue);
}

// Step 4: the class and the slip register decide the revenue of the organization's own slips.
bool BarcodeReader::classify3248(Run& run, SlipParts& parts)
{
    const QString& s = run.text;
    const int q = run.reading().revenueClass;
    parts.revenue = 0;
    // Only codes with 90000 at 31-35 and no tax 40 or 41 are classified: class 88 gives 78, 89
    // gives 77, 75 gives 75, 1-74 gives 76, and 0 gives 76 when position 3 is '6'.
    if (slipDigits(s, 31, 35) == u"90000" && !isFederalTax(s)) {
        if (q == 88)
            parts.revenue = 78;
        else if (q == 89)
            parts.revenue = 77;
        else if (q == 75)
            parts.revenue = 75;
        else if (q >= 1 && q < 75)
            parts.revenue = 76;
        else if (q == 0) {
            parts.revenue = slipChar(s, 3) == u'6' ? 76 : 0;
            // Class 0 looks up the slip register by the number at 37-44; a "C" situation asks
            // first, and a refusal abandons the entry.
            if (m_lookups.slipRegisterSituation(slipNumber(s, 37, 44)) == u"C" &&
                !m_prompter.ask(
                    QStringLiteral("ATENÇÃO:\r\rEsta parcela está CANCELADA. Deseja realmente prosseguir?"),
                    QStringLiteral("Orvalis"), true)) {
                run.end(ReadingEnd::EntryAbandoned, FocusTarget::MovementCombo);
                return false;
            }
        }
    }
    // 93905 at 28-32 sets 75 whatever the class, even outside the 90000 branch.
    if (slipDigits(s, 28, 32) == u"93905")
        parts.revenue = 75;
    return true;
}

// Slips of organization 0704 (revenue 1) and of any other organization (nothing read, if the cashier
// goes on).
bool BarcodeReader::readOtherOrganization3248(Run& run, SlipParts& parts)
{
    const QString& s = run.text;
    const qint64 printed = slipNumber(s, 5, 15);
    // A charged origin keeps only the value, with revenue 0, and a refusal resets the entry to the
    // barcode field.
    if (!Organization(run.reading().slipOrgCode).isUnchargedSlipOrigin()) {
        parts = {0, 0, 0, 0, 0, hundredths(printed), 0};
        if (m_prompter.ask(readerText::notThisOrganization, QStringLiteral("Orvalis"), false))
            return true;
        run.end(ReadingEnd::EntryReset, FocusTarget::BarcodeField);
        return false;
    }
    // An uncharged origin reads revenue 1, tax 34-35, instalment 40-41 and year 38-39.
    parts = {
        slipNumber(s, 28, 33), 0, slipNumber(s, 34, 35), slipNumber(s, 40, 41), int(slipNumber(s, 38, 39)),
        hundredths(printed),   1};
    if (slipDate(s, 20).year() < run.context.batchDate.year() &&
        !m_prompter.ask(
            QStringLiteral("O ANO de vencimento da conta é inferior à data do LOTE.\r\rDeseja continuar?"),
            QStringLiteral("Ano de vencimento inferior à data do lote"), false)) {
        run.end(ReadingEnd::EntryReset, FocusTarget::BarcodeField);
        return false;
    }
    return true;
}

void BarcodeReader::findRevenue3248(Run& run, qint64 revenue)
{
    const auto row = m_lookups.revenue(revenue);
    if (!row) {
        m_prompter.error(QStringLiteral("Não há receita cadastrada para este documento."));
        run.outcome.revenueLookup = RevenueLookup::NotFound;
        run.outcome.focus = FocusTarget::RevenueField;
        return;
    }
    run.outcome.revenueLookup = RevenueLookup::Found;
    run.outcome.revenue = *row;
    // Missing charges count as a zero charged amount.
    const bool chargedZero = !run.outcome.charges || run.outcome.charges->charged.isZero();
    // Revenue 18 with nothing charged sends the cashier to the value field, and any other case
    // goes to the charged field.
    run.outcome.focus = revenue == 18 && chargedZero ? FocusTarget::ValueField : FocusTarget::ChargedField;
}

} // namespace orv::cashier
