#pragma once

#include <QStringView>

namespace orv {

// An organization known by its four-character FEBRABAN code: the station's (CONTROLE.ct_cod_febraban, kept
// as SessionSettings::orgCode) or the one a collection slip names in positions 16-19. What differs by
// organization is asked of it; no other code holds an organization's code as a literal.
class Organization
{
public:
    explicit Organization(QStringView code);

    // --- Entry screens ---
    // 3248, 0392 and 0777: the client-variant entry screen (customer blocks, split payment), its paid
    // values, its demonstration data.
    bool isClientVariant() const { return is(Id::O3248) || is(Id::O0392) || is(Id::O0777); }
    // 0442: the standard screen reads the slip when the bar-code field is left, not on Enter.
    bool readsSlipOnLeaving() const { return is(Id::O0442); }
    // 3248: the shortcut-keys window lists F7 (the automatic blocks).
    // 0392 and 0777: the client-variant screen's authentication line has the standard screen's layout.
    bool authenticatesAsStandardScreen() const { return is(Id::O0392) || is(Id::O0777); }

    // --- Cash summaries ---
    // 3248: RESUMO_KVL for the partial and the closing summary, in a window of its own; the entry panel,
    // with no place for its protocol slips, shows CAIXA_RESUMO, its value without the currency symbol.
    bool hasOwnSummary() const { return is(Id::O3248); }
    // 0392: TOTAL_DISCRIMINADO wherever the others read a batch's totals from CAIXA_RESUMO.
    bool itemisesCashTotals() const { return is(Id::O0392); }

    // --- Menus and parameters ---
    // 0392: the reports of a batch's entries by value and by taxpayer.
    bool listsEntriesByValueAndTaxpayer() const { return is(Id::O0392); }
    // 3248: the HULB tariff (fee, entries report, transfer receipt, the closing check).
    bool collectsHulbTariffs() const { return is(Id::O3248); }
    // 3248: settles the entries of the protocol database.
    bool settlesProtocolEntries() const { return is(Id::O3248); }
    // 3248 and 0392: a protocol database in the system parameters.
    bool hasProtocolDatabase() const { return is(Id::O3248) || is(Id::O0392); }
    // Everyone but 3248 and 0777: the amnesty register in the menu.
    bool controlsAmnesties() const { return !is(Id::O3248) && !is(Id::O0777); }
    // 3248: a printer model in the station file, the port in the printer group.
    bool choosesPrinterModel() const { return is(Id::O3248); }
    // 0777: the folder of LDAM.DBF in the station file.
    bool hasLdamFolder() const { return is(Id::O0777); }

    // --- Reading slips ---
    // 3248: the slip's code decides the revenue; no link to a revenue is learnt.
    bool revenueFromSlipCode() const { return is(Id::O3248); }
    // 1125: debts in fiscal units and tax, instalment and year at positions of its own.
    bool readsFiscalUnitDebts() const { return is(Id::O1125); }
    // 0442: segment-2 accounts and numbered guides carry tax, instalment and year at positions of their own.
    bool hasOwnSlipPositions() const { return is(Id::O0442); }
    // 0392: a collection code with 51 at positions 40-41 is of tax code 51.
    bool hasTaxCode51() const { return is(Id::O0392); }
    // 0777: an account of another year than the current is read only if the cashier goes on.
    bool asksAboutOtherYears() const { return is(Id::O0777); }
    // 0777: revenue 16 due on 10/02/2017 or 10/02/2019 is due ten days later.
    bool postponesRevenue16() const { return is(Id::O0777); }
    // 0392: reads the bank slips of bank 033.
    bool readsBankSlips() const { return is(Id::O0392); }
    // 1125: a collection code on the standard screen is checked against the taxes already paid.
    bool checksPaidTaxes() const { return is(Id::O1125); }
    // 0704, an organization whose slips others collect: never charged, linked to no revenue; 3248 reads
    // them as revenue 1.
    bool isUnchargedSlipOrigin() const { return is(Id::O0704); }

    // --- Charges ---
    // 1125: its own fine and interest replace the standard screen's.
    bool hasOwnStandardCharges() const { return is(Id::O1125); }
    // 0442: no monthly interest in a month numbered as the due date's, whatever the year or the days late.
    bool monthlyInterestByCalendarMonth() const { return is(Id::O0442); }
    // 0392: the amnesty in force reduces fine and interest.
    bool grantsAmnesties() const { return is(Id::O0392); }
    // 0392: the client-variant fine is 2 % up to 30 days late, 5 % after.
    bool finesByDelay() const { return is(Id::O0392); }
    // 0777: the client-variant fine is the parameters' rate for every revenue.
    bool finesAtRate() const { return is(Id::O0777); }
    // 3248: index correction and fixed fines of its own; the parameters' fine only for some revenues.
    bool hasOwnClientCharges() const { return is(Id::O3248); }

    // --- FEBRABAN batches ---
    // 3248: the variant writer and window.
    bool writesVariantFebrabanBatch() const { return is(Id::O3248); }
    // 0392: the bar codes of a batch file are rebuilt from the slip register.
    bool rebuildsBarcodesFromSlipRegister() const { return is(Id::O0392); }
    // 1125: the batch window starts with the registrations (movement R) included.
    bool includesRegistrationsByDefault() const { return is(Id::O1125); }

private:
    enum class Id
    {
        Other,
        O3248,
        O0392,
        O0777,
        O1125,
        O0442,
        O0704
    };
    bool is(Id id) const { return m_id == id; }

    Id m_id;
};

} // namespace orv
