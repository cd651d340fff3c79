/*
 * Builds each receipt-printer printout as the bytes of one print job. Most printouts go through
 * Pieces, which leads every piece with ESC "a" "0" and converts the whole text to Windows-1252
 * once at the end. A line piece ends with CR LF, while a raw piece adds nothing, so raw text must
 * carry its own LF. The batch opening slip and the block start slip share the date, time and rule
 * lines. The transfer receipt prints its body twice, one copy after the other. The 'C'
 * authentication step bypasses Pieces so its text can sit in the authentication position.
 */
#include "cashier/printer/Printouts.h"

#include "common/Format.h"
#include "common/U_Funcoes.h"
#include "common/Win1252.h"

#include <QStringList>

namespace orv::cashier {

namespace {

const QString normalPosition = QStringLiteral("\033a0");
const QString authenticationPosition = QStringLiteral("\033a1");
const QString lineEnd = QStringLiteral("\r\n");
// After the authentication text: CR, then ETX ends the authentication station's line.
const QString authenticationEnd = QStringLiteral("\r") + QChar(0x03);
const QString rule(48, u'-');

// A printout piece by piece; every piece starts in the normal position.
class Pieces
{
public:
    Pieces& line(const QString& text)
    {
        m_text += normalPosition + text + lineEnd;
        return *this;
    }
    Pieces& lines(const QStringList& texts)
    {
        for (const QString& text : texts)
            line(text);
        return *this;
    }
    Pieces& raw(const QString& text)
    {
        m_text += normalPosition + text;
        return *this;
    }
    QByteArray bytes() const { return toWin1252(m_text); }

private:
    QString m_text;
};

QString batchDateText(const BatchKey& batch)
{
    return formatDate(batch.date);
}

QString fourDigits(int code)
{
    return atLeastDigits(code, 4);
}

// The date and time line and the closing rule shared by the opening slip and the block start slip.
Pieces& dateTimeAndRule(Pieces& pieces, const BatchSlip& slip)
{
    return pieces
        .line(QStringLiteral("*--- Data: ") + batchDateText(slip.batch) + QStringLiteral("  Hora: ") +
              formatTime(slip.printedAt))
        .raw(rule + u'\n');
}

QString groupedRightAligned(Money value, int width)
{
    return padBlanks(formatMoney(value, MoneyFormat::Grouped), width);
}

QString transferRowLine(const TransferRow& row)
{
    // The fields take 4, 1, 15, 2, 3 and 15 columns, 40 in all. The description is cut to 15
    // characters before accents are removed.
    return padBlanks(QString::number(row.code), 4) + u' ' +
           fixedField(removeAccents(row.description.left(15)), u'C', 15) + QStringLiteral("  ") +
           padBlanks(QString::number(row.quantity), 3) + groupedRightAligned(row.value, 15);
}

// From the desk line to the last rule: the part the second copy repeats.
Pieces& transferBody(Pieces& pieces, const TransferReceipt& receipt)
{
    pieces
        .line(QStringLiteral("CAIXA: ") + fourDigits(receipt.batch.desk) + QStringLiteral("       ") +
              QStringLiteral("OPERADOR: ") + fourDigits(receipt.batch.operatorCode) + QStringLiteral(" - ") +
              receipt.operatorName.left(13))
        .line(QStringLiteral("DATA: ") + batchDateText(receipt.batch))
        .line(rule)
        .line(QStringLiteral(" COD DESCRICAO        QTD          VALOR"));
    for (const TransferRow& row : receipt.rows)
        pieces.line(transferRowLine(row));
    // Each "\n" entry becomes LF followed by the line's CR LF, so under printedLines it yields two
    // blank lines.
    return pieces.lines({
        rule,
        QStringLiteral("\n"),
        QStringLiteral("                - R E C I B O -                 "),
        QStringLiteral("\n"),
        QStringLiteral("   Recebi da PREFEITURA MUNICIPAL DE CORVELINA o"),
        QStringLiteral("movimento do caixa acima informado, contendo do-"),
        QStringLiteral("cumentos de tarifas de agua/esgoto  e  taxas  de"),
        QStringLiteral("coleta de lixo e limpeza publica.        "),
        QStringLiteral("\n"),
        QStringLiteral("   Corvelina, ____/____/______                  "),
        QStringLiteral("\n"),
        QStringLiteral("\n"),
        QStringLiteral("   ____________________________________         "),
        QStringLiteral("                  H U L B                       "),
        rule,
    });
}

} // namespace

QByteArray batchOpeningSlip(const BatchSlip& slip)
{
    Pieces pieces;
    pieces.line(QStringLiteral("*---------- ABERTURA LOCAL DE CAIXA -----------*"))
        .line(slip.orgAcronym + u'-' + batchDateText(slip.batch) + QStringLiteral("-0000-") +
              fourDigits(slip.batch.desk) + u'-' + fourDigits(slip.batch.operatorCode) + u'-' +
              slip.operatorName);
    return dateTimeAndRule(pieces, slip).bytes();
}

QByteArray authenticationStep(QChar mode, const QString& authLine)
{
    switch (mode.unicode()) {
    case u'C':
        // Switches to the authentication position, prints the line, then sends CR and ETX and
        // switches back to the normal position. Under printedLines the text stays on an unfed line
        // marked as authentication until the next LF.
        return toWin1252(authenticationPosition + authLine + authenticationEnd + normalPosition);
    case u'F':
        // The same text with CR and ETX, but in the normal position and followed by CR LF, so the
        // paper moves on.
        return Pieces().line(authLine + authenticationEnd).bytes();
    case u'A':
        // Only the normal position and a single LF.
        return Pieces().raw(QStringLiteral("\n")).bytes();
    default:
        return {};
    }
}

QByteArray accumulationStartMark()
{
    // The text's own LF comes before the CR LF that line adds, so the mark is followed by one
    // blank line.
    return Pieces().line(QStringLiteral("*------------- BL - Inicio\n")).bytes();
}

QByteArray accumulationEndMark(Money accumValue, AccumulationEnd end)
{
    const QString text = QStringLiteral("*------------- BL - Fim = ") + formatCurrency(accumValue) + u'\n';
    Pieces pieces;
    // An empty accumulation goes through line, adding CR LF after the text's LF and so one more
    // blank line. A block with receipts ends on the text's LF alone.
    if (end == AccumulationEnd::Empty)
        pieces.line(text);
    else
        pieces.raw(text);
    return pieces.bytes();
}

QByteArray customerBlockStartSlip(const BatchSlip& slip)
{
    Pieces pieces;
    pieces.line(QStringLiteral("*----------------------------------------------*"))
        .line(QStringLiteral("*-- BL -Inicio -") + slip.orgAcronym + u'-' + batchDateText(slip.batch) + u'-' +
              fourDigits(slip.batch.desk) + u'-' + fourDigits(slip.batch.operatorCode) + u'-' +
              slip.operatorName.left(7));
    return dateTimeAndRule(pieces, slip).bytes();
}

QByteArray customerBlockEndSlip(const BlockPayment& payment)
{
    // Each amount line holds its label, then the value in 18 columns, then a bare LF.
    const auto amountLine = [](const QString& label, Money value) {
        return label + groupedRightAligned(value, 18) + u'\n';
    };
    Pieces pieces;
    pieces
        .raw(QStringLiteral("*-- BL -Fim - TOTAL = ") + groupedRightAligned(payment.total, 18) +
             QStringLiteral(" (") + atLeastDigits(payment.receiptCount, 3) + QStringLiteral(")\n"))
        .raw(amountLine(QStringLiteral("           Dinheiro = "), payment.cash))
        .raw(amountLine(QStringLiteral("             Cheque = "), payment.cheque));
    // Cash and cheque are printed even when zero, while the PIX line appears only for a nonzero
    // PIX amount.
    if (!payment.pix.isZero())
        pieces.raw(amountLine(QStringLiteral("                PIX = "), payment.pix));
    return pieces.raw(amountLine(QStringLiteral("    Valor Informado = "), payment.paid))
        .raw(amountLine(QStringLiteral("              Troco = "), payment.change))
        .raw(rule + u'\n')
        .raw(QStringLiteral("\n"))
        .bytes();
}

QByteArray transferReceipt(const TransferReceipt& receipt)
{
    // Without rows nothing is built at all, not even the headings, so the caller receives empty
    // bytes.
    if (receipt.rows.isEmpty())
        return {};
    const QString feed = QStringLiteral("\n");
    Pieces pieces;
    // The four feeds move the paper before the first heading, each giving LF and CR LF as in the
    // body.
    pieces.lines(
        {feed, feed, feed, feed, QStringLiteral("*-------------- TRANSF. P/ HULB ---------------*")});
    transferBody(pieces, receipt).line(QStringLiteral("*----------- FIM DA TRANSF. P/ HULB -----------*"));
    // The second copy repeats the whole body under its own heading and closing line, separated
    // from the first by the two feeds.
    pieces.lines({feed, feed, QStringLiteral("*---------- TRANSF. P/ HULB - 2. VIA ----------*")});
    transferBody(pieces, receipt).line(QStringLiteral("*------- FIM DA TRANSF. P/ HULB - 2. VIA ------*"));
    return pieces.bytes();
}

} // namespace orv::cashier
