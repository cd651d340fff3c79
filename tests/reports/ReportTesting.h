#pragma once

// Fixtures of the report tests: batches and receipts written straight into a fresh database, and the text
// of a prepared report read back from its PDF.

#include "data/BatchKey.h"
#include "data/Database.h"

#include <QBuffer>
#include <QFile>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QStringList>

#include <optional>

namespace orv::test {

inline const BatchKey reportBatch{1, 2, QDate(2024, 5, 2)};

inline void addBatch(Database& db, const BatchKey& key = reportBatch, bool closed = false)
{
    db.exec(QStringLiteral("INSERT INTO caixa_lotes (clo_caixa, clo_operador, clo_data, clo_hora, clo_situacao, "
                           "clo_data_fecha, clo_hora_fecha) VALUES (:p_caixa, :p_operador, :p_data, '08:00:00', "
                           ":p_situacao, :p_fecha, :p_hora_fecha)"),
            {{"p_caixa", key.desk},
             {"p_operador", key.operatorCode},
             {"p_data", key.date},
             {"p_situacao", closed ? "F" : "A"},
             {"p_fecha", closed ? key.date : QDate()},
             {"p_hora_fecha", closed ? SqlValue(QStringLiteral("17:30:00")) : SqlValue()}});
}

struct Receipt
{
    int sequence = 1;
    int revenue = 2;
    QString movement = QStringLiteral("N");
    QString total = QStringLiteral("10.00");
    std::optional<int> reversal;
    QString barcode;      // empty: keyed by revenue code
    QString payment;      // cla_pagto
    QString slipNumber;   // cla_nossonro
    QDate date;           // the batch's date when invalid
    QString value;        // cla_valor; the total when empty
    int instalment = 0;
};

inline void addReceipt(Database& db, const Receipt& r, const BatchKey& key = reportBatch)
{
    const Money total = Money::parse(r.total).value();
    const Money value = r.value.isEmpty() ? total : Money::parse(r.value).value();
    db.exec(QStringLiteral(
                "INSERT INTO caixa_lancamentos (cla_caixa, cla_operador, cla_data, cla_sequencia, cla_receita, "
                "cla_operacao, cla_movimento, cla_barra, cla_valor, cla_vr_corr, cla_vr_multa, cla_vr_juros, "
                "cla_vr_desc, cla_vr_total, cla_pagto, cla_hora_aut, cla_estorno, cla_nossonro, cla_parcela) VALUES "
                "(:p_caixa, :p_operador, :p_data, :p_seq, :p_receita, 'CB', :p_mov, :p_barra, :p_valor, 0, 0, 0, 0, "
                ":p_total, :p_pagto, '09:15:00', :p_estorno, :p_nosso, :p_parcela)"),
            {{"p_caixa", key.desk},
             {"p_operador", key.operatorCode},
             {"p_data", r.date.isValid() ? r.date : key.date},
             {"p_seq", r.sequence},
             {"p_receita", r.revenue},
             {"p_mov", r.movement},
             {"p_barra", textOrNull(r.barcode)},
             {"p_valor", value},
             {"p_total", total},
             {"p_pagto", textOrNull(r.payment)},
             {"p_estorno", r.reversal},
             {"p_nosso", textOrNull(r.slipNumber)},
             {"p_parcela", r.instalment ? SqlValue(qint64(r.instalment)) : SqlValue()}});
}

// The text of every page, in order.
inline QStringList pdfPages(const QByteArray& pdf)
{
    QByteArray bytes = pdf;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    QStringList pages;
    for (int page = 0; page < document.pageCount(); ++page)
        pages << document.getAllText(page).text();
    return pages;
}

inline QString pdfTitle(const QByteArray& pdf)
{
    QByteArray bytes = pdf;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    return document.metaData(QPdfDocument::MetaDataField::Title).toString();
}

// The page text with its line breaks and runs of blanks folded, so a test reads it as one line.
inline QString folded(const QString& text)
{
    return text.simplified();
}

// The bytes of a file a command wrote; empty when there is none.
inline QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Empty when `text` holds every one of `expected` in that order; else the first one missing and where the
// search stood, for QVERIFY2.
inline QString missingInOrder(const QString& text, const QStringList& expected)
{
    qsizetype at = 0;
    for (const QString& part : expected) {
        const qsizetype found = text.indexOf(part, at);
        if (found < 0)
            return part + QStringLiteral("\n after position ") + QString::number(at) +
                   QStringLiteral(" in: ") + text;
        at = found + part.size();
    }
    return {};
}

} // namespace orv::test
