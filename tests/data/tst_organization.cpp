// Which rules each organization code selects, read in one table: the code as CONTROLE keeps it, the names of
// the properties that hold for it.

#include "data/Organization.h"

#include <QTest>

#include <utility>

using namespace Qt::StringLiterals;
using orv::Organization;

namespace {

using Property = bool (Organization::*)() const;

// Each property's name paired with its member function. The test reads them in this order, so each
// data row must list its holding names in the same order.
const std::pair<QString, Property> properties[] = {
    {u"isClientVariant"_s, &Organization::isClientVariant},
    {u"readsSlipOnLeaving"_s, &Organization::readsSlipOnLeaving},
    {u"authenticatesAsStandardScreen"_s, &Organization::authenticatesAsStandardScreen},
    {u"hasOwnSummary"_s, &Organization::hasOwnSummary},
    {u"itemisesCashTotals"_s, &Organization::itemisesCashTotals},
    {u"listsEntriesByValueAndTaxpayer"_s, &Organization::listsEntriesByValueAndTaxpayer},
    {u"collectsHulbTariffs"_s, &Organization::collectsHulbTariffs},
    {u"settlesProtocolEntries"_s, &Organization::settlesProtocolEntries},
    {u"hasProtocolDatabase"_s, &Organization::hasProtocolDatabase},
    {u"controlsAmnesties"_s, &Organization::controlsAmnesties},
    {u"choosesPrinterModel"_s, &Organization::choosesPrinterModel},
    {u"hasLdamFolder"_s, &Organization::hasLdamFolder},
    {u"revenueFromSlipCode"_s, &Organization::revenueFromSlipCode},
    {u"readsFiscalUnitDebts"_s, &Organization::readsFiscalUnitDebts},
    {u"hasOwnSlipPositions"_s, &Organization::hasOwnSlipPositions},
    {u"hasTaxCode51"_s, &Organization::hasTaxCode51},
    {u"asksAboutOtherYears"_s, &Organization::asksAboutOtherYears},
    {u"postponesRevenue16"_s, &Organization::postponesRevenue16},
    {u"readsBankSlips"_s, &Organization::readsBankSlips},
    {u"checksPaidTaxes"_s, &Organization::checksPaidTaxes},
    {u"isUnchargedSlipOrigin"_s, &Organization::isUnchargedSlipOrigin},
    {u"hasOwnStandardCharges"_s, &Organization::hasOwnStandardCharges},
    {u"monthlyInterestByCalendarMonth"_s, &Organization::monthlyInterestByCalendarMonth},
    {u"grantsAmnesties"_s, &Organization::grantsAmnesties},
    {u"finesByDelay"_s, &Organization::finesByDelay},
    {u"finesAtRate"_s, &Organization::finesAtRate},
    {u"hasOwnClientCharges"_s, &Organization::hasOwnClientCharges},
    {u"writesVariantFebrabanBatch"_s, &Organization::writesVariantFebrabanBatch},
    {u"rebuildsBarcodesFromSlipRegister"_s, &Organization::rebuildsBarcodesFromSlipRegister},
    {u"includesRegistrationsByDefault"_s, &Organization::includesRegistrationsByDefault},
};

} // namespace

class tst_Organization : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives a code and the names of every property that holds for it; any property not
    // named must be false.
    void propertiesOfEachCode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("holding");

        // 3248 and 0777 are the only codes here for which controlsAmnesties does not hold.
        QTest::newRow("3248, the client variant with rules of its own")
            << u"3248"_s << QStringList{u"isClientVariant"_s,           u"hasOwnSummary"_s,
                                        u"collectsHulbTariffs"_s,       u"settlesProtocolEntries"_s,
                                        u"hasProtocolDatabase"_s,       u"choosesPrinterModel"_s,
                                        u"revenueFromSlipCode"_s,       u"hasOwnClientCharges"_s,
                                        u"writesVariantFebrabanBatch"_s};
        QTest::newRow("0392, the client variant with itemised totals")
            << u"0392"_s
            << QStringList{u"isClientVariant"_s,
                           u"authenticatesAsStandardScreen"_s,
                           u"itemisesCashTotals"_s,
                           u"listsEntriesByValueAndTaxpayer"_s,
                           u"hasProtocolDatabase"_s,
                           u"controlsAmnesties"_s,
                           u"hasTaxCode51"_s,
                           u"readsBankSlips"_s,
                           u"grantsAmnesties"_s,
                           u"finesByDelay"_s,
                           u"rebuildsBarcodesFromSlipRegister"_s};
        QTest::newRow("0777, the client variant with the LDAM folder")
            << u"0777"_s << QStringList{u"isClientVariant"_s,    u"authenticatesAsStandardScreen"_s,
                                        u"hasLdamFolder"_s,      u"asksAboutOtherYears"_s,
                                        u"postponesRevenue16"_s, u"finesAtRate"_s};
        QTest::newRow("1125, debts in fiscal units")
            << u"1125"_s
            << QStringList{u"controlsAmnesties"_s, u"readsFiscalUnitDebts"_s, u"checksPaidTaxes"_s,
                           u"hasOwnStandardCharges"_s, u"includesRegistrationsByDefault"_s};
        QTest::newRow("0442, the slip read on leaving the field")
            << u"0442"_s
            << QStringList{u"readsSlipOnLeaving"_s, u"controlsAmnesties"_s, u"hasOwnSlipPositions"_s,
                           u"monthlyInterestByCalendarMonth"_s};
        QTest::newRow("0704, slips collected for it")
            << u"0704"_s << QStringList{u"controlsAmnesties"_s, u"isUnchargedSlipOrigin"_s};
        // A code outside the listed ones falls to the general rules, under which only
        // controlsAmnesties holds.
        QTest::newRow("any other code, the general rules")
            << u"0001"_s << QStringList{u"controlsAmnesties"_s};
        // The code is not trimmed: 3248 followed by a blank does not select the 3248 rules.
        QTest::newRow("a code with a blank is another code")
            << u"3248 "_s << QStringList{u"controlsAmnesties"_s};
        // A null code also gets the general rules.
        QTest::newRow("no code") << QString() << QStringList{u"controlsAmnesties"_s};
    }

    void propertiesOfEachCode()
    {
        QFETCH(QString, code);
        QFETCH(QStringList, holding);
        const Organization organization(code);
        QStringList held;
        // Calls each member pointer on the organization through .* and keeps the names that answer
        // true, in table order.
        for (const auto& [name, property] : properties) {
            if ((organization.*property)())
                held << name;
        }
        // Exact list comparison: a property held but not listed, one listed but not held, or a
        // different order each fails.
        QCOMPARE(held, holding);
    }
};

// Builds main around a QCoreApplication; no GUI is needed.
QTEST_GUILESS_MAIN(tst_Organization)
#include "tst_organization.moc"
