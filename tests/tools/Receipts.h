#pragma once

#include "data/Database.h"

#include <QStringList>

namespace orv::test {

// `count` receipts of desk 1, operator 1 from `firstSequence` on, with amounts, bar codes and nulls that
// vary from row to row.
inline void addReceipts(Database& db, int count, int firstSequence = 1)
{
    WriteScope scope(db);
    for (int i = 0; i < count; ++i) {
        const int sequence = firstSequence + i;
        db.exec(
            QStringLiteral("INSERT INTO caixa_lancamentos (cla_caixa, cla_operador, cla_data, cla_sequencia, "
                           "cla_receita, cla_operacao, cla_movimento, cla_barra, cla_valor, cla_vr_total, "
                           "cla_hora_aut) VALUES (1, 1, :p_data, :p_seq, 2, 'CB', 'N', :p_barra, :p_valor, "
                           ":p_valor, :p_hora)"),
            {{"p_data", QDate(2026, 12, 11).addDays(i % 3)},
             {"p_seq", sequence},
             {"p_barra",
              i % 4 == 0 ? SqlValue()
                         : SqlValue(QStringLiteral("8169000000%1").arg(sequence, 34, 10, QLatin1Char('0')))},
             {"p_valor", Money::fromScaled(123456 + qint64(i) * 9973, 2)},
             {"p_hora", QStringLiteral("10:%1:00").arg(i % 60, 2, 10, QLatin1Char('0'))}});
    }
    scope.commit();
}

// Every receipt, every column, as text: two databases with the same receipts give the same list.
inline QStringList receiptRows(Database& db)
{
    QStringList rows;
    for (const Row& row :
         db.query(QStringLiteral("SELECT * FROM caixa_lancamentos "
                                 "ORDER BY cla_caixa, cla_operador, cla_data, cla_sequencia"))) {
        QStringList values;
        for (int i = 0; i < row.size(); ++i)
            values << (row.value(i).isNull() ? QStringLiteral("<null>")
                                             : row.toString(row.columns().names()[i]));
        rows << values.join(u'|');
    }
    return rows;
}

} // namespace orv::test
