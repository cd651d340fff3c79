/*
 * Reads and writes the receipts of a batch in caixa_lancamentos: inserts, reversals, payment and
 * accumulation updates, and field corrections. Each write runs in its own write scope, and when
 * the journal is active it appends its event to the batch's chain inside that same scope. Writes
 * that end in RETURNING hand back the stored row. writeReturning journals that row, joins it with
 * its cached revenue row and holds the result in m_stored, so the next gridRow for that receipt
 * needs no query. Most calls first run useBatch, which drops that held row and clears the revenue
 * cache when the batch changes.
 */
#include "cashier/receipt/ReceiptStore.h"

#include "cashier/receipt/BatchStore.h"
#include "data/Journal.h"

#include <QRegularExpression>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace orv::cashier {

namespace {

// MAX over a batch with no receipts is null, and null plus 1 stays null; nextSequence reads that
// as 1.
const QString selectNextSequence =
    u"SELECT MAX(cla_sequencia) + 1 AS proximo FROM caixa_lancamentos WHERE cla_caixa = :p_caixa AND "
    u"cla_operador = :p_operador AND cla_data = :p_data"_s;

// The last parameter is the only difference between a receipt's insert and a reversal's.
QString insertStatement(const char* paidParameter)
{
    // The values follow the table's column order. The last placeholder is named by the caller, and
    // insertParams must bind that same name.
    return u"INSERT INTO caixa_lancamentos VALUES(:p_caixa, :p_operador, :p_data, :p_sequencia, :p_receita, "
           u":p_operacao, :p_movimento, :p_barra, \n"
           u":p_moeda, :p_data_vencto, :p_vr_barra, :p_valor, :p_vr_corr, :p_vr_multa, :p_vr_juros, "
           u":p_vr_desc, "
           u":p_vr_extra1, :p_vr_extra2, :p_vr_extra3, :p_vr_total, :p_pagto, \n"
           u":p_nro_cheque, :p_vr_troco, :p_vr_cheque, :p_qtd_acm, :p_vr_acm, :p_acumulo, :p_autenticacao, "
           u":p_data_aut, :p_hora_aut, :p_cod1, :p_val1, :p_cod2, :p_val2, :p_cod3, :p_val3, \n"
           u":p_cod4, :p_val4, :p_cod5, :p_val5, :p_cod6, :p_val6, :p_nro_guia, :p_ano_guia, :p_sis_guia, "
           u":p_ficha, :p_empenho, :p_subemp, :p_banco_pgto, :p_artcx, \n"
           u":p_tipo_lanc, :p_codigo, :p_unidade, :p_tributo, :p_sub_trib, :p_parcela, :p_ano, :p_empresa, "
           u":p_estorno, :p_nossonro, :p_codcedente, :p_cla_vr_dinheiro, :"_s +
           QString::fromLatin1(paidParameter) + u")"_s;
}

// A write of one receipt answers its row as stored: the table's 63 columns in their order, as "SELECT *"
// reads them.
const QString returningRow =
    u"\nRETURNING cla_caixa, cla_operador, cla_data, cla_sequencia, cla_receita, cla_operacao, "
    u"cla_movimento, cla_barra, cla_moeda, cla_data_vencto, cla_vr_barra, cla_valor, cla_vr_corr, "
    u"cla_vr_multa, cla_vr_juros, cla_vr_desc, cla_vr_extra1, cla_vr_extra2, cla_vr_extra3, cla_vr_total, "
    u"cla_pagto, cla_nro_cheque, cla_vr_troco, cla_vr_cheque, cla_qtd_acm, cla_vr_acm, cla_acumulo, "
    u"cla_autenticacao, cla_data_aut, cla_hora_aut, cla_cod1, cla_val1, cla_cod2, cla_val2, cla_cod3, "
    u"cla_val3, cla_cod4, cla_val4, cla_cod5, cla_val5, cla_cod6, cla_val6, cla_nro_guia, cla_ano_guia, "
    u"cla_sis_guia, cla_ficha, cla_empenho, cla_subemp, cla_banco_pgto, cla_artcx, cla_tipo_lanc, "
    u"cla_codigo, cla_unidade, cla_tributo, cla_sub_trib, cla_parcela, cla_ano, cla_empresa, cla_estorno, "
    u"cla_nossonro, cla_codcedente, cla_vr_dinheiro, cla_vr_pago"_s;

// The paid column's parameter name, passed both to insertStatement and to insertParams for the
// same write.
const char* const receiptPaid = "p_vr_pago";
const char* const reversalPaid = "p_cla_vr_pago";
// Only the receipt insert asks for its stored row back. After the reversal insert, insertReversal
// reads both rows again itself.
const QString insertReceipt = insertStatement(receiptPaid) + returningRow;
const QString insertReversalRow = insertStatement(reversalPaid);

// Sets the reversed receipt's cla_estorno to the reversal's sequence. insertReversal reads exec's
// count of changed rows to tell whether the receipt was still there.
const QString updateMark = u"UPDATE caixa_lancamentos SET cla_estorno = :p_codestorno WHERE cla_caixa = "
                           u":p_caixa AND cla_operador = :p_operador AND cla_data = :p_data AND "
                           u"cla_sequencia = :p_sequencia"_s;
// The sequence is bound as p_codigo here. The returned row lets writeReturning journal the new
// state and hold it for the grid.
const QString updatePayment =
    u"UPDATE caixa_lancamentos SET cla_pagto = :p_pagto, cla_vr_troco = :p_vr_troco, cla_vr_cheque = "
    u":p_vr_cheque, cla_vr_pago = :p_vr_pago\n"
    u"WHERE cla_caixa = :p_caixa AND cla_operador = :p_operador AND cla_data = :p_data AND cla_sequencia = "
    u":p_codigo"_s +
    returningRow;
// The same as the payment update, plus the cash part of a split payment.
const QString updateSplitPayment =
    u"UPDATE caixa_lancamentos SET cla_pagto = :p_pagto, cla_vr_troco = :p_vr_troco, cla_vr_cheque = "
    u":p_vr_cheque, cla_vr_dinheiro = :p_vr_dinheiro, cla_vr_pago = :p_vr_pago\n"
    u"WHERE cla_caixa = :p_caixa AND cla_operador = :p_operador AND cla_data = :p_data AND cla_sequencia = "
    u":p_codigo"_s +
    returningRow;
// Ends an accumulation: it stores the count and value and sets cla_acumulo to 'F'.
const QString updateAccumulationEnd =
    u"UPDATE caixa_lancamentos SET cla_qtd_acm = :p_qtd_acm, cla_acumulo = 'F', cla_vr_acm = :p_vr_acm WHERE "
    u"cla_caixa = :p_caixa AND cla_operador = :p_operador AND cla_data = :p_data AND cla_sequencia = "
    u":p_codigo"_s +
    returningRow;

// One receipt by its full key. It is used to check a reversal's original, to read rows back for
// the journal, and to answer receipt().
const QString selectReceipt = u"SELECT * FROM caixa_lancamentos WHERE cla_caixa = :p_caixa AND cla_operador "
                              u"= :p_operador AND cla_data = :p_data AND cla_sequencia = :p_sequencia"_s;
// The receipt's columns followed by its revenue's. A receipt whose cla_receita matches no cr_cod
// gives no row.
const QString selectGridRow =
    u"SELECT caixa_lancamentos.*, caixa_receitas.* FROM caixa_lancamentos, caixa_receitas WHERE cla_caixa = "
    u":p_caixa AND cla_operador = :p_operador AND cla_data = :p_data AND cla_sequencia = :p_sequencia AND "
    u"cla_receita = cr_cod"_s;
// All of a batch's receipts joined to their revenues. gridRows appends an ORDER BY to this text;
// gridRowsUnordered uses it as it is.
const QString selectGrid =
    u"SELECT caixa_lancamentos.*, caixa_receitas.* FROM caixa_lancamentos, caixa_receitas WHERE cla_caixa = "
    u":p_caixa AND cla_operador = :p_operador AND cla_data = :p_data AND cla_receita = cr_cod"_s;
// Results are cached per code in m_revenues by revenue().
const QString selectRevenue = u"SELECT * FROM caixa_receitas WHERE cr_cod = :p_cod_receita"_s;

// A correction's statement and the parameters of its panel's fields, in the order of Correction::fields.
struct CorrectionStatement
{
    QString sql;
    // correct binds entry i to correction.fields[i]. The barcode and the key parameters p1 to p4
    // are bound separately.
    QList<const char*> fields;
};

// The bank slip form is chosen only for the guide panel, and only when the caller asks for bank
// slip numbers.
const CorrectionStatement& correctionStatement(CorrectionPanel panel, bool bankSlipNumbers)
{
    // The statements are built once, on the first call, and handed out by reference.
    static const CorrectionStatement tax{
        u"UPDATE caixa_lancamentos SET cla_barra=:p_barra, cla_codigo=:p_codigo, cla_unidade=:p_unidade,\n"
        u"cla_tributo=:p_tributo, cla_sub_trib=:p_subtrib, cla_parcela=:p_parcela, cla_ano=:p_ano WHERE "
        u"cla_caixa=:p1 AND cla_operador=:p2 AND cla_data=:p3 AND cla_sequencia=:p4"_s,
        {"p_codigo", "p_unidade", "p_tributo", "p_subtrib", "p_parcela", "p_ano"}};
    static const CorrectionStatement guide{
        u"UPDATE caixa_lancamentos SET cla_barra=:p_barra, cla_nro_guia=:p_nroguia, cla_ano_guia=:p_anoguia, "
        u"cla_sis_guia=:p_sisguia\n"
        u"WHERE cla_caixa=:p1 AND cla_operador=:p2 AND cla_data=:p3 AND cla_sequencia=:p4"_s,
        {"p_nroguia", "p_anoguia", "p_sisguia"}};
    // A bank slip is looked up by its own number and payee code: they follow what the guide panel shows.
    static const CorrectionStatement bankSlip{
        u"UPDATE caixa_lancamentos SET cla_barra=:p_barra, cla_nro_guia=:p_nroguia, cla_ano_guia=:p_anoguia, "
        u"cla_sis_guia=:p_sisguia, cla_nossonro=:p_nossonro, cla_codcedente=:p_codcedente\n"
        u"WHERE cla_caixa=:p1 AND cla_operador=:p2 AND cla_data=:p3 AND cla_sequencia=:p4"_s,
        {"p_nroguia", "p_anoguia", "p_sisguia"}};
    static const CorrectionStatement appropriation{
        u"UPDATE caixa_lancamentos SET cla_barra=:p_barra, cla_ficha=:p_dotacao, cla_empenho=:p_nrodotacao, "
        u"cla_subemp=:p_item,\n"
        u"cla_banco_pgto=:p_bancopgto, cla_artcx=:p_artcx WHERE cla_caixa=:p1 AND cla_operador=:p2 AND "
        u"cla_data=:p3 AND cla_sequencia=:p4"_s,
        {"p_dotacao", "p_nrodotacao", "p_item", "p_bancopgto", "p_artcx"}};
    // No panel fields: only the barcode changes.
    static const CorrectionStatement barcodeOnly{
        u"UPDATE caixa_lancamentos SET cla_barra=:p_barra WHERE cla_caixa=:p1 AND cla_operador=:p2 AND "
        u"cla_data=:p3 AND cla_sequencia=:p4"_s,
        {}};
    switch (panel) {
    case CorrectionPanel::Tax:
        return tax;
    case CorrectionPanel::Guide:
        return bankSlipNumbers ? bankSlip : guide;
    case CorrectionPanel::Appropriation:
        return appropriation;
    case CorrectionPanel::None:
        break;
    }
    // Reached for CorrectionPanel::None and for any value outside the listed cases.
    return barcodeOnly;
}

// The batch key plus the receipt's sequence, bound as p_sequencia.
Params receiptKeyParams(const BatchKey& key, int sequence)
{
    return batchKeyParams(key) << Param("p_sequencia", sequence);
}

Params amountParams(const NewReceipt& r)
{
    const ReceiptValues& v = r.values;
    // The barcode value and the total come from the receipt itself; the other eight amounts come
    // from its values.
    return {{"p_vr_barra", r.barcodeValue}, {"p_valor", v.launched},    {"p_vr_corr", v.correction},
            {"p_vr_multa", v.fine},         {"p_vr_juros", v.interest}, {"p_vr_desc", v.discount},
            {"p_vr_extra1", v.extra1},      {"p_vr_extra2", v.extra2},  {"p_vr_extra3", v.extra3},
            {"p_vr_total", r.total}};
}

Params paymentAndAuthParams(const NewReceipt& r)
{
    return {{"p_pagto", textOrNull(r.payment)},
            {"p_nro_cheque", r.chequeNumber},
            {"p_vr_troco", r.change},
            {"p_vr_cheque", r.cheque},
            {"p_qtd_acm", r.accumCount},
            {"p_vr_acm", r.accumValue},
            {"p_acumulo", r.accumMark}, // an empty mark is stored as an empty text
            {"p_autenticacao", textOrNull(r.authText)},
            {"p_data_aut", r.authDate},
            {"p_hora_aut", textOrNull(r.authTime)}};
}

// Binds one code and one value parameter per diverse slot, the first slot to p_cod1 and p_val1.
Params diverseParams(const DiverseRevenues& pairs)
{
    static const char* const codes[] = {"p_cod1", "p_cod2", "p_cod3", "p_cod4", "p_cod5", "p_cod6"};
    static const char* const values[] = {"p_val1", "p_val2", "p_val3", "p_val4", "p_val5", "p_val6"};
    Params params;
    for (size_t i = 0; i < pairs.size(); ++i) {
        // A code of 0 marks an unused slot. Its value goes in as an empty Money, whatever the pair
        // holds.
        const bool used = pairs[i].code != 0;
        params << Param(codes[i], pairs[i].code) << Param(values[i], used ? pairs[i].value : Money());
    }
    return params;
}

Params referenceParams(const NewReceipt& r)
{
    return {{"p_nro_guia", r.guideNumber},
            {"p_ano_guia", r.guideYear},
            {"p_sis_guia", r.guideSystem},
            {"p_ficha", r.appropriation},
            {"p_empenho", r.commitment},
            {"p_subemp", r.subCommitment},
            {"p_banco_pgto", r.payingBank},
            {"p_artcx", r.cashArticle},
            {"p_tipo_lanc", r.entryType},
            {"p_codigo", r.identification},
            {"p_unidade", r.unit},
            {"p_tributo", r.tax},
            {"p_sub_trib", r.subTax},
            {"p_parcela", r.instalment},
            {"p_ano", r.year},
            {"p_empresa", textOrNull(r.company)},
            {"p_estorno", r.reversal},
            {"p_nossonro", textOrNull(r.ourNumber)},
            {"p_codcedente", textOrNull(r.payeeCode)},
            {"p_cla_vr_dinheiro", r.cash}};
}

// Binds every insert parameter: key and sequence, revenue, operation, movement, barcode, currency
// and due date, the amounts, payment and authentication, the diverse slots, the references, and
// finally the paid value under the caller's parameter name.
Params insertParams(const NewReceipt& r, const char* paidParameter)
{
    return receiptKeyParams(r.batch, r.sequence)
           << Param("p_receita", r.revenue) << Param("p_operacao", r.operation)
           << Param("p_movimento", r.movement) << Param("p_barra", textOrNull(r.barcode))
           << Param("p_moeda", textOrNull(r.currency)) << Param("p_data_vencto", r.dueDate) << amountParams(r)
           << paymentAndAuthParams(r) << diverseParams(r.diverse) << referenceParams(r)
           << Param(paidParameter, r.paid);
}

const QString receiptGone =
    u"O registro não existe mais no banco de dados. Nenhuma alteração foi efetuada."_s;

// The reversed receipt must still stand unreversed when the reversal is written.
void requireUnreversed(const std::optional<Row>& original)
{
    // A missing row and an already set cla_estorno both throw, before the reversal row is
    // inserted.
    if (!original)
        throw DatabaseError(receiptGone, u"select caixa_lancamentos"_s);
    if (!original->isNull(u"cla_estorno"))
        throw DatabaseError(u"Este registro já foi estornado."_s, u"select caixa_lancamentos"_s);
}

bool isPlainIdentifier(const QString& name)
{
    // Anchored at both ends: a letter or underscore, then only letters, digits and underscores.
    // For example, "cla_data" matches, but "cla_data DESC" fails on the space.
    static const QRegularExpression identifier(u"\\A[A-Za-z_][A-Za-z0-9_]*\\z"_s);
    return identifier.match(name).hasMatch();
}

ReceiptValues valuesOf(const Row& row)
{
    // The eight amounts in the order amountParams binds them: value, correction, fine, interest,
    // discount and the three extras.
    return {row.toMoney(u"cla_valor"),     row.toMoney(u"cla_vr_corr"),  row.toMoney(u"cla_vr_multa"),
            row.toMoney(u"cla_vr_juros"),  row.toMoney(u"cla_vr_desc"),  row.toMoney(u"cla_vr_extra1"),
            row.toMoney(u"cla_vr_extra2"), row.toMoney(u"cla_vr_extra3")};
}

DiverseRevenues diverseOf(const Row& row)
{
    DiverseRevenues pairs;
    for (size_t i = 0; i < pairs.size(); ++i) {
        // Column numbers start at 1, so slot 0 reads cla_cod1 and cla_val1.
        const QString n = QString::number(i + 1);
        pairs[i] = {int(row.toInt(QString(u"cla_cod"_s + n))), row.toMoney(QString(u"cla_val"_s + n))};
    }
    return pairs;
}

const QString receiptTable = u"caixa_lancamentos"_s;

// The batch key is read back from the stored row, and it chooses the journal chain for the row's
// event.
BatchKey batchOfRow(const Row& row)
{
    return {int(row.toInt(u"cla_caixa")), int(row.toInt(u"cla_operador")), row.toDate(u"cla_data")};
}

// Appends the event of a write to the receipt's batch chain, inside the write's own scope.
void record(Database& db, const QString& kind, const Row& receipt, const journal::Body& body)
{
    const BatchKey key = batchOfRow(receipt);
    // The event is keyed by the row's own batch and cla_sequencia, not by a key the caller passes.
    db.journal().append(journal::batchChain(key), kind, {key, int(receipt.toInt(u"cla_sequencia"))}, body);
}

void recordImage(Database& db, const QString& kind, const Row& receipt)
{
    // An image event holds the row as journal::receiptColumns selects its columns.
    record(db, kind, receipt, journal::Body().row(receiptTable, receipt, journal::receiptColumns()));
}

QString panelName(CorrectionPanel panel)
{
    switch (panel) {
    case CorrectionPanel::Tax:
        return u"tributo"_s;
    case CorrectionPanel::Guide:
        return u"guia"_s;
    case CorrectionPanel::Appropriation:
        return u"dotacao"_s;
    case CorrectionPanel::None:
        break;
    }
    // This name goes into the correction event's painel field; CorrectionPanel::None gives barra.
    return u"barra"_s;
}

} // namespace

// Copies the original row into a new receipt in the same batch, under the given sequence. It keeps
// the original's revenue, barcode, amounts, references and diverse slots. The movement, payment
// and authentication come from the caller. The authentication date is the batch date.
NewReceipt reversalOf(const Row& original, int sequence, const QString& movement, const QString& payment,
                      const QString& authText, const QString& authTime)
{
    const Row& o = original;
    NewReceipt r;
    r.batch = {int(o.toInt(u"cla_caixa")), int(o.toInt(u"cla_operador")), o.toDate(u"cla_data")};
    r.sequence = sequence;
    r.revenue = o.toInt(u"cla_receita");
    r.operation = o.toString(u"cla_operacao");
    r.movement = movement;
    r.barcode = o.toString(u"cla_barra");
    r.currency = o.toString(u"cla_moeda");
    r.dueDate = o.toDate(u"cla_data_vencto");
    r.barcodeValue = o.toMoney(u"cla_vr_barra");
    r.values = valuesOf(o);
    r.total = o.toMoney(u"cla_vr_total");
    r.payment = payment;
    r.chequeNumber = o.optInt(u"cla_nro_cheque");
    r.change = o.optMoney(u"cla_vr_troco");
    r.cheque = o.toMoney(u"cla_vr_cheque");
    // A reversal carries no accumulation: the count is 0 and the value and mark are empty.
    r.accumCount = 0;
    r.accumValue = Money();
    r.accumMark = QString();
    r.authText = authText;
    r.authDate = r.batch.date;
    r.authTime = authTime;
    r.diverse = diverseOf(o);
    r.guideNumber = o.optInt(u"cla_nro_guia");
    r.guideYear = o.optInt(u"cla_ano_guia");
    r.guideSystem = o.optInt(u"cla_sis_guia");
    r.appropriation = o.optInt(u"cla_ficha");
    r.commitment = o.optInt(u"cla_empenho");
    r.subCommitment = o.optInt(u"cla_subemp");
    r.payingBank = o.optInt(u"cla_banco_pgto");
    r.cashArticle = o.optInt(u"cla_artcx");
    r.entryType = o.toInt(u"cla_tipo_lanc");
    r.identification = o.optInt(u"cla_codigo");
    r.unit = o.optInt(u"cla_unidade");
    r.tax = o.optInt(u"cla_tributo");
    r.subTax = o.optInt(u"cla_sub_trib");
    r.instalment = o.optInt(u"cla_parcela");
    r.year = o.optInt(u"cla_ano");
    r.company = o.toString(u"cla_empresa");
    // cla_estorno of the reversal row points back to the sequence of the receipt it reverses.
    r.reversal = o.toInt(u"cla_sequencia");
    r.ourNumber = o.toString(u"cla_nossonro");
    r.payeeCode = o.toString(u"cla_codcedente");
    // No cash part is carried over. The paid value is copied as read, which may be null.
    r.cash = std::nullopt;
    r.paid = o.optMoney(u"cla_vr_pago");
    return r;
}

void ReceiptStore::useBatch(const BatchKey& key)
{
    // Any held written row is dropped on each call; the revenue cache is cleared only when the
    // batch differs.
    m_stored.reset();
    if (m_batch != key)
        m_revenues.clear();
    m_batch = key;
}

std::optional<Row> ReceiptStore::revenue(qint64 code)
{
    // A known code is answered from the cache without a query.
    if (const auto known = m_revenues.constFind(code); known != m_revenues.cend())
        return *known;
    std::optional<Row> row = m_db.queryOne(selectRevenue, {{"p_cod_receita", code}});
    // Only found rows are cached, so an unregistered code is queried again on every call.
    if (row)
        m_revenues.insert(code, *row);
    return row;
}

void ReceiptStore::writeReturning(const QString& sql, const Params& params, const QString& eventKind)
{
    // Dropped first, so a failed or empty write never leaves an older row to be served.
    m_stored.reset();
    WriteScope scope(m_db);
    // Reads the row that the statement's RETURNING clause hands back.
    const std::optional<Row> written = m_db.queryOne(sql, params);
    // No row written (an update of a receipt that is gone) answers nulls, the key's included.
    const bool stored = written && !written->isNull(u"cla_sequencia");
    // The event is appended before the commit, so the write and its event are committed together.
    if (stored && m_db.journal().active())
        recordImage(m_db, eventKind, *written);
    scope.commit();
    // A write that matched no receipt leaves m_stored empty, and gridRow then queries.
    if (!stored)
        return;
    // The grid's row is the receipt's columns, then its revenue's: none when the revenue is not registered.
    const std::optional<Row> revenueRow = revenue(written->toInt(u"cla_receita"));
    if (!revenueRow)
        return;
    // The joined column list is rebuilt only when its size differs from the receipt's plus the
    // revenue's; otherwise the shared one is reused.
    if (!m_gridColumns || m_gridColumns->size() != written->size() + revenueRow->size())
        m_gridColumns =
            QSharedPointer<const Columns>::create(written->columns().names() + revenueRow->columns().names());
    // Held until the next call that resets it; gridRow serves it at most once.
    m_stored = Row(m_gridColumns, written->values() + revenueRow->values());
}

int ReceiptStore::nextSequence(const BatchKey& key)
{
    useBatch(key);
    const std::optional<Row> row = m_db.queryOne(selectNextSequence, batchKeyParams(key));
    // No row and a null proximo both give 1, the first sequence of a batch.
    return int(row ? row->optInt(u"proximo").value_or(1) : 1);
}

void ReceiptStore::insert(const NewReceipt& receipt)
{
    useBatch(receipt.batch);
    // The receipt insert binds its paid value as p_vr_pago.
    writeReturning(insertReceipt, insertParams(receipt, receiptPaid), journal::kind::receiptStored);
}

void ReceiptStore::insertReversal(const NewReceipt& reversal, int reversedSequence)
{
    useBatch(reversal.batch);
    // The check, the insert, the mark and the events share one scope. A throw anywhere before
    // commit means the scope is never committed.
    WriteScope scope(m_db);
    // Goes through receipt(), which also runs useBatch on the same batch.
    requireUnreversed(receipt(reversal.batch, reversedSequence));
    // The reversal row goes in first; the original is marked with its sequence only after that.
    m_db.exec(insertReversalRow, insertParams(reversal, reversalPaid));
    // Removed by another station since it was read: a reversal of nothing must not stay.
    if (m_db.exec(updateMark, receiptKeyParams(reversal.batch, reversedSequence)
                                  << Param("p_codestorno", reversal.sequence)) == 0)
        throw DatabaseError(receiptGone, u"update caixa_lancamentos"_s);
    // Both rows are read back after the writes, so the event shows what the database holds and not
    // what was sent.
    if (m_db.journal().active()) {
        // Both rows as the database now holds them: the reversal, then the receipt it marked.
        const std::optional<Row> stored =
            m_db.queryOne(selectReceipt, receiptKeyParams(reversal.batch, reversal.sequence));
        const std::optional<Row> marked =
            m_db.queryOne(selectReceipt, receiptKeyParams(reversal.batch, reversedSequence));
        if (!stored || !marked)
            throw DatabaseError(receiptGone, u"select caixa_lancamentos"_s);
        // The event goes to the chain of the reversal's batch and sequence, with the reversal's
        // image first and the marked receipt's image second.
        record(m_db, journal::kind::reversal, *stored,
               journal::Body()
                   .row(receiptTable, *stored, journal::receiptColumns())
                   .row(receiptTable, *marked, journal::receiptColumns()));
    }
    scope.commit();
}

void ReceiptStore::storePayment(const BatchKey& key, int sequence, const QString& payment, Money change,
                                Money paid)
{
    useBatch(key);
    // The key, the sequence as p_codigo, and the payment figures. The updated row comes back
    // through RETURNING.
    writeReturning(updatePayment, batchKeyParams(key)
                                      << Param("p_codigo", sequence) << Param("p_pagto", payment)
                                      << Param("p_vr_troco", change) << Param("p_vr_cheque", paid)
                                      << Param("p_vr_pago", paid),
                   journal::kind::payment);
}

void ReceiptStore::storeSplitPayment(const BatchKey& key, int sequence, const QString& payment, Money change,
                                     Money cheque, Money cash, Money paid)
{
    useBatch(key);
    // Like storePayment, but with the cheque and cash parts bound separately.
    writeReturning(updateSplitPayment, batchKeyParams(key)
                                           << Param("p_codigo", sequence) << Param("p_pagto", payment)
                                           << Param("p_vr_troco", change) << Param("p_vr_cheque", cheque)
                                           << Param("p_vr_dinheiro", cash) << Param("p_vr_pago", paid),
                   journal::kind::payment);
}

void ReceiptStore::closeAccumulation(const BatchKey& key, int sequence, int count, Money value)
{
    useBatch(key);
    // Journaled as an accumulation event when the journal is active.
    writeReturning(updateAccumulationEnd, batchKeyParams(key)
                                              << Param("p_codigo", sequence) << Param("p_qtd_acm", count)
                                              << Param("p_vr_acm", value),
                   journal::kind::accumulation);
}

void ReceiptStore::correct(const BatchKey& key, int sequence, const Correction& correction)
{
    useBatch(key);
    // Bank slip numbers are written only for the guide panel, and only when the correction carries
    // a bankSlip.
    const bool bankSlipNumbers = correction.panel == CorrectionPanel::Guide && correction.bankSlip;
    const CorrectionStatement& statement = correctionStatement(correction.panel, bankSlipNumbers);
    // The key goes in as p1 to p4, the names every correction statement uses.
    Params params{{"p_barra", textOrNull(correction.barcode)},
                  {"p1", key.desk},
                  {"p2", key.operatorCode},
                  {"p3", key.date},
                  {"p4", sequence}};
    // Binds each panel parameter to the correction field at the same index; the barcode-only
    // statement binds none.
    for (qsizetype i = 0; i < statement.fields.size(); ++i)
        params << Param(statement.fields[i], correction.fields[size_t(i)]);
    // These two names appear only in the bank slip statement.
    if (bankSlipNumbers)
        params << Param("p_nossonro", textOrNull(correction.bankSlip->ourNumber))
               << Param("p_codcedente", textOrNull(correction.bankSlip->payeeCode));
    WriteScope scope(m_db);
    const bool journaled = m_db.journal().active();
    std::optional<Row> before;
    // The earlier image is read only while journaling, so a correction without a journal runs just
    // the update.
    if (journaled)
        before = m_db.queryOne(selectReceipt, receiptKeyParams(key, sequence));
    // The statement runs even for a receipt that no longer exists; it then changes no row.
    m_db.exec(statement.sql, params);
    // A receipt that is gone was not changed: nothing to describe.
    if (before) {
        // The later image is read inside the same scope, and the event holds both images after the
        // panel name.
        const std::optional<Row> after = m_db.queryOne(selectReceipt, receiptKeyParams(key, sequence));
        if (after)
            record(m_db, journal::kind::correction, *after,
                   journal::Body()
                       .field(u"painel"_s, panelName(correction.panel))
                       .row(receiptTable, *before, journal::receiptColumns())
                       .row(receiptTable, *after, journal::receiptColumns()));
    }
    scope.commit();
}

std::optional<Row> ReceiptStore::receipt(const BatchKey& key, int sequence)
{
    // Switches the batch before reading, which also drops any held written row.
    useBatch(key);
    return m_db.queryOne(selectReceipt, receiptKeyParams(key, sequence));
}

std::optional<Row> ReceiptStore::gridRow(const BatchKey& key, int sequence)
{
    // The held row is taken out in every case, so it can answer at most one call.
    std::optional<Row> stored = std::exchange(m_stored, std::nullopt);
    // Served only for the same batch and sequence; any other request runs the joined query
    // instead.
    if (stored && m_batch == key && stored->toInt(u"cla_sequencia") == sequence)
        return stored;
    useBatch(key);
    return m_db.queryOne(selectGridRow, receiptKeyParams(key, sequence));
}

Rows ReceiptStore::gridRows(const BatchKey& key, const QString& orderByField)
{
    // The field comes from the grid's own columns; anything else must not reach the statement's text.
    if (!isPlainIdentifier(orderByField))
        throw std::invalid_argument("the grid is ordered by a column name only");
    useBatch(key);
    // The name has passed the identifier check, so only a bare column name follows ORDER BY.
    return m_db.query(selectGrid + u" ORDER BY "_s + orderByField, batchKeyParams(key));
}

Rows ReceiptStore::gridRowsUnordered(const BatchKey& key)
{
    useBatch(key);
    // Rows come in whatever order the server returns them.
    return m_db.query(selectGrid, batchKeyParams(key));
}

QString ReceiptStore::revenueAcronym(qint64 code)
{
    // Drops any held row, then looks up the cached revenue; an unknown code gives an empty text.
    m_stored.reset();
    const std::optional<Row> row = revenue(code);
    return row ? row->toString(u"cr_sigla") : QString();
}

QString ReceiptStore::revenueType(qint64 code)
{
    m_stored.reset();
    const std::optional<Row> row = revenue(code);
    // The type is trimmed of surrounding blanks; an unknown code gives an empty text.
    return row ? row->toString(u"cr_tipo").trimmed() : QString();
}

} // namespace orv::cashier
