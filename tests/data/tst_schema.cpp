/*
 * Checks the database the test fixture builds against what the program expects of it. It covers
 * the receipt columns in order, the program's own inserts without column lists, the summary table
 * that follows receipts, the batch-totals procedures called both ways, total_lanctos_hulb and
 * gera_relatorio_hulb, fu_copy, the demo content, and the protocol script on its own. Each test
 * makes its own TestDatabase, fills it through runAll or bound Params, and compares query results
 * rendered by rowsAsText as one space-joined line per row. addRevenues and addSampleBatch supply
 * the sample data, and batchKey names the batch the totals read.
 */
#include "TestDatabase.h"
#include "TestMoney.h"

#include "data/SchemaScript.h"
#include "data/SqlParameters.h"

#include <QTest>

using namespace orv;
using orv::test::TestDatabase;
using orv::test::money;

namespace {

// The day of the sample batch, and of every receipt that gives no other day.
const QDate batchDay(2024, 5, 2);

SqlValue amount(const char* text)
{
    // Wraps the parsed Money in a QVariant, so it binds as a Money value.
    return QVariant::fromValue(money(text));
}

// Amounts as plain text, without the two trailing zeros of a two-decimal column.
QString text(const SqlValue& value)
{
    // Null reads as the word null, so a null cell is told apart from an empty text.
    if (value.isNull())
        return QStringLiteral("null");
    if (value.metaType() == QMetaType::fromType<Money>()) {
        const QString plain = value.value<Money>().toPlainString();
        // Plain text ending in 00 loses those two characters: 50.9100 reads 50.91 and 0.0000 reads
        // 0.00, while 12.3456 and 0.0001 stay as they are.
        return plain.endsWith(QLatin1String("00")) ? plain.chopped(2) : plain;
    }
    if (value.metaType() == QMetaType::fromType<QDate>())
        return value.toDate().toString(Qt::ISODate);
    if (value.metaType() == QMetaType::fromType<QTime>())
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    // Other values are trimmed, so blank-padded text compares without its padding and an empty
    // text gives an empty cell.
    return value.toString().trimmed();
}

QStringList rowsAsText(const Rows& rows)
{
    QStringList lines;
    for (const Row& row : rows) {
        QStringList cells;
        for (const SqlValue& v : row.values())
            cells << text(v);
        // Cells are joined by one space, so an empty cell shows as two spaces in a row, as in the
        // cash desk row.
        lines << cells.join(u' ');
    }
    return lines;
}

// A receipt with the columns the totals depend on; the rest stays null.
QString receipt(int sequence, int revenue, char movement, const char* total, int reversal = 0, int desk = 1,
                const char* day = "2024-05-02", const char* value = nullptr)
{
    // Operator 1 and operation CB are fixed. cla_valor takes `value`, else `total`, else 0;
    // cla_vr_total takes `total` or null; cla_estorno takes `reversal`, or null when it is 0.
    // Example: receipt(13, 1, 'N', "60.00", 0, 1, day, "55.00") stores a value of 55.00 and a
    // total of 60.00.
    return QStringLiteral("INSERT INTO caixa_lancamentos (cla_caixa, cla_operador, cla_data, cla_sequencia, "
                          "cla_receita, cla_operacao, cla_movimento, cla_valor, cla_vr_total, cla_estorno) "
                          "VALUES (%1, 1, '%2', %3, %4, 'CB', '%5', %6, %7, %8)")
        .arg(desk)
        .arg(QLatin1String(day))
        .arg(sequence)
        .arg(revenue)
        .arg(QChar::fromLatin1(movement))
        .arg(QLatin1String(value ? value : (total ? total : "0")))
        .arg(QLatin1String(total ? total : "null"))
        .arg(reversal ? QString::number(reversal) : QStringLiteral("null"));
}

void runAll(Database& db, const QStringList& statements)
{
    // Each statement runs on its own, in order, with nothing bound.
    for (const QString& sql : statements)
        db.exec(sql);
}

void addRevenues(Database& db)
{
    // Nine revenues whose codes the sample receipts use. Each has E or S as its type and C, A, F
    // or null in its last column.
    runAll(
        db,
        {
            "INSERT INTO caixa_receitas VALUES (1, 'TARIFA HULB', 'HULB', 0,0,0,0,0,0,0, 'E', 'C')",
            "INSERT INTO caixa_receitas VALUES (2, 'IPTU', 'IPTU', 0,0,0,0,0,0,0, 'E', 'C')",
            "INSERT INTO caixa_receitas VALUES (8, 'TAXA', 'TAXA', 0,0,0,0,0,0,0, 'E', NULL)",
            "INSERT INTO caixa_receitas VALUES (10, 'TRANSFERENCIA HULB', 'THUL', 0,0,0,0,0,0,0, 'S', 'C')",
            "INSERT INTO caixa_receitas VALUES (12, 'FUNDO TESOURARIA', 'FCTE', 0,0,0,0,0,0,0, 'E', 'A')",
            "INSERT INTO caixa_receitas VALUES (13, 'FUNDO DE TROCO', 'FTRO', 0,0,0,0,0,0,0, 'E', 'F')",
            "INSERT INTO caixa_receitas VALUES (14, 'PAGAMENTOS', 'PGDV', 0,0,0,0,0,0,0, 'S', 'C')",
            "INSERT INTO caixa_receitas VALUES (15, 'RETIRADA', 'RETT', 0,0,0,0,0,0,0, 'S', 'A')",
            "INSERT INTO caixa_receitas VALUES (20, 'PROTOCOLO', 'PROT', 0,0,0,0,0,0,0, 'E', 'C')",
        });
}

// Income, outflow, reversals E and S, registrations, and a receipt of another batch that must not count.
void addSampleBatch(Database& db)
{
    // Receipts 2 and 3, 11 and 12, and 14 and 15 name each other in cla_estorno. The last two
    // receipts reuse sequence 1, one on desk 2 and one on the next day, so neither belongs to the
    // batch of desk 1, operator 1 and batchDay.
    runAll(db, {
                   receipt(1, 2, 'N', "100.50"),
                   receipt(2, 2, 'N', "20.25", 3),
                   receipt(3, 2, 'E', "20.25", 2),
                   receipt(4, 8, 'N', "10.00"),
                   receipt(5, 12, 'N', "200.00"),
                   receipt(6, 13, 'N', "50.00"),
                   receipt(7, 14, 'N', "30.00"),
                   receipt(8, 15, 'N', "40.00"),
                   receipt(9, 20, 'N', "15.00"),
                   receipt(10, 2, 'R', "7.00"),
                   receipt(11, 2, 'R', "3.00", 12),
                   receipt(12, 2, 'S', "3.00", 11),
                   receipt(13, 1, 'N', "60.00", 0, 1, "2024-05-02", "55.00"),
                   receipt(14, 1, 'N', "5.00", 15),
                   receipt(15, 1, 'E', "5.00", 14),
                   receipt(16, 10, 'N', "60.00"),
                   receipt(1, 2, 'N', "999.99", 0, 2),
                   receipt(1, 1, 'N', "11.00", 0, 1, "2024-05-03"),
               });
}

// Named parameters of a data row; ints travel as qint64, as the data layer binds them.
Params toParams(const QVariantMap& values)
{
    Params params;
    for (auto it = values.begin(); it != values.end(); ++it) {
        const QByteArray name = it.key().toLatin1();
        const SqlValue& v = it.value();
        // QVariantMap iterates in key order, so the parameters come out sorted by name. An int
        // becomes qint64, and every other value passes as it is.
        params << Param(name.constData(), v.typeId() == QMetaType::Int ? SqlValue(qint64(v.toInt())) : v);
    }
    return params;
}

Params batchKey()
{
    // Desk 1, operator 1 and batchDay: the key of the sample batch.
    return {{"p_caixa", 1}, {"p_operador", 1}, {"p_data", batchDay}};
}

QStringList namedOutputs(const Row& row)
{
    QStringList out;
    for (int i = 0; i < row.size(); ++i)
        out << row.columns().names().at(i) + u'=' + text(row.value(i));
    return out;
}

} // namespace

class TestSchema : public QObject
{
    Q_OBJECT

private slots:
    void receiptColumnsInTableOrder();
    void programStatementsFitTheTables_data();
    void programStatementsFitTheTables();
    void linkWithoutGuideReadsAsNoGuide();

    void summaryFollowsReceipts_data();
    void summaryFollowsReceipts();

    void batchTotals_data();
    void batchTotals();
    void waterAuthorityTotalsOfABatch();
    void waterAuthorityReportOfAPeriod();
    void copyOfAText_data();
    void copyOfAText();

    void demoOrganizationIsComplete();
    void protocolDatabaseStandsAlone();
};

void TestSchema::receiptColumnsInTableOrder()
{
    TestDatabase t;
    // rdb$field_name comes blank-padded, hence TRIM. Ordering by rdb$field_position gives the
    // table's own column order.
    const Rows rows = t.db().query(QStringLiteral("SELECT TRIM(rdb$field_name) FROM rdb$relation_fields "
                                                  "WHERE rdb$relation_name = 'CAIXA_LANCAMENTOS' "
                                                  "ORDER BY rdb$field_position"));
    // The names are written in lower case and upper-cased to match the stored names.
    const QStringList expected =
        QStringLiteral(
            "cla_caixa cla_operador cla_data cla_sequencia cla_receita cla_operacao cla_movimento "
            "cla_barra cla_moeda cla_data_vencto cla_vr_barra cla_valor cla_vr_corr cla_vr_multa "
            "cla_vr_juros cla_vr_desc cla_vr_extra1 cla_vr_extra2 cla_vr_extra3 cla_vr_total "
            "cla_pagto cla_nro_cheque cla_vr_troco cla_vr_cheque cla_qtd_acm cla_vr_acm cla_acumulo "
            "cla_autenticacao cla_data_aut cla_hora_aut cla_cod1 cla_val1 cla_cod2 cla_val2 cla_cod3 "
            "cla_val3 cla_cod4 cla_val4 cla_cod5 cla_val5 cla_cod6 cla_val6 cla_nro_guia "
            "cla_ano_guia cla_sis_guia cla_ficha cla_empenho cla_subemp cla_banco_pgto cla_artcx "
            "cla_tipo_lanc cla_codigo cla_unidade cla_tributo cla_sub_trib cla_parcela cla_ano "
            "cla_empresa cla_estorno cla_nossonro cla_codcedente cla_vr_dinheiro cla_vr_pago")
            .toUpper()
            .split(u' ');
    // Guards the list itself: 63 names, the number of values the program's receipt insert binds.
    QCOMPARE(expected.size(), 63);
    QCOMPARE(rowsAsText(rows), expected);
}

// The program inserts without column lists; each statement is the program's own, and the row must read
// back with each value in the column its position means. Parameters a row leaves out are bound as null.
void TestSchema::programStatementsFitTheTables_data()
{
    QTest::addColumn<QString>("insert");
    QTest::addColumn<QVariantMap>("params");
    QTest::addColumn<QString>("readBack");
    QTest::addColumn<QString>("expected");

    // cla_valor keeps two decimals, so 50.9056 reads back as 50.91, while cla_vr_barra and
    // cla_vr_extra1 keep four. cla_vr_pago, left unbound, reads null.
    QTest::newRow("receipt, 63 values")
        << QStringLiteral(
               "INSERT INTO caixa_lancamentos VALUES(:p_caixa, :p_operador, :p_data, :p_sequencia, "
               ":p_receita, "
               ":p_operacao, :p_movimento, :p_barra, :p_moeda, :p_data_vencto, :p_vr_barra, :p_valor, "
               ":p_vr_corr, :p_vr_multa, :p_vr_juros, :p_vr_desc, :p_vr_extra1, :p_vr_extra2, :p_vr_extra3, "
               ":p_vr_total, :p_pagto, :p_nro_cheque, :p_vr_troco, :p_vr_cheque, :p_qtd_acm, :p_vr_acm, "
               ":p_acumulo, :p_autenticacao, :p_data_aut, :p_hora_aut, :p_cod1, :p_val1, :p_cod2, :p_val2, "
               ":p_cod3, :p_val3, :p_cod4, :p_val4, :p_cod5, :p_val5, :p_cod6, :p_val6, :p_nro_guia, "
               ":p_ano_guia, :p_sis_guia, :p_ficha, :p_empenho, :p_subemp, :p_banco_pgto, :p_artcx, "
               ":p_tipo_lanc, :p_codigo, :p_unidade, :p_tributo, :p_sub_trib, :p_parcela, :p_ano, "
               ":p_empresa, "
               ":p_estorno, :p_nossonro, :p_codcedente, :p_cla_vr_dinheiro, :p_vr_pago)")
        << QVariantMap{{"p_caixa", 3},
                       {"p_operador", 7},
                       {"p_data", batchDay},
                       {"p_sequencia", 1},
                       {"p_receita", 2},
                       {"p_operacao", "CB"},
                       {"p_movimento", "N"},
                       {"p_vr_barra", amount("12.3456")},
                       {"p_valor", amount("50.9056")},
                       {"p_vr_extra1", amount("0.0001")},
                       {"p_vr_total", amount("53.53")},
                       {"p_hora_aut", "10:15:42"},
                       {"p_cod6", 0},
                       {"p_val6", amount("0")},
                       {"p_codigo", 1234},
                       {"p_ano", 2024},
                       {"p_empresa", "9999"}}
        << QStringLiteral("SELECT cla_vr_barra, cla_valor, cla_vr_extra1, cla_vr_total, cla_hora_aut, "
                          "cla_codigo, cla_ano, cla_empresa, cla_val6, cla_vr_pago FROM caixa_lancamentos")
        << "12.3456 50.91 0.0001 53.53 10:15:42 1234 2024 9999 0.00 null";
    // The statement fixes the situation as A and the last three columns as null; only the key and
    // the hour are bound.
    QTest::newRow("batch")
        << "INSERT INTO caixa_lotes VALUES (:p_caixa, :p_operador, :p_data, :p_hora, 'A', null, null, null)"
        << QVariantMap{{"p_caixa", 1}, {"p_operador", 2}, {"p_data", batchDay}, {"p_hora", "08:01:02"}}
        << "SELECT clo_hora, clo_situacao, clo_reaberto FROM caixa_lotes"
        << "08:01:02 A null";
    QTest::newRow("batch in use") << "INSERT INTO caixa_aberto VALUES (:p_caixa, :p_operador, :p_data)"
                                  << QVariantMap{{"p_caixa", 1}, {"p_operador", 2}, {"p_data", batchDay}}
                                  << "SELECT cab_operador, cab_data FROM caixa_aberto"
                                  << "2 2024-05-02";
    QTest::newRow("active user") << "INSERT INTO ativos VALUES(:p_usuario, :p_hora)"
                                 << QVariantMap{{"p_usuario", "ADMIN"}, {"p_hora", QTime(9, 30, 5)}}
                                 << "SELECT ati_usuario, ati_hora FROM ativos"
                                 << "ADMIN 09:30:05";
    QTest::newRow("access log")
        << "INSERT INTO acessos VALUES(:p_sequencia, :p_usuario, :p_data, :p_hora, 'SAIDA')"
        << QVariantMap{{"p_sequencia", 1},
                       {"p_usuario", "ADMIN"},
                       {"p_data", batchDay},
                       {"p_hora", QTime(18, 0)}}
        << "SELECT ace_seq, ace_usuario, ace_data, ace_hora, ace_evento FROM acessos"
        << "1 ADMIN 2024-05-02 18:00:00 SAIDA";
    // An empty sigla reads back as an empty cell, hence the two spaces before null.
    QTest::newRow("cash desk") << "INSERT INTO bancos VALUES (:p_codigo, :p_nome, :p_sigla, null, 0, 'P')"
                               << QVariantMap{{"p_codigo", 1}, {"p_nome", "CAIXA 01"}, {"p_sigla", ""}}
                               << "SELECT * FROM bancos"
                               << "1 CAIXA 01  null 0 P";
    QTest::newRow("operator") << "INSERT INTO operadores VALUES (:p_codigo, :p_nome, :p_apelido)"
                              << QVariantMap{{"p_codigo", 4},
                                             {"p_nome", "JOÃO DA SILVA"},
                                             {"p_apelido", "JOÃO"}}
                              << "SELECT * FROM operadores"
                              << "4 JOÃO DA SILVA JOÃO";
    QTest::newRow("revenue")
        << "INSERT INTO caixa_receitas VALUES (:p_codigo, :p_nome, :p_sigla, :p_multa, :p_juros, "
           ":p_correcao, :p_extra, :p_extra2, :p_extra3, :p_desconto, :p_tipo, :p_contr)"
        << QVariantMap{{"p_codigo", 7},     {"p_nome", "CORREÇÃO MONETÁRIA ÁGUAS"},
                       {"p_sigla", "CORR"}, {"p_multa", 1},
                       {"p_juros", 2},      {"p_correcao", 3},
                       {"p_extra", 4},      {"p_extra2", 5},
                       {"p_extra3", 6},     {"p_desconto", 8},
                       {"p_tipo", "S"},     {"p_contr", SqlValue()}}
        << "SELECT * FROM caixa_receitas"
        << "7 CORREÇÃO MONETÁRIA ÁGUAS CORR 1 2 3 4 5 6 8 S null";
    QTest::newRow("revenue link with guide")
        << "INSERT INTO tributos_receita VALUES(:p_cod_febraban, :p_codtrib, :p_tipotrib, :p_cod_receita, "
           ":p_guiacodbarras)"
        << QVariantMap{{"p_cod_febraban", "0392"},
                       {"p_codtrib", 12},
                       {"p_tipotrib", 5},
                       {"p_cod_receita", 2},
                       {"p_guiacodbarras", "123496"}}
        << "SELECT * FROM tributos_receita"
        << "0392 12 5 2 123496";
    QTest::newRow("holiday") << "INSERT INTO feriados VALUES (:p_data, :p_descricao, :p_datautil, :p_tipo)"
                             << QVariantMap{{"p_data", QDate(2024, 11, 15)},
                                            {"p_descricao", "PROCLAMAÇÃO DA REPÚBLICA"},
                                            {"p_datautil", QDate(2024, 11, 18)},
                                            {"p_tipo", "N"}}
                             << "SELECT * FROM feriados"
                             << "2024-11-15 PROCLAMAÇÃO DA REPÚBLICA 2024-11-18 N";
    QTest::newRow("index") << "INSERT INTO indices VALUES (:p_mes, :p_ano, :p_valor, :p_fator, :p_fator_md)"
                           << QVariantMap{{"p_mes", 12},
                                          {"p_ano", 2023},
                                          {"p_valor", amount("4.1235")},
                                          {"p_fator", amount("0.0001")},
                                          {"p_fator_md", SqlValue()}}
                           << "SELECT * FROM indices"
                           << "12 2023 4.1235 0.0001 null";

    // Only p1 to p6, p8 and p28 are given and the rest bind as null, so cap_banco1 reads null and
    // the negative amount in p8 reads back as cap_valorpago1.
    QTest::newRow("paid values, 28 values")
        << "INSERT INTO caixa_pagtos VALUES (:p1,:p2,:p3,:p4,:p5,:p6,:p7,:p8,:p9,:p10,:p11,"
           ":p12,:p13,:p14,:p15,:p16,:p17,:p18,:p19,:p20,:p21,:p22,:p23,:p24,:p25,:p26,:p27,:p28)"
        << QVariantMap{{"p1", 1},
                       {"p2", 2},
                       {"p3", batchDay},
                       {"p4", 9},
                       {"p5", "C"},
                       {"p6", "0001234567890123456"},
                       {"p8", amount("-30.50")},
                       {"p28", amount("10.00")}}
        << "SELECT cap_sequencia, cap_tipopagto1, cap_nrocheque1, cap_banco1, cap_valorpago1, cap_valorpago6 "
           "FROM caixa_pagtos"
        << "9 C 0001234567890123456 null -30.50 10.00";
}

void TestSchema::programStatementsFitTheTables()
{
    QFETCH(QString, insert);
    QFETCH(QVariantMap, params);
    QFETCH(QString, readBack);
    QFETCH(QString, expected);
    // params is this row's own copy. Every placeholder the statement names but the row leaves out
    // is added to it as a null value before binding.
    for (const QString& name : parseNamedParameters(insert).names) {
        if (!params.contains(name))
            params.insert(name, SqlValue());
    }
    TestDatabase t;
    // One TestDatabase per row, so each read-back sees only this insert.
    t.db().exec(insert, toParams(params));
    QCOMPARE(rowsAsText(t.db().query(readBack)), QStringList{expected});
}

// The link window and the standard entry screen store a link without its guide code.
void TestSchema::linkWithoutGuideReadsAsNoGuide()
{
    // tr_guia is left out of the insert, so "000000" comes from the table's default.
    TestDatabase t;
    t.db().exec(
        QStringLiteral("INSERT INTO tributos_receita (tr_cod_febraban, tr_tributo, tr_tipo, tr_cod_receita) "
                       "VALUES ('9999', 1, 1, 2)"));
    QCOMPARE(rowsAsText(t.db().query(QStringLiteral("SELECT tr_guia FROM tributos_receita"))),
             QStringList{"000000"});
}

void TestSchema::summaryFollowsReceipts_data()
{
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QStringList>("expected");

    // A summary row reads desk, operator, day, revenue, movement order, movement, count and total.
    // n2 holds receipts 1 and 2 (100.50 + 20.25 = 120.75), and n10 holds receipt 3.
    const QString n2 = QStringLiteral("1 1 2024-05-02 2 1 N 2 120.75");
    const QString n10 = QStringLiteral("1 1 2024-05-02 10 1 N 1 30.00");
    // Selects one receipt of the base batch by its sequence.
    const auto where = [](int sequence) {
        return QStringLiteral(" WHERE cla_caixa = 1 AND cla_operador = 1 AND cla_data = '2024-05-02' "
                              "AND cla_sequencia = %1")
            .arg(sequence);
    };

    QTest::newRow("inserts") << QStringList{} << QStringList{n2, n10};
    // The E receipt adds its own row on revenue 2 after the N row; marking receipt 2 as reversed
    // leaves its N row unchanged.
    QTest::newRow("reversal of a normal receipt")
        << QStringList{receipt(4, 2, 'E', "20.25", 2),
                       "UPDATE caixa_lancamentos SET cla_estorno = 4" + where(2)}
        << QStringList{n2, "1 1 2024-05-02 2 2 E 1 20.25", n10};
    // The R and S receipts that reverse each other both count, each on its own row.
    QTest::newRow("registration and its reversal")
        << QStringList{receipt(4, 2, 'R', "7.00", 5), receipt(5, 2, 'S', "7.00", 4)}
        << QStringList{n2, "1 1 2024-05-02 2 3 R 1 7.00", "1 1 2024-05-02 2 4 S 1 7.00", n10};
    // Payment columns are not part of the summary, so the summary stays as it was.
    QTest::newRow("payment written afterwards") << QStringList{"UPDATE caixa_lancamentos SET cla_pagto = "
                                                               "'D', cla_vr_troco = 0.50, cla_vr_pago = 121" +
                                                               where(1)}
                                                << QStringList{n2, n10};
    // Receipt 1's total drops from 100.50 to 90, so revenue 2 sums to 90 + 20.25 = 110.25.
    QTest::newRow("total changed") << QStringList{"UPDATE caixa_lancamentos SET cla_vr_total = 90" + where(1)}
                                   << QStringList{"1 1 2024-05-02 2 1 N 2 110.25", n10};
    QTest::newRow("movement changed")
        << QStringList{"UPDATE caixa_lancamentos SET cla_movimento = 'R'" + where(3)}
        << QStringList{n2, "1 1 2024-05-02 10 3 R 1 30.00"};
    // Receipt 2 moves from revenue 2 to revenue 10. Revenue 2 keeps 100.50 alone, and revenue 10
    // now counts two receipts for 30.00 + 20.25 = 50.25.
    QTest::newRow("revenue changed") << QStringList{"UPDATE caixa_lancamentos SET cla_receita = 10" +
                                                    where(2)}
                                     << QStringList{"1 1 2024-05-02 2 1 N 1 100.50",
                                                    "1 1 2024-05-02 10 1 N 2 50.25"};
    // Receipt 1 leaves desk 1 and forms a new desk 2 row with its new total of 1.00.
    QTest::newRow("moved to another batch with another total")
        << QStringList{"UPDATE caixa_lancamentos SET cla_caixa = 2, cla_vr_total = 1" + where(1)}
        << QStringList{"1 1 2024-05-02 2 1 N 1 20.25", n10, "2 1 2024-05-02 2 1 N 1 1.00"};
    // A receipt with a null total raises the count to 3 and leaves the sum at 120.75.
    QTest::newRow("total without value counts as zero")
        << QStringList{receipt(4, 2, 'N', nullptr)} << QStringList{"1 1 2024-05-02 2 1 N 3 120.75", n10};
    QTest::newRow("one of two deleted") << QStringList{"DELETE FROM caixa_lancamentos" + where(1)}
                                        << QStringList{"1 1 2024-05-02 2 1 N 1 20.25", n10};
    // Deleting the only receipt of revenue 10 removes its row instead of leaving one with a count
    // of 0.
    QTest::newRow("last of its kind deleted")
        << QStringList{"DELETE FROM caixa_lancamentos" + where(3)} << QStringList{n2};
    QTest::newRow("whole batch deleted") << QStringList{"DELETE FROM caixa_lancamentos"} << QStringList{};
}

void TestSchema::summaryFollowsReceipts()
{
    QFETCH(QStringList, statements);
    QFETCH(QStringList, expected);
    TestDatabase t;
    Database& db = t.db();
    // Base batch: receipts 1 and 2 on revenue 2 and receipt 3 on revenue 10, all N on desk 1.
    runAll(db, {receipt(1, 2, 'N', "100.50"), receipt(2, 2, 'N', "20.25"), receipt(3, 10, 'N', "30.00")});
    runAll(db, statements);

    const QString summary = QStringLiteral(
        "SELECT car_caixa, car_operador, car_data, car_receita, car_seq_mov, car_movimento, car_qtdade, "
        "car_valor FROM caixa_resumo_lanctos ORDER BY car_caixa, car_operador, car_data, car_receita, "
        "car_seq_mov");
    QCOMPARE(rowsAsText(db.query(summary)), expected);

    // The same rows computed straight from the receipts, with N, E, R and anything else ordered 1
    // to 4 and a null sum read as 0. Matching both ways shows the summary table agrees with its
    // receipts.
    const QString fromReceipts = QStringLiteral(
        "SELECT cla_caixa, cla_operador, cla_data, cla_receita, "
        "CASE cla_movimento WHEN 'N' THEN 1 WHEN 'E' THEN 2 WHEN 'R' THEN 3 ELSE 4 END, cla_movimento, "
        "COUNT(*), COALESCE(SUM(cla_vr_total), 0) FROM caixa_lancamentos GROUP BY 1, 2, 3, 4, 5, 6 "
        "ORDER BY 1, 2, 3, 4, 5");
    QCOMPARE(rowsAsText(db.query(fromReceipts)), expected);
}

void TestSchema::batchTotals_data()
{
    QTest::addColumn<QString>("procedure");
    QTest::addColumn<bool>("withReceipts");
    QTest::addColumn<QStringList>("expected");

    // Worked from the sample batch: R_VRESTORNO 28.25 is receipts 3, 12 and 15 (20.25 + 3.00 +
    // 5.00). R_VRRECEITAS 435.50 is the six unreversed normal receipts of E revenues, and
    // R_VRSAIDAS 130.00 is receipts 7, 8 and 16 of S revenues. R_VRCAIXA is 435.50 - 130.00 =
    // 305.50, with a count of 6 + 3 = 9. Only receipt 10 counts as a registration, since 12
    // reverses 11.
    QTest::newRow("CAIXA_RESUMO") << "caixa_resumo" << true
                                  << QStringList{"R_QTESTORNO=3",  "R_VRESTORNO=28.25",
                                                 "R_QTCAIXA=9",    "R_VRCAIXA=305.50",
                                                 "R_QTREGISTRO=1", "R_VRREGISTRO=7.00",
                                                 "R_QTRECEITAS=6", "R_VRRECEITAS=435.50",
                                                 "R_QTSAIDAS=3",   "R_VRSAIDAS=130.00"};
    // An empty batch still gives one row, of zeros rather than nulls.
    QTest::newRow("CAIXA_RESUMO, empty batch")
        << "caixa_resumo" << false
        << QStringList{"R_QTESTORNO=0",  "R_VRESTORNO=0.00",  "R_QTCAIXA=0",    "R_VRCAIXA=0.00",
                       "R_QTREGISTRO=0", "R_VRREGISTRO=0.00", "R_QTRECEITAS=0", "R_VRRECEITAS=0.00",
                       "R_QTSAIDAS=0",   "R_VRSAIDAS=0.00"};
    // The TES and CX figures split by revenue. Revenues 12 and 15 go to TES, revenues 13, 14 and
    // 10 go to CX, and receipts 1, 4, 9 and 13 (185.50) go to both. So R_VRTOTTES is 200.00 +
    // 185.50 - 40.00 = 345.50, and R_VRTOTCX is 50.00 + 185.50 - 90.00 = 145.50.
    QTest::newRow("TOTAL_DISCRIMINADO")
        << "total_discriminado" << true
        << QStringList{"R_QTABERTTES=1", "R_VRABERTTES=200.00", "R_QTENTTES=4",    "R_VRENTTES=185.50",
                       "R_QTSAITES=1",   "R_VRSAITES=40.00",    "R_QTTOTTES=6",    "R_VRTOTTES=345.50",
                       "R_QTABERTCX=1",  "R_VRABERTCX=50.00",   "R_QTENTCX=4",     "R_VRENTCX=185.50",
                       "R_QTSAICX=2",    "R_VRSAICX=90.00",     "R_QTTOTCX=7",     "R_VRTOTCX=145.50",
                       "R_QTESTORNOS=3", "R_VRESTORNOS=28.25",  "R_QTREGISTROS=1", "R_VRREGISTROS=7.00",
                       "R_QTTOTAL=9",    "R_VRTOTAL=305.50",    "R_QTTOTALREC=6",  "R_VRTOTALREC=435.50"};
    QTest::newRow("TOTAL_DISCRIMINADO, empty batch")
        << "total_discriminado" << false
        << QStringList{"R_QTABERTTES=0", "R_VRABERTTES=0.00", "R_QTENTTES=0",    "R_VRENTTES=0.00",
                       "R_QTSAITES=0",   "R_VRSAITES=0.00",   "R_QTTOTTES=0",    "R_VRTOTTES=0.00",
                       "R_QTABERTCX=0",  "R_VRABERTCX=0.00",  "R_QTENTCX=0",     "R_VRENTCX=0.00",
                       "R_QTSAICX=0",    "R_VRSAICX=0.00",    "R_QTTOTCX=0",     "R_VRTOTCX=0.00",
                       "R_QTESTORNOS=0", "R_VRESTORNOS=0.00", "R_QTREGISTROS=0", "R_VRREGISTROS=0.00",
                       "R_QTTOTAL=0",    "R_VRTOTAL=0.00",    "R_QTTOTALREC=0",  "R_VRTOTALREC=0.00"};
    // R_VRPREFPROT 15.00 is receipt 9 of revenue 20, and R_VRPREFRENDAS 420.50 is the other five
    // income receipts (435.50 - 15.00). R_QTDPGDB and R_VRPGDB match the outflow of CAIXA_RESUMO.
    QTest::newRow("RESUMO_KVL") << "resumo_kvl" << true
                                << QStringList{
                                       "R_QTDREG=1",         "R_VRREG=7.00",       "R_QTDESTORNOS=3",
                                       "R_VRESTORNOS=28.25", "R_QTDPREFRENDAS=5",  "R_VRPREFRENDAS=420.50",
                                       "R_QTDPREFPROT=1",    "R_VRPREFPROT=15.00", "R_QTDPGDB=3",
                                       "R_VRPGDB=130.00",    "R_TOTALCX=9",        "R_VRTOTALCX=305.50"};
    QTest::newRow("RESUMO_KVL, empty batch")
        << "resumo_kvl" << false
        << QStringList{"R_QTDREG=0",        "R_VRREG=0.00",        "R_QTDESTORNOS=0", "R_VRESTORNOS=0.00",
                       "R_QTDPREFRENDAS=0", "R_VRPREFRENDAS=0.00", "R_QTDPREFPROT=0", "R_VRPREFPROT=0.00",
                       "R_QTDPGDB=0",       "R_VRPGDB=0.00",       "R_TOTALCX=0",     "R_VRTOTALCX=0.00"};
}

// Both ways the program calls a totals procedure must give the same single row.
void TestSchema::batchTotals()
{
    QFETCH(QString, procedure);
    QFETCH(bool, withReceipts);
    QFETCH(QStringList, expected);
    TestDatabase t;
    Database& db = t.db();
    addRevenues(db);
    if (withReceipts)
        addSampleBatch(db);

    const QString args = QStringLiteral("(:p_caixa, :p_operador, :p_data)");
    // Called as a selectable procedure with the batch key, it must return exactly one row.
    const Rows selected = db.query("SELECT * FROM " + procedure + args, batchKey());
    QCOMPARE(selected.size(), qsizetype(1));
    QCOMPARE(namedOutputs(selected[0]), expected);

    // Executed as a procedure it must give the same outputs; QVERIFY first requires that queryOne
    // got a row.
    const auto executed = db.queryOne("EXECUTE PROCEDURE " + procedure + args, batchKey());
    QVERIFY(executed);
    QCOMPARE(namedOutputs(*executed), expected);
}

void TestSchema::waterAuthorityTotalsOfABatch()
{
    TestDatabase t;
    Database& db = t.db();
    addRevenues(db);
    addSampleBatch(db);
    const QString sql = QStringLiteral(
        "select r_codigo, r_descricao, r_qtdade, r_valor from total_lanctos_hulb(:p1,:p2,:p3)");
    const Params key{{"p1", 1}, {"p2", 1}, {"p3", batchDay}};
    // Only revenues 1 and 10 are listed. Receipt 13 counts at its 60.00 total, receipt 14 is left
    // out as reversed by 15, and the next day's receipt 1 lies outside the batch.
    QCOMPARE(rowsAsText(db.query(sql, key)),
             (QStringList{"1 TARIFA HULB 1 60.00", "10 TRANSFERENCIA HULB 1 60.00"}));

    // Every receipt reversed: nothing left to hand over.
    runAll(db, {receipt(17, 1, 'E', "60.00", 13), receipt(18, 10, 'E', "60.00", 16)});
    QCOMPARE(rowsAsText(db.query(sql, key)), QStringList{});
}

void TestSchema::waterAuthorityReportOfAPeriod()
{
    TestDatabase t;
    Database& db = t.db();
    addRevenues(db);
    addSampleBatch(db);
    const QString sql =
        QStringLiteral("select r_data, r_codreceita, r_receita, r_qtdade, r_vroriginal, r_vratualizado, "
                       "r_vrtaxas from gera_relatorio_hulb(:p1, :p2) order by r_data, r_codreceita");
    // A two-day period, so the next day's receipt of revenue 1 shows on its own row.
    const Params period{{"p1", batchDay}, {"p2", batchDay.addDays(1)}};

    // r_vroriginal follows cla_valor and r_vratualizado follows cla_vr_total, as receipt 13's
    // 55.00 and 60.00 show. With no controle row inserted yet, the taxes read 0.00.
    QCOMPARE(rowsAsText(db.query(sql, period)),
             (QStringList{"2024-05-02 1 TARIFA HULB 1 55.00 60.00 0.00",
                          "2024-05-02 10 TRANSFERENCIA HULB 1 60.00 60.00 0.00",
                          "2024-05-03 1 TARIFA HULB 1 11.00 11.00 0.00"}));

    db.exec(QStringLiteral("INSERT INTO controle (ct_codigo, ct_taxacobhulb) VALUES (1, :p_taxa)"),
            {{"p_taxa", money("1.50")}});
    runAll(db, {receipt(19, 1, 'N', "8.00"), receipt(20, 1, 'N', "2.00")});
    // Worked: on the batch day alone, revenue 1 now has receipts 13, 19 and 20. That gives 55.00 +
    // 8.00 + 2.00 = 65.00 original, 60.00 + 8.00 + 2.00 = 70.00 updated, and taxes of 3 × 1.50 =
    // 4.50, while revenue 10 gets none.
    QCOMPARE(rowsAsText(db.query(sql, {{"p1", batchDay}, {"p2", batchDay}})),
             (QStringList{"2024-05-02 1 TARIFA HULB 3 65.00 70.00 4.50",
                          "2024-05-02 10 TRANSFERENCIA HULB 1 60.00 60.00 0.00"}));
}

void TestSchema::copyOfAText_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("expected");

    // 44 characters in parts of 4, 11, 4 and 25, so positions 16 to 19 hold the 3248 part.
    const QString barcode = QStringLiteral("8169"
                                           "00000012345"
                                           "3248"
                                           "2024051012345678901234567");
    QTest::newRow("organization code of a bar code") << barcode << 16 << 4 << "3248";
    QTest::newRow("from the first character") << barcode << 1 << 3 << "816";
    // Positions 43 and 44 are the last two characters, so a length of 4 yields only those two.
    QTest::newRow("running past the end") << barcode << 43 << 4 << "67";
    // A start past the end gives an empty text, not null.
    QTest::newRow("starting past the end") << barcode << 50 << 4 << "";
    QTest::newRow("position below one counts as one") << "ABCDEF" << 0 << 2 << "AB";
    // A null source gives a null result, which text() shows as the word null.
    QTest::newRow("no text") << QString() << 1 << 4 << "null";
}

void TestSchema::copyOfAText()
{
    QFETCH(QString, source);
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(QString, expected);
    TestDatabase t;
    // A null QString binds as SQL null rather than as empty text. The cast gives the parameter a
    // type and a length of 47, which holds the 44-character bar code.
    const Params params{{"p_texto", source.isNull() ? SqlValue() : SqlValue(source)},
                        {"p_inicio", start},
                        {"p_tamanho", length}};
    const Rows rows = t.db().query(
        QStringLiteral("select r_copy from fu_copy(cast(:p_texto as varchar(47)), :p_inicio, :p_tamanho)"),
        params);
    QCOMPARE(rowsAsText(rows), QStringList{expected});
}

void TestSchema::demoOrganizationIsComplete()
{
    TestDatabase t(TestDatabase::Content::Demo);
    Database& db = t.db();
    // Expectations that depend on the day use the server's date, not the client's.
    const QDate today = db.serverDate();
    const auto count = [&](const char* sql) {
        // COUNT(*) always returns one row, so the result is read without a check.
        return db.queryOne(QString::fromLatin1(sql))->value(0).toInt();
    };

    QCOMPARE(count("SELECT COUNT(*) FROM bancos WHERE bco_tipo = 'P'"), 3);
    QCOMPARE(count("SELECT COUNT(*) FROM bancos WHERE bco_tipo <> 'P'"), 1);
    QCOMPARE(count("SELECT COUNT(*) FROM operadores WHERE ope_apelido <> ''"), 3);
    QCOMPARE(count("SELECT COUNT(*) FROM caixa_receitas"), 17);
    QCOMPARE(count("SELECT COUNT(*) FROM caixa_receitas WHERE cr_tipo = 'S'"), 4);
    QCOMPARE(count("SELECT COUNT(*) FROM caixa_receitas WHERE cr_cod IN (1, 10)"), 2);

    // Linked revenue codes are 0 (none) or a registered revenue; so is every tax-code link's revenue.
    for (const char* link :
         {"cr_multa", "cr_juros", "cr_correcao", "cr_extra", "cr_extra2", "cr_extra3", "cr_desconto"}) {
        const QString dangling =
            QStringLiteral("SELECT COUNT(*) FROM caixa_receitas WHERE %1 <> 0 AND %1 NOT IN "
                           "(SELECT cr_cod FROM caixa_receitas)")
                .arg(QLatin1String(link));
        QCOMPARE(db.queryOne(dangling)->value(0).toInt(), 0);
    }
    QCOMPARE(count("SELECT COUNT(*) FROM caixa_receitas WHERE cr_multa = 3 AND cr_juros = 4"), 5);
    QCOMPARE(count("SELECT COUNT(*) FROM tributos_receita WHERE tr_cod_receita NOT IN "
                   "(SELECT cr_cod FROM caixa_receitas)"),
             0);
    // At least five links under code 9999, the code that controle keeps as ct_cod_febraban.
    QVERIFY(count("SELECT COUNT(*) FROM tributos_receita WHERE tr_cod_febraban = '9999'") >= 5);

    const auto org = db.queryOne(QStringLiteral("SELECT * FROM controle WHERE ct_codigo = 1"));
    QVERIFY(org);
    QCOMPARE(org->toInt(u"ct_ano"), qint64(today.year()));
    QCOMPARE(org->toString(u"ct_cod_febraban"), QStringLiteral("9999"));
    QCOMPARE(org->toMoney(u"ct_multa"), money("2"));
    QCOMPARE(org->toString(u"ct_codbarraspago"), QStringLiteral("N"));

    const Rows holidays = db.query(QStringLiteral("SELECT fer_data, fer_proxima_data FROM feriados "
                                                  "WHERE EXTRACT(YEAR FROM fer_data) = :p_ano ORDER BY 1"),
                                   {{"p_ano", today.year()}});
    // Nine holidays fall in the server's current year, the first of them on the year's first day.
    QCOMPARE(holidays.size(), qsizetype(9));
    QCOMPARE(holidays[0].toDate(u"fer_data"), QDate(today.year(), 1, 1));
    for (const Row& h : holidays) {
        const QDate working = h.toDate(u"fer_proxima_data");
        // Each holiday's next working date comes after it, falls Monday to Friday (dayOfWeek below
        // 6) and is not itself a holiday.
        QVERIFY2(working > h.toDate(u"fer_data") && working.dayOfWeek() < 6, qPrintable(working.toString()));
        QVERIFY(
            db.query(QStringLiteral("SELECT 1 FROM feriados WHERE fer_data = :p_data"), {{"p_data", working}})
                .isEmpty());
    }

    QCOMPARE(count("SELECT COUNT(*) FROM indices WHERE ind_fator = 1 AND ind_fator_md = 'M'"), 24);
    const auto last = db.queryOne(
        QStringLiteral("SELECT FIRST 1 ind_mes, ind_ano FROM indices ORDER BY ind_ano DESC, ind_mes DESC"));
    // The latest index is of the current month and the earliest is 23 months before it, 24 months
    // counting both ends.
    QCOMPARE(QDate(int(last->toInt(u"ind_ano")), int(last->toInt(u"ind_mes")), 1),
             QDate(today.year(), today.month(), 1));
    const auto first =
        db.queryOne(QStringLiteral("SELECT FIRST 1 ind_mes, ind_ano FROM indices ORDER BY ind_ano, ind_mes"));
    QCOMPARE(QDate(int(first->toInt(u"ind_ano")), int(first->toInt(u"ind_mes")), 1),
             QDate(today.year(), today.month(), 1).addMonths(-23));
}

// The settlement's own statements run against the protocol database made by the script alone.
void TestSchema::protocolDatabaseStandsAlone()
{
    TestDatabase t(TestDatabase::Content::Empty);
    Database& db = t.db();
    // The built-in protocol script is the only schema this database gets.
    runSqlScript(db, builtInScript(QStringLiteral("protocol")));
    runAll(db, {"INSERT INTO controle VALUES (2024, '40')", "INSERT INTO banco VALUES (7, '300', 'CAIXA 3')",
                "INSERT INTO guias (gr_ano, gr_numero) VALUES (2024, 1234)"});

    QCOMPARE(rowsAsText(db.query(QStringLiteral("select ct_cod_protocolo from controle where ct_ano = :p1"),
                                 {{"p1", 2024}})),
             QStringList{"40"});
    QCOMPARE(rowsAsText(db.query(QStringLiteral("select ba_id from banco where ba_cod=:p_codbanco"),
                                 {{"p_codbanco", "300"}})),
             QStringList{"7"});
    // The settlement writes the bank, payment date, authenticated value and number, and credit
    // date on the slip found by year and number.
    db.exec(
        QStringLiteral("update guias set gr_banco = :p_banco, gr_dt_pgto = :p_dtpagto, gr_vr_aut = :p_vraut, "
                       "gr_nr_aut = :p_nroaut, gr_dtcredito = :p_dtcredito"
                       " where gr_ano = :p_ano1 and gr_numero = :p_nro1"),
        {{"p_banco", 7},
         {"p_dtpagto", batchDay},
         {"p_vraut", money("53.53")},
         {"p_nroaut", 12},
         {"p_dtcredito", batchDay},
         {"p_ano1", 2024},
         {"p_nro1", 1234}});
    const QString slip = QStringLiteral("select * from guias where gr_ano = :p_ano and gr_numero = :p_nro");
    const Params key{{"p_ano", 2024}, {"p_nro", 1234}};
    QCOMPARE(rowsAsText(db.query(slip, key)), QStringList{"2024 1234 7 2024-05-02 53.53 12 2024-05-02"});

    // Undoing the settlement sets the same five columns back to null; the key columns stay.
    db.exec(
        QStringLiteral("update guias set gr_banco = null, gr_dt_pgto = null, gr_vr_aut = null, "
                       "gr_nr_aut = null, gr_dtcredito = null where gr_ano = :p_ano and gr_numero = :p_nro"),
        key);
    QCOMPARE(rowsAsText(db.query(slip, key)), QStringList{"2024 1234 null null null null null"});
}

// Builds main around a QCoreApplication; no GUI is needed.
QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
