/*
 * Settles protocol slips by reading the day's protocol receipts from the main database's cash
 * entries and writing their payment data into the protocol database's GUIAS, one update per
 * receipt. clearReversed and settlePaid both get their receipts from protocolReceipts and build
 * their update around creditDateColumn, which reads the protocol catalogue once per object and
 * keeps the name. missingProtocolSetting checks the connection text alone, without touching either
 * database.
 */
#include "tools/protocol/ProtocolSettlement.h"

#include <QHash>
#include <QRegularExpression>

namespace orv {

namespace {

// The receipts of a day whose bar code carries the year's protocol code (characters 37-38) and "0095"
// (39-42); the fifth line tells reversed from paid ones.
QString receiptsSql(bool reversed)
{
    // SQL substring positions count from 1, so "from 37 for 2" takes characters 37 and 38 of the
    // bar code. The ORDER BY here is what gives settlePaid its desk, operator and sequence order.
    return QStringLiteral(
               "SELECT cx.cla_caixa, cx.cla_operador, cx.cla_sequencia, cx.cla_data_aut, cx.cla_barra, "
               "cx.cla_vr_total, cx.cla_codigo\n"
               " FROM caixa_lancamentos cx\n"
               " JOIN caixa_receitas cr ON cx.cla_receita = cr.cr_cod\n"
               " WHERE cx.cla_data = :p_data AND cx.cla_movimento = 'N' AND cx.cla_barra IS NOT NULL\n") +
           (reversed ? QStringLiteral(" AND cx.cla_estorno IS NOT NULL") : QStringLiteral(" AND cx.cla_estorno IS NULL")) +
           QStringLiteral(" AND substring(cx.cla_barra from 37 for 2)=:p_prot and substring(cx.cla_barra "
                          "from 39 for 4)=:p_0095\n"
                          " ORDER BY cx.cla_caixa, cx.cla_operador, cx.cla_sequencia");
}

// A slip is keyed by the year of the receipt's authentication and the receipt's identification.
Params slipKey(const Row& receipt, const char* year, const char* number)
{
    // A receipt without a valid authentication date gets a null year; "gr_ano = null" matches no
    // row, so that receipt's slip is never touched.
    const QDate authenticated = receipt.toDate(u"cla_data_aut");
    return {{year, authenticated.isValid() ? SqlValue(qint64(authenticated.year())) : SqlValue()},
            {number, receipt.value(u"cla_codigo")}};
}

} // namespace

QString missingProtocolSetting(const QString& protocolDatabase)
{
    // "host/port:database", "host:database" or the database alone, as the parameters build it.
    static const QRegularExpression remote(QStringLiteral("^([^:/]*)(/[0-9]*)?:(.*)$"));
    const QString text = protocolDatabase.trimmed();
    const QRegularExpressionMatch m = remote.match(text);
    QString field;
    // The database check comes first, so ":" alone, empty on both sides, names the database field.
    if (text.isEmpty() || (m.hasMatch() && m.captured(3).trimmed().isEmpty()))
        field = QStringLiteral("Banco de Dados:");
    else if (m.hasMatch() && m.captured(1).trimmed().isEmpty())
        field = QStringLiteral("IP ou Nome do Servidor:");
    if (field.isEmpty())
        return {};
    return QStringLiteral("O banco de dados do protocolo não está configurado.\r\rPreencha o campo '%1' da "
                          "página 'Banco de Dados - Protocolo' em 'Configurações - Parâmetros do Sistema'.")
        .arg(field);
}

ProtocolSettlement::ProtocolSettlement(Database& main, const ConnectionSettings& protocol)
    : m_main(main), m_protocol(Database::attach(protocol))
{
}

ProtocolSettlement::~ProtocolSettlement() = default;

QString ProtocolSettlement::protocolCode(int year)
{
    const auto row = m_protocol->queryOne(
        QStringLiteral("select ct_cod_protocolo from controle where ct_ano = :p1"), {{"p1", year}});
    // A year without a CONTROLE row gives an empty code rather than an error.
    return row ? row->toString(u"ct_cod_protocolo") : QString();
}

QString ProtocolSettlement::creditDateColumn()
{
    // Only a found name is kept; when the lookup throws, the next call queries the catalogue
    // again.
    if (!m_creditDateColumn.isEmpty())
        return m_creditDateColumn;
    // The two spellings the protocol system has used; the one its GUIAS has goes into both statements.
    const Rows columns = m_protocol->query(QStringLiteral(
        "select trim(rdb$field_name) as column_name from rdb$relation_fields "
        "where rdb$relation_name = 'GUIAS' and rdb$field_name in ('GR_DTCREDITO', 'GR_DT_CREDITO')"));
    if (columns.isEmpty())
        throw DatabaseError(QStringLiteral("A tabela GUIAS não tem a coluna da data de crédito "
                                           "(gr_dtcredito ou gr_dt_credito)."),
                            QStringLiteral("protocol catalogue"));
    // Only these two names ever reach the statements; with both (never seen), the settling statement's.
    m_creditDateColumn = QStringLiteral("gr_dt_credito");
    // The catalogue's names are upper case and blank-padded, which is why the query trims them
    // before this comparison.
    for (const Row& column : columns)
        if (column.toString(u"column_name") == u"GR_DTCREDITO")
            m_creditDateColumn = QStringLiteral("gr_dtcredito");
    return m_creditDateColumn;
}

Rows ProtocolSettlement::protocolReceipts(QDate day, const QString& protocolCode, bool reversed)
{
    return m_main.query(receiptsSql(reversed),
                        {{"p_data", day}, {"p_prot", protocolCode}, {"p_0095", "0095"}});
}

void ProtocolSettlement::clearReversed(QDate day, const QString& protocolCode)
{
    // Every reversed receipt runs one update of its own; the column lookup may throw before the
    // first one.
    const QString clear = QStringLiteral("update guias set gr_banco = null, gr_dt_pgto = null, gr_vr_aut = "
                                         "null, gr_nr_aut = null, %1 = null\n"
                                         " where gr_ano = :p_ano and gr_numero = :p_nro")
                              .arg(creditDateColumn());
    // A slip that does not exist is simply not updated.
    for (const Row& receipt : protocolReceipts(day, protocolCode, true))
        m_protocol->exec(clear, slipKey(receipt, "p_ano", "p_nro"));
}

SettlementTotals ProtocolSettlement::settlePaid(QDate day, const QString& protocolCode)
{
    const Rows receipts = protocolReceipts(day, protocolCode, false);
    SettlementTotals totals;
    // This lets callers tell a day with no receipts apart from one whose receipts matched no slip,
    // since both end with a count of 0.
    totals.receiptsFound = !receipts.isEmpty();
    if (!totals.receiptsFound)
        return totals;
    const QString settle =
        QStringLiteral("update guias set gr_banco = :p_banco, gr_dt_pgto = :p_dtpagto, gr_vr_aut = :p_vraut, "
                       "gr_nr_aut = :p_nroaut, %1 = :p_dtcredito\n"
                       " where gr_ano = :p_ano1 and gr_numero = :p_nro1")
            .arg(creditDateColumn());
    // The bank is looked up once per desk, by the desk number followed by "00": desk 3 looks up
    // code "300". A missing bank is stored as 0, so it is not asked for again, and 0 is what lands
    // in gr_banco.
    QHash<qint64, qint64> banks; // desk -> ba_id, 0 when the protocol has no bank for it
    for (const Row& receipt : receipts) {
        const qint64 desk = receipt.toInt(u"cla_caixa");
        if (!banks.contains(desk)) {
            const auto bank =
                m_protocol->queryOne(QStringLiteral("select ba_id from banco where ba_cod=:p_codbanco"),
                                     {{"p_codbanco", QString::number(desk) + QStringLiteral("00")}});
            banks.insert(desk, bank ? bank->toInt(u"ba_id") : 0);
        }
        const QDate authenticated = receipt.toDate(u"cla_data_aut");
        Params params{{"p_banco", banks.value(desk)},
                      {"p_dtpagto", authenticated},
                      {"p_vraut", receipt.value(u"cla_vr_total")},
                      {"p_nroaut", receipt.value(u"cla_sequencia")},
                      {"p_dtcredito", authenticated}};
        // The key uses the names p_ano1 and p_nro1 that the settle statement expects.
        params += slipKey(receipt, "p_ano1", "p_nro1");
        // A receipt whose slip is missing is passed over.
        if (m_protocol->exec(settle, params) > 0) {
            // Only updates that changed a row count. Example: receipts of 10,00 and 5,50 where the
            // second slip is missing give a count of 1 and a total of 10,00.
            ++totals.count;
            totals.total += receipt.toMoney(u"cla_vr_total");
        }
    }
    return totals;
}

} // namespace orv
