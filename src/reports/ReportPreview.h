#pragma once

#include "ui/KeyTable.h"

#include <QBuffer>
#include <QByteArray>
#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

class QBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPagedPaintDevice;
class QPdfDocument;
class QPdfSearchModel;
class QPdfView;
class QPushButton;
class QToolButton;

namespace orv::reports {

struct ReportResult;

// What the preview offers for files: saving and loading the prepared report, or exporting it to PDF.
enum class PreviewFiles
{
    SaveAndLoad,
    ExportPdf
};

// The file names the preview asks for; tests answer them without a dialog. An empty name cancels.
struct FileChoosers
{
    std::function<QString(QWidget* parent, const QString& suggestedName)> save;
    std::function<QString(QWidget* parent)> open;
};

// How the preview reaches the printer; tests put a file in its place. An empty part puts the real one back.
struct PrinterAccess
{
    std::function<QStringList()> installed;  // the names of the installed printers
    std::function<QString()> defaultPrinter; // empty when none is the default
    // The page set-up of the default printer, then the device the pages go to; null when it is cancelled.
    std::function<std::unique_ptr<QPagedPaintDevice>(QWidget* parent)> setUp;
};

class PreviewPdfView;

// The prepared report on screen, modal, at 100 %: pages, zoom, find, outline of the pages, print, save or
// export, load.
class ReportPreview : public QDialog
{
    Q_OBJECT

public:
    ReportPreview(const QByteArray& pdf, PreviewFiles files, QWidget* parent = nullptr);
    ~ReportPreview() override;

    // Replaces the file dialogs of every preview (tests); an empty chooser puts its dialog back.
    static void setFileChoosers(FileChoosers choosers);
    static void setPrinterAccess(PrinterAccess access);

    int pageCount() const;
    int currentPage() const; // from 0
    qreal zoomFactor() const;
    QPdfView* view() const;
    QPdfDocument* document() const { return m_document; }
    const QByteArray& pdf() const { return m_pdf; }

    void goToPage(int page);
    // Moves to the next (or previous) place the text is found, from the last one found, and marks it; false
    // when the report does not hold the text.
    bool findNext(bool backwards = false);
    // Where the mark of the text found lies in the view's viewport; empty when nothing is marked.
    QRect markedArea() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Where a command's button stands in the bar.
    enum class Place
    {
        KeysOnly,
        Files,
        View,
        Find,
        PagesBack,
        PagesOn
    };
    // One command of the preview: its button, the keys that run it as well, and what it does.
    struct Command
    {
        Place place = Place::KeysOnly;
        QString name; // the button's object name
        QString text;
        QString hint;
        QList<KeyBinding> keys; // their action is the command's
        std::function<void()> action;
        // Offered only with these files.
        std::optional<PreviewFiles> files = std::nullopt;
        // A checkable button that shows this widget while it is checked, in place of the action.
        QWidget* shows = nullptr;
    };

    // The commands offered with this window's files; fills m_keys.
    QList<Command> createCommands();
    void createLayout();
    void addTools(QBoxLayout* bar, const QList<Command>& commands, Place place);
    QToolButton* addTool(const QString& name, const QString& text, const QString& hint);
    void loadPdf(const QByteArray& pdf);
    void updateControls();
    void zoomBy(qreal factor);
    void BtnImprimirClick();
    void BtnSalvarClick();
    void BtnAbrirClick();
    void EdtLocalizarChanged();
    void find(bool backwards);

    PreviewFiles m_files;
    QByteArray m_pdf;
    QBuffer m_buffer;
    QPdfDocument* m_document = nullptr;
    QPdfSearchModel* m_search = nullptr;
    PreviewPdfView* m_view = nullptr;
    QListWidget* m_outline = nullptr;
    QLineEdit* EdtLocalizar = nullptr;
    QLineEdit* EdtPagina = nullptr;
    QLabel* LblPaginas = nullptr;
    int m_hitPage = -1;
    int m_hitIndex = -1;
    QList<KeyBinding> m_keys;
};

// Shows a prepared report in the preview, modally. Tests replace the opener to look at the PDF instead.
using PreviewOpener = std::function<void(QWidget* parent, const ReportResult& result, PreviewFiles files)>;
void showPreview(QWidget* parent, const ReportResult& result, PreviewFiles files);
void setPreviewOpener(PreviewOpener opener); // an empty opener puts the preview back

} // namespace orv::reports
