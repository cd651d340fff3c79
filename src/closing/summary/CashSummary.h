#pragma once

#include "closing/summary/DrawerCount.h"
#include "common/Money.h"
#include "data/BatchKey.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace orv {
class PrintJob;
class PrinterPortMap;
} // namespace orv

namespace orv::closing {

using orv::BatchKey;

// One CAIXA_RESUMO_LANCTOS row of the batch with its revenue's name, short name and type.
struct SummaryRow
{
    int revenue = 0;       // car_receita
    int movementOrder = 0; // car_seq_mov
    QString movement;      // car_movimento: N, E, R or S
    qint64 quantity = 0;   // car_qtdade
    Money value;           // car_valor
    QString name;          // cr_nome
    QString shortName;     // cr_sigla
    QString revenueType;   // cr_tipo: E income, S outflow
};

// The stored procedure that gives a batch's totals.
enum class TotalsProcedure
{
    CaixaResumo,
    TotalDiscriminado,
    ResumoKvl
};

// F11 on the entry screens: the client-variant summary of organization 3248 uses RESUMO_KVL; the base
// summary window uses TOTAL_DISCRIMINADO for 0392 and CAIXA_RESUMO for everyone else.
TotalsProcedure partialSummaryTotals(const QString& orgCode);
// Alt+F12: 3248 prints RESUMO_KVL, the other client-variant organizations 0392 and 0777 print
// TOTAL_DISCRIMINADO, the standard screen CAIXA_RESUMO.
TotalsProcedure closingSummaryTotals(const QString& orgCode);

// The procedure's name in the database.
QString procedureName(TotalsProcedure procedure);

// A quantity and an amount of one output pair of a totals procedure.
struct Figure
{
    qint64 quantity = 0;
    Money value;
    bool operator==(const Figure&) const = default;
};

// The outputs of one totals procedure, keyed by the name of the pair's value output ("R_VRCAIXA").
struct BatchTotals
{
    TotalsProcedure procedure = TotalsProcedure::CaixaResumo;
    QHash<QString, Figure> figures;

    Figure figure(const QString& valueOutput) const { return figures.value(valueOutput); }
};

// The output pairs of a procedure, quantity name then value name, in the procedure's order.
QList<std::pair<QString, QString>> outputPairs(TotalsProcedure procedure);

// The journal's seal of a closing: the closing printout ends with it.
struct PrintedSeal
{
    QString batchHead;    // the batch chain's head, 16 hex digits
    Money perpetualTotal; // the desk's
    QString fingerprint;  // the station key's, printed once; empty otherwise
    int checkpointNumber = 0; // the closing's checkpoint: global event number, 0 when none
    QString checkpointHead;   // its hash's first 16 hex digits
    QString treasury;         // the treasury's line: its fingerprint, or that the station is not certified
};

// What the summary reads for one batch.
struct CashSummary
{
    QList<SummaryRow> rows;
    BatchTotals totals;
    // What the batch took by PIX (its receipts not reversed): money in the treasury's account, never in the
    // drawer. None when the batch took nothing by PIX, and then nothing of it is shown or printed.
    std::optional<Figure> pix;
    // The drawer counted at this closing: printed after the totals of the closing printout only.
    std::optional<DrawerCount> count;
    // Closing printout only: its last lines (none on a database without the journal).
    std::optional<PrintedSeal> seal;
};

// The PIX line printed after the totals, 48 characters like them.
QString pixPrintoutLine(const Figure& pix);

// The lines that end a closing printout: the head, the perpetual total, the key's fingerprint if any, the
// checkpoint (what an auditor holding the slip gives `verify`) and the treasury's line.
QStringList sealPrintoutLines(const PrintedSeal& seal);

// The lines of the summary box: header, an empty line, then each row's lines; nothing when the batch has
// no summary rows.
QStringList summaryScreenLines(const QList<SummaryRow>& rows);

// One figure of the totals panel: the objectNames of its quantity and value labels and their texts.
struct PanelFigure
{
    QString quantityLabel;
    QString valueLabel;
    QString quantityText; // plain integer
    QString valueText;    // ",#0.00"
};
QList<PanelFigure> panelFigures(const BatchTotals& totals);

enum class SummaryKind
{
    Partial, // F11, Imprimir
    Closing  // Alt+F12, after the batch was marked closed
};

// What the printout says about the batch besides its rows and totals.
struct PrintoutHeading
{
    SummaryKind kind = SummaryKind::Partial;
    bool batchClosed = false; // partial summary of a batch whose clo_situacao is 'F'
    QString orgAcronym;
    QDate batchDate;
    int desk = 0;
    int operatorCode = 0;
    QString operatorName; // as the entry screen shows it
};

// One piece of a printout: a line (CR LF added when sent) or the raw last piece, flushed.
struct PrintPiece
{
    QByteArray bytes;
    bool isLine = true;
};

// The 48-column receipt-printer text of the summary, dated from the clock.
QList<PrintPiece> summaryPrintout(const PrintoutHeading& heading, const CashSummary& summary);
// The bytes the printer receives.
QByteArray printoutBytes(const QList<PrintPiece>& pieces);
// Writes the pieces in order into an open print job and closes it; a printer failure (PrinterError) stops
// the printout at the failing piece.
void sendPrintout(PrintJob& job, const QList<PrintPiece>& pieces);
// The summary as one print job on the station's receipt-printer port.
void printSummary(const PrinterPortMap& ports, const QString& port, const PrintoutHeading& heading,
                  const CashSummary& summary);

} // namespace orv::closing
