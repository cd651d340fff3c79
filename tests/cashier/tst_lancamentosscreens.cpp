// The entry screen on a station with a small and a large screen side by side: it opens on the screen of the
// window it was opened from, sized to that screen, in the station's base font.

#include "cashier/EntryScreenTesting.h"
#include "ui/UiFuncoes.h"

#include <QScreen>
#include <QTemporaryDir>

using namespace orv;
using namespace orv::test;

class TstLancamentosScreens : public QObject
{
    Q_OBJECT

private slots:
    void opensFittedToItsScreen_data();
    void opensFittedToItsScreen();
};

void TstLancamentosScreens::opensFittedToItsScreen_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<int>("fontSize");
    QTest::addColumn<QSize>("size");
    // The large screen's free area: 90 % each way; the small one's height is what the controls need.
    QTest::newRow("small screen, the system's font") << "small" << 0 << QSize();
    QTest::newRow("small screen, a smaller font") << "small" << 8 << QSize();
    QTest::newRow("large screen, the system's font") << "large" << 0 << QSize(1728, 972);
    QTest::newRow("large screen, a larger font") << "large" << 14 << QSize(1728, 972);
}

void TstLancamentosScreens::opensFittedToItsScreen()
{
    QFETCH(QString, screen);
    QFETCH(int, fontSize);
    QFETCH(QSize, size);
    QScreen* target = nullptr;
    for (QScreen* each : QGuiApplication::screens())
        if (each->name() == screen)
            target = each;
    QVERIFY(target);
    const QRect free = target->availableGeometry();
    QWidget main;
    main.setGeometry(free.adjusted(20, 20, -20, -20));
    main.show();
    QCOMPARE(main.screen(), target);

    EntryScreen entry;
    entry.session().fontSize = fontSize;
    QWidget* window = entry.open(&main);

    QCOMPARE(window->screen(), target);
    QVERIFY2(free.contains(window->frameGeometry()), qPrintable(QStringLiteral("%1x%2 at %3,%4")
                                                                    .arg(window->width())
                                                                    .arg(window->height())
                                                                    .arg(window->x())
                                                                    .arg(window->y())));
    QCOMPARE(window->size(),
             size.isValid() ? size : fittedWindowSize(free.size(), window->minimumSizeHint()));
    const int points = fontSize > 0 ? fontSize : QApplication::font().pointSize();
    QCOMPARE(entry.get<QWidget>("EdtCodigoBarras")->font().pointSize(), points);
    QCOMPARE(entry.get<QWidget>("DBGrid1")->font().pointSize(), points);
}

int main(int argc, char** argv)
{
    // Two virtual screens: 1024x768, and 1920x1080 to its right.
    QTemporaryDir folder;
    const QString config = folder.filePath(QStringLiteral("screens.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return 2;
    file.write(R"({"screens": [
        {"name": "small", "x": 0, "y": 0, "width": 1024, "height": 768, "logicalDpi": 96, "logicalBpp": 32, "dpr": 1},
        {"name": "large", "x": 1024, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96, "logicalBpp": 32,
         "dpr": 1}]})");
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toUtf8());
    QApplication app(argc, argv);
    TstLancamentosScreens test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_lancamentosscreens.moc"
