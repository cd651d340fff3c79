/*
 * Keeps the denomination table of a drawer count and derives the counted total from a count, its
 * difference from the expected cash and whether that gap needs a supervisor. It also lays the
 * count out as 48-column printout lines. The sums are optional values: when a sum or a checked
 * addition or subtraction gives no value, counted, difference and the supervisor check carry that
 * absence on. expectedCash gives, from the batch's receipts, the figure a count is compared with.
 */
#include "closing/summary/DrawerCount.h"

#include "common/Format.h"
#include "common/U_Funcoes.h"

using namespace Qt::StringLiterals;

namespace orv::closing {

namespace {

// A note of 50 gives the label R$ 50,00, the name ccf_qtd_50 and the code 50.
Denomination note(qint64 reais)
{
    const QString digits = QString::number(reais);
    return {Money::fromReais(reais), u"R$ "_s + digits + u",00"_s, u"ccf_qtd_"_s + digits, digits};
}

// A 5-centavo coin gives the label Moeda R$ 0,05, the name ccf_qtd_m005 and the code M005, while
// 100 centavos is labelled 1,00. The value is passed as centavos times 100 units.
Denomination coin(qint64 centavos)
{
    const QString label =
        centavos == 100 ? u"1,00"_s : u"0,"_s + QStringLiteral("%1").arg(centavos, 2, 10, QLatin1Char('0'));
    const QString digits = QStringLiteral("%1").arg(centavos, 3, 10, QLatin1Char('0'));
    return {Money::fromUnits(centavos * 100), u"Moeda R$ "_s + label, u"ccf_qtd_m"_s + digits,
            u"M"_s + digits};
}

constexpr int printWidth = 48;

// A figure under a label drawn out with dashes, as the summary's totals are.
QString figureLine(const QString& label, const std::optional<Money>& value)
{
    // 17 columns of label and dashes plus ">  " make 20, and the value fills the remaining 28 up
    // to 48.
    return label.leftJustified(17, u'-') + u">  "_s +
           formatGrouped(value).rightJustified(printWidth - 20);
}

} // namespace

const std::array<Denomination, denominationCount>& denominations()
{
    // Notes come from the largest down, then coins. An entry's index is its index in quantities
    // and also the order of the printed rows.
    static const std::array<Denomination, denominationCount> list{note(200), note(100), note(50), note(20),
                                                                  note(10),  note(5),   note(2),  coin(100),
                                                                  coin(50),  coin(25),  coin(10), coin(5)};
    return list;
}

Money DrawerCount::amountOf(int denomination) const
{
    return denominations()[size_t(denomination)].value * quantities[size_t(denomination)];
}

std::optional<Money> DrawerCount::notesAndCoins() const
{
    MoneyTotal sum;
    for (int i = 0; i < denominationCount; ++i)
        sum += amountOf(i);
    return sum.value();
}

std::optional<Money> DrawerCount::counted() const
{
    const std::optional<Money> notes = notesAndCoins();
    return notes ? notes->checkedPlus(cheques) : std::nullopt;
}

std::optional<Money> DrawerCount::difference() const
{
    const std::optional<Money> sum = counted();
    return sum ? sum->checkedMinus(expected) : std::nullopt;
}

Money expectedCash(const QList<DrawerReceipt>& receipts)
{
    Money expected;
    for (const DrawerReceipt& receipt : receipts) {
        // Only normal receipts that are not reversed count, and not those of payment kind O or
        // paid by PIX. Example: a 100.00 income and a 30.00 outflow give 70.00, and a 50.00 PIX
        // receipt adds nothing.
        if (receipt.reversed || receipt.movement != u"N" || receipt.paymentKind == u"O" || receipt.paidByPix)
            continue;
        if (receipt.revenueType == u"S")
            expected -= receipt.total;
        else
            expected += receipt.total;
    }
    return expected;
}

bool DrawerCount::needsSupervisor() const
{
    const std::optional<Money> gap = difference();
    // Needs both a limit and a difference, and compares the absolute gap strictly: with a limit of
    // 10.00, a gap of -12.00 needs a supervisor, but one of exactly 10.00 does not.
    return supervisorLimit && gap && (gap->isNegative() ? -*gap : *gap) > *supervisorLimit;
}

QStringList countPrintoutLines(const DrawerCount& count)
{
    QStringList lines;
    lines << u'*' + QString(12, u'-') + u" CONFERENCIA DO CAIXA "_s + QString(12, u'-') + u'*';
    lines << u"ESPECIE"_s.leftJustified(20) + u"QTD"_s.rightJustified(8) + u"VALOR"_s.rightJustified(20);
    for (int i = 0; i < denominationCount; ++i) {
        // Denominations with a zero quantity are left off the printout.
        if (count.quantities[size_t(i)] == 0)
            continue;
        lines << removeAccents(denominations()[size_t(i)].label).leftJustified(20) +
                     QString::number(count.quantities[size_t(i)]).rightJustified(8) +
                     formatGrouped(count.amountOf(i)).rightJustified(printWidth - 28);
    }
    if (!count.cheques.isZero())
        lines << u"Cheques"_s.leftJustified(28) +
                     formatGrouped(count.cheques).rightJustified(printWidth - 28);
    lines << QString(printWidth, u'-');
    lines << figureLine(u"Contado "_s, count.counted());
    lines << figureLine(u"Esperado "_s, count.expected);
    lines << figureLine(u"Diferenca "_s, count.difference());
    const QString reason = removeAccents(count.reason.simplified());
    if (!reason.isEmpty()) {
        // Broken between words where a line has a blank to break at.
        QString rest = u"Motivo: "_s + reason;
        while (rest.size() > printWidth) {
            // Searches back from index 48, so a blank right after the 48th character still gives a
            // full 48-character line; with no blank the text is cut at 48.
            qsizetype cut = rest.lastIndexOf(u' ', printWidth);
            if (cut <= 0)
                cut = printWidth;
            lines << rest.left(cut);
            rest = rest.mid(cut).trimmed();
        }
        lines << rest;
    }
    if (!count.supervisor.isEmpty())
        lines << (u"Aprovado por: "_s + removeAccents(count.supervisor.simplified())).left(printWidth);
    return lines;
}

} // namespace orv::closing
