/*
 * Turns a ReportDefinition into a PDF. layOut walks the bands in page order and reports each
 * placement through two callbacks. renderPdf runs it twice: first with empty callbacks just to
 * count the pages so that [TotalPages#] is known, then to paint through PainterCanvas.
 * PainterCanvas scales millimetres to device units of a 600 dpi QPdfWriter, offset by an origin
 * set before each band. Band keeps its objects in the order added and replays them on paint,
 * expanding expression texts then. textHeight measures at the same resolution with the same wrap
 * option the painter uses, so heights computed while building bands match what is painted.
 */
#include "reports/engine/ReportEngine.h"

#include "common/Format.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>
#include <QTextOption>

#include <cmath>

namespace orv::reports {

namespace {

// Device units of the PDF: fine enough that rounding never shows, coarse enough to keep numbers small.
constexpr int resolutionDpi = 600;
// About 23.62 units per millimetre, so a 210 mm page is roughly 4961 units wide.
constexpr double unitsPerMm = resolutionDpi / 25.4;
// A band that ends within this of the bottom still fits: layouts in millimetres add up with float noise.
constexpr double fitTolerance = 0.001;

QFont reportFont(const TextStyle& style)
{
    QFont font(reportFontFamily());
    font.setPointSizeF(style.pointSize);
    font.setBold(style.bold);
    font.setItalic(style.italic);
    return font;
}

int textFlags(const TextStyle& style)
{
    // Unwrapped text is drawn as a single line, so line breaks in it do not add lines.
    return int(style.align) | (style.wrap ? Qt::TextWordWrap : Qt::TextSingleLine);
}

// Lines broken at word ends, and inside a word only where one word is wider than the line.
QTextOption wrapOption(const TextStyle& style)
{
    QTextOption option(style.align);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

QRectF toDevice(const QRectF& mm, QPointF originMm)
{
    // The origin is added before scaling; e.g. origin x 10 and rect x 5 place the text at 15 mm,
    // about 354 units.
    return {(originMm.x() + mm.x()) * unitsPerMm, (originMm.y() + mm.y()) * unitsPerMm,
            mm.width() * unitsPerMm, mm.height() * unitsPerMm};
}

class PainterCanvas final : public Canvas
{
public:
    explicit PainterCanvas(QPainter& painter) : m_painter(painter) {}

    void setOrigin(QPointF mm) { m_origin = mm; }

    void text(const QRectF& mm, const QString& text, const TextStyle& style) override
    {
        const QRectF r = toDevice(mm, m_origin);
        // The background is filled even for empty text, so an empty title bar still shows its
        // colour.
        if (style.background.isValid())
            m_painter.fillRect(r, style.background);
        if (text.isEmpty())
            return;
        useFont(style);
        usePen(QPen(style.colour), style.colour.rgba(), 0);
        if (style.wrap)
            m_painter.drawText(r, text, wrapOption(style));
        else
            m_painter.drawText(r, textFlags(style), text);
    }

    void rule(const QLineF& mm, RuleStyle style, double widthMm) override
    {
        // A rule's width becomes a device-unit pen; kinds 1 and 2 differ from text's 0, so
        // switching between text and rules always resets the pen.
        QPen pen(Qt::black, widthMm * unitsPerMm, style == RuleStyle::DashDot ? Qt::DashDotLine : Qt::SolidLine);
        usePen(pen, QColor(Qt::black).rgba(), style == RuleStyle::DashDot ? 2 : 1, widthMm);
        const QPointF o = m_origin * unitsPerMm;
        m_painter.drawLine(QLineF(o + mm.p1() * unitsPerMm, o + mm.p2() * unitsPerMm));
    }

    void fill(const QRectF& mm, const QColor& colour) override
    {
        m_painter.fillRect(toDevice(mm, m_origin), colour);
    }

    void picture(const QRectF& mm, const QImage& image) override
    {
        if (image.isNull())
            return;
        const QRectF box = toDevice(mm, m_origin);
        QSizeF size = image.size();
        // Scaled to fit inside the box and anchored at its top-left; e.g. a 200×100 image in a
        // 40×40 box is drawn 40×20.
        size.scale(box.size(), Qt::KeepAspectRatio);
        m_painter.drawImage(QRectF(box.topLeft(), size), image);
    }

private:
    // The font and pen change only when the style does: most records paint in one or two styles.
    void useFont(const TextStyle& style)
    {
        // Packs the size in hundredths of a point, times 4, plus bits for bold and italic; e.g. 9
        // pt bold gives 900 × 4 + 2 = 3602.
        const int key = int(std::lround(style.pointSize * 100)) * 4 + (style.bold ? 2 : 0) + (style.italic ? 1 : 0);
        if (key == m_fontKey)
            return;
        m_fontKey = key;
        // A linear search of the fonts built so far, so each distinct style builds its QFont once
        // per canvas.
        for (const auto& [k, font] : m_fonts) {
            if (k == key) {
                m_painter.setFont(font);
                return;
            }
        }
        m_fonts.emplace_back(key, reportFont(style));
        m_painter.setFont(m_fonts.back().second);
    }

    void usePen(const QPen& pen, QRgb colour, int kind, double width = 0)
    {
        // Compares colour, kind and width instead of the QPen itself; the -1 starting kind and
        // width make the first call always set the pen.
        if (colour == m_penColour && kind == m_penKind && width == m_penWidth)
            return;
        m_penColour = colour;
        m_penKind = kind;
        m_penWidth = width;
        m_painter.setPen(pen);
    }

    QPainter& m_painter;
    QPointF m_origin;
    std::vector<std::pair<int, QFont>> m_fonts;
    int m_fontKey = -1;
    QRgb m_penColour = 0;
    int m_penKind = -1; // 0 text, 1 solid rule, 2 dash-dot rule
    double m_penWidth = -1;
};

QString expand(QString text, const Band::BuiltIns& values)
{
    // Each placeholder is replaced wherever it occurs; any other bracketed text is left as
    // written.
    text.replace(QLatin1String("[Date]"), values.date);
    text.replace(QLatin1String("[Time]"), values.time);
    text.replace(QLatin1String("[Page#]"), QString::number(values.page));
    text.replace(QLatin1String("[TotalPages#]"), QString::number(values.totalPages));
    return text;
}

// Lays the bands out page by page and hands each placement to `place` (band or record, page, top in mm);
// `pageDone` closes a page. Returns the number of pages.
template <typename Place, typename PageDone>
int layOut(const ReportDefinition& report, Place&& place, PageDone&& pageDone)
{
    const PageFormat& page = report.page;
    const double top = page.marginsMm.top();
    // Body bands must end above where the page footer starts.
    const double bottom = page.sizeMm.height() - page.marginsMm.bottom() - report.pageFooter.height();
    int pageNumber = 1;
    double y = top;
    double bodyTop = top; // below the title or header: a band that does not fit even there is not moved on

    // The title is placed with record -1 on page 1; a title band of height 0 leaves the data
    // starting at the top margin.
    place(&report.reportTitle, -1, pageNumber, y);
    y += report.reportTitle.height();
    bodyTop = y;

    const auto makeRoom = [&](double height) {
        // A band that already starts at the top of the body is placed even when it overflows, so a
        // band taller than the page cannot open endless empty pages.
        if (y + height <= bottom + fitTolerance || y <= bodyTop + fitTolerance)
            return;
        pageDone(pageNumber);
        ++pageNumber;
        y = top;
        // The page header opens every page after the first, never the first.
        place(&report.pageHeader, -1, pageNumber, y);
        y += report.pageHeader.height();
        bodyTop = y;
    };

    const DataBand& data = report.data;
    for (qsizetype i = 0; i < data.count; ++i) {
        const double height = data.recordHeight(i);
        // Records and after-data bands are never split; e.g. on A4 with 10 mm margins and a 6 mm
        // footer, bottom is 281, and a 4.5 mm record at y 278 would end at 282.5, so it moves to
        // the next page.
        makeRoom(height);
        place(nullptr, i, pageNumber, y);
        y += height;
    }
    for (const Band& band : report.afterData) {
        makeRoom(band.height());
        place(&band, -1, pageNumber, y);
        y += band.height();
    }
    // The last page is closed after everything, so a report with no records still has one page.
    pageDone(pageNumber);
    return pageNumber;
}

} // namespace

TextStyle TextStyle::withBold(bool on) const
{
    TextStyle s = *this;
    s.bold = on;
    return s;
}
TextStyle TextStyle::withItalic(bool on) const
{
    TextStyle s = *this;
    s.italic = on;
    return s;
}
TextStyle TextStyle::withSize(double points) const
{
    TextStyle s = *this;
    s.pointSize = points;
    return s;
}
TextStyle TextStyle::withColour(QColor c) const
{
    TextStyle s = *this;
    s.colour = c;
    return s;
}
TextStyle TextStyle::withBackground(QColor c) const
{
    TextStyle s = *this;
    s.background = c;
    return s;
}
TextStyle TextStyle::withAlign(Qt::Alignment a) const
{
    TextStyle s = *this;
    s.align = a;
    return s;
}
TextStyle TextStyle::withWrap(bool on) const
{
    TextStyle s = *this;
    s.wrap = on;
    return s;
}

QString reportFontFamily()
{
    return QStringLiteral("Arial");
}

Band& Band::text(const QRectF& mm, const QString& text, const TextStyle& style)
{
    m_objects.push_back({Object::Text, mm, text, style, {}, {}, 0, {}, {}});
    return *this;
}

double Band::wrappedText(const QRectF& mm, const QString& text, const TextStyle& style)
{
    const TextStyle wrapping = style.withWrap();
    // Never less than the rectangle; e.g. a 4.5 mm rectangle whose text measures 9 mm takes 9, and
    // the band grows by 4.5.
    const double taken = std::max(mm.height(), textHeight(text, wrapping, mm.width()));
    m_objects.push_back({Object::Text, QRectF(mm.topLeft(), QSizeF(mm.width(), taken)), text, wrapping, {}, {}, 0,
                         {}, {}});
    m_height += taken - mm.height();
    return taken;
}

Band& Band::expression(const QRectF& mm, const QString& text, const TextStyle& style)
{
    m_objects.push_back({Object::Expression, mm, text, style, {}, {}, 0, {}, {}});
    return *this;
}

Band& Band::rule(const QLineF& mm, RuleStyle style, double widthMm)
{
    m_objects.push_back({Object::Rule, {}, {}, {}, mm, style, widthMm, {}, {}});
    return *this;
}

Band& Band::fill(const QRectF& mm, const QColor& colour)
{
    m_objects.push_back({Object::Fill, mm, {}, {}, {}, {}, 0, colour, {}});
    return *this;
}

Band& Band::picture(const QRectF& mm, const QImage& image)
{
    m_objects.push_back({Object::Picture, mm, {}, {}, {}, {}, 0, {}, image});
    return *this;
}

void Band::paint(Canvas& canvas, const BuiltIns& values) const
{
    // Objects paint in the order they were added, so a later object covers an earlier one.
    for (const Object& o : m_objects) {
        switch (o.kind) {
        case Object::Text:
            canvas.text(o.rect, o.text, o.style);
            break;
        case Object::Expression:
            // A copy is expanded on every paint, so each page shows its own number.
            canvas.text(o.rect, expand(o.text, values), o.style);
            break;
        case Object::Rule:
            canvas.rule(o.line, o.rule, o.width);
            break;
        case Object::Fill:
            canvas.fill(o.rect, o.colour);
            break;
        case Object::Picture:
            canvas.picture(o.rect, o.image);
            break;
        }
    }
}

int renderPdf(const ReportDefinition& report, QIODevice& out, const QDateTime& now)
{
    // This pass only counts pages; both passes must lay out the same way, so recordHeight must
    // return the same value each time.
    const int totalPages = layOut(report, [](const Band*, qsizetype, int, double) {}, [](int) {});

    QPdfWriter writer(&out);
    writer.setResolution(resolutionDpi);
    writer.setPageSize(QPageSize(report.page.sizeMm, QPageSize::Millimeter));
    // Zero margins, because layOut already applies the page margins through the origins.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    writer.setTitle(report.title);
    writer.setCreator(QStringLiteral("ORV - CAIXA"));

    QPainter painter(&writer);
    PainterCanvas canvas(painter);
    // Date and time are formatted once; only the page number changes as placements arrive.
    Band::BuiltIns values{formatDate(now.date()), formatTime(now.time()), 1, totalPages};
    const double left = report.page.marginsMm.left();
    const double footerTop =
        report.page.sizeMm.height() - report.page.marginsMm.bottom() - report.pageFooter.height();

    layOut(
        report,
        [&](const Band* band, qsizetype record, int page, double y) {
            // The page number is set before painting, so headers and expressions show the current
            // page.
            values.page = page;
            canvas.setOrigin({left, y});
            if (band)
                band->paint(canvas, values);
            else
                report.data.paint(record, int(record + 1), canvas);
        },
        [&](int page) {
            values.page = page;
            canvas.setOrigin({left, footerTop});
            report.pageFooter.paint(canvas, values);
            // A new page is opened only between pages, so no blank page trails the last.
            if (page < totalPages)
                writer.newPage();
        });
    // Ending the painter finishes the PDF into `out`.
    painter.end();
    return totalPages;
}

PreparedReport prepare(const ReportDefinition& report, const QDateTime& now)
{
    PreparedReport prepared;
    // The buffer writes straight into prepared.pdf.
    QBuffer buffer(&prepared.pdf);
    buffer.open(QIODevice::WriteOnly);
    prepared.pageCount = renderPdf(report, buffer, now);
    return prepared;
}

double textHeight(const QString& text, const TextStyle& style, double widthMm)
{
    // Measured at the PDF's own resolution, so the height is the one the page will show.
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        // 600 dpi is about 23622 dots per metre; the 1×1 image is built once and reused as the
        // measuring device.
        const int dotsPerMetre = int(std::lround(resolutionDpi / 0.0254));
        image.setDotsPerMeterX(dotsPerMetre);
        image.setDotsPerMeterY(dotsPerMetre);
        return image;
    }();
    const QFont font = reportFont(style);
    const QFontMetricsF metrics(font, &device);
    if (!style.wrap) {
        const QRectF bounds = metrics.boundingRect(QRectF(0, 0, widthMm * unitsPerMm, 1e9), textFlags(style),
                                                   text.isEmpty() ? QStringLiteral(" ") : text);
        // At least one line of the font, converted back from device units to millimetres.
        return std::max(bounds.height(), metrics.height()) / unitsPerMm;
    }
    // Laid out as the painter lays it out: the same breaks, each line with the font's leading.
    QTextLayout layout(text.isEmpty() ? QStringLiteral(" ") : text, font, &device);
    layout.setTextOption(wrapOption(style));
    double height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // Every line gets the full width in device units; lines are created until the text runs
        // out.
        line.setLineWidth(widthMm * unitsPerMm);
        height += std::max(0.0, metrics.leading()) + line.height();
    }
    layout.endLayout();
    // At least one font line, converted back to millimetres.
    return std::max(height, metrics.height()) / unitsPerMm;
}

} // namespace orv::reports
