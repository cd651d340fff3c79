// Ferramentas > Verificar Integridade driven with keys: the period typed, Verificar pressed, the journal's
// verification shown as a report (its findings, or none), a period backwards refused; the station's seals
// file offered and checked with its checkpoints, a file without any refused.
#include "JournalChains.h"
#include "TestDatabase.h"
#include "registers/ShownWindow.h"
#include "reports/ReportTesting.h"

#include "reports/ReportPreview.h"
#include "reports/UVerificarIntegridade.h"
#include "ui/Edits.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QTest>

using namespace orv;
using namespace orv::reports;
using namespace orv::test;
using namespace Qt::StringLiterals;

namespace {

// Each test builds one Fixture; it captures every report the window would preview and loads the
// demo data that yields the findings checked below.
struct Fixture
{
    TestDatabase t{TestDatabase::Content::Demo};
    ScriptedMessages messages;
    QList<ReportResult> shown;

    Fixture()
    {
        // Previews are not opened; each report the window would show is appended to shown.
        setPreviewOpener([this](QWidget*, const ReportResult& r, PreviewFiles) { shown << r; });
        // The batch this adds is what produces the two findings reported for dayAfterTheJournal.
        insertBatchBehindTheJournal(t.db());
    }
    // The opener is cleared because its lambda holds this fixture's pointer and must not outlive
    // it.
    ~Fixture() { setPreviewOpener({}); }
};

QString focusName()
{
    QWidget* w = QApplication::focusWidget();
    // Gives an empty name when nothing has focus, so the comparisons fail instead of dereferencing
    // null.
    return w ? w->objectName() : QString();
}

// The dates typed as a user types them, Tab after each, the checkpoint file typed over the one offered when
// one is given, Tab on to Verificar, then Enter on it.
void verifyWithKeys(const ShownWindow<TfrmVerificarIntegridade>& window, const QDate& from, const QDate& to,
                    const std::optional<QString>& checkpoints = std::nullopt)
{
    auto* first = window.child<DateEdit>("DateEdtDataIni");
    first->setFocus();
    for (const QDate& date : {from, to}) {
        QWidget* edit = QApplication::focusWidget();
        // A date is typed as eight digits without separators; an invalid date types nothing and
        // only moves on with Tab.
        if (date.isValid())
            QTest::keyClicks(edit, date.toString(u"ddMMyyyy"_s));
        QTest::keyClick(edit, Qt::Key_Tab);
    }
    if (checkpoints) {
        // After the two date fields, Tab must have reached the checkpoint file edit.
        QCOMPARE(focusName(), u"EdtArquivoMarcos"_s);
        window.child<QLineEdit>("EdtArquivoMarcos")->clear();
        QTest::keyClicks(QApplication::focusWidget(), *checkpoints);
    }
    // Asserts the tab order from the checkpoint edit to Verificar; any change to that order fails
    // here.
    for (const QString& name : {u"EdtArquivoMarcos"_s, u"BtnArquivoMarcos"_s, u"EdtChaveTesouro"_s,
                                u"BtnChaveTesouro"_s}) {
        QCOMPARE(focusName(), name);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(focusName(), u"BtnVerificar"_s);
    // Return on the focused Verificar button starts the verification.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
}

QString writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A file that cannot be written stops the whole run through qFatal; the path is returned for
    // use inline.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

} // namespace

class TestIntegrityWindow : public QObject
{
    Q_OBJECT

private slots:
    void findingsOfThePeriodAreReported()
    {
        Fixture f;
        ShownWindow<TfrmVerificarIntegridade> window(f.t.db());
        QVERIFY(window.active);
        QCOMPARE(window.window->windowTitle(), u"ORV - Verificar Integridade"_s);
        verifyWithKeys(window, dayAfterTheJournal, dayAfterTheJournal);
        // A successful verification shows no message, only the one report.
        QCOMPARE(f.messages.texts(), QStringList());
        QCOMPARE(f.shown.size(), 1);
        QCOMPARE(f.shown[0].outcome, Outcome::Prepared);
        QCOMPARE(pdfTitle(f.shown[0].prepared.pdf), u"VERIFICAÇÃO DE INTEGRIDADE"_s);
        const QString page = folded(pdfPages(f.shown[0].prepared.pdf).join(u' '));
        const QString day = dayAfterTheJournal.toString(u"dd/MM/yyyy"_s);
        QVERIFY2(page.contains(u"Lotes de %1 a %1"_s.arg(day)), qPrintable(page));
        QVERIFY2(page.contains(u"Verificação cobre desde"_s), qPrintable(page));
        QVERIFY2(page.contains(u"Divergências: 2"_s), qPrintable(page));
        QVERIFY2(page.contains(u"lancamento-sem-evento"_s), qPrintable(page));
        QVERIFY2(page.contains(u"Caixa 7, operador 3, lote de %1, lançamento 1"_s.arg(day)),
                 qPrintable(page));
        // After the report, focus is on the close button.
        QCOMPARE(focusName(), u"BtnFechar"_s);
    }

    // The station's seals file is offered; a seal it holds that the journal no longer passes through is
    // reported, and the bar shows the work done.
    void theSealsFileIsCheckedWithItsCheckpoints()
    {
        Fixture f;
        const QString seals = writeFile(f.t.folder() + u"/SELOS.txt"_s, "MARCO 1 0123456789ABCDEF\r\n");
        // Passing the seals path to the window fills the checkpoint edit with it.
        ShownWindow<TfrmVerificarIntegridade> window(f.t.db(), seals);
        QVERIFY(window.active);
        QCOMPARE(window.child<QLineEdit>("EdtArquivoMarcos")->text(), seals);
        // An empty initial date leaves the start of the period open.
        verifyWithKeys(window, QDate(), dayAfterTheJournal.addDays(-1));
        QCOMPARE(f.messages.texts(), QStringList());
        QCOMPARE(f.shown.size(), 1);
        const QString page = folded(pdfPages(f.shown[0].prepared.pdf).join(u' '));
        // The file's checkpoint is not found along the journal, so it is reported as
        // "marco-perdido".
        QVERIFY2(page.contains(u"marco-perdido"_s), qPrintable(page));
        auto* bar = window.child<QProgressBar>("PbVerificacao");
        // A finished run leaves the progress bar at its maximum.
        QCOMPARE(bar->value(), bar->maximum());
    }

    void aFileWithoutCheckpointsIsRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Both a line that is not a checkpoint and an empty file count as a file without
        // checkpoints.
        QTest::newRow("garbage") << QByteArray("nada aqui\n");
        QTest::newRow("empty") << QByteArray();
    }

    void aFileWithoutCheckpointsIsRefused()
    {
        QFETCH(QByteArray, bytes);
        Fixture f;
        const QString path = writeFile(f.t.folder() + u"/marcos.txt"_s, bytes);
        ShownWindow<TfrmVerificarIntegridade> window(f.t.db());
        QVERIFY(window.active);
        // Without a seals path the checkpoint edit starts empty.
        QCOMPARE(window.child<QLineEdit>("EdtArquivoMarcos")->text(), QString());
        verifyWithKeys(window, QDate(), QDate(), path);
        // The refusal comes as a single message, no report is shown, and focus returns to the
        // checkpoint edit.
        QCOMPARE(f.messages.texts().size(), 1);
        QVERIFY2(f.messages.texts()[0].contains(u"não tem nenhum marco legível"_s),
                 qPrintable(f.messages.texts()[0]));
        QCOMPARE(f.shown.size(), 0);
        QCOMPARE(focusName(), u"EdtArquivoMarcos"_s);
    }

    void aPeriodWithoutFindingsSaysSo()
    {
        Fixture f;
        ShownWindow<TfrmVerificarIntegridade> window(f.t.db());
        QVERIFY(window.active);
        verifyWithKeys(window, QDate(), dayAfterTheJournal.addDays(-1));
        QCOMPARE(f.shown.size(), 1);
        const QString page = folded(pdfPages(f.shown[0].prepared.pdf).join(u' '));
        // With only a final date the title reads "Lotes até" followed by that date.
        QVERIFY2(
            page.contains(u"Lotes até %1"_s.arg(dayAfterTheJournal.addDays(-1).toString(u"dd/MM/yyyy"_s))),
            qPrintable(page));
        QVERIFY2(page.contains(u"Nenhuma divergência encontrada."_s), qPrintable(page));
        // The key that signed, and that no treasury certified it.
        QVERIFY2(page.contains(u"Chave que assinou: chave "_s + f.t.db().journal().key().id()), qPrintable(page));
        QVERIFY2(page.contains(u"sem certificado do tesouro"_s), qPrintable(page));
    }

    void aPeriodBackwardsIsRefused()
    {
        Fixture f;
        ShownWindow<TfrmVerificarIntegridade> window(f.t.db());
        QVERIFY(window.active);
        verifyWithKeys(window, dayAfterTheJournal, dayAfterTheJournal.addDays(-1));
        // A backwards period is refused with one message, no report is shown, and focus goes back
        // to the initial date.
        QCOMPARE(f.messages.texts(), QStringList{u"A data inicial é posterior à data final."_s});
        QCOMPARE(f.shown.size(), 0);
        QCOMPARE(focusName(), u"DateEdtDataIni"_s);
        // Esc closes the window.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!window.window->isVisible());
    }
};

QTEST_MAIN(TestIntegrityWindow)
#include "tst_integritywindow.moc"
