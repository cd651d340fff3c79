#pragma once

#include "data/BatchKey.h"
#include "data/Database.h"
#include "pix/BrCode.h"

#include <QDateTime>
#include <QSet>

#include <functional>
#include <optional>

namespace orv::pix {

// The treasury's receiving account (PIX_PARAMETROS): without it the counter offers no PIX.
struct PixSettings
{
    KeyKind kind = KeyKind::Cnpj;
    QString key;  // as payers' apps look it up
    QString name; // upper-case ASCII, at most 25
    QString city; // upper-case ASCII, at most 15

    // What is wrong with settings as typed, and where; nullopt when they are sound.
    struct Problem
    {
        enum class Field
        {
            Key,
            Name,
            City
        };
        Field field;
        QString text;
    };
    static std::optional<Problem> problemOf(KeyKind kind, const QString& key, const QString& name,
                                            const QString& city);
    // The settings as typed, checked and put in the form the code carries; BrCodeError says what is wrong.
    static PixSettings checked(KeyKind kind, const QString& key, const QString& name, const QString& city);
};

// A payment the counter asks for by PIX: what the taxpayer's window shows and the code behind its QR image.
struct PixCharge
{
    BatchKey batch;
    int sequence = 0; // the receipt whose payment it is (a block's last receipt)
    Money amount;     // whole cents
    QString txid;
    PixSettings settings;
    QByteArray payload;
};

// A charge for the receipt `sequence` of `batch`: the amount as the receipt keeps it (whole cents) and the
// counter's identifier. Throws BrCodeError when the code cannot carry it.
PixCharge counterCharge(const PixSettings& settings, const BatchKey& batch, int sequence, Money amount);

// A PIX payment as stored (CAIXA_PIX).
struct PixReceived
{
    BatchKey batch;
    int sequence = 0;
    QString txid;
    Money amount;
    QDateTime received;
    bool reversed = false; // its receipt was reversed afterwards (cla_estorno set)
};

// The SQL condition that a receipt was paid by PIX, `receipt` naming caixa_lancamentos in the statement: the
// row of its own payment, or that of the block it belongs to (its receipts from the first, marked "I", to the
// last, which carries the end mark "F" and the payment). The stored kind of the block's other receipts is
// the one they were recorded with: every figure that splits cash from the rest asks this instead.
QString paidByPix(const QString& receipt);

// What a PIX payment asks of the store that keeps the receipts: the receipt it settles records its payment
// kind and amounts (ReceiptStore's own calls). PIX needs no more of the cash desk than this.
template <typename Receipts>
concept ReceiptPayments = requires(Receipts& receipts, const BatchKey& key, int sequence, const QString& kind,
                                   Money amount)
{
    receipts.storePayment(key, sequence, kind, amount, amount);
    receipts.storeSplitPayment(key, sequence, kind, amount, amount, amount, amount);
};

// The PIX settings and the payments received, in the database.
class PixStore
{
public:
    explicit PixStore(Database& db) : m_db(db) {}

    std::optional<PixSettings> settings();
    // Replaces the settings; none removes them (PIX no longer offered). Commits.
    void saveSettings(const std::optional<PixSettings>& settings);

    // The receipt's payment as kind "O" (the amount paid, no change; the client-variant screen's cash and
    // cheque 0) and the payment's own row, committed together: both or neither are stored. A payment found
    // stored already (its commit reached the database but its answer was lost) is not written again.
    template <ReceiptPayments Receipts>
    void storePayment(Receipts& receipts, const PixCharge& charge, const QDateTime& received)
    {
        storeWith(charge, received, [&](const QString& kind) {
            receipts.storePayment(charge.batch, charge.sequence, kind, Money(), charge.amount);
        });
    }
    template <ReceiptPayments Receipts>
    void storeSplitPayment(Receipts& receipts, const PixCharge& charge, const QDateTime& received)
    {
        storeWith(charge, received, [&](const QString& kind) {
            receipts.storeSplitPayment(charge.batch, charge.sequence, kind, Money(), Money(), Money(),
                                       charge.amount);
        });
    }
    std::optional<PixReceived> received(const BatchKey& batch, int sequence);
    // The payments of one batch, or of every batch of a period (batch dates), in the order they came.
    QList<PixReceived> receivedInBatch(const BatchKey& batch);
    QList<PixReceived> receivedBetween(const QDate& from, const QDate& to);
    // The sequences of the batch's receipts paid by PIX, alone or in a block.
    QSet<int> paidSequences(const BatchKey& batch);
    // What a batch took by PIX, its reversed receipts left out as every total of the batch leaves them.
    struct Total
    {
        qint64 count = 0;
        Money value;
    };
    Total batchTotal(const BatchKey& batch);

private:
    // `payReceipt` writes the receipt's side with the kind a PIX payment keeps, in the payment's transaction.
    void storeWith(const PixCharge& charge, const QDateTime& received,
                   const std::function<void(const QString& kind)>& payReceipt);
    bool storedAlready(const PixCharge& charge);
    void insertReceived(const PixCharge& charge, const QDateTime& received);

    Database& m_db;
};

} // namespace orv::pix
