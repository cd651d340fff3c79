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
        QCOMPARE(panel.pos(), QPoint(270, 210));
    }
};

QTEST_MAIN(TestUiFuncoes)
#include "tst_uifuncoes.moc"
