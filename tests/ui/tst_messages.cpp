/*
 * Tests the message helpers in two ways. While a ScriptedMessages object is alive, boxes are
 * recorded and answered from its queue instead of being shown. Without one, a real QMessageBox
 * comes up, and a BoxWatcher inspects it and closes it. The scripted tests check the title, icon,
 * buttons, preselected button and answer of each box, how stacked scripts take turns, how errors
 * and lost connections become boxes, and that nothing is asked while the program ends. The
 * real-box tests check the displayed text, the captions, the default button and where the focus
 * goes afterwards.
 */
#include "data/Database.h"
#include "ui/MessageBoxPrompter.h"
#include "ui/Messages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <stdexcept>

using orv::MsgButton;
using orv::MsgButtons;
using orv::MsgIcon;
using orv::ScriptedMessages;

// Lets QTest::addColumn and QFETCH carry MsgButton values in the data-driven tests.
Q_DECLARE_METATYPE(orv::MsgButton)

namespace {

// Waits for the modal box, notes what it shows and lets `act` close it. Polls instead of guessing a delay;
// stops with the watcher, so a box that never came up leaves nothing behind for the next test.
class BoxWatcher
{
public:
    // Polling starts at once, so the watcher must exist before the call that opens the box.
    // Timeouts are only delivered while an event loop runs, such as a modal box's own loop.
    explicit BoxWatcher(std::function<void(QMessageBox*)> act) : m_act(std::move(act))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { look(); });
        m_timer.start();
    }

    // Set once a visible box has been seen; the other fields only mean something when it is true.
    bool found = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Sorted, so the comparison does not depend on the order in which the style lays the buttons
    // out.
    QStringList captions;
    // Empty when the box has no default button.
    QString defaultCaption;

private:
    void look()
    {
        // The active modal widget may be another dialog, or nothing yet. Only a shown QMessageBox
        // counts, so early ticks return and a later tick tries again.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        // Stopped before acting, so the box is read and closed only once, even though closing it
        // runs more events.
        m_timer.stop();
        found = true;
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        for (QAbstractButton* button : box->buttons())
            captions << button->text();
        captions.sort();
        defaultCaption = box->defaultButton() ? box->defaultButton()->text() : QString();
        // Acting comes last, so every field is read while the box is still open.
        m_act(box);
    }

    std::function<void(QMessageBox*)> m_act;
    QTimer m_timer;
};

// Clicks the button whose text equals caption exactly. With no match the box is rejected, so a
// wrong caption still closes it instead of leaving the test waiting.
void clickButton(QMessageBox* box, const QString& caption)
{
    for (QAbstractButton* button : box->buttons()) {
        if (button->text() == caption) {
            button->click();
            return;
        }
    }
    box->reject();
}

} // namespace

class tst_Messages : public QObject
{
    Q_OBJECT

private slots:
    // Without a window manager nobody gives the focus back when a box closes: the window that showed it takes
    // it, on the control that had it, or keys reach no field and no field exit runs.
    void focusComesBackToTheWindowThatShowedTheBox()
    {
        // Two fields, so focus returning to the second one can be told apart from focus falling on
        // the first by default.
        QDialog window;
        auto* first = new QLineEdit(&window);
        auto* second = new QLineEdit(&window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(first);
        layout->addWidget(second);
        window.show();
        QApplication::setActiveWindow(&window);
        // Focus can only be set and checked once the window is really active.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        second->setFocus();
        QCOMPARE(QApplication::focusWidget(), second);

        BoxWatcher watcher([](QMessageBox* box) {
            // What a kiosk session does when the box goes: the focus falls to no window of the program.
            QObject::connect(box, &QDialog::finished, [] { QApplication::setActiveWindow(nullptr); });
            clickButton(box, QStringLiteral("OK"));
        });
        orv::showMessage(&window, QStringLiteral("Receita não cadastrada."), MsgIcon::Error);
        QVERIFY(watcher.found);
        // Lets any queued restoring of activation and focus run before they are checked.
        QCoreApplication::processEvents();

        // Both must hold: the window is active again, and the second field, not the first, has the
        // focus.
        QCOMPARE(QApplication::activeWindow(), &window);
        QCOMPARE(QApplication::focusWidget(), second);
    }

    void cashierQuestionsBecomeBoxes()
    {
        ScriptedMessages script;
        // Yes answers the first question and No the second; the error box takes no answer.
        script.queueAnswers({MsgButton::Yes, MsgButton::No});
        orv::MessageBoxPrompter prompter(nullptr);

        // The last argument picks the preselected button: false gives No and true gives Yes, as
        // boxes[0] and boxes[1] confirm.
        QVERIFY(prompter.ask(QStringLiteral("Deseja continuar?"), QStringLiteral("CONTA PAGA"), false));
        QVERIFY(
            !prompter.ask(QStringLiteral("Deseja realmente prosseguir?"), QStringLiteral("Orvalis"), true));
        // Given no title, the error box gets the default title that boxes[2] checks.
        prompter.error(QStringLiteral("Receita não cadastrada."));

        const auto& boxes = script.boxes();
        QCOMPARE(boxes.size(), 3);
        QCOMPARE(boxes[0].title, QStringLiteral("CONTA PAGA"));
        QCOMPARE(boxes[0].icon, MsgIcon::Question);
        QCOMPARE(boxes[0].defaultButton, MsgButton::No);
        QCOMPARE(boxes[1].defaultButton, MsgButton::Yes);
        QCOMPARE(boxes[2].title, QStringLiteral("Orvalis"));
        QCOMPARE(boxes[2].icon, MsgIcon::Error);
        QCOMPARE(boxes[2].buttons, MsgButtons(MsgButton::Ok));
    }

    void scriptRecordsEveryBox()
    {
        ScriptedMessages script;
        script.queueAnswers({MsgButton::No, MsgButton::Yes, MsgButton::Cancel});

        // Recorded texts keep their carriage returns; conversion happens only for display, as
        // realMessageBox shows.
        orv::showMessage(nullptr, QStringLiteral("Não foi possível conectar.\r\rErro:\r"), MsgIcon::Error);
        // Given no default, a question preselects Yes (boxes[1]); the queued No makes it return
        // false.
        QCOMPARE(orv::ask(nullptr, QStringLiteral("Deseja realmente sair do sistema?")), false);
        QCOMPARE(orv::ask(nullptr, QStringLiteral("Deseja autenticar a terceira via do documento?"),
                          MsgButton::No),
                 true);
        // Plain messages take no queued answer: three answers for three questions leave
        // pendingAnswers at zero.
        orv::showMessage(nullptr, QStringLiteral("Porta de impressora errada."), MsgIcon::Error,
                         QStringLiteral("Porta inexistente"));
        QCOMPARE(orv::showBox(nullptr, QStringLiteral("Salvar?"), MsgIcon::Warning,
                              MsgButton::Yes | MsgButton::No | MsgButton::Cancel, MsgButton::Yes,
                              QStringLiteral("Confirmação")),
                 MsgButton::Cancel);

        const QList<ScriptedMessages::Box>& boxes = script.boxes();
        QCOMPARE(boxes.size(), 5);
        QCOMPARE(script.texts(),
                 QStringList({QStringLiteral("Não foi possível conectar.\r\rErro:\r"),
                              QStringLiteral("Deseja realmente sair do sistema?"),
                              QStringLiteral("Deseja autenticar a terceira via do documento?"),
                              QStringLiteral("Porta de impressora errada."), QStringLiteral("Salvar?")}));

        QCOMPARE(boxes[0].title, QStringLiteral("Orvalis"));
        QCOMPARE(boxes[0].icon, MsgIcon::Error);
        QCOMPARE(boxes[0].buttons, MsgButtons(MsgButton::Ok));
        QCOMPARE(boxes[0].answer, MsgButton::Ok);

        QCOMPARE(boxes[1].icon, MsgIcon::Question);
        QCOMPARE(boxes[1].buttons, MsgButton::Yes | MsgButton::No);
        QCOMPARE(boxes[1].defaultButton, MsgButton::Yes);
        QCOMPARE(boxes[1].answer, MsgButton::No);

        QCOMPARE(boxes[2].defaultButton, MsgButton::No);
        QCOMPARE(boxes[2].answer, MsgButton::Yes);

        QCOMPARE(boxes[3].title, QStringLiteral("Porta inexistente"));
        QCOMPARE(boxes[4].title, QStringLiteral("Confirmação"));
        QCOMPARE(boxes[4].icon, MsgIcon::Warning);
        QCOMPARE(script.pendingAnswers(), 0);
        // Every box was answered from the queue and none by the unscripted fallback.
        for (const ScriptedMessages::Box& box : boxes)
            QVERIFY(!box.unscripted);
    }

    void unscriptedQuestionCanTakeItsDefault_data()
    {
        QTest::addColumn<MsgButton>("defaultButton");
        QTest::addColumn<bool>("expected");
        QTest::newRow("Sim preselected") << MsgButton::Yes << true;
        QTest::newRow("Não preselected") << MsgButton::No << false;
    }

    void unscriptedQuestionCanTakeItsDefault()
    {
        QFETCH(MsgButton, defaultButton);
        QFETCH(bool, expected);
        ScriptedMessages script;
        // With nothing queued, each question is answered with its preselected button and marked
        // unscripted. So a Yes default returns true and a No default returns false.
        script.answerUnscriptedWithDefault(true);
        QCOMPARE(orv::ask(nullptr, QStringLiteral("Confirma a autenticação?"), defaultButton), expected);
        QCOMPARE(script.boxes().size(), 1);
        QVERIFY(script.boxes().constFirst().unscripted);
        QCOMPARE(script.boxes().constFirst().answer, defaultButton);
    }

    void newestScriptAnswers()
    {
        ScriptedMessages outer;
        outer.queueAnswer(MsgButton::No);
        {
            // The newest live script answers. The outer one records nothing until the inner one is
            // destroyed.
            ScriptedMessages inner;
            inner.queueAnswer(MsgButton::Yes);
            QVERIFY(orv::ask(nullptr, QStringLiteral("interna")));
            QCOMPARE(inner.texts(), QStringList{QStringLiteral("interna")});
        }
        // Once inner is gone, outer answers again with its queued No.
        QVERIFY(!orv::ask(nullptr, QStringLiteral("externa")));
        QCOMPARE(outer.texts(), QStringList{QStringLiteral("externa")});
    }

    void errorBoxCarriesTheErrorsText()
    {
        ScriptedMessages script;
        // The exception's text becomes the box text unchanged, brackets and slashes included,
        // under the default title with only OK.
        orv::showError(nullptr,
                       std::runtime_error("Porta da impressora LPT1 (/dev/usb/lp0): falha <sem papel>"));
        QCOMPARE(script.boxes().size(), 1);
        const ScriptedMessages::Box& box = script.boxes().constFirst();
        QCOMPARE(box.title, QStringLiteral("Orvalis"));
        QCOMPARE(box.icon, MsgIcon::Error);
        QCOMPARE(box.buttons, MsgButtons(MsgButton::Ok));
        QCOMPARE(box.text, QStringLiteral("Porta da impressora LPT1 (/dev/usb/lp0): falha <sem papel>"));
    }

    // A lost connection offers to attach again at once; "Sim" tries as often as the cashier asks.
    void lostConnectionOffersToReconnect()
    {
        constexpr qint64 networkReadError = 335544726; // the client's isc_net_read_err
        const orv::DatabaseError lost(QStringLiteral("A conexão com o banco de dados foi perdida"),
                                      QStringLiteral("select"), {networkReadError});
        int attempts = 0;
        // The first attempt throws as a failed reattach would and the second succeeds, so the
        // cashier must answer Yes twice.
        orv::setReconnectAction([&] {
            if (++attempts == 1)
                throw orv::DatabaseError(QStringLiteral("Não foi possível restabelecer a conexão"),
                                         QStringLiteral("attach"), {networkReadError});
        });
        ScriptedMessages script;
        script.queueAnswers({MsgButton::Yes, MsgButton::Yes});
        // Trace: the lost-connection box with the question appended, Yes. Attempt one throws, so
        // its message gets the same question, Yes. Attempt two succeeds, then a plain confirmation
        // takes no answer. Three texts in all.
        orv::showError(nullptr, lost);
        // Cleared at once, so later tests that show errors never try to reconnect.
        orv::setReconnectAction({});
        QCOMPARE(attempts, 2);
        QCOMPARE(script.texts(),
                 (QStringList{QStringLiteral("A conexão com o banco de dados foi perdida\r\rDeseja tentar "
                                             "reconectar agora?"),
                              QStringLiteral("Não foi possível restabelecer a conexão\r\rDeseja tentar "
                                             "reconectar agora?"),
                              QStringLiteral("Conexão com o banco de dados restabelecida.")}));

        // The program ending on a signal: nothing is asked, nothing shown.
        orv::setProgramEnding(true);
        const bool answered = orv::ask(nullptr, QStringLiteral("Deseja SAIR deste lote?"));
        // Reset before any check can fail, so later tests are not left in the ending state.
        orv::setProgramEnding(false);
        // While the program ends, ask returns false and records no box.
        QVERIFY(!answered);
        QCOMPARE(script.texts().size(), 3);
    }

    void displayText_data()
    {
        // Each row maps stored text to what a box shows: a lone \r becomes \n, and a \r\n pair
        // collapses into one \n.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("carriage returns") << "a\r\rb"
                                          << "a\n\nb";
        QTest::newRow("crlf is one break") << "a\r\nb"
                                           << "a\nb";
        QTest::newRow("line feed kept") << "a\nb"
                                        << "a\nb";
        QTest::newRow("trailing return") << "Erro ocorrido:\r"
                                         << "Erro ocorrido:\n";
    }

    void displayText()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(orv::displayText(text), shown);
    }

    void realMessageBox()
    {
        // No script is alive, so the real box comes up; clicking OK lets showMessage return.
        BoxWatcher seen([](QMessageBox* box) { clickButton(box, QStringLiteral("OK")); });
        orv::showMessage(nullptr, QStringLiteral("Linha 1\r\rLinha <3>"), MsgIcon::Warning);
        QVERIFY(seen.found);
        QCOMPARE(seen.title, QStringLiteral("Orvalis"));
        // Only the line breaks change; the angle brackets reach the box as written.
        QCOMPARE(seen.text, QStringLiteral("Linha 1\n\nLinha <3>"));
        QCOMPARE(seen.icon, QMessageBox::Warning);
        QCOMPARE(seen.captions, QStringList{QStringLiteral("OK")});
    }

    void realQuestionBox_data()
    {
        QTest::addColumn<MsgButton>("defaultButton");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("defaultCaption");
        QTest::addColumn<bool>("expected");
        // Enter takes the preselected button and Escape answers No even when Sim is preselected. A
        // click answers with the clicked button whatever the default.
        QTest::newRow("Sim default, Enter") << MsgButton::Yes << "enter"
                                            << "Sim" << true;
        QTest::newRow("Não default, Enter") << MsgButton::No << "enter"
                                            << "Não" << false;
        QTest::newRow("Sim default, click Não") << MsgButton::Yes << "Não"
                                                << "Sim" << false;
        QTest::newRow("Não default, click Sim") << MsgButton::No << "Sim"
                                                << "Não" << true;
        QTest::newRow("Esc answers Não") << MsgButton::Yes << "escape"
                                         << "Sim" << false;
    }

    void realQuestionBox()
    {
        QFETCH(MsgButton, defaultButton);
        QFETCH(QString, action);
        QFETCH(QString, defaultCaption);
        QFETCH(bool, expected);

        // action is captured by value because the lambda runs later, from the watcher's timer.
        BoxWatcher seen([action](QMessageBox* box) {
            if (action == QLatin1String("enter"))
                QTest::keyClick(box, Qt::Key_Return);
            else if (action == QLatin1String("escape"))
                QTest::keyClick(box, Qt::Key_Escape);
            else
                clickButton(box, action);
        });
        const bool answer =
            orv::ask(nullptr, QStringLiteral("Confirma a alteração do registro?\rSem volta."), defaultButton);
        QVERIFY(seen.found);
        QCOMPARE(answer, expected);
        QCOMPARE(seen.title, QStringLiteral("Orvalis"));
        QCOMPARE(seen.text, QStringLiteral("Confirma a alteração do registro?\nSem volta."));
        QCOMPARE(seen.icon, QMessageBox::Question);
        QCOMPARE(seen.captions, QStringList({QStringLiteral("Não"), QStringLiteral("Sim")}));
        QCOMPARE(seen.defaultCaption, defaultCaption);
    }
};

QTEST_MAIN(tst_Messages)
#include "tst_messages.moc"
