/*
 * Checks guarded(), which wraps a slot so that an exception thrown in it is caught, shown in one
 * error box and written to standard error while the signal goes on to its other slots.
 * ScriptedMessages records the boxes instead of showing them and CapturedStderr collects what is
 * written; both are made before any signal fires. One test throws a DatabaseError, a
 * std::runtime_error and a plain int in turn; the other checks that a member slot and a lambda get
 * the signal's arguments, or none when they take none.
 */
#include "CapturedStderr.h"
#include "data/Database.h"
#include "ui/Guarded.h"
#include "ui/Messages.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryFile>
#include <QTest>

#include <cstdio>
#include <stdexcept>

#include <unistd.h>

using namespace orv;
using orv::test::CapturedStderr;

namespace {

// A window whose slot takes the signal's argument and refuses one value.
class Window : public QWidget
{
public:
    QStringList taken;
    void take(const QString& text)
    {
        // The throw comes before the append, so a refused text never reaches taken.
        if (text == u"recusado")
            throw DatabaseError(QStringLiteral("lock conflict on no wait transaction"),
                                QStringLiteral("UPDATE"));
        taken << text;
    }
};

} // namespace

class tst_Guarded : public QObject
{
    Q_OBJECT

private slots:
    void anErrorIsShownOnceAndTheProgramGoesOn_data();
    void anErrorIsShownOnceAndTheProgramGoesOn();
    void theSlotGetsTheArgumentsItTakes();
};

void tst_Guarded::anErrorIsShownOnceAndTheProgramGoesOn_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("shown");

    QTest::newRow("database error") << 0 << QStringLiteral("violation of PRIMARY or UNIQUE KEY constraint");
    QTest::newRow("standard error") << 1 << QStringLiteral("Não foi possível gravar o arquivo");
    QTest::newRow("anything else") << 2 << QStringLiteral("Erro inesperado.");
}

void tst_Guarded::anErrorIsShownOnceAndTheProgramGoesOn()
{
    QFETCH(int, kind);
    QFETCH(QString, shown);
    const auto failure = [kind, shown] {
        if (kind == 0)
            throw DatabaseError(shown, QStringLiteral("INSERT INTO caixas"));
        if (kind == 1)
            throw std::runtime_error(shown.toStdString());
        // An int is neither error type, so the row expects the generic "Erro inesperado." text.
        throw 42;
    };

    QWidget window;
    auto* button = new QPushButton(QStringLiteral("Gravar"), &window);
    int throwing = 0;
    int afterwards = 0;
    QObject::connect(button, &QPushButton::clicked, &window, guarded(&window, [&] {
                         ++throwing;
                         failure();
                     }));
    // Not guarded, connected after the guarded slot: its count shows the signal still reached
    // later slots after a throw.
    QObject::connect(button, &QPushButton::clicked, &window, [&] { ++afterwards; });

    ScriptedMessages messages;
    CapturedStderr standardError;
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseClick(button, Qt::LeftButton);
    const QString written = standardError.text();

    QCOMPARE(throwing, 2);
    QCOMPARE(afterwards, 2);              // the signal reached its other slots, the event loop was never left
    QCOMPARE(messages.boxes().size(), 2); // one box per failure
    for (const ScriptedMessages::Box& box : messages.boxes()) {
        QCOMPARE(box.title, QStringLiteral("Orvalis"));
        QCOMPARE(box.icon, MsgIcon::Error);
        QCOMPARE(box.buttons, MsgButtons(MsgButton::Ok));
        QCOMPARE(box.text, shown);
    }
    // Each failure writes its message on its own line, and only the message: the DatabaseError's
    // statement appears neither here nor in the box.
    QCOMPARE(written, shown + u'\n' + shown + u'\n');
}

// A member slot and a lambda both receive the signal's arguments, or none when they take none.
void tst_Guarded::theSlotGetsTheArgumentsItTakes()
{
    Window window;
    auto* edit = new QLineEdit(&window);
    int changes = 0;
    QObject::connect(edit, &QLineEdit::textChanged, &window, guarded(&window, &Window::take));
    // The lambda takes no argument while the signal carries the text, and runs for all three
    // changes, the refused one included, giving 3.
    QObject::connect(edit, &QLineEdit::textChanged, &window, guarded(&window, [&] { ++changes; }));

    ScriptedMessages messages;
    CapturedStderr standardError;
    edit->setText(QStringLiteral("primeiro"));
    edit->setText(QStringLiteral("recusado"));
    edit->setText(QStringLiteral("segundo"));

    QCOMPARE(window.taken, QStringList({QStringLiteral("primeiro"), QStringLiteral("segundo")}));
    QCOMPARE(changes, 3);
    // Only the refused text raised, so exactly one box carries the DatabaseError's message and not
    // its statement.
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("lock conflict on no wait transaction")});
}

QTEST_MAIN(tst_Guarded)
#include "tst_guarded.moc"
