#pragma once

// The replay of a batch chain, event by event: each row image is set against the row's previous image, and
// an event may change only what it stands for (a payment the payment's columns, a correction its panel's, a
// reversal the reversed receipt's mark). What the replay leaves is every row's last image, for the verifier
// to set against the rows; what it finds are the events that went beyond their kind.
//
// Also the receipts' summary by revenue and movement (CAIXA_RESUMO_LANCTOS, kept by a trigger) worked out
// again from the receipts, to be set against the stored rows.

#include "common/Money.h"
#include "data/Database.h"
#include "data/Journal.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

namespace orv::journal::replay {

// The receipt columns each writer of an event changes (the UPDATE statements of the receipt store).
const QStringList& paymentColumns();      // PAGAMENTO
const QStringList& accumulationColumns(); // ACUMULO
const QStringList& reversalMarkColumns(); // ESTORNO, on the reversed receipt
// CORRECAO: the columns of its panel ("tributo", "guia", "dotacao", "barra"); nullopt for a panel no
// program writes.
std::optional<QStringList> correctionColumns(const QString& panel);

// One column an image changed: its name, its value before and after (canonical).
struct Change
{
    QString column;
    QString before;
    QString after;
};
// The columns of `after` whose value differs from `before`'s (a column missing on either side counts as a
// change); `allowed` ones left out.
QList<Change> changes(const Section& before, const Section& after, const QStringList& allowed = {});

// The row (receipt, paid values or PIX payment) an event's first image describes; nullopt when it has none.
std::optional<int> sequenceDescribed(const Event& event);

using Images = QMap<int, std::pair<const Section*, const Event*>>; // sequence -> its last image, and event

// An event that changed a row beyond its kind, or described a row as it was not.
struct Excess
{
    const Event* event = nullptr;
    QString table;    // caixa_lancamentos, caixa_pagtos, caixa_pix, caixa_lotes
    int sequence = 0; // the row's (0 for the batch)
    QString text;     // what it did, in Portuguese, after the subject ("lançamento 3: ")
};

class ChainReplay
{
public:
    // `covered`: whether a receipt (by sequence) was stored under the journal, so that its first event must
    // be the one that stored it.
    explicit ChainReplay(std::function<bool(int)> covered);

    void apply(const Event& event);

    const Images& receipts() const { return m_receipts; }
    const Images& paid() const { return m_paid; }
    const Images& pix() const { return m_pix; }
    // The batch's last image and its event; nullptr when no event described it.
    const std::pair<const Section*, const Event*>& batch() const { return m_batch; }
    const QList<Excess>& excesses() const { return m_excesses; }

private:
    enum class Step
    {
        Creates, // the row must not have been described yet
        Changes, // the row may change in the allowed columns only
        Restates // the row as it stood before the event: equal to its last image
    };
    void receipt(const Event& e, const Section& image, Step step, const QStringList& allowed);
    void row(Images& images, const QString& table, const QString& sequenceColumn, const Event& e,
             const Section& image);
    void batchRow(const Event& e, const Section& image);
    void exceeded(const Event& e, const QString& table, int sequence, const QString& text);

    std::function<bool(int)> m_covered;
    Images m_receipts;
    Images m_paid;
    Images m_pix;
    std::pair<const Section*, const Event*> m_batch{nullptr, nullptr};
    bool m_batchOpenedInChain = false;
    QList<Excess> m_excesses;
};

// CAIXA_RESUMO_LANCTOS of one batch worked out from its receipts: by revenue and movement, the count and the
// sum of the totals, as the trigger keeps them.
class SummaryTally
{
public:
    void add(const Row& receipt);
    // What differs from the stored rows (car_receita, car_movimento, car_seq_mov, car_qtdade, car_valor), a
    // line each in Portuguese; empty when they agree.
    QStringList differences(const QList<Row>& stored) const;

private:
    struct Line
    {
        qint64 count = 0;
        Money total;
    };
    QMap<std::pair<qint64, QString>, Line> m_lines; // (revenue, movement)
};

} // namespace orv::journal::replay
