#pragma once

#include "cashier/barcode/BarcodeReading.h"
#include "common/Money.h"

#include <QDate>
#include <QString>

#include <optional>

namespace orv {
class Database;
}

namespace orv::cashier {

// The five tax fields of a receipt and its organization (cla_codigo ... cla_empresa).
struct PaidTaxKey
{
    qint64 identification = 0;
    qint64 unit = 0;
    qint64 tax = 0;
    qint64 instalment = 0;
    qint64 year = 0;
    QString orgCode;
};

struct PaidGuideKey
{
    qint64 number = 0;
    qint64 year = 0;
    qint64 system = 0;
    qint64 tax = 0;
    Money value;
};

// What the reading looks up, and the two writes of link learning. Only learnRevenueLink writes.
class BarcodeLookups
{
public:
    virtual ~BarcodeLookups() = default;

    // The revenue linked to (organization, tax, kind of debt); a guide code narrows the search to that
    // tr_guia (client-variant screen).
    virtual std::optional<RevenueRow> linkedRevenue(const QString& orgCode, qint64 tax, int debtKind,
                                                    const std::optional<QString>& guideCode) = 0;
    virtual std::optional<RevenueRow> revenue(qint64 code) = 0;
    // carr_situacao of the slip-register row.
    virtual std::optional<QString> slipRegisterSituation(qint64 slipNumber) = 0;
    // cla_data_aut of a receipt not reversed, when there is one (the date may be null).
    virtual std::optional<QDate> paidTaxDate(const PaidTaxKey& key) = 0;
    virtual std::optional<QDate> paidGuideDate(const PaidGuideKey& key) = 0;
    virtual std::optional<QDate> paidBarcodeDate(const QString& barcode) = 0;
    // cpc_dtcancto of a cancelled instalment plan.
    virtual std::optional<QDate> cancelledPlanDate(qint64 tax, qint64 process, qint64 year) = 0;

    virtual void updateLink(const QString& orgCode, qint64 tax, int debtKind, qint64 revenue) = 0;
    virtual void insertLink(const QString& orgCode, qint64 tax, int debtKind, qint64 revenue,
                            const QString& guideCode) = 0;
};

// On the shared connection; every write commits at once.
class DatabaseBarcodeLookups final : public BarcodeLookups
{
public:
    explicit DatabaseBarcodeLookups(Database& db);

    std::optional<RevenueRow> linkedRevenue(const QString& orgCode, qint64 tax, int debtKind,
                                            const std::optional<QString>& guideCode) override;
    std::optional<RevenueRow> revenue(qint64 code) override;
    std::optional<QString> slipRegisterSituation(qint64 slipNumber) override;
    std::optional<QDate> paidTaxDate(const PaidTaxKey& key) override;
    std::optional<QDate> paidGuideDate(const PaidGuideKey& key) override;
    std::optional<QDate> paidBarcodeDate(const QString& barcode) override;
    std::optional<QDate> cancelledPlanDate(qint64 tax, qint64 process, qint64 year) override;
    void updateLink(const QString& orgCode, qint64 tax, int debtKind, qint64 revenue) override;
    void insertLink(const QString& orgCode, qint64 tax, int debtKind, qint64 revenue,
                    const QString& guideCode) override;

private:
    Database& m_db;
};

// Finds nothing and keeps nothing: reading without a database.
class NoBarcodeLookups final : public BarcodeLookups
{
public:
    std::optional<RevenueRow> linkedRevenue(const QString&, qint64, int,
                                            const std::optional<QString>&) override
    {
        return std::nullopt;
    }
    std::optional<RevenueRow> revenue(qint64) override { return std::nullopt; }
    std::optional<QString> slipRegisterSituation(qint64) override { return std::nullopt; }
    std::optional<QDate> paidTaxDate(const PaidTaxKey&) override { return std::nullopt; }
    std::optional<QDate> paidGuideDate(const PaidGuideKey&) override { return std::nullopt; }
    std::optional<QDate> paidBarcodeDate(const QString&) override { return std::nullopt; }
    std::optional<QDate> cancelledPlanDate(qint64, qint64, qint64) override { return std::nullopt; }
    void updateLink(const QString&, qint64, int, qint64) override {}
    void insertLink(const QString&, qint64, int, qint64, const QString&) override {}
};

} // namespace orv::cashier
