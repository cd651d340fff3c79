#pragma once

// The band engine of the reports: a report is a page format and a few bands laid out in millimetres,
// painted with QPainter onto a QPdfWriter. The PDF it writes is the prepared report: what the preview shows,
// what is printed, saved, loaded and exported. Qt Gui only; no widget.

#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QLineF>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <vector>

class QIODevice;
class QPainter;

namespace orv::reports {

struct PageFormat
{
    QSizeF sizeMm{210, 297}; // A4 portrait
    QMarginsF marginsMm{10, 10, 10, 10};
    double printableWidth() const { return sizeMm.width() - marginsMm.left() - marginsMm.right(); }
};

enum class RuleStyle
{
    Solid,
    DashDot
};

struct TextStyle
{
    double pointSize = 8;
    bool bold = false;
    bool italic = false;
    QColor colour = Qt::black;
    QColor background; // invalid: none
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    bool wrap = false; // breaks at word ends and grows downwards (measure with textHeight)

    TextStyle withBold(bool on = true) const;
    TextStyle withItalic(bool on = true) const;
    TextStyle withSize(double points) const;
    TextStyle withColour(QColor c) const;
    TextStyle withBackground(QColor c) const;
    TextStyle withAlign(Qt::Alignment a) const;
    TextStyle withWrap(bool on = true) const;
};

// The report's font: Arial (metric-compatible substitutes where it is not installed).
QString reportFontFamily();

// Where a band's objects are painted; the data band paints each record straight onto it.
class Canvas
{
public:
    // The text exactly as given: a value is never read as an expression.
    virtual void text(const QRectF& mm, const QString& text, const TextStyle& style) = 0;
    virtual void rule(const QLineF& mm, RuleStyle style = RuleStyle::Solid, double widthMm = 0.2) = 0;
    virtual void fill(const QRectF& mm, const QColor& colour) = 0;
    // Scaled into the rectangle keeping its proportions; a null image paints nothing.
    virtual void picture(const QRectF& mm, const QImage& image) = 0;

protected:
    ~Canvas() = default;
};

// A band of fixed objects. A text added with expression() may hold the built-in values [Date], [Time],
// [Page#] and [TotalPages#], replaced when the page is painted.
class Band
{
public:
    explicit Band(double heightMm = 0) : m_height(heightMm) {}
    double height() const { return m_height; }
    void setHeight(double mm) { m_height = mm; }
    bool isEmpty() const { return m_objects.empty() && m_height <= 0; }

    Band& text(const QRectF& mm, const QString& text, const TextStyle& style);
    // A text that breaks at word ends within the rectangle's width and takes the height its lines need, at
    // least the rectangle's; the band grows by what it takes beyond the rectangle. Returns the height taken,
    // from which the caller places what comes below.
    double wrappedText(const QRectF& mm, const QString& text, const TextStyle& style);
    Band& expression(const QRectF& mm, const QString& text, const TextStyle& style);
    Band& rule(const QLineF& mm, RuleStyle style = RuleStyle::Solid, double widthMm = 0.2);
    Band& fill(const QRectF& mm, const QColor& colour);
    Band& picture(const QRectF& mm, const QImage& image);

    struct BuiltIns
    {
        QString date;
        QString time;
        int page = 0;
        int totalPages = 0;
    };
    void paint(Canvas& canvas, const BuiltIns& values) const;

private:
    struct Object
    {
        enum Kind
        {
            Text,
            Expression,
            Rule,
            Fill,
            Picture
        } kind;
        QRectF rect;
        QString text;
        TextStyle style;
        QLineF line;
        RuleStyle rule = RuleStyle::Solid;
        double width = 0;
        QColor colour;
        QImage image;
    };
    double m_height;
    std::vector<Object> m_objects;
};

// One band per record. `paint` draws record `index` (from 0); `line` is [Line#] (from 1). Every record is
// `heightMm` high unless `heightOf` gives its own height (a record with a wrapped text grows).
struct DataBand
{
    double heightMm = 0;
    qsizetype count = 0;
    std::function<void(qsizetype index, int line, Canvas& canvas)> paint;
    std::function<double(qsizetype index)> heightOf = {};

    double recordHeight(qsizetype index) const { return heightOf ? heightOf(index) : heightMm; }
};

// The bands of a report, top to bottom. The title band opens the first page; the page header opens every
// other page; the data bands follow; then the bands after the data (footers, summary), each kept whole on
// one page; the page footer closes every page at its bottom margin.
struct ReportDefinition
{
    QString title; // the PDF's document title
    PageFormat page;
    Band reportTitle;
    Band pageHeader;
    DataBand data;
    std::vector<Band> afterData;
    Band pageFooter;
};

// Paints the report as PDF into `out` (open for writing); `now` gives [Date] and [Time]. Returns the number
// of pages.
int renderPdf(const ReportDefinition& report, QIODevice& out, const QDateTime& now);

struct PreparedReport
{
    QByteArray pdf;
    int pageCount = 0;
};
PreparedReport prepare(const ReportDefinition& report, const QDateTime& now);

// The height in millimetres a wrapped text takes in the given width.
double textHeight(const QString& text, const TextStyle& style, double widthMm);

} // namespace orv::reports
