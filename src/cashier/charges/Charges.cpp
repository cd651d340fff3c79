#include "cashier/charges/Charges.h"

#include "data/Database.h"

namespace orv::cashier {

// Placeholder until the computation lands: charged amount only.
ChargeResult computeCharges(const ChargeInput& input, const ChargeParameters& parameters, ChargeLookups&,
                            const QDateTime&)
{
    ChargeResult result;
    if (!input.dueDate.isValid())
        return {ChargeFailure::BlankDueDate, {}};
    result.charges.charged =
        input.currency == Currency::Real ? input.value : input.value * parameters.ufValue;
    return result;
}

QString chargeFailureText(ChargeFailure failure)
{
    switch (failure) {
    case ChargeFailure::BlankDueDate:
        return QStringLiteral("É necessário informar a data de vencimento.");
    case ChargeFailure::MissingIndex:
        return QStringLiteral("Não há índice cadastrado para o mês/ano especificado.");
    case ChargeFailure::None:
        break;
    }
    return {};
}

ChargeParameters ChargeParameters::from(const SessionSettings& s)
{
    return {s.orgCode, s.ufValue, s.interestRate, s.interestType, s.fineRate, s.fineInterestFlag};
}

DatabaseChargeLookups::DatabaseChargeLookups(Database& db) : m_db(db) {}
std::optional<QDate> DatabaseChargeLookups::holidayNextDate(const QDate&)
{
    return std::nullopt;
}
std::optional<IndexRow> DatabaseChargeLookups::index(int, int)
{
    return std::nullopt;
}
std::optional<AmnestyProgramme> DatabaseChargeLookups::amnestyInForce(const QDate&)
{
    return std::nullopt;
}

} // namespace orv::cashier
