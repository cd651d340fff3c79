#pragma once

#include "cashier/receipt/ReceiptTotal.h"
#include "data/BatchKey.h"
#include "data/Database.h"

#include <QDate>
#include <QString>

#include <array>
#include <optional>

namespace orv::cashier {

// One CAIXA_LANCAMENTOS row as the entry screen inserts it, column by column in the table's order. An
// optional left empty (or an empty text where the column may be null) is stored as NULL.
struct NewReceipt
{
    BatchKey batch;                         // cla_caixa, cla_operador, cla_data
    int sequence = 0;                       // cla_sequencia
    qint64 revenue = 0;                     // cla_receita
    QString operation;                      // cla_operacao: CB, GN, PG, RG, RI, RT, BB
    QString movement;                       // cla_movimento: N, E, R, S
    QString barcode;                        // cla_barra; empty is NULL
    QString currency;                       // cla_moeda: R or U
    QDate dueDate;                          // cla_data_vencto; invalid is NULL
    std::optional<Money> barcodeValue;      // cla_vr_barra
    ReceiptValues values;                   // cla_valor ... cla_vr_extra3
    Money total;                            // cla_vr_total
    QString payment;                        // cla_pagto: D, C, A, O
    std::optional<qint64> chequeNumber = 0; // cla_nro_cheque
    std::optional<Money> change;            // cla_vr_troco
    std::optional<Money> cheque;            // cla_vr_cheque
    int accumCount = 0;                     // cla_qtd_acm
    Money accumValue;                       // cla_vr_acm
    QString accumMark;                      // cla_acumulo: "IF", "I", "" (an empty text, not NULL) or "F"
    QString authText;                       // cla_autenticacao
    QDate authDate;                         // cla_data_aut
    QString authTime;                       // cla_hora_aut, "hh:mm:ss"
    DiverseRevenues diverse; // cla_cod1, cla_val1 ... cla_cod6, cla_val6: code 0 stores 0 and 0
    std::optional<qint64> guideNumber, guideYear, guideSystem; // cla_nro_guia ...
    std::optional<qint64> appropriation, commitment, subCommitment, payingBank, cashArticle; // cla_ficha ...
    qint64 entryType = 0;                                                                    // cla_tipo_lanc
    std::optional<qint64> identification, unit, tax, subTax, instalment, year;               // cla_codigo ...
    QString company;                                                                         // cla_empresa
    std::optional<qint64> reversal;                                                          // cla_estorno
    QString ourNumber, payeeCode; // cla_nossonro, cla_codcedente; empty is NULL
    std::optional<Money> cash;    // cla_vr_dinheiro
    std::optional<Money> paid;    // cla_vr_pago
};

// The reversal of a stored receipt (movement "E" or "S"): the original's values, copied as the reversal
// copies them, with its own sequence, letter, authentication, time and payment kind. The batch date is
// the authentication date; the accumulation columns are 0, 0 and an empty text.
NewReceipt reversalOf(const Row& original, int sequence, const QString& movement, const QString& payment,
                      const QString& authText, const QString& authTime);

// Which fields a correction rewrites: the notebook panel active for the receipt's operation.
enum class CorrectionPanel
{
    Tax,           // cla_codigo, cla_unidade, cla_tributo, cla_sub_trib, cla_parcela, cla_ano
    Guide,         // cla_nro_guia, cla_ano_guia, cla_sis_guia
    Appropriation, // cla_ficha, cla_empenho, cla_subemp, cla_banco_pgto, cla_artcx
    None           // the bar code alone
};

// A correction: the bar code and the active panel's fields in the order listed above (the others are
// ignored); an empty optional or text is NULL.
struct Correction
{
    CorrectionPanel panel = CorrectionPanel::None;
    QString barcode;
    std::array<std::optional<qint64>, 6> fields;
    // A bank slip's own number and payee code as typed (cla_nossonro, cla_codcedente), rewritten with the
    // guide panel; nullopt for every other receipt, whose columns stay as they are.
    struct BankSlip
    {
        QString ourNumber;
        QString payeeCode;
    };
    std::optional<BankSlip> bankSlip = {};
};

// The entry screen's reads and writes of receipts. Every write commits at once (a reversal's two writes
// together) with the journal's event describing the rows as stored; database errors propagate, so a
// failed statement leaves nothing of itself stored, its event included.
//
// What the server would only repeat is not asked again:
// - A revenue's row (its acronym and type) is read once while the store works in one batch: working in
//   another batch reads the revenues again, and a revenue not registered is looked for every time.
// - A receipt's insert and its payment and accumulation updates return the row as stored; the grid row of
//   that receipt asked for next is that row with its revenue's, not a read of the same row again.
class ReceiptStore
{
public:
    explicit ReceiptStore(Database& db) : m_db(db) {}

    // "SELECT MAX(cla_sequencia) + 1 AS proximo FROM caixa_lancamentos WHERE ..."; 1 for an empty batch.
    int nextSequence(const BatchKey& key);
    // The five-line INSERT of the 63 columns. A sequence already stored (taken by another station) fails on
    // the key: a receipt is never overwritten or duplicated.
    void insert(const NewReceipt& receipt);
    // The reversal row and the mark on the reversed receipt ("UPDATE caixa_lancamentos SET cla_estorno =
    // :p_codestorno ..."), committed together: a failure of either stores neither. A reversed receipt that
    // is gone, or already marked, fails the whole.
    void insertReversal(const NewReceipt& reversal, int reversedSequence);
    // Leaving the payment kind: cla_pagto, cla_vr_troco, cla_vr_cheque and cla_vr_pago of one receipt.
    void storePayment(const BatchKey& key, int sequence, const QString& payment, Money change, Money paid);
    // The client-variant screen's payment: the kind, the change and the cheque, cash and paid amounts.
    void storeSplitPayment(const BatchKey& key, int sequence, const QString& payment, Money change,
                           Money cheque, Money cash, Money paid);
    // The end of an accumulation: cla_qtd_acm, cla_acumulo 'F' and cla_vr_acm on its last stored receipt.
    void closeAccumulation(const BatchKey& key, int sequence, int count, Money value);
    // Saving a correction, with the statement of its panel.
    void correct(const BatchKey& key, int sequence, const Correction& correction);

    // "SELECT * FROM caixa_lancamentos WHERE ... AND cla_sequencia = :p_sequencia".
    std::optional<Row> receipt(const BatchKey& key, int sequence);
    // One receipt joined with its revenue, with the grid's columns ("SELECT caixa_lancamentos.*,
    // caixa_receitas.* ... AND cla_sequencia = :p_sequencia AND cla_receita = cr_cod"); nullopt when the
    // receipt is missing or its revenue is not registered.
    std::optional<Row> gridRow(const BatchKey& key, int sequence);
    // The whole batch for the grid, ordered by cla_sequencia or by a field the caller took from the grid's
    // own column list.
    Rows gridRows(const BatchKey& key, const QString& orderByField = QStringLiteral("cla_sequencia"));
    // The same without ORDER BY (the reversal's plain reload).
    Rows gridRowsUnordered(const BatchKey& key);
    // cr_sigla of a revenue ("SELECT * FROM caixa_receitas WHERE cr_cod = :p_cod_receita"); empty when the
    // revenue is not registered.
    QString revenueAcronym(qint64 revenue);
    // cr_tipo of a revenue ("E" income, "S" outflow); empty when the revenue is not registered.
    QString revenueType(qint64 revenue);

private:
    // Forgets the revenues when the store moves to another batch.
    void useBatch(const BatchKey& key);
    // The revenue's CAIXA_RECEITAS row; nullopt when it is not registered.
    std::optional<Row> revenue(qint64 code);
    // A write that returns the receipt's row: run and committed with its journal event (of `eventKind`,
    // describing the row returned), the row kept for gridRow.
    void writeReturning(const QString& sql, const Params& params, const QString& eventKind);

    Database& m_db;
    std::optional<BatchKey> m_batch;
    QHash<qint64, Row> m_revenues;
    std::optional<Row> m_stored; // the receipt a write just returned, joined with its revenue
    QSharedPointer<const Columns> m_gridColumns;
};

} // namespace orv::cashier
