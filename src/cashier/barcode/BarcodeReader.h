#pragma once

#include "common/Prompter.h"
#include "cashier/barcode/BarcodeLookups.h"
#include "cashier/barcode/BarcodeReading.h"
#include "cashier/charges/Charges.h"

namespace orv::cashier {

namespace detail {
struct SlipParts;
}

// Reads slip codes for both entry screens: checks the code, splits it into the receipt's fields, asks what
// the organization's rules ask (through the Prompter), works out the charges and finds the revenue. It
// holds no state between calls; the screen keeps the reading and applies each outcome.
class BarcodeReader
{
public:
    BarcodeReader(BarcodeLookups& lookups, ChargeLookups& chargeLookups, Prompter& prompter);

    // Enter in the bar-code field (organization 0442's standard screen: leaving it with a non-blank text).
    // A collection slip's 48-digit typed line is read as its 44-digit code (the outcome's `barcode`).
    // Only looks up, never writes. A database error of a look-up propagates to the caller.
    ReadingOutcome read(const QString& barcodeText, const ReadingContext& context);

    // Leaving the revenue field: shows the revenue's name and, for a slip just read, learns or changes the
    // link from its tax code to that revenue (committed at once).
    LinkOutcome learnRevenueLink(const LinkInput& input, const ReadingContext& context);

private:
    struct Run;

    bool invalidCode(Run& run, const QString& fieldText);
    void interpret(Run& run);
    void readCollectionCode(Run& run);
    bool confirmCurrentYear(Run& run);
    void finishCollectionCode(Run& run);
    void readBankSlip(Run& run);
    void readOrg3248(Run& run);
    bool classify3248(Run& run, detail::SlipParts& parts);
    bool readOtherOrganization3248(Run& run, detail::SlipParts& parts);
    void findRevenue3248(Run& run, qint64 revenue);
    bool computeCharges(Run& run);
    void findLinkedRevenue(Run& run);
    void checkPaidTaxes(Run& run);
    void checkPaidBarcode(Run& run);
    bool confirmOrAbandon(Run& run, const QString& text, const QString& title);
    void linkRevenue(const LinkInput& input, const ReadingContext& context, LinkOutcome& outcome);

    BarcodeLookups& m_lookups;
    ChargeLookups& m_chargeLookups;
    Prompter& m_prompter;
};

} // namespace orv::cashier
