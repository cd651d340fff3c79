/*
 * Checks the program's shell: the shortcut list window, the about box and its maker links, what
 * happens when an event handler throws, how a list takes the mouse wheel, and the one-copy lock.
 * Every slot runs under the OrvApplication built in main rather than a plain QApplication. Message
 * boxes are collected by ScriptedMessages and standard error by CapturedStderr, so nothing waits
 * for a user. Each single-instance slot takes a fresh key, so it meets neither the other slot nor
 * a copy of the program already running on this desktop.
 */
#include "CapturedStderr.h"
#include "TestDatabase.h"

#include "app/MakerInfo.h"
#include "app/OrvApplication.h"
#include "app/SingleInstance.h"
#include "app/USobre.h"
#include "app/UTeclasAtalho.h"
#include "data/Database.h"
#include "ui/Messages.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>
#include <QUuid>
#include <QWheelEvent>

#include <cstdio>
#include <stdexcept>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

using namespace orv;
using orv::test::CapturedStderr;
using orv::test::TestDatabase;

namespace {

// Takes the addresses the desktop is asked to open.
class UrlRecorder : public QObject
{
    Q_OBJECT

public:
    // Every address handed to open, in the order it came, duplicates kept.
    QList<QUrl> opened;
public slots:
    // A slot because QDesktopServices::setUrlHandler calls the handler by its method name.
    void open(const QUrl& url) { opened << url; }
};

// A new UUID each call, so two locks in one run, or a lock held by a copy running on this machine,
// never share a name.
QString uniqueKey()
{
    return QStringLiteral("orv-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Picks what the timer's handler throws: a std::runtime_error or a plain int.
enum class Thrown
{
    StandardError,
    Unknown
};

} // namespace

// QTest::addColumn and QFETCH need the enum known to the meta-type system.
Q_DECLARE_METATYPE(Thrown)

class TestShell : public QObject
{
    Q_OBJECT

private slots:
    void shortcutList_data();
    void shortcutList();

    void aboutBoxShowsWhenTheExecutableChanged();
    void makerLinksOpenBrowserAndMail();

    void errorFromAnEventHandlerIsShownOnce_data();
    void errorFromAnEventHandlerIsShownOnce();
    void databaseErrorShowsTheServerTextAndKeepsTheCommittedRow();

    void wheelMovesTheListOneRow_data();
    void wheelMovesTheListOneRow();

    void secondStartAsksTheFirstToComeForward();
    void socketLeftByACrashedCopyIsReplaced();
};

// ---- shortcut list

void TestShell::shortcutList_data()
{
    // Passed to the window's constructor; it decides whether F7 gets its own line.
    QTest::addColumn<bool>("automaticBlocksKey");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("line4");
    QTest::addColumn<QString>("line5");

    const QString f8 = QStringLiteral("F8   - Lança receitas diversas");
    const QString f9 = QStringLiteral("F9   - Inicia/finaliza acúmulo");
    QTest::newRow("F7 acts: line 4 names it")
        << true << 25 << "F7 - Inicia/Finaliza Acúmulo Automático" << f8;
    QTest::newRow("F7 does not act: line 4 removed") << false << 24 << f8 << f9;
}

void TestShell::shortcutList()
{
    QFETCH(bool, automaticBlocksKey);
    QFETCH(int, count);
    QFETCH(QString, line4);
    QFETCH(QString, line5);

    TfrmTeclasAtalho window(automaticBlocksKey);
    window.show();
    auto* list = window.findChild<QListWidget*>(QStringLiteral("ListBox1"));
    QVERIFY(list);
    QStringList lines;
    for (int i = 0; i < list->count(); ++i)
        lines << list->item(i)->text();

    QCOMPARE(window.windowTitle(), QStringLiteral("ORV - Teclas de Atalho"));
    // Qt::Tool gives a small utility window rather than an ordinary top-level one.
    QVERIFY(window.windowFlags().testFlag(Qt::Tool));
    QCOMPARE(lines.size(), count);
    QCOMPARE(lines[0], QString());
    QCOMPARE(lines[1], QStringLiteral("F1 - Mostra teclas de atalho"));
    QCOMPARE(lines[4], line4);
    // The PIX payment comes after the other function keys.
    QCOMPARE(
        lines[lines.indexOf(QStringLiteral("F12 - Registra valores pagos discriminados (Cheque/Dinheiro)")) +
              1],
        QStringLiteral("F6   - Pagamento por PIX (QR Code para o contribuinte)"));
    QCOMPARE(lines[5], line5);
    QCOMPARE(lines.last(), QStringLiteral("CTRL + ALT + SHIFT + D    - Mostra usuários ativos"));
    // count - 2 is the line just before the last, e.g. index 23 when there are 25 lines.
    QCOMPARE(lines[count - 2], QStringLiteral("CTRL + ALT + SHIFT + F10 - Consulta Lotes"));

    // Read-only: typing edits nothing.
    list->setCurrentRow(1);
    // F2 would start editing in an editable item view; the text still matching the copy taken
    // before shows nothing was edited.
    QTest::keyClick(list, Qt::Key_F2);
    QTest::keyClicks(list, QStringLiteral("x"));
    QCOMPARE(list->item(1)->text(), lines[1]);

    // Escape closes the window, and a closed window is no longer visible.
    QTest::keyClick(list, Qt::Key_Escape);
    QVERIFY(!window.isVisible());
}

// ---- about box and the maker's links

void TestShell::aboutBoxShowsWhenTheExecutableChanged()
{
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("orv-caixa"));
    QFile file(program);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Sets a known modification time, which the about box shows as day/month/year and
    // hours:minutes:seconds.
    QVERIFY(
        file.setFileTime(QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9)), QFileDevice::FileModificationTime));
    file.close();

    // The box reads the modification time of the path it is given, not of the running test.
    TfrmSobre about(program, nullptr);
    about.show();
    auto* updated = about.findChild<QLabel*>(QStringLiteral("RxLblAtualizacao"));
    auto* ok = about.findChild<QPushButton*>(QStringLiteral("BtnOk"));

    QCOMPARE(about.windowTitle(), QStringLiteral("ORV - Sobre o Sistema"));
    QCOMPARE(updated->text(), QStringLiteral("Última Atualização: 05/03/2026 14:07:09"));
    QCOMPARE(ok->text(), QStringLiteral("Ok"));
    QCOMPARE(ok->toolTip(), QStringLiteral("Fechar"));
    QStringList texts;
    // The order of the labels does not matter; each expected text only has to appear somewhere.
    for (const QLabel* label : about.findChildren<QLabel*>())
        texts << label->text();
    for (const QString& expected : {QStringLiteral("ORV - Caixa"), QStringLiteral("Sistema de Orvalis"),
                                    maker::name(), maker::webAddress(), maker::emailAddress()})
        QVERIFY2(texts.contains(expected), qPrintable(expected));

    QTest::mouseClick(ok, Qt::LeftButton);
    QVERIFY(!about.isVisible());
    QCOMPARE(about.result(), int(QDialog::Accepted));

    // A new box, to show that Escape also closes it, just as Ok does.
    TfrmSobre again(program, nullptr);
    again.show();
    QTest::keyClick(&again, Qt::Key_Escape);
    QVERIFY(!again.isVisible());
}

void TestShell::makerLinksOpenBrowserAndMail()
{
    UrlRecorder recorder;
    // Clicks on the links are sent to the recorder instead of a browser or a mail program.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &recorder, "open");

    QWidget panel;
    maker::LinkLabel* web = maker::createWebLabel(&panel);
    maker::LinkLabel* mail = maker::createEmailLabel(&panel);
    web->move(0, 0);
    mail->move(0, 40);
    panel.show();
    QTest::mouseClick(web, Qt::LeftButton);
    QTest::mouseClick(mail, Qt::LeftButton);
    // A right click must open nothing, so exactly two addresses are expected.
    QTest::mouseClick(mail, Qt::RightButton);

    // Removed before the compare, because a failing QCOMPARE returns at once and would leave the
    // handlers pointing at a recorder that is about to be destroyed.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
    QCOMPARE(recorder.opened, QList<QUrl>({QUrl(QStringLiteral("https://www.orvalis.com.br")),
                                           QUrl(QStringLiteral("mailto:suporte@orvalis.com.br"))}));
    QVERIFY(!maker::logo().isNull());
}

// ---- the application's error handler

void TestShell::errorFromAnEventHandlerIsShownOnce_data()
{
    QTest::addColumn<Thrown>("thrown");
    QTest::addColumn<QString>("shown");

    QTest::newRow("standard exception: its own text")
        << Thrown::StandardError << QStringLiteral("Não foi possível gravar o lançamento.");
    QTest::newRow("anything else: a plain notice") << Thrown::Unknown << QStringLiteral("Erro inesperado.");
}

void TestShell::errorFromAnEventHandlerIsShownOnce()
{
    QFETCH(Thrown, thrown);
    QFETCH(QString, shown);

    ScriptedMessages script;
    CapturedStderr err;
    // The exception leaves a timer callback, that is, from inside the event loop and not from the
    // test's own code.
    QTimer::singleShot(0, this, [thrown] {
        if (thrown == Thrown::StandardError)
            throw std::runtime_error("Não foi possível gravar o lançamento.");
        throw 42;
    });
    bool laterEventRan = false;
    // Queued after the one that throws; it only runs if the event loop keeps going after the
    // exception.
    QTimer::singleShot(0, this, [&laterEventRan] { laterEventRan = true; });
    QTRY_VERIFY(laterEventRan);

    // Exactly one box: the error must not be reported twice.
    QCOMPARE(script.boxes().size(), 1);
    QCOMPARE(script.boxes().first().title, QStringLiteral("Orvalis"));
    QCOMPARE(script.boxes().first().icon, MsgIcon::Error);
    QCOMPARE(script.boxes().first().text, shown);
    // The same text also goes to standard error, followed by one newline.
    QCOMPARE(err.text(), shown + QLatin1Char('\n'));
}

void TestShell::databaseErrorShowsTheServerTextAndKeepsTheCommittedRow()
{
    TestDatabase t;
    QPushButton save(QStringLiteral("Gravar"));
    // The first insert succeeds and the second fails, so the click ends in a DatabaseError after
    // one row is written.
    connect(&save, &QPushButton::clicked, [&t] {
        t.db().exec(QStringLiteral("INSERT INTO ativos VALUES ('CAIXA1', '08:00:00')"));
        t.db().exec(QStringLiteral("INSERT INTO tabela_que_nao_existe VALUES (1)"));
    });
    save.show();

    QString serverText;
    try {
        // The same failing statement run outside any handler, to read the text the server gives
        // for it.
        t.db().query(QStringLiteral("INSERT INTO tabela_que_nao_existe VALUES (1)"));
    } catch (const DatabaseError& e) {
        serverText = e.serverText();
    }
    QVERIFY(serverText.contains(QStringLiteral("TABELA_QUE_NAO_EXISTE")));

    ScriptedMessages script;
    CapturedStderr err;
    QTest::mouseClick(&save, Qt::LeftButton);
    QCOMPARE(script.texts(), QStringList{serverText});
    QCOMPARE(err.text(), serverText + QLatin1Char('\n'));

    // A second attachment sees only what was committed, so its single row proves the first insert
    // was kept even though the handler failed.
    auto other = t.attachAnother();
    QCOMPARE(other->query(QStringLiteral("SELECT * FROM ativos")).size(), 1);
    // The program goes on: the same button works again and fails again, once more shown once.
    ScriptedMessages next;
    CapturedStderr quiet;
    // Emptied first so the repeated first insert does not clash with the row already there.
    t.db().exec(QStringLiteral("DELETE FROM ativos"));
    QTest::mouseClick(&save, Qt::LeftButton);
    QCOMPARE(next.boxes().size(), 1);
}

// ---- mouse wheel

void TestShell::wheelMovesTheListOneRow_data()
{
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("row");

    // A delta of 120 is one notch; turning away from the user acts like Up, so row 3 becomes 2.
    QTest::newRow("away from the user: Up") << 120 << 2;
    QTest::newRow("towards the user: Down") << -120 << 4;
    // Three notches at once still move only one row.
    QTest::newRow("a fast turn is still one key") << 360 << 2;
    // No vertical turn leaves the current row at 3.
    QTest::newRow("no vertical turn: nothing") << 0 << 3;
}

void TestShell::wheelMovesTheListOneRow()
{
    QFETCH(int, delta);
    QFETCH(int, row);

    // Whatever sees the wheel event itself; the conversion happens before it.
    struct WheelWatch : QObject
    {
        // Counts the wheel events that reach the viewport; the check wants this to stay 0.
        int wheels = 0;
        // Returns false, so it only watches and leaves each event to go on as usual.
        bool eventFilter(QObject*, QEvent* event) override
        {
            wheels += event->type() == QEvent::Wheel;
            return false;
        }
    } watch;

    QListWidget list;
    // Forty rows in a 300-pixel-high list, so the list has something to scroll and an unchanged
    // scroll bar is a real check.
    for (int i = 0; i < 40; ++i)
        list.addItem(QStringLiteral("Linha %1").arg(i));
    list.resize(200, 300);
    list.show();
    list.setCurrentRow(3);
    list.viewport()->installEventFilter(&watch);
    const int scrolled = list.verticalScrollBar()->value();

    const QPointF inside(10, 10);
    QWheelEvent wheel(inside, list.viewport()->mapToGlobal(inside), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(list.viewport(), &wheel);

    QCOMPARE(list.currentRow(), row);
    QCOMPARE(watch.wheels, 0);
    // The wheel moved the current row but did not scroll the view.
    QCOMPARE(list.verticalScrollBar()->value(), scrolled);
}

// ---- single instance

void TestShell::secondStartAsksTheFirstToComeForward()
{
    // The key is the title followed by a dash and more text.
    QVERIFY(SingleInstance::keyFor(QStringLiteral("ORV - CAIXA")).startsWith(QStringLiteral("ORV - CAIXA-")));
    const QString key = uniqueKey();
    QWidget mainWindow;
    // Minimised, so the restore can be seen in its window state.
    mainWindow.showMinimized();

    {
        SingleInstance first(key);
        QCOMPARE(first.claim(), SingleInstance::First);
        QVERIFY(!first.alreadyRunning());
        first.setWindow(&mainWindow);
        // Made before the second claim so the request it causes is not missed.
        QSignalSpy comeForward(&first, &SingleInstance::activationRequested);

        SingleInstance second(key);
        // The second claim finds the first and asks it to come forward, which the spy then sees.
        QCOMPARE(second.claim(), SingleInstance::AlreadyRunning);
        QVERIFY(second.alreadyRunning());

        QVERIFY(comeForward.wait());
        QCOMPARE(comeForward.size(), 1);
        // The window given through setWindow is brought back from its minimised state.
        QVERIFY(!mainWindow.windowState().testFlag(Qt::WindowMinimized));
    }

    // The first copy ended: the next start is the first again.
    SingleInstance afterwards(key);
    // Once first is destroyed at the end of the block, its key is free again.
    QCOMPARE(afterwards.claim(), SingleInstance::First);
}

void TestShell::socketLeftByACrashedCopyIsReplaced()
{
#ifdef Q_OS_UNIX
    const QString key = uniqueKey();
    SingleInstance first(key);
    // What a killed copy leaves: a bound socket file that nobody serves.
    const QByteArray path = first.serverName().toLocal8Bit();
    // Bound and then closed without listen or unlink: the file stays, but no one accepts
    // connections on it.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // qstrncpy cuts the path to fit sun_path and always ends it with a null.
    qstrncpy(address.sun_path, path.constData(), sizeof(address.sun_path));
    QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
    QVERIFY(QFile::exists(first.serverName()));

    // The stale file does not count as a running copy; the claim takes the name over.
    QCOMPARE(first.claim(), SingleInstance::First);
    QSignalSpy comeForward(&first, &SingleInstance::activationRequested);
    SingleInstance second(key);
    QCOMPARE(second.claim(), SingleInstance::AlreadyRunning);
    // The new server really answers: a second copy's request reaches it.
    QVERIFY(comeForward.wait());
#else
    QSKIP("named pipes leave no file behind");
#endif
}

// The application object is an OrvApplication, so every slot runs under the program's own
// application class.
int main(int argc, char* argv[])
{
    OrvApplication app(argc, argv);
    TestShell test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_shell.moc"
