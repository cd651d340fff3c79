/*
 * Turns a batch's summary rows and the outputs of its totals procedure into screen lines,
 * totals-panel texts and a 48-column receipt printout. Each totals procedure has one static layout
 * that holds its database name, its output pairs, the order of its printed totals and the panel
 * labels each output fills. layoutOf picks that layout, and every public function that depends on
 * the procedure reads from it. Summary rows go through rowLines, which decides which lines each
 * row yields, while a screen or paper RowLayout formats them. summaryPrintout assembles the pieces
 * in paper order, and printoutBytes or sendPrintout turn them into what the printer receives.
 */
#include "closing/summary/CashSummary.h"

#include "common/Clock.h"
#include "common/Format.h"
#include "common/PrinterPort.h"
#include "common/U_Funcoes.h"
#include "common/Win1252.h"
#include "data/Organization.h"

#include <functional>
#include <initializer_list>

using namespace Qt::StringLiterals;

namespace orv::closing {

namespace {

// A line of the printed totals: a figure under its label, the rule, or an empty line.
struct PrintedTotal
{
    // Figure prints the value named by valueOutput under its label; Rule and Blank print no
    // figure, and printedTotals never reads their strings.
    enum class Kind
    {
        Figure,
        Rule,
        Blank
    };
    Kind kind = Kind::Figure;
    QString label; // 20 characters
    QString valueOutput;
};

// Links one figure of the totals panel, through the objectNames of its two labels, to the value
// output whose Figure fills them.
struct PanelSlot
{
    QString quantityLabel;
    QString valueLabel;
    QString valueOutput;
};

// The three lists are independent: an output can be printed but have no panel slot, as R_VRTOTAL
// does in total_discriminado.
struct ProcedureLayout
{
    QString name;
    QList<std::pair<QString, QString>> outputs;
    QList<PrintedTotal> printed;
    QList<PanelSlot> panel;
};

// Takes UTF-16 literals so the tables below can be written with u"" strings.
PrintedTotal figure(const char16_t* label, const char16_t* valueOutput)
{
    return {PrintedTotal::Kind::Figure, QString::fromUtf16(label), QString::fromUtf16(valueOutput)};
}

// Shared by value in the printed lists; their label and output stay empty because only the Figure
// kind reads them.
const PrintedTotal rule{PrintedTotal::Kind::Rule, {}, {}};
const PrintedTotal blank{PrintedTotal::Kind::Blank, {}, {}};

PanelSlot slot(const char16_t* quantityLabel, const char16_t* valueLabel, const char16_t* valueOutput)
{
    return {QString::fromUtf16(quantityLabel), QString::fromUtf16(valueLabel),
            QString::fromUtf16(valueOutput)};
}

// The (quantity output, value output) pairs of a procedure.
QList<std::pair<QString, QString>>
pairs(std::initializer_list<std::pair<const char16_t*, const char16_t*>> list)
{
    QList<std::pair<QString, QString>> result;
    for (const auto& [quantity, value] : list)
        result.append({QString::fromUtf16(quantity), QString::fromUtf16(value)});
    return result;
}

// A function-local static built on first call and returned by reference, so every caller shares
// one instance.
const ProcedureLayout& caixaResumo()
{
    static const ProcedureLayout layout{
        QStringLiteral("caixa_resumo"),
        pairs({{u"R_QTESTORNO", u"R_VRESTORNO"},
               {u"R_QTCAIXA", u"R_VRCAIXA"},
               {u"R_QTREGISTRO", u"R_VRREGISTRO"},
               {u"R_QTRECEITAS", u"R_VRRECEITAS"},
               {u"R_QTSAIDAS", u"R_VRSAIDAS"}}),
        {figure(u"Total Receitas ->   ", u"R_VRRECEITAS"), figure(u"Registros ------>   ", u"R_VRREGISTRO"),
         figure(u"Saidas --------->   ", u"R_VRSAIDAS"), figure(u"Estornos ------->   ", u"R_VRESTORNO"),
         figure(u"Total Caixa ---->   ", u"R_VRCAIXA")},
        {slot(u"LblQtdEstorno", u"LblVrEstorno", u"R_VRESTORNO"),
         slot(u"LblQtdRegistros", u"LblVrRegistros", u"R_VRREGISTRO"),
         slot(u"LblQtdSaidas", u"LblVrSaidas", u"R_VRSAIDAS"),
         slot(u"LblQtdTotalCx", u"LblVrTotalCx", u"R_VRCAIXA"),
         slot(u"LblQtdTotalRec", u"LblVrTotalRec", u"R_VRRECEITAS")},
    };
    return layout;
}

// Printed totals form three groups: the overall figures, a rule, the TES figures, an empty line,
// then the Caixa figures.
const ProcedureLayout& totalDiscriminado()
{
    static const ProcedureLayout layout{
        QStringLiteral("total_discriminado"),
        pairs({{u"R_QTABERTTES", u"R_VRABERTTES"},
               {u"R_QTENTTES", u"R_VRENTTES"},
               {u"R_QTSAITES", u"R_VRSAITES"},
               {u"R_QTTOTTES", u"R_VRTOTTES"},
               {u"R_QTABERTCX", u"R_VRABERTCX"},
               {u"R_QTENTCX", u"R_VRENTCX"},
               {u"R_QTSAICX", u"R_VRSAICX"},
               {u"R_QTTOTCX", u"R_VRTOTCX"},
               {u"R_QTESTORNOS", u"R_VRESTORNOS"},
               {u"R_QTREGISTROS", u"R_VRREGISTROS"},
               {u"R_QTTOTAL", u"R_VRTOTAL"},
               {u"R_QTTOTALREC", u"R_VRTOTALREC"}}),
        {figure(u"Estornos ------->   ", u"R_VRESTORNOS"), figure(u"Registros ------>   ", u"R_VRREGISTROS"),
         figure(u"Total ---------->   ", u"R_VRTOTAL"), figure(u"Total Receitas ->   ", u"R_VRTOTALREC"),
         rule, figure(u"Abertura - TES ->   ", u"R_VRABERTTES"),
         figure(u"Entradas - TES ->   ", u"R_VRENTTES"), figure(u"Saidas   - TES ->   ", u"R_VRSAITES"),
         figure(u"Total    - TES ->   ", u"R_VRTOTTES"), blank,
         figure(u"Abertura -Caixa->   ", u"R_VRABERTCX"), figure(u"Entradas -Caixa->   ", u"R_VRENTCX"),
         figure(u"Saidas   -Caixa->   ", u"R_VRSAICX"), figure(u"Total    -Caixa->   ", u"R_VRTOTCX")},
        {slot(u"LblQtdEstorno", u"LblVrEstorno", u"R_VRESTORNOS"),
         slot(u"LblQtdRegistros", u"LblVrRegistros", u"R_VRREGISTROS"),
         slot(u"LblQtdSaidas", u"LblVrSaidas", u"R_VRSAICX"),
         slot(u"LblQtdTotalCx", u"LblVrTotalCx", u"R_VRTOTCX"),
         slot(u"LblQtdTotalRec", u"LblVrTotalRec", u"R_VRTOTALREC")},
    };
    return layout;
}

// The only layout with six panel slots, including the LblQtdPrefProt/LblVarPrefProt pair that the
// other two layouts do not fill.
const ProcedureLayout& resumoKvl()
{
    static const ProcedureLayout layout{
        QStringLiteral("resumo_kvl"),
        pairs({{u"R_QTDREG", u"R_VRREG"},
               {u"R_QTDESTORNOS", u"R_VRESTORNOS"},
               {u"R_QTDPREFRENDAS", u"R_VRPREFRENDAS"},
               {u"R_QTDPREFPROT", u"R_VRPREFPROT"},
               {u"R_QTDPGDB", u"R_VRPGDB"},
               {u"R_TOTALCX", u"R_VRTOTALCX"}}),
        {figure(u"Registros ------>   ", u"R_VRREG"), figure(u"Estornos ------->   ", u"R_VRESTORNOS"),
         figure(u"PREF. RENDAS --->   ", u"R_VRPREFRENDAS"), figure(u"PREF. PROTOC --->   ", u"R_VRPREFPROT"),
         figure(u"(PG+DB)--------->   ", u"R_VRPGDB"), figure(u"Total Caixa ---->   ", u"R_VRTOTALCX")},
        {slot(u"LblQtdEstorno", u"LblVrEstorno", u"R_VRESTORNOS"),
         slot(u"LblQtdRegistros", u"LblVrRegistros", u"R_VRREG"),
         slot(u"LblQtdTotalRec", u"LblVrTotalRec", u"R_VRPREFRENDAS"),
         slot(u"LblQtdPrefProt", u"LblVarPrefProt", u"R_VRPREFPROT"),
         slot(u"LblQtdSaidas", u"LblVrSaidas", u"R_VRPGDB"),
         slot(u"LblQtdTotalCx", u"LblVrTotalCx", u"R_VRTOTALCX")},
    };
    return layout;
}

// The two special procedures return early; CaixaResumo breaks out to the shared return, and so
// does any other enum value.
const ProcedureLayout& layoutOf(TotalsProcedure procedure)
{
    switch (procedure) {
    case TotalsProcedure::TotalDiscriminado:
        return totalDiscriminado();
    case TotalsProcedure::ResumoKvl:
        return resumoKvl();
    case TotalsProcedure::CaixaResumo:
        break;
    }
    return caixaResumo();
}

// Pads the decimal count with blanks to width columns, so 7 at width 4 fills a four-column field.
QString count(qint64 quantity, int width)
{
    return padBlanks(QString::number(quantity), width);
}

// How one medium lays out a revenue line and a sub-line; the choice of lines is the same on both.
struct RowLayout
{
    // The value is passed apart from the row because rowLines also calls this with an empty Money
    // for a revenue that has only registrations.
    std::function<QString(const SummaryRow&, Money value)> revenueLine;
    std::function<QString(const QString& label, const SummaryRow&)> subLine;
    // The label used for S rows, shorter on paper where the sub-line label column is 23 wide
    // instead of 29.
    QString registrationReversalLabel;
};

// Each row yields lines according to its movement: N gives a revenue line with its own value, E an
// Estorno sub-line, R a Registro sub-line that may be preceded by a revenue line, and S a sub-line
// with the medium's label. Any other movement yields nothing. Lines follow the order of the given
// rows.
QStringList rowLines(const QList<SummaryRow>& rows, const RowLayout& layout)
{
    QStringList lines;
    for (const SummaryRow& row : rows) {
        if (row.movement == u"N") {
            lines << layout.revenueLine(row, row.value);
        } else if (row.movement == u"E") {
            lines << layout.subLine(QStringLiteral("Estorno"), row);
        } else if (row.movement == u"R") {
            // Counts all rows of the same revenue and how many of them are N. This scan repeats
            // for each R row. Example: revenue 12 with one N row and one R row prints its revenue
            // line once, from the N row, then Registro. Revenue 15 with a single R row prints a
            // revenue line carrying an empty Money, then Registro.
            qsizetype ofRevenue = 0;
            qsizetype normal = 0;
            for (const SummaryRow& other : rows) {
                if (other.revenue == row.revenue) {
                    ++ofRevenue;
                    normal += other.movement == u"N" ? 1 : 0;
                }
            }
            // A revenue with registrations only still opens with its revenue line.
            if (ofRevenue == 1 || normal == 0)
                lines << layout.revenueLine(row, Money());
            lines << layout.subLine(QStringLiteral("Registro"), row);
        } else if (row.movement == u"S") {
            lines << layout.subLine(layout.registrationReversalLabel, row);
        }
    }
    return lines;
}

// Screen lines keep accents, give the name 20 characters, use a five-column revenue code and end
// with the movement code.
const RowLayout& screenLayout()
{
    static const RowLayout layout{
        [](const SummaryRow& row, Money value) {
            return padBlanks(QString::number(row.revenue), 5) + u' ' +
                   fixedField(row.name.left(20), u'C', 20) + u"  "_s + row.revenueType + u"  "_s +
                   count(row.quantity, 4) + u' ' + padBlanks(formatGrouped(value), 15) + u' ' +
                   padBlanks(row.shortName, 4) + u"   "_s + row.movement;
        },
        [](const QString& label, const SummaryRow& row) {
            return padBlanks(label, 29) + u"  "_s + count(row.quantity, 4) + u' ' +
                   padBlanks(formatGrouped(row.value), 15);
        },
        QStringLiteral("Estorno Registro"),
    };
    return layout;
}

// Removes accents and narrows the fields, so a revenue line with a one-letter type is
// 4+1+15+2+1+2+3+15+1+4 = 48 columns, the printer width. The movement code is left out.
const RowLayout& paperLayout()
{
    static const RowLayout layout{
        [](const SummaryRow& row, Money value) {
            return padBlanks(QString::number(row.revenue), 4) + u' ' +
                   fixedField(removeAccents(row.name.left(15)), u'C', 15) + u"  "_s + row.revenueType +
                   u"  "_s + count(row.quantity, 3) + padBlanks(formatGrouped(value), 15) + u' ' +
                   padBlanks(row.shortName, 4);
        },
        [](const QString& label, const SummaryRow& row) {
            return padBlanks(label, 23) + u"  "_s + count(row.quantity, 3) +
                   padBlanks(formatGrouped(row.value), 15);
        },
        QStringLiteral("Estorno Reg"),
    };
    return layout;
}

// Prefixed to the text of every piece that printed() builds, before the text is converted to
// Windows-1252.
const QString escape = QStringLiteral("\033a0");
const QString printedRule = QStringLiteral("------------------------------------------------");

// Marks the piece as a line so it gets CR LF when sent. A caller that needs a raw piece clears
// isLine afterwards, as summaryPrintout does for its end marker.
PrintPiece printed(const QString& text)
{
    return {toWin1252(escape + text), true};
}

// Zero-pads to at least four digits, so 7 becomes 0007; a longer code keeps all its digits.
QString fourDigits(int code)
{
    return QStringLiteral("%1").arg(code, 4, 10, QLatin1Char('0'));
}

// A figure line is the 20-character label, the count in 4 columns, three blanks and the value
// padded to 21, which makes 48. An output missing from totals prints as a default Figure, because
// BatchTotals::figure returns one.
QList<PrintPiece> printedTotals(const BatchTotals& totals)
{
    QList<PrintPiece> pieces;
    for (const PrintedTotal& line : layoutOf(totals.procedure).printed) {
        if (line.kind == PrintedTotal::Kind::Rule) {
            pieces << printed(printedRule);
        } else if (line.kind == PrintedTotal::Kind::Blank) {
            // The blank line's text is a newline, and as a line piece it also gets CR LF.
            pieces << printed(QStringLiteral("\n"));
        } else {
            const Figure f = totals.figure(line.valueOutput);
            pieces << printed(line.label + count(f.quantity, 4) + u"   "_s +
                              padBlanks(formatGrouped(f.value), 21));
        }
    }
    return pieces;
}

} // namespace

// hasOwnSummary is checked first and wins; only when it is false does itemisesCashTotals choose
// between the other two procedures.
TotalsProcedure partialSummaryTotals(const QString& orgCode)
{
    const Organization org(orgCode);
    if (org.hasOwnSummary())
        return TotalsProcedure::ResumoKvl;
    return org.itemisesCashTotals() ? TotalsProcedure::TotalDiscriminado : TotalsProcedure::CaixaResumo;
}

// Same order as partialSummaryTotals, but the second test is isClientVariant, so the partial and
// closing procedures can differ for one organization.
TotalsProcedure closingSummaryTotals(const QString& orgCode)
{
    const Organization org(orgCode);
    if (org.hasOwnSummary())
        return TotalsProcedure::ResumoKvl;
    return org.isClientVariant() ? TotalsProcedure::TotalDiscriminado : TotalsProcedure::CaixaResumo;
}

QString procedureName(TotalsProcedure procedure)
{
    return layoutOf(procedure).name;
}

QList<std::pair<QString, QString>> outputPairs(TotalsProcedure procedure)
{
    return layoutOf(procedure).outputs;
}

// The header and the empty line come only with rows, so an empty batch gives an empty list rather
// than a bare header.
QStringList summaryScreenLines(const QList<SummaryRow>& rows)
{
    if (rows.isEmpty())
        return {};
    QStringList lines{QStringLiteral("  REC DESCRIÇÃO            E/S  QTD           VALOR SIGLA MOV"),
                      QString()};
    return lines + rowLines(rows, screenLayout());
}

// Gives one PanelFigure per slot, in the layout's panel order. The quantity is a plain number and
// the value goes through formatGrouped.
QList<PanelFigure> panelFigures(const BatchTotals& totals)
{
    QList<PanelFigure> result;
    for (const PanelSlot& s : layoutOf(totals.procedure).panel) {
        const Figure f = totals.figure(s.valueOutput);
        result.append({s.quantityLabel, s.valueLabel, QString::number(f.quantity), formatGrouped(f.value)});
    }
    return result;
}

// Order on paper: title, a LOTE FECHADO line for a partial summary of a closed batch, the heading,
// an empty piece, the rows under their column header if there are any, a rule, the totals, the PIX
// line if any, a rule, then on a closing the drawer count and a rule. After that come the date and
// time from Clock, the end marker and, on a closing, the seal lines.
QList<PrintPiece> summaryPrintout(const PrintoutHeading& heading, const CashSummary& summary)
{
    const bool partial = heading.kind == SummaryKind::Partial;
    QList<PrintPiece> pieces;
    pieces << printed(partial ? QStringLiteral("*----------- RESUMO PARCIAL DO CAIXA ----------*")
                              : QStringLiteral("*--------- FECHAMENTO TOTAL DO CAIXA ----------*"));
    if (partial && heading.batchClosed)
        pieces << printed(QStringLiteral("*----------------- LOTE FECHADO ---------------*"));
    // Example: acronym ABC, desk 3 and operator 41 give ABC-<date>-0000-0003-0041-<name>; the 0000
    // field never changes.
    pieces << printed(heading.orgAcronym + u'-' + formatDate(heading.batchDate) + u"-0000-"_s +
                      fourDigits(heading.desk) + u'-' + fourDigits(heading.operatorCode) + u'-' +
                      heading.operatorName);
    pieces << printed(QStringLiteral("\n"));
    if (!summary.rows.isEmpty()) {
        pieces << printed(QStringLiteral(" COD DESCRICAO       E/S QTD          VALOR  REC"));
        for (const QString& line : rowLines(summary.rows, paperLayout()))
            pieces << printed(line);
    }
    pieces << printed(printedRule);
    pieces << printedTotals(summary.totals);
    if (summary.pix)
        pieces << printed(pixPrintoutLine(*summary.pix));
    pieces << printed(printedRule);
    if (!partial && summary.count) {
        for (const QString& line : countPrintoutLines(*summary.count))
            pieces << printed(line);
        pieces << printed(printedRule);
    }
    pieces << printed(QStringLiteral("*------ Data: ") + formatDate(Clock::today()) +
                      QStringLiteral("  Hora: ") + formatTime(Clock::time()) + QStringLiteral(" ------*"));
    // The end marker carries its own newline and has isLine cleared, so it is written raw and
    // flushed instead of getting CR LF. The seal lines after it are ordinary lines.
    PrintPiece last = printed(partial ? QStringLiteral("*------------ FIM DO RESUMO PARCIAL -----------*\n")
                                      : QStringLiteral("*---------- FIM DO FECHAMENTO TOTAL -----------*\n"));
    last.isLine = false;
    pieces << last;
    if (!partial && summary.seal)
        for (const QString& line : sealPrintoutLines(*summary.seal))
            pieces << printed(line);
    return pieces;
}

// Label 20, count 4, three blanks and value 21 give the same 48-column shape as the figure lines
// of printedTotals.
QString pixPrintoutLine(const Figure& pix)
{
    return QStringLiteral("PIX (em conta) ->   ") + count(pix.quantity, 4) + u"   "_s +
           padBlanks(formatGrouped(pix.value), 21);
}

// The first two lines are always present. The fingerprint adds two lines only when it is
// non-empty, the checkpoint line appears only for a positive number, and the treasury line is cut
// to 48 characters.
QStringList sealPrintoutLines(const PrintedSeal& seal)
{
    QStringList lines{QStringLiteral("Selo do Lote --->   ") + padBlanks(seal.batchHead, 28),
                      QStringLiteral("Total Perpetuo ->   ") + padBlanks(formatGrouped(seal.perpetualTotal), 28)};
    if (!seal.fingerprint.isEmpty())
        lines << QStringLiteral("Chave da Estacao (impressao digital):") << padBlanks(seal.fingerprint, 48);
    if (seal.checkpointNumber > 0)
        lines << QStringLiteral("Marco Global --->   ") +
                     padBlanks(QString::number(seal.checkpointNumber) + u' ' + seal.checkpointHead, 28);
    if (!seal.treasury.isEmpty())
        lines << seal.treasury.left(48);
    return lines;
}

// Line pieces get CR LF appended and other pieces go as they are, matching what sendPrintout sends
// piece by piece.
QByteArray printoutBytes(const QList<PrintPiece>& pieces)
{
    QByteArray bytes;
    for (const PrintPiece& piece : pieces)
        bytes += piece.isLine ? piece.bytes + "\r\n" : piece.bytes;
    return bytes;
}

// Lines go through writeLine, while a raw piece is written and flushed at once. The job is closed
// only after the last piece.
void sendPrintout(PrintJob& job, const QList<PrintPiece>& pieces)
{
    for (const PrintPiece& piece : pieces) {
        if (piece.isLine) {
            job.writeLine(piece.bytes);
        } else {
            job.write(piece.bytes);
            job.flush();
        }
    }
    job.close();
}

// The printout is built at call time, so its date line shows when printing was asked for.
void printSummary(const PrinterPortMap& ports, const QString& port, const PrintoutHeading& heading,
                  const CashSummary& summary)
{
    PrintJob job(ports, port);
    sendPrintout(job, summaryPrintout(heading, summary));
}

} // namespace orv::closing
