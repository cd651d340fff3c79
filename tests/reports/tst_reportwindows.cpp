/*
 * Drives the report windows and the report preview through their widgets, keys and clicks. Window
 * tests share a Fixture: a demonstration database with one batch and one 100.50 receipt, session
 * settings, scripted message boxes, a clock fixed on the batch's date, and a preview opener that
 * records what each window hands to the preview instead of showing it. Preview tests build a
 * three-page PDF of 150 numbered records and check paging, zoom, find and its mark, then printing
 * and saving through hooks installed on ReportPreview. Every hook is installed for one test and
 * reset before that test ends, so the next test starts without it.
 */
#include "TestDatabase.h"
#include "registers/ShownWindow.h"
#include "reports/ReportTesting.h"

#include "common/Clock.h"
#include "data/SessionSettings.h"
#include "reports/URelatLanctosCaixaContribuinte.h"
#include "reports/URelatLanctosCaixaValor.h"
#include "reports/URelatLanctosHULB.h"
#include "reports/ReportPreview.h"
#include "reports/URelatLancamentosCaixa.h"
#include "reports/URelatLancamentosCodBarras.h"
#include "reports/URelatResumoCaixa.h"
#include "reports/catalog/ReportParts.h"
#include "reports/engine/ReportEngine.h"
#include "ui/Edits.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPdfDocument>
#include <QPdfView>
#include <QPdfWriter>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace orv;
using namespace orv::reports;
using namespace orv::test;
using namespace Qt::StringLiterals;

namespace {

// What the windows handed to the preview.
struct CapturedPreviews
{
    QList<ReportResult> results;
    QList<PreviewFiles> files;
    // Installing the opener replaces the preview, so a window's report is recorded here and
    // nothing is shown on screen.
    CapturedPreviews()
    {
        setPreviewOpener([this](QWidget*, const ReportResult& r, PreviewFiles f) {
            results << r;
            files << f;
        });
    }
    // The empty opener set on destruction stops a later test from writing into a destroyed object.
    ~CapturedPreviews() { setPreviewOpener({}); }
};

// Members are built in order and destroyed in reverse, so the preview capture and message script
// stay in place for the whole life of the windows under test.
struct Fixture
{
    TestDatabase t{TestDatabase::Content::Demo};
    SessionSettings session;
    ScriptedMessages messages;
    CapturedPreviews previews;
    // The date fields open on the batch's date because the clock is fixed on that day, at 18:00.
    ScopedFixedClock clock{QDateTime(reportBatch.date, QTime(18, 0))};

    Fixture()
    {
        session.orgCode = u"9999"_s;
        addBatch(t.db());
        addReceipt(t.db(), {.sequence = 1, .revenue = 2, .total = u"100.50"_s});
    }
};

// Focuses and clears the field by object name, then types the text key by key, so the input passes
// through the field's own key handling as a user's would.
void typeInto(QWidget* window, const char* name, const QString& text)
{
    auto* edit = window->findChild<QLineEdit*>(QString::fromLatin1(name));
    edit->setFocus();
    edit->clear();
    QTest::keyClicks(edit, text);
}

// Returns an empty name when no widget has focus, so comparisons fail with a readable value
// instead of crashing.
QString focusName()
{
    QWidget* w = QApplication::focusWidget();
    return w ? w->objectName() : QString();
}

// A three-page report whose records say where they are.
QByteArray threePages()
{
    // Records are numbered from 1 and padded to three digits: i = 0 prints "Registro 001" and i =
    // 149 prints "Registro 150". At 55 records a page that gives pages of 1–55, 56–110 and
    // 111–150.
    ReportDefinition report;
    report.title = u"RELATÓRIO DE TESTE"_s;
    report.data = {5, 150, [](qsizetype i, int, Canvas& c) {
                       c.text(QRectF(0, 0, 100, 5), u"Registro %1"_s.arg(i + 1, 3, 10, QChar(u'0')), TextStyle{});
                   }};
    return prepare(report, QDateTime::currentDateTime()).pdf;
}

// Where the view puts the top of a page in its scrolled area: pages one below the other from the top margin,
// at the screen's resolution times the zoom.
int pageTop(const QPdfView* view, int page)
{
    // Pixels per point: logical dots per inch over 72, times the zoom. At 96 dpi and zoom 1 that
    // is 1.333, so an 800-point page is 1066.67, rounded to 1067 pixels.
    const qreal perPoint = view->screen()->logicalDotsPerInch() / 72.0 * view->zoomFactor();
    int top = view->documentMargins().top();
    // Adds the height of every page before the one asked for, each followed by the page spacing;
    // page 0 is at the top margin alone.
    for (int p = 0; p < page; ++p)
        top += QSizeF(view->document()->pagePointSize(p) * perPoint).toSize().height() + view->pageSpacing();
    return top;
}

// The view's pixels inside an area: how many carry the mark's colour, how many are dark (text).
struct MarkPixels
{
    int marked = 0;
    int dark = 0;
};
// A pixel with strong red and green and little blue counts as marked; otherwise a low lightness
// counts it as dark. No pixel is counted twice, and the bounds are inclusive, so every pixel of
// the area is checked.
MarkPixels pixelsIn(QWidget* viewport, const QRect& area)
{
    const QImage image = viewport->grab().toImage();
    MarkPixels counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 200 && c.green() > 150 && c.blue() < 80)
                ++counts.marked;
            else if (c.lightness() < 100)
                ++counts.dark;
        }
    return counts;
}

// A PDF file that refuses to begin one of its pages (numbered from 1), as a printer that fails mid-way.
class RefusingWriter : public QPdfWriter
{
public:
    // The first page already exists when painting starts, so the count begins at 1 and each
    // newPage call raises it to the number of the page being begun.
    RefusingWriter(const QString& file, int refusedPage) : QPdfWriter(file), m_refused(refusedPage) {}
    // With refusedPage 3, the first call reaches 2 and opens that page; the second reaches 3 and
    // returns false without calling the base class, so the file keeps two pages.
    bool newPage() override { return ++m_page != m_refused && QPdfWriter::newPage(); }

private:
    int m_refused;
    int m_page = 1;
};

// What the page set-up hook hands to the preview when it prints.
enum class PrintDevice
{
    Cancelled,  // the page set-up is cancelled
    Unwritable, // a file in a folder that does not exist
    Refusing,   // the third page is refused
    File,
};

} // namespace

// Lets PrintDevice be used as a column type of QTest data rows.
Q_DECLARE_METATYPE(PrintDevice)

class TstReportWindows : public QObject
{
    Q_OBJECT

private slots:
    // Each row leaves one field wrong and gives the single error expected and the field that must
    // get the focus back.
    void batchValidation_data()
    {
        QTest::addColumn<QString>("desk");
        QTest::addColumn<QString>("operatorCode");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("no desk") << QString() << u"2"_s << u"02/05/2024"_s << u"É necessário informar o caixa."_s
                                 << u"CbEdtCaixa"_s;
        QTest::newRow("no operator") << u"1"_s << QString() << u"02/05/2024"_s
                                     << u"É necessário informar o operador do caixa."_s << u"CbEdtOperador"_s;
        QTest::newRow("no date") << u"1"_s << u"2"_s << QString() << u"É necessário informar a data."_s
                                 << u"DateEdtData"_s;
        // 31 February is a valid-looking text but not a real date, so it gets its own message.
        QTest::newRow("not a date") << u"1"_s << u"2"_s << u"31/02/2024"_s << u"Data inválida."_s << u"DateEdtData"_s;
        // Desk 3 has no batch; the focus goes back to the desk field, not the date.
        QTest::newRow("no such batch") << u"3"_s << u"2"_s << u"02/05/2024"_s << u"Nenhum lote encontrado."_s
                                       << u"CbEdtCaixa"_s;
    }
    void batchValidation()
    {
        QFETCH(QString, desk);
        QFETCH(QString, operatorCode);
        QFETCH(QString, date);
        Fixture f;
        ShownWindow<TfrmRelatLancamentosCaixa> shown(f.t.db(), f.session);
        QVERIFY(shown.active);
        typeInto(shown.window.get(), "CbEdtCaixa", desk);
        typeInto(shown.window.get(), "CbEdtOperador", operatorCode);
        // The date is set as text so that empty and impossible dates can be entered.
        shown.child<DateEdit>("DateEdtData")->setText(date);
        shown.button("BitBtnEmitirRelatorio")->click();
        QFETCH(QString, message);
        // Exactly one message: an error box titled "Orvalis".
        QCOMPARE(f.messages.texts(), QStringList{message});
        QCOMPARE(f.messages.boxes().value(0).icon, MsgIcon::Error);
        QCOMPARE(f.messages.boxes().value(0).title, u"Orvalis"_s);
        QTEST(focusName(), "focus");
        // A failed check never reaches the preview.
        QVERIFY(f.previews.results.isEmpty());
    }

    // Enter moves from field to field; the date is today's when the window opens; after the report the focus
    // goes where each window puts it.
    void emitsByKeyboard_data()
    {
        // Picks the window class: 1 is the entries window; any other value is the summary window.
        QTest::addColumn<int>("window");
        QTest::addColumn<QString>("emitButton");
        QTest::addColumn<QString>("focusAfter");
        QTest::addColumn<QString>("title");
        QTest::newRow("entries") << 1 << u"BitBtnEmitirRelatorio"_s << u"BitBtnFechar"_s
                                 << u"RELATÓRIO DE LANÇAMENTOS DO CAIXA"_s;
        QTest::newRow("summary") << 3 << u"BtnEmitir"_s << u"BtnFechar"_s << u"RELATÓRIO DE RESUMO DO CAIXA"_s;
    }
    void emitsByKeyboard()
    {
        QFETCH(int, window);
        QFETCH(QString, emitButton);
        Fixture f;
        std::unique_ptr<QDialog> dialog;
        if (window == 1)
            dialog = std::make_unique<TfrmRelatLancamentosCaixa>(f.t.db(), f.session);
        else
            dialog = std::make_unique<TfrmRelatResumoCaixa>(f.t.db(), f.session);
        // The dialog is shown and made active so that keys go to its focus widget.
        dialog->show();
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        // The clock is fixed on the batch's date, so the date field opens on it.
        QCOMPARE(dialog->findChild<DateEdit*>(u"DateEdtData"_s)->date(), reportBatch.date);
        QCOMPARE(focusName(), u"CbEdtCaixa"_s);
        // Return moves to the next field in turn, so the whole form is filled and sent without the
        // mouse.
        QTest::keyClicks(QApplication::focusWidget(), u"1"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(focusName(), u"CbEdtOperador"_s);
        QTest::keyClicks(QApplication::focusWidget(), u"2"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(focusName(), u"DateEdtData"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(focusName(), emitButton);
        // Space presses the emit button, which has the focus at this point.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(f.messages.texts(), QStringList());
        QCOMPARE(f.previews.results.size(), 1);
        // These windows open the preview with saving and loading, not PDF export.
        QCOMPARE(f.previews.files.value(0), PreviewFiles::SaveAndLoad);
        QTEST(pdfTitle(f.previews.results[0].prepared.pdf), "title");
        QTEST(focusName(), "focusAfter");
    }

    void barcodeWindowFocusAndMessage()
    {
        Fixture f;
        ShownWindow<TfrmRelatLancamentosCodBarras> shown(f.t.db(), f.session);
        QVERIFY(shown.active);
        QCOMPARE(shown.window->windowTitle(), u"Relatório [Código de Barras]"_s);
        typeInto(shown.window.get(), "CbEdtCaixa", u"1"_s);
        typeInto(shown.window.get(), "CbEdtOperador", u"2"_s);
        // click() alone does not move the focus, so it is put on the button first; the check below
        // then shows the window moving it back to the desk field.
        shown.button("BtnEmitir")->setFocus();
        shown.button("BtnEmitir")->click();
        // The fixture's receipt has no bar code, so this window finds nothing.
        QCOMPARE(f.messages.texts(), QStringList{u"Nenhum registro de código de barras encontrado."_s});
        QCOMPARE(focusName(), u"CbEdtCaixa"_s);
        QVERIFY(f.previews.results.isEmpty());
    }

    // The search buttons open the real search dialogs, which write the chosen code into this window.
    void searchDialogsWriteIntoTheWindow()
    {
        Fixture f;
        ShownWindow<TfrmRelatLancamentosCaixa> shown(f.t.db(), f.session);
        QVERIFY(shown.active);
        // The search dialog is modal and blocks until closed, so the click on its return button is
        // queued beforehand and runs inside the dialog's own event loop.
        const auto chooseFirstRow = [] {
            QTimer::singleShot(0, [] {
                QWidget* dialog = QApplication::activeModalWidget();
                QVERIFY(dialog);
                dialog->findChild<QPushButton*>(u"BtnVoltar"_s)->click();
            });
        };
        auto* desk = shown.child<SearchEdit>("CbEdtCaixa");
        desk->setFocus();
        chooseFirstRow();
        // F2 in the desk field opens its search dialog from the keyboard.
        QTest::keyClick(desk, Qt::Key_F2);
        QCOMPARE(desk->text(), u"1"_s);
        auto* op = shown.child<SearchEdit>("CbEdtOperador");
        chooseFirstRow();
        // The operator's search dialog is opened with the field's button instead.
        op->button()->click();
        QCOMPARE(op->text(), u"1"_s);
    }

    void periodWindows()
    {
        Fixture f;
        // This window takes no session settings.
        ShownWindow<TfrmRelatLanctosCaixaValor> value(f.t.db());
        QVERIFY(value.active);
        // A minimum of 500,00 leaves out the 100.50 receipt, so a warning titled "Atenção" is
        // shown instead of the preview.
        typeInto(value.window.get(), "CurrencyEdtVrIni", u"500,00"_s);
        value.button("BtnEmitir")->click();
        QCOMPARE(f.messages.texts(), QStringList{u"Nenhum registro encontrado."_s});
        QCOMPARE(f.messages.boxes().value(0).title, u"Atenção"_s);
        // With a minimum of 0 the receipt is listed, and this window's preview offers PDF export.
        typeInto(value.window.get(), "CurrencyEdtVrIni", u"0"_s);
        value.button("BtnEmitir")->click();
        QCOMPARE(f.previews.files, QList<PreviewFiles>{PreviewFiles::ExportPdf});
        QCOMPARE(focusName(), u"BtnFechar"_s);

        // The taxpayer window: its filters, then the period, in Tab order; nothing found for a taxpayer.
        ShownWindow<TfrmRelatLanctosCaixaContribuinte> taxpayer(f.t.db());
        QVERIFY(taxpayer.active);
        // Messages are cleared so the checks below see only this window's box.
        f.messages.clear();
        // No tax 12 exists, so nothing is found.
        typeInto(taxpayer.window.get(), "CurrencyEdTTributo", u"12"_s);
        for (const char* next : {"CurrencyEdtAno", "CurrencyEdtCodContribuinte", "DateEdtDataIni",
                                 "DateEdtDataFim", "BtnEmitir"}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(focusName(), QString::fromLatin1(next));
        }
        taxpayer.button("BtnEmitir")->click();
        QCOMPARE(f.messages.texts(), QStringList{u"Nenhum registro encontrado."_s});
        QCOMPARE(focusName(), u"BtnEmitir"_s);
        taxpayer.window->close();

        ShownWindow<TfrmRelatLanctosHULB> hulb(f.t.db());
        QVERIFY(hulb.active);
        f.messages.clear();
        // The first click has neither date, the second only the initial one; each stops with its
        // own message and focuses the missing date.
        hulb.button("BitBtnEmitirRelatorio")->click();
        QCOMPARE(focusName(), u"JvDateEdtInicial"_s);
        hulb.child<DateEdit>("JvDateEdtInicial")->setDate(QDate(2024, 5, 1));
        hulb.button("BitBtnEmitirRelatorio")->click();
        QCOMPARE(focusName(), u"JvDateEdtFinal"_s);
        hulb.child<DateEdit>("JvDateEdtFinal")->setDate(QDate(2024, 5, 31));
        hulb.button("BitBtnEmitirRelatorio")->click();
        // All three boxes are warnings; after "nothing found" the focus goes back to the initial
        // date.
        QCOMPARE(f.messages.texts(), (QStringList{u"Informe a data inicial."_s, u"Informe a data final."_s,
                                                  u"Nenhum registro encontrado."_s}));
        for (const ScriptedMessages::Box& box : f.messages.boxes())
            QCOMPARE(box.title, u"Atenção"_s);
        QCOMPARE(focusName(), u"JvDateEdtInicial"_s);
    }

    void previewPagesAndZoomByKeys()
    {
        ReportPreview preview(threePages(), PreviewFiles::SaveAndLoad);
        preview.show();
        QVERIFY(QTest::qWaitForWindowActive(&preview));
        QCOMPARE(preview.pageCount(), 3);
        QCOMPARE(preview.currentPage(), 0);
        QCOMPARE(preview.zoomFactor(), 1.0);
        // PageDown at the last page stays on it, and Home goes back to the first.
        QTest::keyClick(&preview, Qt::Key_PageDown);
        QCOMPARE(preview.currentPage(), 1);
        QTest::keyClick(&preview, Qt::Key_End);
        QCOMPARE(preview.currentPage(), 2);
        QTest::keyClick(&preview, Qt::Key_PageDown);
        QCOMPARE(preview.currentPage(), 2);
        QTest::keyClick(&preview, Qt::Key_PageUp);
        QCOMPARE(preview.currentPage(), 1);
        QTest::keyClick(&preview, Qt::Key_Home);
        QCOMPARE(preview.currentPage(), 0);
        // The page field shows pages numbered from 1.
        QCOMPARE(preview.findChild<QLineEdit*>(u"EdtPagina"_s)->text(), u"1"_s);
        // Each zoom step multiplies or divides by 1.25: 1.0 becomes 1.25, then 1.0, then 0.8.
        QTest::keyClick(&preview, Qt::Key_Plus);
        QCOMPARE(preview.zoomFactor(), 1.25);
        QTest::keyClick(&preview, Qt::Key_Minus);
        QTest::keyClick(&preview, Qt::Key_Minus);
        QCOMPARE(preview.zoomFactor(), 0.8);
        // The outline has one row per page, and choosing a row moves the view to that page.
        auto* outline = preview.findChild<QListWidget*>(u"ListEstrutura"_s);
        QCOMPARE(outline->count(), 3);
        outline->setCurrentRow(2);
        QCOMPARE(preview.currentPage(), 2);
    }

    void previewFindsText()
    {
        ReportPreview preview(threePages(), PreviewFiles::SaveAndLoad);
        preview.show();
        QVERIFY(QTest::qWaitForWindowActive(&preview));
        // Ctrl+F puts the focus in the find box.
        QTest::keyClick(&preview, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(focusName(), u"EdtLocalizar"_s);
        // 55 records a page: "Registro 0" is on the first two pages only.
        QTest::keyClicks(QApplication::focusWidget(), u"Registro 0"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // The first match is "Registro 001" on the first page.
        QCOMPARE(preview.currentPage(), 0);
        QTest::keyClick(&preview, Qt::Key_F3, Qt::ShiftModifier); // back round, past the last page
        QCOMPARE(preview.currentPage(), 1);
        preview.findChild<QLineEdit*>(u"EdtLocalizar"_s)->setText(u"Registro 120"_s);
        // Record 120 lies in 111–150, the third page.
        QTest::keyClick(&preview, Qt::Key_F3);
        QCOMPARE(preview.currentPage(), 2);
        preview.findChild<QLineEdit*>(u"EdtLocalizar"_s)->setText(u"Registro 060"_s);
        // Record 60 lies in 56–110, the second page, found by searching round past the end.
        QTest::keyClick(&preview, Qt::Key_F3);
        QCOMPARE(preview.currentPage(), 1);
        preview.findChild<QLineEdit*>(u"EdtLocalizar"_s)->setText(u"Registro 999"_s);
        // Text that is not there gives false and leaves the page as it was.
        QVERIFY(!preview.findNext());
        QCOMPARE(preview.currentPage(), 1);
    }

    // What a person does with the keys, sent where the focus is: the pages, the find box.
    void previewPageKeysPutThePageTopAtTheTop()
    {
        ReportPreview preview(threePages(), PreviewFiles::SaveAndLoad);
        preview.show();
        QVERIFY(QTest::qWaitForWindowActive(&preview));
        // When the preview opens, the pages, not the find box, have the focus.
        QCOMPARE(focusName(), u"PdfView"_s);
        QScrollBar* scroll = preview.view()->verticalScrollBar();
        // The scroll range must reach the third page's top, or the positions checked below would
        // be cut short at the maximum.
        QVERIFY(scroll->maximum() >= pageTop(preview.view(), 2));
        // Keys go to the focused widget, as a person's keys would.
        const auto press = [](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); };
        press(Qt::Key_PageDown);
        QCOMPARE(scroll->value(), pageTop(preview.view(), 1));
        QCOMPARE(preview.currentPage(), 1);
        press(Qt::Key_PageDown);
        QCOMPARE(scroll->value(), pageTop(preview.view(), 2));
        QCOMPARE(preview.findChild<QLineEdit*>(u"EdtPagina"_s)->text(), u"3"_s);
        press(Qt::Key_PageUp);
        QCOMPARE(scroll->value(), pageTop(preview.view(), 1));
        // From the middle of the first page, back to its top.
        scroll->setValue(pageTop(preview.view(), 0) + 200);
        QCOMPARE(preview.currentPage(), 0);
        press(Qt::Key_PageUp);
        QCOMPARE(scroll->value(), pageTop(preview.view(), 0));
        // Home also goes back to the top of the first page from the middle of it.
        scroll->setValue(pageTop(preview.view(), 0) + 300);
        press(Qt::Key_Home);
        QCOMPARE(scroll->value(), pageTop(preview.view(), 0));
        // With the focus in the find box, page keys still move the pages.
        QTest::keyClick(&preview, Qt::Key_F, Qt::ControlModifier);
        press(Qt::Key_PageDown);
        QCOMPARE(scroll->value(), pageTop(preview.view(), 1));
    }

    void previewFindMarksTheTextAndMovesToIt()
    {
        // The message script catches the "not found" box raised further down.
        ScriptedMessages messages;
        ReportPreview preview(threePages(), PreviewFiles::SaveAndLoad);
        preview.show();
        QVERIFY(QTest::qWaitForWindowActive(&preview));
        QWidget* viewport = preview.view()->viewport();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(focusName(), u"EdtLocalizar"_s);
        // Near the foot of the first page, below what the view shows at first.
        QTest::keyClicks(QApplication::focusWidget(), u"Registro 050"_s);
        // The view starts at the top, so reaching record 50 needs a scroll.
        QVERIFY(preview.view()->verticalScrollBar()->value() == 0);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(preview.currentPage(), 0);
        // The mark is in the viewport's coordinates, so containing it in the viewport rectangle
        // means it is on screen.
        const QRect mark = preview.markedArea();
        QVERIFY(!mark.isEmpty());
        QVERIFY2(
            viewport->rect().contains(mark),
            qPrintable(u"%1,%2 %3x%4"_s.arg(mark.x()).arg(mark.y()).arg(mark.width()).arg(mark.height())));
        // The mark lies on the text the view painted there (the pages are painted as they are rendered).
        QTRY_VERIFY(pixelsIn(viewport, mark).dark > 0);
        // More than a quarter of the marked area must carry the mark's colour.
        QVERIFY(pixelsIn(viewport, mark).marked > mark.width() * mark.height() / 4);
        QCOMPARE(messages.boxes().size(), 0);

        // Found on the last page: moved there, marked there.
        auto* find = preview.findChild<QLineEdit*>(u"EdtLocalizar"_s);
        // Record 150 is the last one, on the third page.
        find->setText(u"Registro 150"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(preview.currentPage(), 2);
        QVERIFY(viewport->rect().contains(preview.markedArea()));
        QTRY_VERIFY(pixelsIn(viewport, preview.markedArea()).dark > 0);

        find->setText(u"Registro 999"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // A search that fails shows one error box, clears the mark and keeps the page and the
        // focus where they were.
        QCOMPARE(messages.texts(), QStringList{u"Texto não encontrado."_s});
        QCOMPARE(messages.boxes()[0].icon, MsgIcon::Error);
        QVERIFY(preview.markedArea().isEmpty());
        QCOMPARE(preview.currentPage(), 2);
        QCOMPARE(focusName(), u"EdtLocalizar"_s);

        // Esc leaves the find box for the pages; only then does it close the preview.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(preview.isVisible());
        QCOMPARE(focusName(), u"PdfView"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!preview.isVisible());
    }

    void previewPrints_data()
    {
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QString>("defaultPrinter");
        QTest::addColumn<PrintDevice>("device");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("printedPages"); // -1: no file written
        const QStringList one{u"Laser"_s};
        // The page set-up hook must run only when a printer is installed and one is the default;
        // the two missing cases are told before it.
        QTest::newRow("no printer installed: said before the page set-up")
            << QStringList() << QString() << PrintDevice::File
            << u"Não há impressora instalada neste computador."_s << -1;
        QTest::newRow("none is the default")
            << one << QString() << PrintDevice::File
            << u"Nenhuma impressora foi definida como padrão neste computador."_s << -1;
        QTest::newRow("page set-up cancelled")
            << one << u"Laser"_s << PrintDevice::Cancelled << QString() << -1;
        QTest::newRow("the device does not start") << one << u"Laser"_s << PrintDevice::Unwritable
                                                   << u"Não foi possível iniciar a impressão."_s << -1;
        // The third page is refused, so the message names it and the file holds the two pages
        // written before.
        QTest::newRow("a later page refused") << one << u"Laser"_s << PrintDevice::Refusing
                                              << u"A impressão foi interrompida na página 3 de 3."_s << 2;
        QTest::newRow("every page") << one << u"Laser"_s << PrintDevice::File << QString() << 3;
    }
    void previewPrints()
    {
        QFETCH(QStringList, installed);
        QFETCH(QString, defaultPrinter);
        QFETCH(PrintDevice, device);
        QFETCH(QString, message);
        QFETCH(int, printedPages);
        QTemporaryDir dir;
        const QString file = dir.filePath(u"impresso.pdf"_s);
        bool setUpShown = false;
        // Returns the device to print on; null stands for a cancelled page set-up, and a path
        // inside a folder that does not exist gives a writer that cannot start.
        const auto setUp = [&](QWidget*) -> std::unique_ptr<QPagedPaintDevice> {
            setUpShown = true;
            switch (device) {
            case PrintDevice::Cancelled:
                return nullptr;
            case PrintDevice::Unwritable:
                return std::make_unique<QPdfWriter>(dir.filePath(u"nao-existe/impresso.pdf"_s));
            case PrintDevice::Refusing:
                return std::make_unique<RefusingWriter>(file, 3);
            case PrintDevice::File:
                break;
            }
            return std::make_unique<QPdfWriter>(file);
        };
        // Installs the three printer hooks: the installed printers, the default one and the page
        // set-up.
        ReportPreview::setPrinterAccess({[&] { return installed; }, [&] { return defaultPrinter; }, setUp});
        ScriptedMessages messages;
        {
            ReportPreview preview(threePages(), PreviewFiles::ExportPdf);
            preview.show();
            QVERIFY(QTest::qWaitForWindowActive(&preview));
            // Ctrl+P prints; the preview stays open whether printing works or fails.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::ControlModifier);
            QVERIFY(preview.isVisible());
        }
        ReportPreview::setPrinterAccess({});
        QCOMPARE(messages.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        for (const ScriptedMessages::Box& box : messages.boxes())
            QCOMPARE(box.icon, MsgIcon::Error);
        // The set-up is shown only when a printer is installed and one is the default.
        QCOMPARE(setUpShown, !installed.isEmpty() && !defaultPrinter.isEmpty());
        QFile printed(file);
        // The file exists only when printing got as far as writing pages; the unwritable device's
        // file is a different path.
        QCOMPARE(printed.exists(), printedPages >= 0);
        if (printedPages >= 0) {
            QVERIFY(printed.open(QIODevice::ReadOnly));
            const QStringList pages = pdfPages(printed.readAll());
            QCOMPARE(pages.size(), printedPages);
        }
    }

    void previewSavesAndLoads()
    {
        QTemporaryDir dir;
        const QString saved = dir.filePath(u"lancamentos"_s);
        const QString notPdf = dir.filePath(u"texto.pdf"_s);
        {
            QFile file(notPdf);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not a report");
        }
        QString toOpen;
        // The save chooser returns a name without an extension, and the open chooser returns
        // whatever toOpen holds when it is called.
        ReportPreview::setFileChoosers({[&](QWidget*, const QString&) { return saved; },
                                        [&](QWidget*) { return toOpen; }});
        ScriptedMessages messages;
        const QByteArray pdf = threePages();
        {
            ReportPreview preview(pdf, PreviewFiles::SaveAndLoad);
            // A preview with saving and loading has no export button; the export preview below has
            // no open button.
            QVERIFY(!preview.findChild<QWidget*>(u"BtnExportarPdf"_s));
            preview.findChild<QToolButton*>(u"BtnSalvar"_s)->click();
            // The preview adds ".pdf" to the chosen name, and the file holds the preview's bytes
            // as they are.
            QFile file(saved + u".pdf"_s);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), pdf);
        }
        ReportDefinition one;
        one.title = u"OUTRO"_s;
        // An empty definition still gives one page, so loading the saved file can be seen to
        // change the page count.
        ReportPreview preview(prepare(one, QDateTime::currentDateTime()).pdf, PreviewFiles::SaveAndLoad);
        QCOMPARE(preview.pageCount(), 1);
        toOpen = notPdf;
        // A file that is not a PDF gives one error box and leaves the loaded report unchanged.
        preview.findChild<QToolButton*>(u"BtnAbrir"_s)->click();
        QCOMPARE(messages.boxes().size(), 1);
        QCOMPARE(messages.boxes()[0].icon, MsgIcon::Error);
        QCOMPARE(preview.pageCount(), 1);
        toOpen = saved + u".pdf"_s;
        preview.findChild<QToolButton*>(u"BtnAbrir"_s)->click();
        // Loading the saved file brings back its three pages and the same bytes.
        QCOMPARE(preview.pageCount(), 3);
        QCOMPARE(preview.pdf(), pdf);
        // The choosers are reset so the preview below and later tests use the normal ones.
        ReportPreview::setFileChoosers({});
        ReportPreview exporting(pdf, PreviewFiles::ExportPdf);
        QVERIFY(exporting.findChild<QWidget*>(u"BtnExportarPdf"_s));
        QVERIFY(!exporting.findChild<QWidget*>(u"BtnAbrir"_s));
    }
};

QTEST_MAIN(TstReportWindows)
#include "tst_reportwindows.moc"
