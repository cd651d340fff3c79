#pragma once

// What the report templates share: the company heading, the batch row and its block, the page footer and
// the statements' outcome.

#include "data/BatchKey.h"
#include "data/Database.h"
#include "reports/engine/ReportEngine.h"

#include <QImage>
#include <QString>

#include <optional>
#include <span>

namespace orv::reports {

// How producing a report ended. Each window shows the message of its own outcome.
enum class Outcome
{
    Prepared,
    NoBatch,      // "Nenhum lote encontrado."
    NoRows,       // the report's own "nothing found" message
    NoCompany     // the report needs the organization row and there is none
};

struct ReportResult
{
    Outcome outcome = Outcome::Prepared;
    QString title; // the report's title, also the PDF's document title
    PreparedReport prepared;
};

inline const QString msgNenhumLote = QStringLiteral("Nenhum lote encontrado.");
inline const QString msgNenhumRegistro = QStringLiteral("Nenhum registro encontrado.");

// The organization's heading, from CONTROLE row 1. A logo path that names no file gives no picture.
struct CompanyHeading
{
    bool found = false;
    QString logoPath; // `Logotipo`: empty unless the file exists
    QImage logo;
    QString razao;
    QString endereco;
    QString cidade;
    QString uf;
    QString cep; // `CEP` as the template shows it: "12345-678"; blank when the column was empty
};
CompanyHeading readCompanyHeading(Database& db, bool withLogo = true);

// The batch row with the names of its cash desk and operator; nullopt when there is no such batch.
std::optional<Row> readBatch(Database& db, const BatchKey& key);

// A date as the templates print it: empty when the column is null.
QString dateText(const QDate& date);

// Fonts of the templates.
TextStyle plain(double points = 8);

// A desk's or an operator's code as the lists print it: "007".
QString threeDigits(int code);

// Layout pieces, in millimetres from the band's top; each returns the height it used.
double addCompanyHeading(Band& band, const CompanyHeading& company, QSizeF logoMm, double widthMm);
// From y: a rule, then the title and the subtitle under it centred in bold italic. Returns where what
// follows goes.
double addListTitle(Band& band, double y, const QString& title, const QString& subtitle, double widthMm);
// The top of a period's list: the company, then the list title with "Período: from a to".
double addPeriodTitle(Band& band, const CompanyHeading& company, const QString& title, const QDate& from,
                      const QDate& to, double widthMm);
// A bar across the page with a line above and below.
double addTitleBar(Band& band, double y, const QString& title, const TextStyle& style, const QColor& background,
                   double widthMm);
// "Caixa:", "Abertura:", "Situação:" over "Operador:", "Fechamento:", values bold; the state text
// "Aberto" green or "Fechado" red.
double addBatchBlock(Band& band, double y, const Row& batch);
// A column of a list, in millimetres from the band's left.
struct ListColumn
{
    double x;
    double w;
    Qt::Alignment align;
};
// The captions over a list's columns, each aligned as its column, and a rule below them.
double addColumnCaptions(Band& band, double y, std::span<const ListColumn> columns,
                         std::span<const QString> captions, const TextStyle& style, double widthMm);
// One cell of a list line (4.5 mm high), aligned as its column.
void paintCell(Canvas& c, const ListColumn& column, const QString& text, const TextStyle& style);
// A cell whose text breaks within its column: the height of the line that holds it (4.5 mm for one line of
// text), and the cell painted with its first line where a one-line cell's stands.
double wrappedCellHeight(const ListColumn& column, const QString& text, const TextStyle& style);
void paintWrappedCell(Canvas& c, const ListColumn& column, const QString& text, const TextStyle& style);
// A rule, "Sistema de Orvalis - ORV" at the left and `right` (an expression) at the right.
Band pageFooter(double widthMm, const QString& right);
// One line of a heading text and a rule below it.
Band simplePageHeader(double widthMm, const QString& caption);

inline const QString pageOfPages = QStringLiteral("[Date] - [Time] - Página [Page#] de [TotalPages#]");
inline const QString shortPageOfPages = QStringLiteral("Pág. [Page#]/[TotalPages#]");

inline const QColor stripeColour{0xF0, 0xF0, 0xF0};

} // namespace orv::reports
