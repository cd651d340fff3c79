// Movimento > Painel da Tesouraria: the window shows the panel's rows and totals, the time of its figures,
// follows a commit made by another attachment, and prints through the report preview.
#include "TestDatabase.h"
#include "closing/panel/PanelDay.h"

#include "closing/UPainelTesouraria.h"
#include "common/Clock.h"
#include "reports/ReportPreview.h"
#include "reports/catalog/ReportParts.h"

#include <QBuffer>
#include <QLabel>
#include <QPdfDocument>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

using namespace orv;
using namespace orv::test;
using namespace Qt::StringLiterals;

namespace {

// Reads the model's display data as text, so the checks see formatted strings such as "360,00"
// rather than raw numbers.
QString cell(QTableView* grid, int row, int column)
{
    return grid->model()->index(row, column).data().toString();
}

} // namespace

class TestPainel : public QObject
{
    Q_OBJECT
private slots:
    // The clock and the preview opener are process-wide. Resetting both after each test keeps a
    // fixed time or a capturing opener from reaching later tests.
    void cleanup()
    {
        Clock::reset();
        reports::setPreviewOpener({});
    }
    void showsFollowsAndPrints();
};

void TestPainel::showsFollowsAndPrints()
{
    TestDatabase db(TestDatabase::Content::Demo);
    recordPanelDay(db.db());
    // The window stamps the fixed clock's time, so the 15:04:05 set here comes back as "Atualizado
    // às 15:04:05".
    Clock::setFixed(QDateTime(panelDay, QTime(15, 4, 5)));
    closing::TfrmPainelTesouraria window(db.settings());
    window.show();
    auto* grid = window.findChild<QTableView*>(u"GrdCaixas"_s);
    QCOMPARE(window.findChild<QLabel*>(u"LblAtualizado"_s)->text(), u"Atualizado às 15:04:05"_s);
    // Desks 1 and 2 of the day, desk 3 still open from the day before, then the totals row.
    QCOMPARE(grid->model()->rowCount(), 4);
    QCOMPARE(cell(grid, 0, 0), u"1"_s);
    QCOMPARE(cell(grid, 0, 1), u"JOSÉ CARLOS PEREIRA"_s);
    QCOMPARE(cell(grid, 0, 5), u"360,00"_s);
    QCOMPARE(cell(grid, 1, 2), u"Fechado"_s);
    QCOMPARE(cell(grid, 1, 12), u"55,00"_s);
    QCOMPARE(cell(grid, 3, 0), u"Total"_s);
    QCOMPARE(cell(grid, 3, 5), u"415,00"_s);

    // Another station's commit: its event brings it (no poll meanwhile).
    window.feed().setPollInterval(std::chrono::hours(1));
    // The clock moves to 15:06:00 before the commit, so the refresh caused by that commit carries
    // this time.
    Clock::setFixed(QDateTime(panelDay, QTime(15, 6, 0)));
    auto station = db.attachAnother();
    PanelReceipt late;
    late.sequence = 10;
    late.total = "40.00";
    late.time = "15:05:00";
    record(*station, deskOne, late);
    QSignalSpy updated(&window.feed(), &panel::PanelFeed::updated);
    // The loop tolerates updated firing more than once before desk 1's column 4 reaches 7. Each
    // wait fails the test after 15 seconds without a signal.
    while (cell(grid, 0, 4) != u"7"_s)
        QVERIFY(updated.wait(15000));
    // Desk 1's 360,00 plus the late receipt's 40.00 gives 400,00.
    QCOMPARE(cell(grid, 0, 5), u"400,00"_s);
    QCOMPARE(window.findChild<QLabel*>(u"LblAtualizado"_s)->text(), u"Atualizado às 15:06:00"_s);

    QByteArray printed;
    // Starting from SaveAndLoad lets the comparison below prove that the PDF button asked for
    // ExportPdf.
    reports::PreviewFiles files = reports::PreviewFiles::SaveAndLoad;
    // The opener keeps the prepared PDF bytes and the requested mode instead of showing a preview.
    reports::setPreviewOpener([&](QWidget*, const reports::ReportResult& result, reports::PreviewFiles how) {
        printed = result.prepared.pdf;
        files = how;
    });
    window.findChild<QPushButton*>(u"BtnPdf"_s)->click();
    QCOMPARE(files, reports::PreviewFiles::ExportPdf);
    QBuffer buffer(&printed);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    // Only page 0 is read. simplified collapses line breaks and runs of spaces, so the contains
    // checks do not depend on how the PDF splits its text.
    const QString text = document.getAllText(0).text().simplified();
    QVERIFY2(text.contains(u"Atualizado às 15:06:00"_s), qPrintable(text));
    QVERIFY2(text.contains(u"400,00"_s), qPrintable(text));
    QVERIFY2(text.contains(u"Recibos por hora"_s), qPrintable(text));
}

QTEST_MAIN(TestPainel)
#include "tst_painel.moc"
