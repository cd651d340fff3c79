/*
 * Builds the pieces the report templates share, on top of the band engine. It reads the company
 * heading from the controle table, and it reads a batch row joined with the names of its desk and
 * operator. It adds headings, titles, batch blocks, column captions, cells and page bands to a
 * Band or a Canvas. Most layout helpers take a y in millimetres and return the height they used
 * from it; addListTitle and addPeriodTitle instead return the y where what follows goes. The two
 * wrapped-cell functions share cellPadding and wrappedCellStyle, so a record sized with
 * wrappedCellHeight is painted to exactly that height by paintWrappedCell.
 */
#include "reports/catalog/ReportParts.h"

#include "common/Format.h"
#include "common/U_Funcoes.h"

#include <QFileInfo>

namespace orv::reports {

CompanyHeading readCompanyHeading(Database& db, bool withLogo)
{
    CompanyHeading company;
    // Only the row with code 1 is read; when it is missing the heading comes back empty with found
    // still false.
    const std::optional<Row> row = db.queryOne(
        QStringLiteral("SELECT ct_codigo, ct_razao, ct_ender, ct_cidade, ct_uf, ct_cep, ct_logotipo FROM controle "
                       "WHERE ct_codigo = 1"));
    if (!row)
        return company;
    company.found = true;
    const QString logo = row->toString(u"ct_logotipo");
    // The logo is loaded only when asked for and when the path names an existing file; otherwise
    // logoPath stays empty and logo null, and addCompanyHeading draws no picture.
    if (withLogo && !logo.isEmpty() && QFileInfo(logo).isFile()) {
        company.logoPath = logo;
        company.logo = QImage(logo);
    }
    company.razao = row->toString(u"ct_razao");
    company.endereco = row->toString(u"ct_ender");
    company.cidade = row->toString(u"ct_cidade");
    company.uf = row->toString(u"ct_uf");
    company.cep = formatPostalCode(row->toString(u"ct_cep"));
    if (company.cep == u"-") // the template blanks an empty postal code
        company.cep.clear();
    return company;
}

std::optional<Row> readBatch(Database& db, const BatchKey& key)
{
    // The batch must match desk, operator and date together, and the joins add the bco_nome and
    // ope_nome that addBatchBlock prints; a batch whose desk or operator has no row in bancos or
    // operadores is not returned.
    return db.queryOne(
        QStringLiteral("SELECT clo.*, bc.bco_codigo, bc.bco_nome, ope.ope_codigo, ope.ope_nome FROM caixa_lotes clo, "
                       "bancos bc, operadores ope WHERE \n"
                       "clo.clo_caixa = :p_caixa AND clo.clo_operador = :p_operador AND clo.clo_caixa = "
                       "bc.bco_codigo AND clo.clo_operador = ope.ope_codigo AND clo.clo_data = :p_data"),
        {{"p_caixa", key.desk}, {"p_operador", key.operatorCode}, {"p_data", key.date}});
}

QString dateText(const QDate& date)
{
    // A null date column gives an invalid QDate and so an empty string, which the trimmed joins in
    // addBatchBlock then drop.
    return date.isValid() ? formatDate(date) : QString();
}

TextStyle plain(double points)
{
    TextStyle style;
    style.pointSize = points;
    return style;
}

double addCompanyHeading(Band& band, const CompanyHeading& company, QSizeF logoMm, double widthMm)
{
    if (!company.logo.isNull())
        band.picture(QRectF(QPointF(0, 0), logoMm), company.logo);
    // The text column depends on the reserved logo width, not on whether a logo loaded;
    // addPeriodTitle passes {0, 0}, so its heading starts at the left edge and takes the full
    // width.
    const double x = logoMm.width() > 0 ? logoMm.width() + 2 : 0;
    const double w = widthMm - x;
    const TextStyle nameStyle = plain(12).withBold().withWrap().withAlign(Qt::AlignLeft | Qt::AlignTop);
    // The wrapped name's measured height pushes the lines below it down; e.g. a 10 mm name puts
    // the address at 10.5 and the city line at 15, returning max(19.5, logo height) + 1.5 = 21 for
    // a short logo.
    const double nameHeight = textHeight(company.razao, nameStyle, w);
    band.text(QRectF(x, 0, w, nameHeight), company.razao, nameStyle);
    double y = nameHeight + 0.5;
    band.text(QRectF(x, y, w, 4.5), company.endereco, plain(9));
    y += 4.5;
    band.text(QRectF(x, y, 60, 4.5), company.cidade, plain(9));
    band.text(QRectF(x + 61, y, 8, 4.5), company.uf, plain(9));
    band.text(QRectF(x + 70, y, 25, 4.5), company.cep, plain(9));
    y += 4.5;
    return std::max(y, logoMm.height()) + 1.5;
}

double addColumnCaptions(Band& band, double y, std::span<const ListColumn> columns,
                         std::span<const QString> captions, const TextStyle& style, double widthMm)
{
    // Captions drive the loop, so columns must have at least as many entries as captions; the rule
    // sits 0.5 mm under the 5 mm caption row and 1 mm is left below it.
    for (size_t i = 0; i < captions.size(); ++i)
        band.text(QRectF(columns[i].x, y, columns[i].w, 5), captions[i], style.withAlign(columns[i].align));
    band.rule(QLineF(0, y + 5.5, widthMm, y + 5.5));
    return 6.5;
}

void paintCell(Canvas& c, const ListColumn& column, const QString& text, const TextStyle& style)
{
    // The cell is drawn at y 0 because the canvas origin is already at the record's top; its 4.5
    // mm matches listLineHeight.
    c.text(QRectF(column.x, 0, column.w, 4.5), text, style.withAlign(column.align));
}

namespace {

constexpr double listLineHeight = 4.5;

// The blank above the first line of a one-line cell, kept above a wrapped one.
double cellPadding(const TextStyle& style, double widthMm)
{
    // Half of what a one-line "X" leaves free in a 4.5 mm line, never negative; e.g. if "X"
    // measures 3.5 mm the padding is 0.5 mm.
    return std::max(0.0, (listLineHeight - textHeight(QStringLiteral("X"), style, widthMm)) / 2);
}

TextStyle wrappedCellStyle(const ListColumn& column, const TextStyle& style)
{
    // Keeps the column's horizontal alignment but forces top alignment, so wrapped lines start at
    // the padding instead of centring.
    return style.withWrap().withAlign((column.align & Qt::AlignHorizontal_Mask) | Qt::AlignTop);
}

} // namespace

double wrappedCellHeight(const ListColumn& column, const QString& text, const TextStyle& style)
{
    const TextStyle wrapped = wrappedCellStyle(column, style);
    const double padding = cellPadding(wrapped, column.w);
    // Never less than one list line; e.g. text measuring 7 mm with 0.5 mm padding gives 8 mm.
    return std::max(listLineHeight, textHeight(text, wrapped, column.w) + 2 * padding);
}

void paintWrappedCell(Canvas& c, const ListColumn& column, const QString& text, const TextStyle& style)
{
    const TextStyle wrapped = wrappedCellStyle(column, style);
    const double padding = cellPadding(wrapped, column.w);
    // The rectangle starts at the padding and is the full cell height less the padding above and
    // below.
    c.text(QRectF(column.x, padding, column.w, wrappedCellHeight(column, text, style) - 2 * padding), text,
           wrapped);
}

QString threeDigits(int code)
{
    // Pads with zeros to three digits without truncating: 7 gives "007", 1234 stays "1234".
    return QString::number(code).rightJustified(3, u'0');
}

double addListTitle(Band& band, double y, const QString& title, const QString& subtitle, double widthMm)
{
    const TextStyle titleStyle = plain(11).withBold().withItalic().withAlign(Qt::AlignCenter);
    // The rule sits at y and the 6 mm title 0.5 mm below it, then a 5.5 mm subtitle at 9 pt, so
    // the result is y + 12.
    band.rule(QLineF(0, y, widthMm, y), RuleStyle::Solid, 0.3);
    band.text(QRectF(0, y + 0.5, widthMm, 6), title, titleStyle);
    y += 6.5;
    band.text(QRectF(0, y, widthMm, 5.5), subtitle, titleStyle.withSize(9));
    return y + 5.5;
}

double addPeriodTitle(Band& band, const CompanyHeading& company, const QString& title, const QDate& from,
                      const QDate& to, double widthMm)
{
    // The heading is drawn from the band's top, and the height it returns becomes the y of the
    // title.
    return addListTitle(band, addCompanyHeading(band, company, {0, 0}, widthMm), title,
                        QStringLiteral("Período: ") + formatDate(from) + QStringLiteral(" a ") + formatDate(to),
                        widthMm);
}

double addTitleBar(Band& band, double y, const QString& title, const TextStyle& style, const QColor& background,
                   double widthMm)
{
    const double h = 7;
    // The background fills the whole 7 mm bar behind the centred title; the result 8.5 leaves 1.5
    // mm under the lower rule.
    band.text(QRectF(0, y, widthMm, h), title, style.withBackground(background).withAlign(Qt::AlignCenter));
    band.rule(QLineF(0, y, widthMm, y), RuleStyle::Solid, 0.3);
    band.rule(QLineF(0, y + h, widthMm, y + h), RuleStyle::Solid, 0.3);
    return h + 1.5;
}

double addBatchBlock(Band& band, double y, const Row& batch)
{
    const TextStyle label = plain(9);
    const TextStyle value = plain(9).withBold();
    const double h = 5;
    // Only "A" counts as open; any other value, empty included, prints "Fechado".
    const bool open = batch.toString(u"clo_situacao") == u"A";
    const QString opening = dateText(batch.toDate(u"clo_data")) + u' ' + batch.toString(u"clo_hora");
    // Trimmed so that a batch without a closing date and time prints nothing rather than a lone
    // space.
    const QString closing =
        (dateText(batch.toDate(u"clo_data_fecha")) + u' ' + batch.toString(u"clo_hora_fecha")).trimmed();

    band.text(QRectF(0, y, 17, h), QStringLiteral("Caixa:"), label);
    band.text(QRectF(17, y, 68, h), batch.toString(u"bco_nome"), value);
    band.text(QRectF(86, y, 20, h), QStringLiteral("Abertura:"), label);
    band.text(QRectF(106, y, 40, h), opening.trimmed(), value);
    band.text(QRectF(147, y, 17, h), QStringLiteral("Situação:"), label);
    band.text(QRectF(164, y, 26, h), open ? QStringLiteral("Aberto") : QStringLiteral("Fechado"),
              value.withColour(open ? QColor(0, 128, 0) : QColor(Qt::red)));
    y += h;
    band.text(QRectF(0, y, 17, h), QStringLiteral("Operador:"), label);
    band.text(QRectF(17, y, 68, h), batch.toString(u"ope_nome"), value);
    band.text(QRectF(86, y, 20, h), QStringLiteral("Fechamento:"), label);
    band.text(QRectF(106, y, 40, h), closing, value);
    // Two 5 mm lines plus 1 mm of space, 11 mm in all.
    return 2 * h + 1;
}

Band pageFooter(double widthMm, const QString& right)
{
    Band band(6);
    band.rule(QLineF(0, 0.5, widthMm, 0.5));
    band.text(QRectF(0, 1, 80, 4.5), QStringLiteral("Sistema de Orvalis - ORV"), plain(7));
    // Added as an expression so that placeholders in `right` are filled in on each page; the 110
    // mm box ends at the right edge.
    band.expression(QRectF(widthMm - 110, 1, 110, 4.5), right, plain(7).withAlign(Qt::AlignRight | Qt::AlignVCenter));
    return band;
}

Band simplePageHeader(double widthMm, const QString& caption)
{
    // 7 mm high: the 5.5 mm caption, then the rule at 6 mm.
    Band band(7);
    band.text(QRectF(0, 0, widthMm, 5.5), caption, plain(10).withBold().withItalic());
    band.rule(QLineF(0, 6, widthMm, 6));
    return band;
}

} // namespace orv::reports
