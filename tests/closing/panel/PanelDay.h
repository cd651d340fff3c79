#pragma once

// A recorded day for the treasurer's panel: receipts, payments, PIX payments and drawer counts as the two
// entry screens and the closing leave them, written with SQL by whichever station's attachment is given.

#include "TestMoney.h"
#include "data/BatchKey.h"
#include "data/Database.h"

#include <QList>
#include <QString>

#include <optional>

namespace orv::test {

inline const QDate panelDay(2026, 12, 1);

struct PanelReceipt
{
    int sequence = 0;
    int revenue = 2; // 2 IPTU, 6 ISSQN: income; 14 PAGAMENTOS DIVERSOS: outflow (the demonstration's)
    const char* movement = "N";
    const char* total = "0";
    const char* kind = "D";
    const char* time = "08:00:00";
    std::optional<int> reversal;
    const char* paid = "";
    const char* change = "";
    const char* cash = "";
    const char* cheque = "";
    const char* mark = nullptr; // cla_acumulo
    bool pix = false;           // a CAIXA_PIX row of the amount paid
};

inline SqlValue amountOrNull(const char* text)
{
    return *text ? SqlValue::fromValue(money(text)) : SqlValue();
}

inline Params panelKey(const BatchKey& batch)
{
    return {{"p_caixa", batch.desk}, {"p_operador", batch.operatorCode}, {"p_data", batch.date}};
}

inline void openBatch(Database& db, const BatchKey& batch, const char* time = "07:30:00")
{
    db.exec(QStringLiteral("INSERT INTO caixa_lotes (clo_caixa, clo_operador, clo_data, clo_hora, clo_situacao) "
                           "VALUES (:p_caixa, :p_operador, :p_data, :p_hora, 'A')"),
            panelKey(batch) << Param("p_hora", time));
}

inline void record(Database& db, const BatchKey& batch, const PanelReceipt& r)
{
    db.exec(QStringLiteral(
                "INSERT INTO caixa_lancamentos (cla_caixa, cla_operador, cla_data, cla_sequencia, cla_receita, "
                "cla_operacao, cla_movimento, cla_valor, cla_vr_total, cla_pagto, cla_estorno, cla_vr_pago, "
                "cla_vr_troco, cla_vr_dinheiro, cla_vr_cheque, cla_acumulo, cla_data_aut, cla_hora_aut) VALUES "
                "(:p_caixa, :p_operador, :p_data, :p_seq, :p_receita, 'CB', :p_mov, :p_total, :p_total, :p_pagto, "
                ":p_estorno, :p_pago, :p_troco, :p_dinheiro, :p_cheque, :p_acumulo, :p_data, :p_hora)"),
            panelKey(batch) << Param("p_seq", r.sequence) << Param("p_receita", r.revenue)
                            << Param("p_mov", r.movement) << Param("p_total", money(r.total))
                            << Param("p_pagto", r.kind) << Param("p_estorno", r.reversal)
                            << Param("p_pago", amountOrNull(r.paid)) << Param("p_troco", amountOrNull(r.change))
                            << Param("p_dinheiro", amountOrNull(r.cash))
                            << Param("p_cheque", amountOrNull(r.cheque))
                            << Param("p_acumulo", r.mark ? SqlValue(QString::fromLatin1(r.mark)) : SqlValue())
                            << Param("p_hora", r.time));
    if (r.pix)
        db.exec(QStringLiteral("INSERT INTO caixa_pix (cpx_caixa, cpx_operador, cpx_data, cpx_sequencia, "
                               "cpx_txid, cpx_valor, cpx_recebido) VALUES (:p_caixa, :p_operador, :p_data, :p_seq, "
                               ":p_txid, :p_valor, CURRENT_TIMESTAMP)"),
                panelKey(batch) << Param("p_seq", r.sequence)
                                << Param("p_txid", QStringLiteral("C%1O%2S%3")
                                                       .arg(batch.desk)
                                                       .arg(batch.operatorCode)
                                                       .arg(r.sequence))
                                << Param("p_valor", amountOrNull(r.paid)));
}

// A drawer count of the batch (its next sequence) and the batch closed.
inline void closeWithCount(Database& db, const BatchKey& batch, const char* expected, const char* counted)
{
    const Money difference = money(counted) - money(expected);
    WriteScope scope(db);
    db.exec(QStringLiteral(
                "INSERT INTO caixa_conferencia (ccf_caixa, ccf_operador, ccf_data, ccf_seq, ccf_vr_esperado, "
                "ccf_vr_contado, ccf_vr_diferenca, ccf_motivo, ccf_data_conf, ccf_hora_conf) VALUES (:p_caixa, "
                ":p_operador, :p_data, (SELECT COALESCE(MAX(ccf_seq), 0) + 1 FROM caixa_conferencia WHERE "
                "ccf_caixa = :p_caixa AND ccf_operador = :p_operador AND ccf_data = :p_data), :p_esperado, "
                ":p_contado, :p_diferenca, :p_motivo, :p_data, '17:00:00')"),
            panelKey(batch) << Param("p_esperado", money(expected)) << Param("p_contado", money(counted))
                            << Param("p_diferenca", difference)
                            << Param("p_motivo", difference.isZero() ? SqlValue() : SqlValue(QStringLiteral("x"))));
    db.exec(QStringLiteral("UPDATE caixa_lotes SET clo_situacao = 'F', clo_data_fecha = :p_data, clo_hora_fecha = "
                           "'17:00:00' WHERE clo_caixa = :p_caixa AND clo_operador = :p_operador AND clo_data = "
                           ":p_data"),
            panelKey(batch));
    scope.commit();
}

inline void reopen(Database& db, const BatchKey& batch)
{
    db.exec(QStringLiteral("UPDATE caixa_lotes SET clo_situacao = 'A', clo_reaberto = :p_data WHERE clo_caixa = "
                           ":p_caixa AND clo_operador = :p_operador AND clo_data = :p_data"),
            panelKey(batch));
}

// The day every panel test reads. Desk 1 (operator 2), the standard screen, still open: cash with its
// amount handed over as cheque column (the screen stores it so), a cheque with change in cash, a receipt
// reversed, cash and cheque together with their paid-values lines, one paid another way, an outflow, one
// by PIX and a registration. Desk 2 (operator 3), the client variant: one customer block with an outflow,
// paid in cash and cheque on its last receipt, closed short, reopened and closed again balanced. Desk 3
// (operator 1): a batch of the day before still open, nothing in it. Desk 4: the day before, closed.
inline const BatchKey deskOne{1, 2, panelDay};
inline const BatchKey deskTwo{2, 3, panelDay};
inline const BatchKey deskThree{3, 1, panelDay.addDays(-1)};
inline const BatchKey deskFour{4, 1, panelDay.addDays(-1)};

// Cases name only the fields they set; g++ 12 warns on the others, whatever their default.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
inline void recordPanelDay(Database& db)
{
    openBatch(db, deskOne, "08:00:00");
    for (const PanelReceipt& r : QList<PanelReceipt>{
             {.sequence = 1, .total = "100.00", .time = "08:15:00", .paid = "100.00", .change = "0",
              .cheque = "100.00"},
             {.sequence = 2, .revenue = 6, .total = "80.00", .kind = "C", .time = "08:40:00", .paid = "100.00",
              .change = "20.00", .cheque = "100.00"},
             {.sequence = 3, .total = "60.00", .time = "09:05:00", .reversal = 4},
             {.sequence = 4, .movement = "E", .total = "60.00", .time = "09:10:00", .reversal = 3},
             {.sequence = 5, .total = "150.00", .kind = "A", .time = "09:30:00", .paid = "150.00",
              .cheque = "150.00"},
             {.sequence = 6, .total = "40.00", .kind = "O", .time = "10:00:00"},
             {.sequence = 7, .revenue = 14, .total = "20.00", .time = "10:20:00"},
             {.sequence = 8, .revenue = 6, .total = "10.00", .kind = "O", .time = "10:45:00", .paid = "10.00",
              .mark = "IF", .pix = true},
             {.sequence = 9, .movement = "R", .total = "99.00", .time = "11:00:00"}})
        record(db, deskOne, r);
    db.exec(QStringLiteral("INSERT INTO caixa_pagtos (cap_caixa, cap_operador, cap_data, cap_sequencia, "
                           "cap_tipopagto1, cap_valorpago1, cap_tipopagto2, cap_valorpago2) VALUES (:p_caixa, "
                           ":p_operador, :p_data, 5, 'C', 50, 'D', 100)"),
            panelKey(deskOne));

    openBatch(db, deskTwo, "07:30:00");
    for (const PanelReceipt& r : QList<PanelReceipt>{
             {.sequence = 1, .total = "50.00", .time = "13:00:00", .mark = "I"},
             {.sequence = 2, .revenue = 14, .total = "20.00", .time = "13:01:00", .mark = ""},
             {.sequence = 3, .revenue = 6, .total = "25.00", .time = "13:02:00", .paid = "60.00", .change = "5.00",
              .cash = "40.00", .cheque = "20.00", .mark = "F"}})
        record(db, deskTwo, r);
    closeWithCount(db, deskTwo, "55.00", "50.00");
    reopen(db, deskTwo);
    closeWithCount(db, deskTwo, "55.00", "55.00");

    openBatch(db, deskThree);
    openBatch(db, deskFour);
    closeWithCount(db, deskFour, "0", "0");
}
#pragma GCC diagnostic pop

} // namespace orv::test
