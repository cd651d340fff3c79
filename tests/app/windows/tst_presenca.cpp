/*
 * Tests the windows that list active sessions kept in the database: one shows the rows of ativos
 * except the logged user, the other shows the caixa_aberto markers with their operators' names.
 * Each test seeds a fresh TestDatabase through parameterised INSERT helpers, opens a window and
 * checks its grid, column layout and button states. Disconnection is asked for by button or Delete
 * key through trigger(), answered from a ScriptedMessages queue, and then checked in the table
 * itself, sometimes through a second connection from attachAnother. The data-driven cases cross
 * each trigger with each answer.
 */
#include "TestDatabase.h"

#include "app/UCaixasAtivos.h"
#include "app/UUsuariosAtivos.h"
#include "data/SessionSettings.h"
#include "ui/Messages.h"

#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace orv;
using orv::test::TestDatabase;

// Lets MsgButton serve as a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(orv::MsgButton)

namespace {

QTableView* gridOf(QWidget* window)
{
    // Both windows name their grid "DBGrid1", so one lookup serves both.
    return window->findChild<QTableView*>(QStringLiteral("DBGrid1"));
}

QPushButton* buttonOf(QWidget* window, const char* name)
{
    return window->findChild<QPushButton*>(QString::fromLatin1(name));
}

// What the grid shows, one text per row, its visible cells joined by " | ".
QStringList shownRows(QTableView* grid)
{
    // Hidden columns are skipped, so the desks window's hidden operator-code column never shows
    // up; cells are the model's display text, such as "07:30:00" for a time.
    QStringList rows;
    const QAbstractItemModel* model = grid->model();
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model->columnCount(); ++c) {
            if (!grid->isColumnHidden(c))
                cells << model->index(r, c).data().toString();
        }
        rows << cells.join(QStringLiteral(" | "));
    }
    return rows;
}

void selectRow(QTableView* grid, int row)
{
    // Focus goes to the grid first, so a later Delete key press lands on it with this row current.
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(row, 0));
}

// How the operator asks to disconnect the current row.
enum class Trigger
{
    Button,
    DeleteKey
};

} // namespace

Q_DECLARE_METATYPE(Trigger)

namespace {

void trigger(QWidget* window, const char* buttonName, Trigger how)
{
    // With DeleteKey, buttonName is ignored and the key goes to the grid.
    if (how == Trigger::Button)
        QTest::mouseClick(buttonOf(window, buttonName), Qt::LeftButton);
    else
        QTest::keyClick(gridOf(window), Qt::Key_Delete);
}

QStringList column(Database& db, const QString& sql)
{
    // Reads the table without the window, so the stored state can be compared on its own.
    QStringList values;
    for (const Row& row : db.query(sql))
        values << row.value(0).toString();
    return values;
}

void addUser(Database& db, const char* user, QTime time)
{
    // Values follow the table's column order: user, then time.
    db.exec(QStringLiteral("INSERT INTO ativos VALUES (:p_usuario, :p_hora)"),
            {{"p_usuario", user}, {"p_hora", time}});
}

void addBatchMarker(Database& db, int desk, int operatorCode, QDate date)
{
    // Values follow the table's column order: desk, operator, date.
    db.exec(QStringLiteral("INSERT INTO caixa_aberto VALUES (:p_caixa, :p_operador, :p_data)"),
            {{"p_caixa", desk}, {"p_operador", operatorCode}, {"p_data", date}});
}

// Expected question and refusal texts, compared with the captured boxes.
const QString usersQuestion = QStringLiteral("Deseja realmente DESCONECTAR este usuário?");
const QString batchQuestion = QStringLiteral("Deseja realmente DESCONECTAR este lote?");
const QString ownBatchRefusal =
    QStringLiteral("O lote especificado está ATIVO neste computador. Não é possível desconectar.");

} // namespace

class TestPresenca : public QObject
{
    Q_OBJECT

private slots:
    void usersWindowListsOthersOnly();
    void usersWindowWithNobodyElseDisablesDesconectar();
    void disconnectingAUser_data();
    void disconnectingAUser();
    void usersWindowListsAgainWhenActivated();

    void desksWindowListsMarkersWithTheirOperators();
    void disconnectingABatch_data();
    void disconnectingABatch();
    void emptiedDeskListDisablesBothButtons();
    void todosReadsTheMarkersAgain();
    void desksWindowKeys();
};

// ---- users window

void TestPresenca::usersWindowListsOthersOnly()
{
    TestDatabase t;
    // Inserted out of order; the grid must show ADMIN before BRUNO and leave out CAIXA1, the
    // logged user.
    addUser(t.db(), "CAIXA1", QTime(8, 0));
    addUser(t.db(), "BRUNO", QTime(9, 15, 30));
    addUser(t.db(), "ADMIN", QTime(7, 30));
    SessionSettings session;
    session.loggedUser = QStringLiteral("CAIXA1");

    TfrmUsuariosAtivos window(t.db(), session);
    window.show();

    QCOMPARE(window.windowTitle(), QStringLiteral("ORV - Usuários Ativos"));
    QTableView* grid = gridOf(&window);
    QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Usuário"));
    QCOMPARE(grid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Hora"));
    // Exact column widths are part of the expected layout.
    QCOMPARE(grid->columnWidth(0), 121);
    QCOMPARE(grid->columnWidth(1), 117);
    QCOMPARE(shownRows(grid), QStringList({"ADMIN | 07:30:00", "BRUNO | 09:15:30"}));
    // Only the second row (index 1) carries the light-blue background role; the first has none at
    // all.
    QCOMPARE(grid->model()->index(1, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(223, 239, 255));
    QVERIFY(!grid->model()->index(0, 0).data(Qt::BackgroundRole).isValid());
    QVERIFY(buttonOf(&window, "BtnDesconectar")->isEnabled());
    QCOMPARE(buttonOf(&window, "BtnDesconectar")->text(), QStringLiteral("Desconectar"));
    QCOMPARE(buttonOf(&window, "BtnDesconectar")->toolTip(), QStringLiteral("Desconectar usuário"));
    QCOMPARE(buttonOf(&window, "BtnFechar")->text(), QStringLiteral("Fechar"));
    QCOMPARE(buttonOf(&window, "BtnFechar")->toolTip(), QStringLiteral("Fechar Janela"));

    // Escape pressed in the grid closes the window.
    QTest::keyClick(grid, Qt::Key_Escape);
    QVERIFY(!window.isVisible());
}

void TestPresenca::usersWindowWithNobodyElseDisablesDesconectar()
{
    TestDatabase t;
    addUser(t.db(), "CAIXA1", QTime(8, 0));
    SessionSettings session;
    session.loggedUser = QStringLiteral("CAIXA1");
    ScriptedMessages script; // a question here would stop the test: none is expected

    TfrmUsuariosAtivos window(t.db(), session);
    window.show();

    // With only the logged user stored, the grid is empty and the button disabled.
    QCOMPARE(gridOf(&window)->model()->rowCount(), 0);
    QVERIFY(!buttonOf(&window, "BtnDesconectar")->isEnabled());
    // Delete on an empty grid must ask nothing and remove nothing.
    QTest::keyClick(gridOf(&window), Qt::Key_Delete);
    QVERIFY(script.boxes().isEmpty());
    QCOMPARE(column(t.db(), QStringLiteral("SELECT ati_usuario FROM ativos")), QStringList{"CAIXA1"});
}

void TestPresenca::disconnectingAUser_data()
{
    QTest::addColumn<Trigger>("how");
    QTest::addColumn<MsgButton>("answer");
    QTest::addColumn<QStringList>("left");

    // In ORDER BY 1 order, matching the column() query below.
    const QStringList all{"ADMIN", "BRUNO", "CAIXA1"};
    QTest::newRow("button, Sim removes the current row")
        << Trigger::Button << MsgButton::Yes << QStringList{"ADMIN", "CAIXA1"};
    QTest::newRow("Delete key, Sim removes the current row")
        << Trigger::DeleteKey << MsgButton::Yes << QStringList{"ADMIN", "CAIXA1"};
    QTest::newRow("button, Não keeps everything") << Trigger::Button << MsgButton::No << all;
    QTest::newRow("Delete key, Não keeps everything") << Trigger::DeleteKey << MsgButton::No << all;
}

void TestPresenca::disconnectingAUser()
{
    QFETCH(Trigger, how);
    QFETCH(MsgButton, answer);
    QFETCH(QStringList, left);

    TestDatabase t;
    addUser(t.db(), "CAIXA1", QTime(8, 0));
    addUser(t.db(), "ADMIN", QTime(7, 30));
    addUser(t.db(), "BRUNO", QTime(9, 15));
    SessionSettings session;
    session.loggedUser = QStringLiteral("CAIXA1");
    TfrmUsuariosAtivos window(t.db(), session);
    window.show();
    // The grid lists ADMIN and BRUNO, so row 1 is BRUNO; a Yes leaves ADMIN and CAIXA1 stored.
    selectRow(gridOf(&window), 1);

    // Created after show so that only the disconnection question is counted; the answer is queued
    // before the trigger because the box appears synchronously.
    ScriptedMessages script;
    script.queueAnswer(answer);
    trigger(&window, "BtnDesconectar", how);

    QCOMPARE(script.boxes().size(), 1);
    const ScriptedMessages::Box& question = script.boxes().first();
    QCOMPARE(question.text, usersQuestion);
    QCOMPARE(question.title, QStringLiteral("Orvalis"));
    QCOMPARE(question.icon, MsgIcon::Question);
    QCOMPARE(question.defaultButton, MsgButton::Yes);
    // Another workstation sees what was committed.
    auto other = t.attachAnother();
    QCOMPARE(column(*other, QStringLiteral("SELECT ati_usuario FROM ativos ORDER BY 1")), left);
    // The grid must match what was stored minus the logged user. After a Yes only ADMIN remains,
    // after a No ADMIN and BRUNO, which shows the list was read again.
    QStringList listed = left;
    listed.removeAll(QStringLiteral("CAIXA1"));
    QCOMPARE(gridOf(&window)->model()->rowCount(), listed.size());
    QCOMPARE(gridOf(&window)->model()->index(listed.size() - 1, 0).data().toString(), listed.last());
}

void TestPresenca::usersWindowListsAgainWhenActivated()
{
    TestDatabase t;
    addUser(t.db(), "ADMIN", QTime(7, 30));
    SessionSettings session;
    session.loggedUser = QStringLiteral("CAIXA1");
    TfrmUsuariosAtivos window(t.db(), session);
    window.show();
    // The window must really be active before the starting list is checked.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QCOMPARE(shownRows(gridOf(&window)), QStringList{"ADMIN | 07:30:00"});

    // Moving activation to another window lets the later activateWindow produce a real activation.
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
    // CARLA arrives through a second connection, so only the reread on activation can bring her
    // into the grid.
    addUser(*t.attachAnother(), "CARLA", QTime(10, 0));
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    QCOMPARE(shownRows(gridOf(&window)), QStringList({"ADMIN | 07:30:00", "CARLA | 10:00:00"}));
}

// ---- active desks window

namespace {

// Desks 1 and 2 with the demo operators, and a marker whose operator has no register row.
struct DeskMarkers
{
    // The demo content supplies the operators whose names the grid shows.
    TestDatabase t{TestDatabase::Content::Demo};
    DeskMarkers()
    {
        addBatchMarker(t.db(), 2, 1, QDate(2026, 12, 10));
        addBatchMarker(t.db(), 1, 2, QDate(2026, 12, 12));
        // Operator 99 has no register row; this marker stays stored but is not listed, so the grid
        // shows three rows for four markers.
        addBatchMarker(t.db(), 1, 99, QDate(2026, 12, 12));
        addBatchMarker(t.db(), 1, 1, QDate(2026, 12, 11));
    }
    QStringList stored()
    {
        // Each marker becomes desk/operator/date text, so the sorted strings give a stable list to
        // compare.
        return column(t.db(), QStringLiteral("SELECT cab_caixa || '/' || cab_operador || '/' || cab_data "
                                             "FROM caixa_aberto ORDER BY 1"));
    }
};

// Matches the second listed row (grid row 1), which the refusal case selects.
const BatchKey thisWorkstationsBatch{1, 2, QDate(2026, 12, 12)};

} // namespace

void TestPresenca::desksWindowListsMarkersWithTheirOperators()
{
    DeskMarkers m;
    TfrmCaixasAtivos window(m.t.db(), thisWorkstationsBatch);
    window.show();

    QCOMPARE(window.windowTitle(), QStringLiteral("ORV - Caixas Ativos"));
    QTableView* grid = gridOf(&window);
    QStringList titles;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        titles << grid->model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(titles, QStringList({"Caixa", "Cód. Op.", "Operador", "Data"}));
    // The operator-code column is hidden, so each shown row has three cells.
    QVERIFY(grid->isColumnHidden(1));
    QCOMPARE(grid->columnWidth(0), 47);
    QCOMPARE(grid->columnWidth(2), 108);
    QCOMPARE(grid->columnWidth(3), 80);
    QCOMPARE(grid->selectionBehavior(), QAbstractItemView::SelectRows);
    // Rows come sorted by desk and then by date, so both desk 1 rows precede desk 2 even though
    // desk 2's date is the earliest.
    QCOMPARE(shownRows(grid),
             QStringList({"1 | MARIA APARECIDA SOUZA | 11/12/2026", "1 | JOSÉ CARLOS PEREIRA | 12/12/2026",
                          "2 | MARIA APARECIDA SOUZA | 10/12/2026"}));
    QVERIFY(buttonOf(&window, "btnDesconectar")->isEnabled());
    QVERIFY(buttonOf(&window, "btnTodos")->isEnabled());
    // Each entry holds the object name, the text with its mnemonic ampersand and the tooltip,
    // separated by spaces; the first section picks the button.
    const QStringList buttons{"btnDesconectar &Desconectar Desconectar caixa",
                              "btnTodos &Todos Visualizar todos os caixas ativos",
                              "btnFechar &Fechar Fechar janela"};
    for (const QString& expected : buttons) {
        const QPushButton* button = buttonOf(&window, qPrintable(expected.section(u' ', 0, 0)));
        QCOMPARE(button->objectName() + u' ' + button->text() + u' ' + button->toolTip(), expected);
    }

    // Even records on light blue, unless selected; the rest keep the grid's look.
    const auto colourOfRow = [grid](int row) {
        // Reads a painted pixel two pixels inside the right edge of column 0, halfway down, so the
        // check covers what is drawn and not just a model role.
        const QRect cell = grid->visualRect(grid->model()->index(row, 0));
        return grid->viewport()->grab().toImage().pixelColor(cell.right() - 2, cell.center().y());
    };
    const QColor lightBlue(223, 239, 255);
    // With row 0 selected, row 1 shows the light blue and row 2 the palette's base colour.
    selectRow(grid, 0);
    QCOMPARE(colourOfRow(1), lightBlue);
    QCOMPARE(colourOfRow(2), grid->palette().color(QPalette::Base));
    // Once row 1 is selected, the selection colour replaces its light blue, and row 0 goes back to
    // base.
    selectRow(grid, 1);
    QVERIFY(colourOfRow(1) != lightBlue);
    QCOMPARE(colourOfRow(0), grid->palette().color(QPalette::Base));
}

void TestPresenca::disconnectingABatch_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<Trigger>("how");
    QTest::addColumn<MsgButton>("answer");
    QTest::addColumn<QStringList>("expectedBoxes");
    QTest::addColumn<QStringList>("storedAfter");

    // In the order stored() returns, including the marker the grid does not list.
    const QStringList all{"1/1/2026-12-11", "1/2/2026-12-12", "1/99/2026-12-12", "2/1/2026-12-10"};
    QStringList withoutDesk2 = all;
    withoutDesk2.removeAll(QStringLiteral("2/1/2026-12-10"));

    QTest::newRow("another workstation's batch, Sim: removed")
        << 2 << Trigger::Button << MsgButton::Yes << QStringList{batchQuestion} << withoutDesk2;
    QTest::newRow("Delete key presses the button")
        << 2 << Trigger::DeleteKey << MsgButton::Yes << QStringList{batchQuestion} << withoutDesk2;
    QTest::newRow("Não: nothing changes")
        << 2 << Trigger::Button << MsgButton::No << QStringList{batchQuestion} << all;
    // Row 1 is this workstation's batch: the question is still asked, and the Yes is answered with
    // an error box.
    QTest::newRow("this workstation's own batch: refused, kept")
        << 1 << Trigger::Button << MsgButton::Yes << QStringList{batchQuestion, ownBatchRefusal} << all;
}

void TestPresenca::disconnectingABatch()
{
    QFETCH(int, row);
    QFETCH(Trigger, how);
    QFETCH(MsgButton, answer);
    QFETCH(QStringList, expectedBoxes);
    QFETCH(QStringList, storedAfter);

    DeskMarkers m;
    TfrmCaixasAtivos window(m.t.db(), thisWorkstationsBatch);
    window.show();
    const int listedBefore = gridOf(&window)->model()->rowCount();
    selectRow(gridOf(&window), row);

    ScriptedMessages script;
    script.queueAnswer(answer);
    trigger(&window, "btnDesconectar", how);

    // Either the question alone, or the question followed by the refusal.
    QCOMPARE(script.texts(), expectedBoxes);
    QCOMPARE(script.boxes().first().defaultButton, MsgButton::Yes);
    if (expectedBoxes.size() > 1) {
        QCOMPARE(script.boxes().last().icon, MsgIcon::Error);
        QCOMPARE(script.boxes().last().title, QStringLiteral("Orvalis"));
    }
    QCOMPARE(m.stored(), storedAfter);
    // Four markers are seeded, so removed is 0 or 1, and the grid must shrink by the same amount
    // from its three listed rows.
    const int removed = int(4 - storedAfter.size());
    QCOMPARE(gridOf(&window)->model()->rowCount(), listedBefore - removed);
}

void TestPresenca::emptiedDeskListDisablesBothButtons()
{
    TestDatabase t(TestDatabase::Content::Demo);
    addBatchMarker(t.db(), 3, 3, QDate(2026, 12, 1));
    // With no batch of its own, the window may disconnect any marker, so the single marker goes on
    // Yes.
    TfrmCaixasAtivos window(t.db(), std::nullopt);
    window.show();

    ScriptedMessages script;
    script.queueAnswer(MsgButton::Yes);
    QTest::mouseClick(buttonOf(&window, "btnDesconectar"), Qt::LeftButton);

    QCOMPARE(gridOf(&window)->model()->rowCount(), 0);
    QVERIFY(!buttonOf(&window, "btnDesconectar")->isEnabled());
    QVERIFY(!buttonOf(&window, "btnTodos")->isEnabled());
    // Only the first box may exist, because an empty list asks nothing.
    QTest::keyClick(gridOf(&window), Qt::Key_Delete); // nothing left to ask about
    QCOMPARE(script.boxes().size(), 1);
}

void TestPresenca::todosReadsTheMarkersAgain()
{
    DeskMarkers m;
    TfrmCaixasAtivos window(m.t.db(), thisWorkstationsBatch);
    window.show();
    // Added through another connection after the window has listed, so only btnTodos can bring it
    // in.
    addBatchMarker(*m.t.attachAnother(), 3, 3, QDate(2026, 12, 12));

    QTest::mouseClick(buttonOf(&window, "btnTodos"), Qt::LeftButton);

    // The new desk 3 marker sorts last and shows its operator's name from the demo content.
    QCOMPARE(shownRows(gridOf(&window)).last(), QStringLiteral("3 | ANA PAULA RODRIGUES | 12/12/2026"));
}

void TestPresenca::desksWindowKeys()
{
    DeskMarkers m;
    TfrmCaixasAtivos window(m.t.db(), thisWorkstationsBatch);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    gridOf(&window)->setFocus();

    // Return in the grid moves focus on, to btnDesconectar, without pressing anything.
    QTest::keyClick(gridOf(&window), Qt::Key_Return); // moves on, presses nothing
    QCOMPARE(QApplication::focusWidget(), buttonOf(&window, "btnDesconectar"));
    // Enter on the focused button also just moves focus on, with no question shown, and the window
    // stays open.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
    QCOMPARE(QApplication::focusWidget(), buttonOf(&window, "btnTodos"));
    QVERIFY(window.isVisible());

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!window.isVisible());
    // All four markers are still stored, so none of these keys disconnected anything.
    QCOMPARE(m.stored().size(), 4);
}

// QTEST_MAIN builds the QApplication the widgets need; the moc include is needed because the
// Q_OBJECT class lives in this .cpp.
QTEST_MAIN(TestPresenca)
#include "tst_presenca.moc"
