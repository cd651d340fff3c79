/*
 * Lists the PIX payments received in a range, one row per payment: batch date, desk, operator,
 * sequence, identifier, time received, amount, and a mark when reversed. A summary band follows
 * with the count and total of every payment, then the count and sum of those reversed later. The
 * receiver's name, city and key appear under the title only when PIX settings exist.
 */
#include "reports/catalog/PixReports.h"

#include "common/Format.h"
#include "pix/PixStore.h"
#include "reports/engine/ReportFormats.h"

#include <array>

using namespace Qt::StringLiterals;

namespace orv::reports {

namespace {

constexpr double width = 190;
const TextStyle bold = plain(8).withBold();

// Data, Caixa, Operador, Seq., Identificador, Recebido em, Valor, Situação
const std::array<ListColumn, 8> columns{{{0, 18, Qt::AlignLeft | Qt::AlignVCenter},
                                         {18, 12, Qt::AlignCenter},
                                         {30, 16, Qt::AlignCenter},
                                         {46, 12, Qt::AlignCenter},
                                         {60, 46, Qt::AlignLeft | Qt::AlignVCenter},
                                         {106, 32, Qt::AlignLeft | Qt::AlignVCenter},
                                         {138, 28, Qt::AlignRight | Qt::AlignVCenter},
                                         {168, 22, Qt::AlignLeft | Qt::AlignVCenter}}};

double addCaptions(Band& band, double y)
{
    const std::array<QString, 8> captions{u"Data"_s,          u"Caixa"_s,       u"Operador"_s, u"Seq."_s,
                                          u"Identificador"_s, u"Recebido em"_s, u"Valor"_s,    u"Situação"_s};
    return addColumnCaptions(band, y, columns, captions, bold, width);
}

} // namespace

ReportResult recebimentosPix(Database& db, const QDate& from, const QDate& to, const QDateTime& now)
{
    pix::PixStore store(db);
    const QList<pix::PixReceived> payments = store.receivedBetween(from, to);
    ReportResult result;
    result.title = u"RELATÓRIO DE RECEBIMENTOS POR PIX"_s;
    if (payments.isEmpty()) {
        result.outcome = Outcome::NoRows;
        return result;
    }
    MoneyTotal total;
    MoneyTotal reversed;
    qsizetype reversedCount = 0;
    // The total is gross and includes reversed payments; the reversed ones are also summed apart.
    // Example: three payments of 10 with one reversed give a total of 30, reversed 10 and a count
    // of 1.
    for (const pix::PixReceived& p : payments) {
        total += p.amount;
        if (p.reversed) {
            reversed += p.amount;
            ++reversedCount;
        }
    }
    const std::optional<pix::PixSettings> receiver = store.settings();
    const CompanyHeading company = readCompanyHeading(db, false);

    ReportDefinition report;
    report.title = result.title;
    Band& head = report.reportTitle;
    double y = addPeriodTitle(head, company, result.title, from, to, width);
    // With no settings stored, the receiver line is left out and the rule moves up 5 mm.
    if (receiver) {
        head.text(QRectF(0, y, width, 5),
                  u"Recebedor: "_s + receiver->name + u" - "_s + receiver->city + u" - Chave: "_s +
                      receiver->key,
                  plain(8).withAlign(Qt::AlignCenter));
        y += 5;
    }
    head.rule(QLineF(0, y, width, y), RuleStyle::Solid, 0.3);
    y += 1;
    y += addCaptions(head, y);
    head.setHeight(y + 0.5);

    Band& header = report.pageHeader;
    header.text(QRectF(0, 0, 130, 5.5), u"Relatório de Recebimentos por PIX"_s,
                plain(10).withBold().withItalic());
    header.rule(QLineF(0, 6, width, 6));
    header.setHeight(7 + addCaptions(header, 7) + 0.5);

    // payments is captured by value, so the painter reads its own copy.
    report.data = {4.5, payments.size(), [payments](qsizetype i, int, Canvas& c) {
                       const pix::PixReceived& p = payments[i];
                       paintCell(c, columns[0], formatDate(p.batch.date), plain(8));
                       paintCell(c, columns[1], threeDigits(p.batch.desk), plain(8));
                       paintCell(c, columns[2], threeDigits(p.batch.operatorCode), plain(8));
                       paintCell(c, columns[3], QString::number(p.sequence), plain(8));
                       paintCell(c, columns[4], p.txid, plain(8));
                       paintCell(c, columns[5],
                                 formatDate(p.received.date()) + u' ' + formatTime(p.received.time()),
                                 plain(8));
                       paintCell(c, columns[6], formatN(p.amount), plain(8));
                       // Payments that were not reversed leave the status column blank.
                       paintCell(c, columns[7], p.reversed ? u"Estornado"_s : QString(), plain(8));
                   }};

    Band summary(12);
    summary.rule(QLineF(0, 1, width, 1));
    // The count covers every payment listed, reversed ones included, matching the gross total
    // beside it.
    summary.text(QRectF(0, 2, 100, 4.5), u"TOTAL RECEBIDO: "_s + QString::number(payments.size()), bold);
    summary.text(QRectF(columns[6].x, 2, columns[6].w, 4.5), formatN(total.value()),
                 bold.withAlign(columns[6].align));
    summary.text(QRectF(0, 6.5, 100, 4.5), u"Estornados depois: "_s + QString::number(reversedCount),
                 plain(8));
    summary.text(QRectF(columns[6].x, 6.5, columns[6].w, 4.5), formatN(reversed.value()),
                 plain(8).withAlign(columns[6].align));
    report.afterData.push_back(summary);
    report.pageFooter = pageFooter(width, pageOfPages);
    result.prepared = prepare(report, now);
    return result;
}

} // namespace orv::reports
