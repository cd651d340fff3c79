/*
 * Shows a prepared PDF report in a dialog where it can be paged, zoomed, searched, printed, saved
 * and replaced by a saved file. One QPdfDocument, read from a QBuffer over the dialog's own copy
 * of the bytes, feeds both the search model and PreviewPdfView, which works out the page layout
 * itself so it can paint the yellow mark over found text and scroll to pages. A single command
 * table yields both the toolbar buttons and the key bindings, filtered by the PreviewFiles mode,
 * and keyPressEvent runs the bindings through runGuarded. File dialogs, printer lookup and the
 * opening of the preview itself go through function-local overrides, set by setFileChoosers,
 * setPrinterAccess and setPreviewOpener, and fall back to the Qt dialogs and QPrinterInfo when
 * unset. The view and the search model are always detached before the document is closed, both on
 * reload and on destruction.
 */
#include "reports/ReportPreview.h"

#include "common/SafeFile.h"
#include "reports/catalog/ReportParts.h"
#include "ui/Guarded.h"
#include "ui/Messages.h"
#include "ui/UiFuncoes.h"

#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfSearchModel>
#include <QPdfView>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orv::reports {

namespace {

// Each + or - multiplies or divides the zoom by this step: 1.0 becomes 1.25 and then 1.5625, or
// 0.8 going down; zoomBy clamps the result to the two bounds below.
constexpr qreal zoomStep = 1.25;
constexpr qreal minimumZoom = 0.1;
constexpr qreal maximumZoom = 8.0;
// Pages are rendered for printing at this many dots per inch: an A4 page of 595 × 842 points
// becomes an image of 2479 × 3508 pixels (595 × 300 / 72, rounded).
constexpr qreal printDpi = 300;

const QString pdfFilter = QStringLiteral("Arquivos PDF (*.pdf)");

// A function-local static, so it exists on first use; it stays empty unless setFileChoosers fills
// it, and then the real Qt dialogs are used.
FileChoosers& chooserOverrides()
{
    static FileChoosers overrides;
    return overrides;
}

// An empty name means the user cancelled; the callers return at once on it.
QString chooseSaveName(QWidget* parent, const QString& suggested)
{
    if (chooserOverrides().save)
        return chooserOverrides().save(parent, suggested);
    return QFileDialog::getSaveFileName(parent, QStringLiteral("Salvar Relatório"), suggested, pdfFilter);
}

QString chooseOpenName(QWidget* parent)
{
    if (chooserOverrides().open)
        return chooserOverrides().open(parent);
    return QFileDialog::getOpenFileName(parent, QStringLiteral("Abrir Relatório"), QString(), pdfFilter);
}

// Empty unless setPrinterAccess fills it; each of its three functions replaces only its own
// lookup.
PrinterAccess& printerOverrides()
{
    static PrinterAccess overrides;
    return overrides;
}

QStringList installedPrinters()
{
    if (printerOverrides().installed)
        return printerOverrides().installed();
    return QPrinterInfo::availablePrinterNames();
}

QString defaultPrinterName()
{
    if (printerOverrides().defaultPrinter)
        return printerOverrides().defaultPrinter();
    return QPrinterInfo::defaultPrinterName();
}

// Returns null when the page set-up is cancelled, and the caller then prints nothing; the set-up
// dialog works on the same high-resolution printer that is returned.
std::unique_ptr<QPagedPaintDevice> setUpPrinter(QWidget* parent)
{
    if (printerOverrides().setUp)
        return printerOverrides().setUp(parent);
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPageSetupDialog setup(printer.get(), parent);
    if (setup.exec() != QDialog::Accepted)
        return nullptr;
    return printer;
}

// " na impressora "NAME"" when the device is a named printer.
QString onPrinter(const QPagedPaintDevice& device)
{
    // The device may be any paged paint device given by an override, so a device that is not a
    // named printer adds nothing to the message.
    const auto* printer = dynamic_cast<const QPrinter*>(&device);
    if (!printer || printer->printerName().isEmpty())
        return {};
    return QStringLiteral(" na impressora \"%1\"").arg(printer->printerName());
}

// What a printer tells of itself after a failed step, as the message's second line.
QString printerDetail(const QPagedPaintDevice& device)
{
    const auto* printer = dynamic_cast<const QPrinter*>(&device);
    if (!printer)
        return {};
    // The leading \r puts the detail on the message's second line, after the text printPages
    // built.
    if (!printer->isValid())
        return QStringLiteral("\rA impressora não está disponível.");
    switch (printer->printerState()) {
    case QPrinter::Error:
        return QStringLiteral("\rA impressora informou um erro.");
    case QPrinter::Aborted:
        return QStringLiteral("\rA impressão foi cancelada.");
    default:
        return {};
    }
}

// Every page of the document, one at a time; what went wrong, or empty when every page went.
QString printPages(QPdfDocument& document, QPagedPaintDevice& device)
{
    // The printer name is read once, before the painter starts, so every message for this job
    // names the same printer.
    const QString where = onPrinter(device);
    QPainter painter;
    if (!painter.begin(&device))
        return QStringLiteral("Não foi possível iniciar a impressão%1.").arg(where) + printerDetail(device);
    // The whole printable page in device units; each page image is scaled into it and anchored at
    // the top-left corner.
    const QRectF target(0, 0, device.width(), device.height());
    const int pages = document.pageCount();
    // A failure returns at once: the painter ends as it goes out of scope.
    for (int page = 0; page < pages; ++page) {
        // A new device page is needed before every page but the first; the message counts from
        // one, so a failure before the third of five pages says "página 3 de 5".
        if (page > 0 && !device.newPage())
            return QStringLiteral("A impressão%1 foi interrompida na página %2 de %3.")
                       .arg(where)
                       .arg(page + 1)
                       .arg(pages) +
                   printerDetail(device);
        // Pages go to the printer as pictures: sharp on paper, one page in memory at a time.
        const QImage image = document.render(page, (document.pagePointSize(page) * printDpi / 72).toSize());
        if (image.isNull())
            return QStringLiteral("Não foi possível preparar a página %1 de %2 para a impressão.")
                .arg(page + 1)
                .arg(pages);
        // The image keeps its proportions: 2479 × 3508 onto a 4960 × 7016 device page scales by
        // the smaller ratio, 2.0, to 4958 × 7016.
        QSizeF fitted = image.size();
        fitted.scale(target.size(), Qt::KeepAspectRatio);
        painter.drawImage(QRectF(QPointF(0, 0), fitted), image);
    }
    // Ending the painter is what finishes the job on the device, so a failure here still means the
    // print did not complete.
    if (!painter.end())
        return QStringLiteral("A impressão%1 não foi concluída.").arg(where) + printerDetail(device);
    return {};
}

// A slash would split the name into folders, so "Receitas A/B" becomes "Receitas A-B.pdf"; an
// empty title gives "Relatorio.pdf".
QString suggestedName(const QString& title)
{
    QString name = title.isEmpty() ? QStringLiteral("Relatorio") : title;
    name.replace(u'/', u'-');
    return name + QStringLiteral(".pdf");
}

// When set, showPreview hands the result to this function and opens no dialog.
PreviewOpener& previewOpener()
{
    static PreviewOpener opener;
    return opener;
}

// The mark paints over the page by multiplying: white turns to the mark's colour, the text stays dark.
const QColor markColour(255, 214, 0);

} // namespace

// The pages as the view lays them out, the mark of the text found over them, and the page keys left to the
// window. Qt 6.4's view tells neither where its pages lie nor where a search result is, so the layout is
// worked out here as the view works it out: pages one below the other, centred, at the screen's
// resolution times the zoom.
class PreviewPdfView : public QPdfView
{
public:
    using QPdfView::QPdfView;

    // In the view's whole scrolled area.
    QRect pageArea(int page) const;
    // The value is in the whole scrolled area's coordinates, which is what pageArea returns.
    void scrollToPageTop(int page) { verticalScrollBar()->setValue(pageArea(page).top()); }

    // The rectangles are in points of the page.
    void setMark(int page, const QList<QRectF>& rectangles);
    // Sets the mark page back to -1, which both markRects and paintEvent read as no mark.
    void clearMark();
    QRect markArea() const;
    QRect markInViewport() const;
    void scrollToMark();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Pixel size of one page as the view currently shows it, following its zoom mode.
    QSize pageSize(int page) const;
    QList<QRect> markRects() const;

    // -1 means no mark; the rectangles in m_mark are in page points, not pixels.
    int m_markPage = -1;
    QList<QRectF> m_mark;
};

QSize PreviewPdfView::pageSize(int page) const
{
    // Logical dots per inch over 72 gives pixels per point: at 96 dpi that is 1.333, so a page 595
    // points wide is 793 pixels at zoom 1.
    const qreal resolution = QGuiApplication::primaryScreen()->logicalDotsPerInch() / 72.0;
    const QSizeF points = document()->pagePointSize(page);
    const QSize natural = QSizeF(points * resolution).toSize();
    const QMargins margins = documentMargins();
    switch (zoomMode()) {
    case ZoomMode::FitToWidth:
        // FitToWidth stretches the page to the viewport width less the side margins, keeping its
        // height in proportion.
        return natural * (qreal(viewport()->width() - margins.left() - margins.right()) / natural.width());
    case ZoomMode::FitInView:
        // FitInView fits the whole page into the viewport less the side margins and one page
        // spacing in height.
        return natural.scaled(viewport()->size() - QSize(margins.left() + margins.right(), pageSpacing()),
                              Qt::KeepAspectRatio);
    case ZoomMode::Custom:
        break;
    }
    return QSizeF(points * resolution * zoomFactor()).toSize();
}

// Each page's top is the top margin plus the heights and spacings of all pages before it: with
// pages 1000 pixels tall and spacing 8, page 2 starts 2016 pixels below the top margin; a page
// number past the end leaves the size empty.
QRect PreviewPdfView::pageArea(int page) const
{
    const QMargins margins = documentMargins();
    int top = margins.top();
    int widest = 0;
    QSize size;
    for (int p = 0; p < document()->pageCount(); ++p) {
        const QSize s = pageSize(p);
        widest = std::max(widest, s.width());
        if (p < page)
            top += s.height() + pageSpacing();
        else if (p == page)
            size = s;
    }
    // The pages are centred in the wider of the widest page with its margins and the viewport, as
    // the view lays them out.
    const int width = std::max(widest + margins.left() + margins.right(), viewport()->width());
    return {QPoint((width - size.width()) / 2, top), size};
}

void PreviewPdfView::setMark(int page, const QList<QRectF>& rectangles)
{
    m_markPage = page;
    m_mark = rectangles;
    viewport()->update();
}

void PreviewPdfView::clearMark()
{
    m_markPage = -1;
    m_mark.clear();
    viewport()->update();
}

// The scale is pixels per point of the marked page: at 1.3345, a rectangle at (100, 200) points,
// 50 × 10 in size, lands about 133 and 267 pixels into the page, about 67 × 13 pixels.
QList<QRect> PreviewPdfView::markRects() const
{
    QList<QRect> rects;
    // A mark on a page the document no longer has draws nothing.
    if (m_markPage < 0 || m_markPage >= document()->pageCount())
        return rects;
    const QRect page = pageArea(m_markPage);
    const qreal scale = page.width() / document()->pagePointSize(m_markPage).width();
    for (const QRectF& r : m_mark)
        rects << QRectF(page.topLeft() + r.topLeft() * scale, r.size() * scale).toAlignedRect();
    return rects;
}

// The union of all the mark's rectangles; empty when there is no mark.
QRect PreviewPdfView::markArea() const
{
    QRect area;
    for (const QRect& r : markRects())
        area |= r;
    return area;
}

// Subtracting the scroll position turns scrolled-area coordinates into coordinates in the visible
// viewport.
QRect PreviewPdfView::markInViewport() const
{
    return markArea().translated(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
}

void PreviewPdfView::scrollToMark()
{
    const QRect mark = markArea();
    if (mark.isEmpty())
        return;
    // On the line 40 % down the view, where the view reads which page is the current one: the page shown as
    // current is the one the text was found on.
    verticalScrollBar()->setValue(mark.center().y() - viewport()->height() * 2 / 5);
    // The view moves sideways only when part of the mark is hidden, and then centres the mark
    // across.
    const int left = horizontalScrollBar()->value();
    if (mark.left() < left || mark.right() > left + viewport()->width())
        horizontalScrollBar()->setValue(mark.center().x() - viewport()->width() / 2);
}

// The mark is painted after the view's own pages so it lies over them; the multiply mode is what
// keeps the text readable beneath.
void PreviewPdfView::paintEvent(QPaintEvent* event)
{
    QPdfView::paintEvent(event);
    if (m_markPage < 0)
        return;
    QPainter painter(viewport());
    painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    const QPoint scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
    for (const QRect& r : markRects())
        painter.fillRect(r.translated(-scroll), markColour);
}

// The scroll area would move by a screenful; the window moves by pages.
void PreviewPdfView::keyPressEvent(QKeyEvent* event)
{
    // An ignored key passes on to the dialog, whose keyPressEvent finds the PageUp and PageDown
    // bindings.
    if (event->key() == Qt::Key_PageDown || event->key() == Qt::Key_PageUp) {
        event->ignore();
        return;
    }
    QPdfView::keyPressEvent(event);
}

// Without an opener, the preview runs modally on the report's prepared PDF bytes and returns when
// it closes.
void showPreview(QWidget* parent, const ReportResult& result, PreviewFiles files)
{
    if (previewOpener()) {
        previewOpener()(parent, result, files);
        return;
    }
    ReportPreview preview(result.prepared.pdf, files, parent);
    preview.exec();
}

void setPreviewOpener(PreviewOpener opener)
{
    previewOpener() = std::move(opener);
}

// createLayout must run before loadPdf, which uses the view, the find box and the outline; the
// window then opens at 90% of the screen's available size.
ReportPreview::ReportPreview(const QByteArray& pdf, PreviewFiles files, QWidget* parent)
    : QDialog(parent), m_files(files)
{
    setObjectName(QStringLiteral("frmPreview"));
    setWindowTitle(QStringLiteral("ORV - Visualização do Relatório"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    m_document = new QPdfDocument(this);
    m_search = new QPdfSearchModel(this);
    m_search->setDocument(m_document);
    createLayout();
    loadPdf(pdf);
    if (const QScreen* screen = this->screen())
        resize(screen->availableSize() * 0.9);
}

// Detaching in this order keeps the view and the search model from reading a document that is
// being closed, as loadPdf also does.
ReportPreview::~ReportPreview()
{
    m_view->setDocument(nullptr);
    m_search->setDocument(nullptr);
    m_document->close();
}

void ReportPreview::setFileChoosers(FileChoosers choosers)
{
    chooserOverrides() = std::move(choosers);
}

void ReportPreview::setPrinterAccess(PrinterAccess access)
{
    printerOverrides() = std::move(access);
}

// Buttons never take focus, so a click leaves the keyboard focus in the pages or the find box,
// where the key bindings depend on it.
QToolButton* ReportPreview::addTool(const QString& name, const QString& text, const QString& hint)
{
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(hint);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// The commands in the order of their buttons. The first key row that matches takes the key: Shift+F3 finds
// backwards before F3, with any other modifiers, finds forwards.
QList<ReportPreview::Command> ReportPreview::createCommands()
{
    // Keys such as Minus, Home and End belong to the window only while the find box is not being
    // typed in.
    const auto notFinding = [this] { return !EdtLocalizar->hasFocus(); };
    // The optional condition is stored with the binding; an empty one sets no condition on the
    // key.
    const auto held = [](int key, Qt::KeyboardModifiers modifiers, std::function<bool()> when = {}) {
        return KeyBinding{key, modifiers, true, std::move(when)};
    };
    const auto ctrl = [&](int key) { return held(key, Qt::ControlModifier); };
    const auto any = [&](int key, std::function<bool()> when = {}) {
        return held(key, Qt::NoModifier, std::move(when));
    };
    // The find box types these keys: there they are the window's only with Ctrl.
    const auto notTyped = [&](int key) { return QList<KeyBinding>{ctrl(key), any(key, notFinding)}; };
    // clang-format off
    QList<Command> commands = {
        {Place::Files, u"BtnImprimir"_s, u"&Imprimir"_s, u"Imprimir"_s,
         {ctrl(Qt::Key_P)}, [this] { BtnImprimirClick(); }},
        {Place::Files, u"BtnAbrir"_s, u"&Abrir"_s, u"Abrir relatório salvo"_s,
         {}, [this] { BtnAbrirClick(); }, PreviewFiles::SaveAndLoad},
        {Place::Files, u"BtnSalvar"_s, u"&Salvar"_s, u"Salvar relatório preparado"_s,
         {}, [this] { BtnSalvarClick(); }, PreviewFiles::SaveAndLoad},
        {Place::Files, u"BtnExportarPdf"_s, u"&Exportar PDF"_s, u"Exportar para PDF"_s,
         {}, [this] { BtnSalvarClick(); }, PreviewFiles::ExportPdf},
        {Place::View, u"BtnZoomMenos"_s, u"-"_s, u"Reduzir"_s,
         notTyped(Qt::Key_Minus), [this] { zoomBy(1 / zoomStep); }},
        {Place::View, u"BtnZoomMais"_s, u"+"_s, u"Ampliar"_s,
         notTyped(Qt::Key_Plus) + notTyped(Qt::Key_Equal), [this] { zoomBy(zoomStep); }},
        {Place::View, u"BtnLarguraPagina"_s, u"Largura da página"_s, u"Largura da página"_s,
         {}, [this] { m_view->setZoomMode(QPdfView::ZoomMode::FitToWidth); }},
        {Place::View, u"BtnPaginaInteira"_s, u"Página inteira"_s, u"Página inteira"_s,
         {}, [this] { m_view->setZoomMode(QPdfView::ZoomMode::FitInView); }},
        {Place::View, u"BtnEstrutura"_s, u"Estrutura"_s, u"Mostrar a estrutura do relatório"_s,
         {}, {}, std::nullopt, m_outline},
        {Place::KeysOnly, {}, {}, {},
         {ctrl(Qt::Key_F)}, [this] { EdtLocalizar->setFocus(); EdtLocalizar->selectAll(); }},
        // Esc leaves the find box for the pages; only from elsewhere does it close the preview.
        {Place::KeysOnly, {}, {}, {},
         {any(Qt::Key_Escape, [this] { return EdtLocalizar->hasFocus(); })}, [this] { m_view->setFocus(); }},
        {Place::Find, u"BtnLocalizarAnterior"_s, u"<"_s, u"Localizar anterior"_s,
         {held(Qt::Key_F3, Qt::ShiftModifier)}, [this] { find(true); }},
        {Place::Find, u"BtnLocalizarProximo"_s, u">"_s, u"Localizar próximo"_s,
         {any(Qt::Key_F3)}, [this] { find(false); }},
        {Place::PagesBack, u"BtnPrimeira"_s, u"|<"_s, u"Primeira página"_s,
         notTyped(Qt::Key_Home), [this] { goToPage(0); }},
        {Place::PagesBack, u"BtnAnterior"_s, u"<<"_s, u"Página anterior"_s,
         {any(Qt::Key_PageUp)}, [this] { goToPage(currentPage() - 1); }},
        {Place::PagesOn, u"BtnProxima"_s, u">>"_s, u"Próxima página"_s,
         {any(Qt::Key_PageDown)}, [this] { goToPage(currentPage() + 1); }},
        {Place::PagesOn, u"BtnUltima"_s, u">|"_s, u"Última página"_s,
         notTyped(Qt::Key_End), [this] { goToPage(pageCount() - 1); }},
    };
    // clang-format on
    commands.removeIf([this](const Command& command) { return command.files && *command.files != m_files; });
    // Only commands with no file mode, or the one this preview was opened with, are kept; each of
    // their keys is copied with its command's action, in table order, so the Shift+F3 row comes
    // before F3. The structure command has no keys and adds no binding.
    for (const Command& command : std::as_const(commands))
        for (KeyBinding key : command.keys) {
            key.action = command.action;
            m_keys << key;
        }
    return commands;
}

// A command with a widget to show becomes a checkable button that shows or hides that widget;
// every other button runs its action guarded.
void ReportPreview::addTools(QBoxLayout* bar, const QList<Command>& commands, Place place)
{
    for (const Command& command : commands) {
        if (command.place != place)
            continue;
        QToolButton* button = addTool(command.name, command.text, command.hint);
        if (command.shows) {
            button->setCheckable(true);
            connect(button, &QToolButton::toggled, command.shows, &QWidget::setVisible);
        } else {
            connect(button, &QToolButton::clicked, this, guarded(this, command.action));
        }
        bar->addWidget(button);
    }
}

// The outline and the find box must exist before createCommands, which copies the outline pointer
// into its table and reads the find box when keys come in.
void ReportPreview::createLayout()
{
    m_view = new PreviewPdfView(this);
    m_view->setObjectName(QStringLiteral("PdfView"));
    m_view->setDocument(m_document);
    m_view->setPageMode(QPdfView::PageMode::MultiPage);
    m_view->setZoomMode(QPdfView::ZoomMode::Custom);
    m_view->setZoomFactor(1.0);
    m_view->setPageSpacing(8);

    m_outline = new QListWidget(this);
    m_outline->setObjectName(QStringLiteral("ListEstrutura"));
    m_outline->setMaximumWidth(160);
    m_outline->hide();
    // Rows match pages; the check against the current page keeps updateControls' own row changes
    // from jumping again.
    connect(m_outline, &QListWidget::currentRowChanged, this, guarded(this, [this](int row) {
                if (row >= 0 && row != currentPage())
                    goToPage(row);
            }));

    EdtLocalizar = new QLineEdit(this);
    EdtLocalizar->setObjectName(QStringLiteral("EdtLocalizar"));
    EdtLocalizar->setPlaceholderText(QStringLiteral("Localizar"));
    EdtLocalizar->setToolTip(QStringLiteral("Localizar texto (F3 próximo, Shift+F3 anterior)"));
    EdtLocalizar->setMinimumWidth(120);
    EdtLocalizar->setMaximumWidth(180);
    connect(EdtLocalizar, &QLineEdit::textChanged, this, guarded(this, &ReportPreview::EdtLocalizarChanged));
    connect(EdtLocalizar, &QLineEdit::returnPressed, this, guarded(this, [this] { find(false); }));
    EdtPagina = new QLineEdit(this);
    EdtPagina->setObjectName(QStringLiteral("EdtPagina"));
    EdtPagina->setMaximumWidth(50);
    EdtPagina->setAlignment(Qt::AlignCenter);
    connect(EdtPagina, &QLineEdit::returnPressed, this,
            guarded(this, [this] { goToPage(EdtPagina->text().toInt() - 1); }));
    LblPaginas = new QLabel(this);
    LblPaginas->setObjectName(QStringLiteral("LblPaginas"));
    auto* close = new QPushButton(QStringLiteral("&Fechar"), this);
    close->setObjectName(QStringLiteral("BtnFechar"));
    // With no auto-default, Return in the find box or page box does not also press Fechar.
    close->setAutoDefault(false);
    close->setFocusPolicy(Qt::NoFocus);
    connect(close, &QPushButton::clicked, this, guarded(this, &QDialog::accept));
    const QList<Command> commands = createCommands();

    auto* bar = new QHBoxLayout;
    addTools(bar, commands, Place::Files);
    bar->addSpacing(12);
    addTools(bar, commands, Place::View);
    bar->addSpacing(12);
    bar->addWidget(EdtLocalizar);
    addTools(bar, commands, Place::Find);
    bar->addStretch();
    addTools(bar, commands, Place::PagesBack);
    bar->addWidget(EdtPagina);
    bar->addWidget(LblPaginas);
    addTools(bar, commands, Place::PagesOn);
    bar->addSpacing(12);
    bar->addWidget(close);

    auto* body = new QHBoxLayout;
    body->addWidget(m_outline);
    body->addWidget(m_view, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addLayout(body, 1);

    // Scrolling to another page updates the page box and the outline row as well.
    connect(m_view->pageNavigator(), &QPdfPageNavigator::currentPageChanged, this,
            guarded(this, &ReportPreview::updateControls));
    m_view->setFocus();
}

// The document reads from m_buffer, which points at m_pdf, so the document must be closed before
// the bytes are replaced; m_pdf is also what Salvar writes.
void ReportPreview::loadPdf(const QByteArray& pdf)
{
    m_view->setDocument(nullptr);
    m_search->setDocument(nullptr);
    m_document->close();
    m_buffer.close();
    m_pdf = pdf;
    m_buffer.setBuffer(&m_pdf);
    m_buffer.open(QIODevice::ReadOnly);
    m_document->load(&m_buffer);
    m_search->setDocument(m_document);
    m_view->setDocument(m_document);
    m_view->setZoomMode(QPdfView::ZoomMode::Custom);
    m_view->setZoomFactor(1.0);
    // The last place found belongs to the old document, so the search restarts from the page on
    // screen, with the find box's text run again on the new pages.
    m_hitPage = -1;
    m_hitIndex = -1;
    m_view->clearMark();
    m_search->setSearchString(EdtLocalizar->text());

    // One row per page, numbered from one, so a row's index is its page index.
    m_outline->clear();
    for (int page = 1; page <= pageCount(); ++page)
        m_outline->addItem(QStringLiteral("Página %1").arg(page));
    const QString title = m_document->metaData(QPdfDocument::MetaDataField::Title).toString();
    if (!title.isEmpty())
        setWindowTitle(QStringLiteral("ORV - Visualização do Relatório - ") + title);
    updateControls();
}

QPdfView* ReportPreview::view() const
{
    return m_view;
}

QRect ReportPreview::markedArea() const
{
    return m_view->markInViewport();
}

int ReportPreview::pageCount() const
{
    return m_document->pageCount();
}

int ReportPreview::currentPage() const
{
    return m_view->pageNavigator()->currentPage();
}

qreal ReportPreview::zoomFactor() const
{
    return m_view->zoomFactor();
}

// Out-of-range pages are clamped: page 12 of 10 goes to the last page, index 9; an empty document
// does nothing.
void ReportPreview::goToPage(int page)
{
    if (pageCount() == 0)
        return;
    page = std::clamp(page, 0, pageCount() - 1);
    m_view->pageNavigator()->jump(page, QPointF(), m_view->zoomFactor());
    // The view scrolls only when the page number changes, and then to where it last put that page.
    m_view->scrollToPageTop(page);
    updateControls();
}

// The blocker stops setCurrentRow from firing currentRowChanged, which would call goToPage again.
void ReportPreview::updateControls()
{
    const int page = currentPage();
    EdtPagina->setText(QString::number(page + 1));
    LblPaginas->setText(QStringLiteral("de %1").arg(pageCount()));
    const QSignalBlocker blocker(m_outline);
    m_outline->setCurrentRow(page);
}

// Switching to Custom keeps a fit mode from resizing the pages again; at 6.6, one step up gives
// 8.25, which is clamped to 8.0.
void ReportPreview::zoomBy(qreal factor)
{
    const qreal zoom = std::clamp(m_view->zoomFactor() * factor, minimumZoom, maximumZoom);
    m_view->setZoomMode(QPdfView::ZoomMode::Custom);
    m_view->setZoomFactor(zoom);
}

// A changed text forgets the last place found, so the next find starts from the page on screen.
void ReportPreview::EdtLocalizarChanged()
{
    m_search->setSearchString(EdtLocalizar->text());
    m_hitPage = -1;
    m_hitIndex = -1;
    m_view->clearMark();
}

// An empty find box does nothing and shows no message.
void ReportPreview::find(bool backwards)
{
    if (!EdtLocalizar->text().isEmpty() && !findNext(backwards))
        showMessage(this, QStringLiteral("Texto não encontrado."), MsgIcon::Error);
}

// The loop visits one page more than there are, so the starting page is seen again from its other
// end and hits on the far side of the start are found too. With three pages, the last hit at index
// 2 on page 1 and three hits there, going forward tries index 3, moves to page 2 at index 0, then
// to page 0.
bool ReportPreview::findNext(bool backwards)
{
    const int pages = pageCount();
    // An empty text needs no test here: the search model finds nothing for it.
    if (pages == 0)
        return false;
    // From the last place found, or from the page on screen; each page once round the report.
    int page = m_hitPage >= 0 ? m_hitPage : currentPage();
    QList<QPdfLink> hits = m_search->resultsOnPage(page);
    int index = m_hitPage >= 0 ? m_hitIndex + (backwards ? -1 : 1) : (backwards ? int(hits.size()) - 1 : 0);
    for (int visited = 0; visited <= pages; ++visited) {
        if (index >= 0 && index < hits.size()) {
            m_hitPage = page;
            m_hitIndex = index;
            m_view->pageNavigator()->jump(page, hits[index].location(), m_view->zoomFactor());
            m_view->setMark(page, hits[index].rectangles());
            m_view->scrollToMark();
            updateControls();
            return true;
        }
        // Going back adds pages - 1 rather than subtracting one, so the remainder never turns
        // negative: page 0 of 3 goes to page 2.
        page = (page + (backwards ? pages - 1 : 1)) % pages;
        hits = m_search->resultsOnPage(page);
        index = backwards ? int(hits.size()) - 1 : 0;
    }
    // The last place found is kept, so a later search goes on from there.
    m_view->clearMark();
    return false;
}

// Keys with no binding go to the dialog's own handling, where Esc closes the preview unless the
// find box has the focus.
void ReportPreview::keyPressEvent(QKeyEvent* event)
{
    if (const KeyBinding* binding = bindingFor(m_keys, event)) {
        // As its button does: an error is shown over the preview, not left to the event loop.
        runGuarded(this, binding->action);
        return;
    }
    QDialog::keyPressEvent(event);
}

void ReportPreview::BtnImprimirClick()
{
    // Said before the page set-up, which would otherwise come up for a printer that is not there.
    if (installedPrinters().isEmpty()) {
        showMessage(this, QStringLiteral("Não há impressora instalada neste computador."), MsgIcon::Error);
        return;
    }
    if (defaultPrinterName().isEmpty()) {
        showMessage(this, QStringLiteral("Nenhuma impressora foi definida como padrão neste computador."),
                    MsgIcon::Error);
        return;
    }
    // The device is owned here and freed when this method returns.
    const std::unique_ptr<QPagedPaintDevice> device = setUpPrinter(this);
    if (!device)
        return;
    QString failure;
    {
        // The busy cursor lasts only while pages are sent, so any message appears with the normal
        // cursor.
        BusyCursor busy;
        failure = printPages(*m_document, *device);
    }
    if (!failure.isEmpty())
        showMessage(this, failure, MsgIcon::Error);
}

// The title in the PDF's metadata gives the suggested file name; the bytes written are m_pdf, the
// report shown, including one opened with Abrir.
void ReportPreview::BtnSalvarClick()
{
    const QString title = m_document->metaData(QPdfDocument::MetaDataField::Title).toString();
    QString name = chooseSaveName(this, suggestedName(title));
    if (name.isEmpty())
        return;
    // The test ignores case, so "Relatorio.PDF" is kept as it is and "Relatorio" becomes
    // "Relatorio.pdf".
    if (!name.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        name += QStringLiteral(".pdf");
    // Whole or not at all, never through a link: an earlier file stays whole until the new one is.
    if (!outputPathProblem(name).isEmpty() || replaceFile(name, m_pdf, FileAccess::Private))
        showMessage(this, QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(name),
                    MsgIcon::Error);
}

// A file that cannot be read leaves the bytes empty, which the probe below then rejects like any
// other non-report.
void ReportPreview::BtnAbrirClick()
{
    const QString name = chooseOpenName(this);
    if (name.isEmpty())
        return;
    QFile file(name);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    // A file that is not a report leaves the report on screen as it was.
    QPdfDocument probe;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // The probe is a separate document, so a bad file never touches the document on screen.
    probe.load(&buffer);
    if (probe.status() != QPdfDocument::Status::Ready || probe.pageCount() == 0) {
        showMessage(this, QStringLiteral("O arquivo \"%1\" não é um relatório salvo.").arg(name),
                    MsgIcon::Error);
        return;
    }
    // loadPdf copies the bytes into m_pdf, so the local buffer may go out of scope; the report
    // then opens at its first page.
    probe.close();
    loadPdf(bytes);
    goToPage(0);
}

} // namespace orv::reports
