// Alt+F12 on both entry screens where the organization counts the drawer: the count window opens over the
// screen, is answered with the keys, and the batch closes with its count, or stays open when it is given up.

#include "EntryScreenTesting.h"

#include "closing/summary/DrawerCountStore.h"

#include <QTimer>

using namespace orv;
using namespace orv::test;
using namespace Qt::StringLiterals;

namespace {

const QDate day(2026, 12, 1);

enum class Screen
{
    Standard,
    ClientVariant
};

void open(EntryScreen& screen, Screen which)
{
    closing::DrawerCountStore(screen.db()).setCountingOn(true);
    if (which == Screen::ClientVariant) {
        screen.session().orgCode = u"0392"_s;
        screen.openVariant();
    } else {
        screen.open();
    }
    screen.openNewBatchWithACashReceipt(day);
}

// The count window once it is up and active; nullptr (and whatever came closed, so the test fails instead of
// waiting) when another window came.
QWidget* countWindow()
{
    QWidget* window = QApplication::activeModalWidget();
    if (window && window->objectName() == u"frmConferenciaCaixa" && QTest::qWaitForWindowActive(window))
        return window;
    if (window)
        window->close();
    return nullptr;
}

void press(QWidget* window, Qt::Key key)
{
    QTest::keyClick(window->focusWidget(), key);
}

} // namespace

Q_DECLARE_METATYPE(Screen)

class TstConferenciaFechamento : public QObject
{
    Q_OBJECT

private slots:
    void closedWithTheCount_data();
    void closedWithTheCount();
    void givingUpLeavesTheBatchOpen_data();
    void givingUpLeavesTheBatchOpen();
};

void TstConferenciaFechamento::closedWithTheCount_data()
{
    QTest::addColumn<Screen>("which");
    QTest::newRow("standard screen") << Screen::Standard;
    QTest::newRow("client-variant screen") << Screen::ClientVariant;
}

void TstConferenciaFechamento::closedWithTheCount()
{
    QFETCH(Screen, which);
    EntryScreen screen;
    open(screen, which);
    QString shownExpected;
    QTimer::singleShot(0, [&shownExpected] {
        QWidget* window = countWindow();
        if (!window)
            return;
        shownExpected = child<QLabel>(window, "LblEsperado")->text();
        press(window, Qt::Key_Return);                   // R$ 200
        QTest::keyClicks(window->focusWidget(), u"1"_s); // one note of R$ 100
        for (int i = 0; i < 20 && window->focusWidget()->objectName() != u"BtnConfirmar"; ++i)
            press(window, Qt::Key_Return);
        press(window, Qt::Key_Return);
        if (window->isVisible())
            window->close(); // the test fails below, without hanging here
    });

    screen.boxes().queueAnswer(MsgButton::Yes); // "Deseja realmente FECHAR este lote?"
    screen.key(Qt::Key_F12, Qt::AltModifier);

    QCOMPARE(shownExpected, u"100,00"_s);
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(screen.count(u"SELECT COUNT(*) FROM caixa_lotes WHERE clo_situacao = 'F'"_s), 1);
    QCOMPARE(
        screen.count(u"SELECT COUNT(*) FROM caixa_conferencia WHERE ccf_qtd_100 = 1 AND ccf_vr_esperado = "
                     u"100 AND ccf_vr_diferenca = 0 AND ccf_motivo IS NULL"_s),
        1);
    QCOMPARE(screen.label("LblSituacao"), u"Fechado"_s);
    QVERIFY(screen.printed().contains("CONFERENCIA DO CAIXA"));
}

void TstConferenciaFechamento::givingUpLeavesTheBatchOpen_data()
{
    closedWithTheCount_data();
}

void TstConferenciaFechamento::givingUpLeavesTheBatchOpen()
{
    QFETCH(Screen, which);
    EntryScreen screen;
    open(screen, which);
    bool asked = false;
    QTimer::singleShot(0, [&asked] {
        QWidget* window = countWindow();
        if (!window)
            return;
        asked = true;
        QTest::keyClicks(window->focusWidget(), u"3"_s);
        press(window, Qt::Key_Escape);
    });

    screen.boxes().queueAnswer(MsgButton::Yes);
    screen.key(Qt::Key_F12, Qt::AltModifier);

    QVERIFY(asked);
    QCOMPARE(screen.count(u"SELECT COUNT(*) FROM caixa_lotes WHERE clo_situacao = 'A'"_s), 1);
    QCOMPARE(screen.count(u"SELECT COUNT(*) FROM caixa_aberto"_s), 1);
    QCOMPARE(screen.count(u"SELECT COUNT(*) FROM caixa_conferencia"_s), 0);
    QCOMPARE(screen.label("LblSituacao"), u"Aberto"_s);
    QVERIFY(screen.printed().isEmpty());
}

ORV_REGISTER_TEST_MAIN(TstConferenciaFechamento)
#include "tst_conferenciafechamento.moc"
