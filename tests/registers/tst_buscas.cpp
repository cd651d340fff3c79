/*
 * Tests the cash-desk, operator and revenue search dialogs against a test database, either the
 * demo content or the empty schema. Each test builds a dialog with makeDialog, shows it, and
 * drives it with simulated keys and mouse clicks. It then checks the grid rows, the header titles,
 * the dialog's result, and what a Written recorder collected. A dialog that has no destination of
 * its own hands its choice to the process-wide entry-screen destination of its kind, so tests that
 * install one also hold an EntryScreensCleared, which resets all three kinds. Only the revenue
 * dialog is tested for an incremental search box, driven by a 100 ms timer, and for titles that
 * reorder the rows when clicked.
 */
#include "TestDatabase.h"

#include "registers/UBuscaCaixa.h"
#include "registers/UBuscaOperador.h"
#include "registers/UBuscaReceita.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace orv;
using orv::test::TestDatabase;

namespace {

// Selects which of the three search dialogs a data row exercises; makeDialog and setEntryScreen
// turn it into a concrete class.
enum class Kind
{
    Caixa,
    Operador,
    Receita
};

// The three user gestures that choose the current row; choosingHandsTheCurrentRowToTheCaller must
// end with the same single write for each of them.
enum class Choice
{
    OkButton,
    EnterInGrid,
    DoubleClick
};

// The two ways of leaving a dialog without choosing; both must end Rejected and write nothing.
enum class Leave
{
    Escape,
    FecharButton
};

} // namespace

// Registering the enums as metatypes lets QTest::addColumn and QFETCH carry them in data rows.
Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(Choice)
Q_DECLARE_METATYPE(Leave)

namespace {

// Receita breaks out of the switch to the final return, so every path returns a dialog and the
// function has no fall-off-the-end case.
std::unique_ptr<SearchDialog> makeDialog(Kind kind, Database& db)
{
    switch (kind) {
    case Kind::Caixa:
        return std::make_unique<TfrmBuscaCaixa>(db);
    case Kind::Operador:
        return std::make_unique<TfrmBuscaOperador>(db);
    case Kind::Receita:
        break;
    }
    return std::make_unique<TfrmBuscaReceita>(db);
}

// The setters are static, so a destination set here applies to every dialog of that kind in the
// process, not just to one instance.
void setEntryScreen(Kind kind, SearchDestination destination)
{
    switch (kind) {
    case Kind::Caixa:
        return TfrmBuscaCaixa::setEntryScreenDestination(std::move(destination));
    case Kind::Operador:
        return TfrmBuscaOperador::setEntryScreenDestination(std::move(destination));
    case Kind::Receita:
        return TfrmBuscaReceita::setEntryScreenDestination(std::move(destination));
    }
}

// The entry screens' destinations are process-wide: no test leaves one behind.
struct EntryScreensCleared
{
    // Runs on scope exit, including when a failed QCOMPARE returns early from the test, and sets
    // each kind back to an empty SearchDestination.
    ~EntryScreensCleared()
    {
        for (Kind kind : {Kind::Caixa, Kind::Operador, Kind::Receita})
            setEntryScreen(kind, {});
    }
};

// What a destination received, one "code|name" per call.
struct Written
{
    // Recorded calls in arrival order; tests compare the whole list, so an extra or duplicate call
    // fails them.
    QStringList calls;
    // The returned callable captures this and appends code, '|' and name on each call; for example
    // ("2", "CAIXA 02 - TESOURARIA") becomes "2|CAIXA 02 - TESOURARIA".
    SearchDestination destination()
    {
        return [this](const QString& code, const QString& name) { calls << code + u'|' + name; };
    }
};

// Looks the grid up by object name; findChild yields nullptr when no child has that name.
QTableView* gridOf(QWidget* dialog)
{
    return dialog->findChild<QTableView*>(QStringLiteral("DBGrid1"));
}

QPushButton* buttonOf(QWidget* dialog, const char* name)
{
    return dialog->findChild<QPushButton*>(QString::fromLatin1(name));
}

QLineEdit* searchBoxOf(QWidget* dialog)
{
    return dialog->findChild<QLineEdit*>(QStringLiteral("wwIncrementalSearch1"));
}

// Reads one column's display text for every row in the model's current order, so after a title
// click it reflects the new ordering.
QStringList column(QTableView* grid, int column)
{
    QStringList values;
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        values << grid->model()->index(row, column).data().toString();
    return values;
}

// Collects the horizontal header texts, one per model column.
QStringList titles(QTableView* grid)
{
    QStringList values;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        values << grid->model()->headerData(c, Qt::Horizontal).toString();
    return values;
}

// Reads column 1 of the current row, which holds the name or description in all three dialogs (see
// the titles in listsItsRowsWhenShown_data).
QString currentName(QTableView* grid)
{
    return grid->model()->index(grid->currentIndex().row(), 1).data().toString();
}

// Waits for activation so that focus and later key events actually reach the dialog's widgets.
void showActive(QWidget* dialog)
{
    dialog->show();
    dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(dialog));
}

// Types each character as a key of its own, accented letters included.
void typeText(QWidget* widget, const QString& text)
{
    // Sending Key_unknown with the character as the event text lets letters such as 'í', which
    // have no Qt::Key of their own, arrive as typed text.
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Clicks the middle of a header section in viewport coordinates; for example, a section starting
// at x=100 with width 80 in a 24-pixel-high header is clicked at (140, 12).
void clickTitle(QTableView* grid, int column)
{
    QHeaderView* header = grid->horizontalHeader();
    const QPoint centre(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, centre);
}

// The 17 demo revenue descriptions in the order the revenue dialog lists them; the codes in the
// matching data row are in this same order.
const QStringList revenueNamesByName{"CORREÇÃO MONETÁRIA",
                                     "DESCONTOS CONCEDIDOS",
                                     "DÍVIDA ATIVA",
                                     "FUNDO DE CAIXA TESOURARIA",
                                     "FUNDO DE TROCO",
                                     "IPTU",
                                     "ISSQN",
                                     "ITBI",
                                     "JUROS DE MORA",
                                     "MULTA DE MORA",
                                     "PAGAMENTOS DIVERSOS",
                                     "RETIRADA PARA TESOURARIA",
                                     "TARIFA HULB",
                                     "TAXA DE EXPEDIENTE",
                                     "TAXA DE LICENÇA",
                                     "TAXAS DE PROTOCOLO",
                                     "TRANSFERENCIA HULB"};

} // namespace

// Every slot with a _data counterpart runs once for each newRow added there.
class TestBuscas : public QObject
{
    Q_OBJECT

private slots:
    void listsItsRowsWhenShown_data();
    void listsItsRowsWhenShown();
    void choosingHandsTheCurrentRowToTheCaller_data();
    void choosingHandsTheCurrentRowToTheCaller();
    void unsetDestinationMeansTheEntryScreen_data();
    void unsetDestinationMeansTheEntryScreen();
    void leavingWritesNothing_data();
    void leavingWritesNothing();
    void choosingFromAnEmptyListWritesEmptyTexts();
    void cadastrarListsTheRowsAgain_data();
    void cadastrarListsTheRowsAgain();

    void incrementalSearchMovesAndCompletes_data();
    void incrementalSearchMovesAndCompletes();
    void typingOverTheCompletionAndDeleting();
    void enterInTheSearchBoxGoesToTheGridWhereEnterChooses();
    void titleClickOrdersByThatColumn_data();
    void titleClickOrdersByThatColumn();
    void onlyTheGridsColumnsReachOrderBy();
};

// The cash-desk row expects only desks 1 to 3, even though the demo also holds a row of another
// kind; the revenue codes follow description order, not code order.
void TestBuscas::listsItsRowsWhenShown_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("cadastrarHint");

    QTest::newRow("cash desks: kind P only, by code")
        << Kind::Caixa << "ORV - Busca [Caixa]" << QStringList{"Código", "Caixa", "Sigla"}
        << QStringList{"1", "2", "3"}
        << QStringList{"CAIXA 01 - TESOURARIA", "CAIXA 02 - TESOURARIA", "CAIXA 03 - ATENDIMENTO"}
        << "Cadastrar Caixa";
    QTest::newRow("operators by code")
        << Kind::Operador << "ORV - Busca [Operador]" << QStringList{"Código", "Operador"}
        << QStringList{"1", "2", "3"}
        << QStringList{"MARIA APARECIDA SOUZA", "JOSÉ CARLOS PEREIRA", "ANA PAULA RODRIGUES"}
        << "Cadastrar Operador";
    QTest::newRow("revenues by description")
        << Kind::Receita << "ORV - Busca [Receita]" << QStringList{"Código", "Descrição", "Sigla", "Tipo"}
        << QStringList{"5", "16", "11", "12", "13", "2", "6",  "7", "4",
                       "3", "14", "15", "1",  "9",  "8", "20", "10"}
        << revenueNamesByName << "Cadastrar Receita";
}

// Verifies caption, titles, row contents, initial current row, button texts and tips, and row
// striping for each dialog.
void TestBuscas::listsItsRowsWhenShown()
{
    QFETCH(Kind, kind);
    QFETCH(QString, caption);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, codes);
    QFETCH(QStringList, names);
    QFETCH(QString, cadastrarHint);

    TestDatabase t(TestDatabase::Content::Demo);
    auto dialog = makeDialog(kind, t.db());
    dialog->show();

    QCOMPARE(dialog->windowTitle(), caption);
    QTableView* grid = gridOf(dialog.get());
    QCOMPARE(::titles(grid), titles);
    QCOMPARE(column(grid, 0), codes);
    QCOMPARE(column(grid, 1), names);
    // The dialog starts with the first row current, which is the row chosen when the user confirms
    // without moving.
    QCOMPARE(grid->currentIndex().row(), 0);
    QCOMPARE(buttonOf(dialog.get(), "BtnCadastrar")->toolTip(), cadastrarHint);
    QCOMPARE(buttonOf(dialog.get(), "BtnVoltar")->text(), QStringLiteral("&Ok"));
    QCOMPARE(buttonOf(dialog.get(), "BtnVoltar")->toolTip(),
             QStringLiteral("Retornar à Tela de Lançamentos"));
    QCOMPARE(buttonOf(dialog.get(), "BtnFechar")->toolTip(), QStringLiteral("Fechar Janela"));
    // The second row is striped; the first keeps the grid's colour.
    QCOMPARE(grid->model()->index(1, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(223, 239, 255));
    QVERIFY(!grid->model()->index(0, 1).data(Qt::BackgroundRole).isValid());
    // Row 3 exists only in the 17-row revenue grid; in the 3-row grids the index is invalid and
    // its data is an invalid QVariant, so the expected value is codes.size() > 3.
    QCOMPARE(grid->model()->index(3, 0).data(Qt::BackgroundRole).isValid(), codes.size() > 3);
}

// Revenue row 5 is IPTU with code 2 and row 0 is code 5, matching position 5 and position 0 of the
// revenue data row above.
void TestBuscas::choosingHandsTheCurrentRowToTheCaller_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<Choice>("how");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("written");

    QTest::newRow("cash desk, Ok") << Kind::Caixa << Choice::OkButton << 1 << "2|CAIXA 02 - TESOURARIA";
    QTest::newRow("cash desk, double-click")
        << Kind::Caixa << Choice::DoubleClick << 2 << "3|CAIXA 03 - ATENDIMENTO";
    QTest::newRow("operator, Enter") << Kind::Operador << Choice::EnterInGrid << 2 << "3|ANA PAULA RODRIGUES";
    QTest::newRow("operator, Ok on the first row")
        << Kind::Operador << Choice::OkButton << 0 << "1|MARIA APARECIDA SOUZA";
    QTest::newRow("revenue, double-click") << Kind::Receita << Choice::DoubleClick << 5 << "2|IPTU";
    QTest::newRow("revenue, Enter") << Kind::Receita << Choice::EnterInGrid << 0 << "5|CORREÇÃO MONETÁRIA";
}

void TestBuscas::choosingHandsTheCurrentRowToTheCaller()
{
    QFETCH(Kind, kind);
    QFETCH(Choice, how);
    QFETCH(int, row);
    QFETCH(QString, written);

    TestDatabase t(TestDatabase::Content::Demo);
    EntryScreensCleared cleared;
    Written entryScreen;
    // The entry screen is installed too, to show that a caller's own destination takes precedence
    // over it.
    setEntryScreen(kind, entryScreen.destination());
    auto dialog = makeDialog(kind, t.db());
    Written caller;
    dialog->setDestination(caller.destination());
    showActive(dialog.get());
    QTableView* grid = gridOf(dialog.get());
    const QModelIndex index = grid->model()->index(row, 1);
    // Focus goes to the grid first so that the Return key in the EnterInGrid case is delivered to
    // it.
    grid->setFocus();
    grid->setCurrentIndex(index);

    switch (how) {
    case Choice::OkButton:
        QTest::mouseClick(buttonOf(dialog.get(), "BtnVoltar"), Qt::LeftButton);
        break;
    case Choice::EnterInGrid:
        QTest::keyClick(grid, Qt::Key_Return);
        break;
    case Choice::DoubleClick:
        // As a real double-click comes: a click, then the second press.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
        break;
    }

    // Exactly one write is expected: a second call from the click that precedes the double-click
    // would fail this comparison.
    QCOMPARE(caller.calls, QStringList{written});
    QVERIFY(entryScreen.calls.isEmpty());
    QVERIFY(!dialog->isVisible());
    // Choosing both hides the dialog and ends it as Accepted.
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
}

// With the entry screen closed (an empty destination) nothing is written, yet the dialog still
// ends Accepted.
void TestBuscas::unsetDestinationMeansTheEntryScreen_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("entryScreenOpen");
    QTest::addColumn<QStringList>("entryScreenGets");

    QTest::newRow("cash desk, entry screen open")
        << Kind::Caixa << true << QStringList{"1|CAIXA 01 - TESOURARIA"};
    QTest::newRow("operator, entry screen open")
        << Kind::Operador << true << QStringList{"1|MARIA APARECIDA SOUZA"};
    QTest::newRow("revenue, entry screen open")
        << Kind::Receita << true << QStringList{"5|CORREÇÃO MONETÁRIA"};
    QTest::newRow("cash desk, entry screen closed") << Kind::Caixa << false << QStringList{};
    QTest::newRow("revenue, entry screen closed") << Kind::Receita << false << QStringList{};
}

void TestBuscas::unsetDestinationMeansTheEntryScreen()
{
    QFETCH(Kind, kind);
    QFETCH(bool, entryScreenOpen);
    QFETCH(QStringList, entryScreenGets);

    TestDatabase t(TestDatabase::Content::Demo);
    EntryScreensCleared cleared;
    Written entryScreen;
    Written otherKinds;
    // Every kind gets otherKinds first and the kind under test is then overwritten, so a choice
    // routed to the wrong kind shows up in otherKinds.
    for (Kind k : {Kind::Caixa, Kind::Operador, Kind::Receita})
        setEntryScreen(k, otherKinds.destination());
    setEntryScreen(kind, entryScreenOpen ? entryScreen.destination() : SearchDestination());

    // An earlier caller's destination does not carry over to the next opening.
    Written earlierCaller;
    // This dialog is a temporary destroyed at the end of the statement; the next dialog must not
    // inherit its destination.
    makeDialog(kind, t.db())->setDestination(earlierCaller.destination());
    auto dialog = makeDialog(kind, t.db());
    dialog->show();
    // No row was moved to, so the initial current row 0 is what the entry screen receives.
    QTest::mouseClick(buttonOf(dialog.get(), "BtnVoltar"), Qt::LeftButton);

    QCOMPARE(entryScreen.calls, entryScreenGets);
    QVERIFY(otherKinds.calls.isEmpty());
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
}

// Escape is sent to whichever widget holds focus: the grid for the cash desk, and the search box
// for the revenue dialog.
void TestBuscas::leavingWritesNothing_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<Leave>("how");

    QTest::newRow("cash desk, Esc in the grid") << Kind::Caixa << Leave::Escape;
    QTest::newRow("operator, Fechar") << Kind::Operador << Leave::FecharButton;
    QTest::newRow("revenue, Esc in the search box") << Kind::Receita << Leave::Escape;
    QTest::newRow("revenue, Fechar") << Kind::Receita << Leave::FecharButton;
}

void TestBuscas::leavingWritesNothing()
{
    QFETCH(Kind, kind);
    QFETCH(Leave, how);

    TestDatabase t(TestDatabase::Content::Demo);
    EntryScreensCleared cleared;
    Written entryScreen;
    setEntryScreen(kind, entryScreen.destination());
    auto dialog = makeDialog(kind, t.db());
    Written caller;
    dialog->setDestination(caller.destination());
    showActive(dialog.get());

    // The focused widget is used, rather than a fixed one, so the test follows each dialog's own
    // initial focus.
    if (how == Leave::Escape)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    else
        QTest::mouseClick(buttonOf(dialog.get(), "BtnFechar"), Qt::LeftButton);

    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
    QVERIFY(caller.calls.isEmpty());
    QVERIFY(entryScreen.calls.isEmpty());
}

// The schema-only database has no operators, so the grid is empty; confirming then writes an empty
// code and an empty name, recorded as "|".
void TestBuscas::choosingFromAnEmptyListWritesEmptyTexts()
{
    TestDatabase t(TestDatabase::Content::Schema);
    TfrmBuscaOperador dialog(t.db());
    Written caller;
    dialog.setDestination(caller.destination());
    dialog.show();
    QCOMPARE(gridOf(&dialog)->model()->rowCount(), 0);

    QTest::keyClick(gridOf(&dialog), Qt::Key_Return);

    QCOMPARE(caller.calls, QStringList{"|"});
    QVERIFY(!dialog.isVisible());
}

// focusAfter names the widget that holds focus once the register closes: the grid for desks and
// operators, and the search box for revenues.
void TestBuscas::cadastrarListsTheRowsAgain_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("insert");
    QTest::addColumn<QString>("newName");
    QTest::addColumn<QString>("focusAfter");

    QTest::newRow("cash desk")
        << Kind::Caixa << "INSERT INTO bancos (bco_codigo, bco_nome, bco_tipo) VALUES (5, 'CAIXA 05', 'P')"
        << "CAIXA 05"
        << "DBGrid1";
    QTest::newRow("operator") << Kind::Operador
                              << "INSERT INTO operadores (ope_codigo, ope_nome) VALUES (4, 'BRUNO LIMA')"
                              << "BRUNO LIMA"
                              << "DBGrid1";
    QTest::newRow("revenue")
        << Kind::Receita
        << "INSERT INTO caixa_receitas (cr_cod, cr_nome, cr_tipo) VALUES (21, 'ZELADORIA', 'E')"
        << "ZELADORIA"
        << "wwIncrementalSearch1";
}

void TestBuscas::cadastrarListsTheRowsAgain()
{
    QFETCH(Kind, kind);
    QFETCH(QString, insert);
    QFETCH(QString, newName);
    QFETCH(QString, focusAfter);

    TestDatabase t(TestDatabase::Content::Demo);
    auto dialog = makeDialog(kind, t.db());
    QWidget* openedOver = nullptr;
    // The opener is called while the Cadastrar click is being handled, with the dialog as its
    // parent; it inserts a row that the dialog must then reload.
    dialog->setRegisterOpener([&](QWidget* parent) {
        openedOver = parent;
        t.db().exec(insert);
    });
    showActive(dialog.get());
    QTableView* grid = gridOf(dialog.get());
    const int before = grid->model()->rowCount();
    // Focus is placed on BtnFechar beforehand, so the focusAfter check shows that the dialog moved
    // the focus itself.
    buttonOf(dialog.get(), "BtnFechar")->setFocus();

    QTest::mouseClick(buttonOf(dialog.get(), "BtnCadastrar"), Qt::LeftButton);

    QCOMPARE(openedOver, dialog.get());
    // Exactly one more row confirms that the list was reloaded from the database rather than left
    // as it was.
    QCOMPARE(grid->model()->rowCount(), before + 1);
    QVERIFY(column(grid, 1).contains(newName));
    QCOMPARE(QApplication::focusWidget()->objectName(), focusAfter);
    QVERIFY(dialog->isVisible());
}

// The box shows the typed text in upper case and, once the delay runs out, the completed
// description with the untyped tail selected; for example, "ta" becomes "TARIFA HULB" with "RIFA
// HULB" selected.
void TestBuscas::incrementalSearchMovesAndCompletes_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("selected");

    QTest::newRow("one word, lower case typed") << "ta"
                                                << "TARIFA HULB"
                                                << "TARIFA HULB"
                                                << "RIFA HULB";
    QTest::newRow("the first of several matches") << "TAX"
                                                  << "TAXA DE EXPEDIENTE"
                                                  << "TAXA DE EXPEDIENTE"
                                                  << "A DE EXPEDIENTE";
    QTest::newRow("past a space") << "fundo de t"
                                  << "FUNDO DE TROCO"
                                  << "FUNDO DE TROCO"
                                  << "ROCO";
    QTest::newRow("accented letters") << "dí"
                                      << "DÍVIDA ATIVA"
                                      << "DÍVIDA ATIVA"
                                      << "VIDA ATIVA";
    QTest::newRow("a whole description leaves nothing to complete") << "ITBI"
                                                                    << "ITBI"
                                                                    << "ITBI"
                                                                    << "";
    // When nothing matches, the current row stays on the first row and the box keeps just the
    // upper-cased text.
    QTest::newRow("no match: the grid stays, nothing completed") << "xyz"
                                                                 << "CORREÇÃO MONETÁRIA"
                                                                 << "XYZ"
                                                                 << "";
}

void TestBuscas::incrementalSearchMovesAndCompletes()
{
    QFETCH(QString, typed);
    QFETCH(QString, current);
    QFETCH(QString, box);
    QFETCH(QString, selected);

    TestDatabase t(TestDatabase::Content::Demo);
    TfrmBuscaReceita dialog(t.db());
    showActive(&dialog);
    QLineEdit* search = searchBoxOf(&dialog);
    QTableView* grid = gridOf(&dialog);
    QVERIFY(search->hasFocus());
    // The delay timer is found by object name; every key restarts it, and the search runs only
    // when it fires.
    auto* delay = dialog.findChild<QTimer*>(QStringLiteral("searchDelay"));
    QCOMPARE(delay->interval(), 100);

    typeText(search, typed);

    // Nothing moves until the delay after the last key has run out.
    QVERIFY(delay->isActive());
    QCOMPARE(grid->currentIndex().row(), 0);
    QCOMPARE(search->text(), typed.toUpper());
    // QTRY_VERIFY keeps processing events until the timer has fired or the default timeout
    // expires.
    QTRY_VERIFY(!delay->isActive());
    QCOMPARE(currentName(grid), current);
    QCOMPARE(search->text(), box);
    QCOMPARE(search->selectedText(), selected);
}

// Typing over a completion and deleting with Backspace must never bring back the deleted
// completion.
void TestBuscas::typingOverTheCompletionAndDeleting()
{
    TestDatabase t(TestDatabase::Content::Demo);
    TfrmBuscaReceita dialog(t.db());
    showActive(&dialog);
    QLineEdit* search = searchBoxOf(&dialog);
    QTableView* grid = gridOf(&dialog);
    auto* delay = dialog.findChild<QTimer*>(QStringLiteral("searchDelay"));
    QTest::keyClicks(search, QStringLiteral("ta"));
    QTRY_COMPARE(search->text(), QStringLiteral("TARIFA HULB"));

    // The next key replaces the completion.
    QTest::keyClick(search, Qt::Key_X);
    QCOMPARE(search->text(), QStringLiteral("TAX"));
    QTRY_COMPARE(search->text(), QStringLiteral("TAXA DE EXPEDIENTE"));
    QCOMPARE(currentName(grid), QStringLiteral("TAXA DE EXPEDIENTE"));

    // Backspace removes the completion and it does not come back; the grid follows what is left.
    QTest::keyClick(search, Qt::Key_Backspace);
    QTest::keyClick(search, Qt::Key_Backspace);
    QCOMPARE(search->text(), QStringLiteral("TA"));
    // After the delay runs out again, the text stays "TA" with no re-completion, while the grid
    // moves to the first description starting with TA.
    QTRY_VERIFY(!delay->isActive());
    QCOMPARE(search->text(), QStringLiteral("TA"));
    QCOMPARE(currentName(grid), QStringLiteral("TARIFA HULB"));
}

// The first Return only moves focus from the search box to the grid; only a Return in the grid
// chooses, writing ISSQN with code 6.
void TestBuscas::enterInTheSearchBoxGoesToTheGridWhereEnterChooses()
{
    TestDatabase t(TestDatabase::Content::Demo);
    TfrmBuscaReceita dialog(t.db());
    Written caller;
    dialog.setDestination(caller.destination());
    showActive(&dialog);
    QLineEdit* search = searchBoxOf(&dialog);
    QTest::keyClicks(search, QStringLiteral("ISS"));
    QTRY_COMPARE(currentName(gridOf(&dialog)), QStringLiteral("ISSQN"));

    QTest::keyClick(search, Qt::Key_Return);
    QVERIFY(gridOf(&dialog)->hasFocus());
    QVERIFY(caller.calls.isEmpty());
    QVERIFY(dialog.isVisible());
    QTest::keyClick(gridOf(&dialog), Qt::Key_Return);

    QCOMPARE(caller.calls, QStringList{"6|ISSQN"});
    QVERIFY(!dialog.isVisible());
}

// Each data row pairs a column index with a query that orders by the same database column.
void TestBuscas::titleClickOrdersByThatColumn_data()
{
    QTest::addColumn<int>("title");
    QTest::addColumn<QString>("ordered");

    QTest::newRow("Código") << 0 << "SELECT cr_cod FROM caixa_receitas ORDER BY cr_cod";
    QTest::newRow("Descrição") << 1 << "SELECT cr_nome FROM caixa_receitas ORDER BY cr_nome";
    QTest::newRow("Sigla") << 2 << "SELECT cr_sigla FROM caixa_receitas ORDER BY cr_sigla";
    QTest::newRow("Tipo") << 3 << "SELECT cr_tipo FROM caixa_receitas ORDER BY cr_tipo";
}

void TestBuscas::titleClickOrdersByThatColumn()
{
    QFETCH(int, title);
    QFETCH(QString, ordered);

    TestDatabase t(TestDatabase::Content::Demo);
    QStringList expected;
    // The expected order comes from the database itself, so the test does not depend on how the
    // server collates accented text.
    for (const Row& row : t.db().query(ordered))
        expected << row.value(0).toString();
    TfrmBuscaReceita dialog(t.db());
    showActive(&dialog);
    QTableView* grid = gridOf(&dialog);
    // Before any click, no header carries a highlight background.
    QVERIFY(!grid->model()->headerData(0, Qt::Horizontal, Qt::BackgroundRole).isValid());

    clickTitle(grid, title);

    QCOMPARE(column(grid, title), expected);
    QCOMPARE(grid->currentIndex().row(), 0);
    // After a click, the clicked title uses the palette's Dark colour with white text, and every
    // other title uses Button with black text.
    const QPalette palette = dialog.palette();
    for (int c = 0; c < grid->model()->columnCount(); ++c) {
        const QAbstractItemModel* model = grid->model();
        const bool clicked = c == title;
        QCOMPARE(model->headerData(c, Qt::Horizontal, Qt::BackgroundRole).value<QColor>(),
                 palette.color(clicked ? QPalette::Dark : QPalette::Button));
        QCOMPARE(model->headerData(c, Qt::Horizontal, Qt::ForegroundRole).value<QColor>(),
                 QColor(clicked ? Qt::white : Qt::black));
    }
}

// Sections outside the grid's four columns are ignored, and the other dialogs do not offer
// clickable titles at all.
void TestBuscas::onlyTheGridsColumnsReachOrderBy()
{
    TestDatabase t(TestDatabase::Content::Demo);
    TfrmBuscaReceita dialog(t.db());
    showActive(&dialog);
    QTableView* grid = gridOf(&dialog);
    QHeaderView* header = grid->horizontalHeader();
    clickTitle(grid, 0);
    const QStringList byCode = column(grid, 0);

    // A section the grid does not have orders nothing and highlights nothing new.
    for (int section : {-1, 4, 99})
        emit header->sectionClicked(section);

    QCOMPARE(column(grid, 0), byCode);
    // Column 0 keeps its white highlight text, so the out-of-range sections cleared nothing.
    QCOMPARE(grid->model()->headerData(0, Qt::Horizontal, Qt::ForegroundRole).value<QColor>(),
             QColor(Qt::white));

    // The other two dialogs do not order by title.
    TfrmBuscaCaixa desks(t.db());
    desks.show();
    QVERIFY(!gridOf(&desks)->horizontalHeader()->sectionsClickable());
}

// QTEST_MAIN creates the application object these widget tests need; the moc include is required
// because Q_OBJECT is declared in this .cpp file.
QTEST_MAIN(TestBuscas)
#include "tst_buscas.moc"
