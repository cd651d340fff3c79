// Ferramentas > Verificar Integridade driven with keys: the period typed, Verificar pressed, the journal's
// verification shown as a report (its findings, or none), a period backwards refused.
#include "JournalChains.h"
#include "TestDatabase.h"
#include "registers/ShownWindow.h"
#include "reports/ReportTesting.h"

#include "reports/ReportPreview.h"
#include "reports/UVerificarIntegridade.h"
#include "ui/Edits.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QTest>

using namespace orv;
using namespace orv::reports;
using namespace orv::test;
using namespace Qt::StringLiterals;

namespace {

struct Fixture
{
    TestDatabase t{TestDatabase::Content::Demo};
    ScriptedMessages messages;
    QList<ReportResult> shown;

    Fixture()
    {
        setPreviewOpener([this](QWidget*, const ReportResult& r, PreviewFiles) { shown << r; });
        insertBatchBehindTheJournal(t.db());
    }
    ~Fixture() { setPreviewOpener({}); }
};

QString focusName()
{
    QWidget* w = QApplication::focusWidget();
    return w ? w->objectName() : QString();
}

// The dates typed as a user types them, Tab after each, then Enter on Verificar.
void verifyWithKeys(const ShownWindow<TfrmVerificarIntegridade>& window, const QDate& from, const QDate& to)
{
    auto* first = window.child<DateEdit>("DateEdtDataIni");
    first->setFocus();
    for (const QDate& date : {from, to}) {
        QWidget* edit = QApplication::focusWidget();
        if (date.isValid())
            QTest::keyClicks(edit, date.toString(u"ddMMyyyy"_s));
        QTest::keyClick(edit, Qt::Key_Tab);
    }
    QCOMPARE(focusName(), u"BtnVerificar"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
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
        QCOMPARE(focusName(), u"BtnFechar"_s);
    }

    void aPeriodWithoutFindingsSaysSo()
    {
        Fixture f;
        ShownWindow<TfrmVerificarIntegridade> window(f.t.db());
        QVERIFY(window.active);
        verifyWithKeys(window, QDate(), dayAfterTheJournal.addDays(-1));
        QCOMPARE(f.shown.size(), 1);
        const QString page = folded(pdfPages(f.shown[0].prepared.pdf).join(u' '));
        QVERIFY2(
            page.contains(u"Lotes até %1"_s.arg(dayAfterTheJournal.addDays(-1).toString(u"dd/MM/yyyy"_s))),
            qPrintable(page));
        QVERIFY2(page.contains(u"Nenhuma divergência encontrada."_s), qPrintable(page));
    }

    void aPeriodBackwardsIsRefused()
    {
        Fixture f;
        ShownWindow<TfrmVerificarIntegridade> window(f.t.db());
        QVERIFY(window.active);
        verifyWithKeys(window, dayAfterTheJournal, dayAfterTheJournal.addDays(-1));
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
