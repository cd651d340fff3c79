/*
 * Checks two window helpers. centerPanel places a panel in the middle of a form's client area
 * using integer halves. fittedWindowSize picks a window size from the screen's available area and
 * the controls' minimum size.
 */
#include "ui/UiFuncoes.h"

#include <QMainWindow>
#include <QTest>

class TestUiFuncoes : public QObject
{
    Q_OBJECT

private slots:
    void centerPanelUsesIntegerHalvesOfTheClientArea()
    {
        QWidget form;
        form.resize(801, 601);
        QWidget panel(&form);
        panel.resize(201, 101);
        orv::centerPanel(&form, &panel);
        // Halves are truncated before subtracting: 801/2 = 400 and 201/2 = 100, 601/2 = 300 and
        // 101/2 = 50.
        QCOMPARE(panel.pos(), QPoint(400 - 100, 300 - 50));
    }

    void centerPanelOfAMainWindowUsesItsCentralWidget()
    {
        QMainWindow form;
        auto* client = new QWidget;
        form.setCentralWidget(client);
        client->resize(640, 480);
        QWidget panel(client);
        panel.resize(100, 60);
        orv::centerPanel(&form, &panel);
        // Centred in the central widget: 640/2 - 100/2 = 270 and 480/2 - 60/2 = 210.
        QCOMPARE(panel.pos(), QPoint(270, 210));
    }

    void workingWindowFitsItsScreen_data()
    {
        // Expected sizes are nine tenths of the available area, truncated, raised to the minimum
        // and capped at the available area. For example, 1024x738 gives 921x664, and the width is
        // then raised to 980.
        QTest::addColumn<QSize>("available");
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<QSize>("size");
        QTest::newRow("screen smaller than the controls")
            << QSize(800, 570) << QSize(980, 640) << QSize(800, 570);
        QTest::newRow("the controls need more than nine tenths")
            << QSize(1024, 738) << QSize(980, 640) << QSize(980, 664);
        QTest::newRow("1280x1024") << QSize(1280, 994) << QSize(980, 640) << QSize(1152, 894);
        QTest::newRow("full HD") << QSize(1920, 1050) << QSize(980, 640) << QSize(1728, 945);
        QTest::newRow("4K") << QSize(3840, 2130) << QSize(980, 640) << QSize(3456, 1917);
    }

    void workingWindowFitsItsScreen()
    {
        QFETCH(QSize, available);
        QFETCH(QSize, minimum);
        QFETCH(QSize, size);
        QCOMPARE(orv::fittedWindowSize(available, minimum), size);
    }
};

QTEST_MAIN(TestUiFuncoes)
#include "tst_uifuncoes.moc"
