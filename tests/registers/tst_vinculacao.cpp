/*
 * GUI tests for the TfrmAlterarVinculacao window, a grid of tax/kind rows, each linked to a
 * revenue and a six-digit guide. Each test builds a Fixture, which opens the demo database, runs
 * an optional preparing statement, shows the window and waits until it is active. Helpers find
 * rows by tax and kind, open cell editors with F2 and read committed values through a second
 * connection. Tests press Salvar, Cancelar, Excluir, Fechar or Esc, then compare the grid, the
 * stored row and the message boxes that ScriptedMessages recorded.
 */
#include "ShownWindow.h"
#include "TestDatabase.h"

#include "registers/UAlterarVinculacao.h"
#include "ui/Messages.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace orv;
using namespace Qt::StringLiterals;
using orv::test::TestDatabase;

namespace {

// Compared verbatim with the recorded message text, so the "\r" between the two sentences must
// match too.
const QString rejectedSave = QStringLiteral(
    "Não é possível salvar as alterações.\rVerifique a existência de outro registro com os mesmos dados.");
// The refusal shown when a close is attempted while the Salvar button is enabled.
const QString stillEditing =
    QStringLiteral("O registro está em modo de edição. Salve ou cancele antes de fechar a janela.");

// The demo links of organ 9999, ordered by tax code: (1,1)->2, (1,2)->11, (2,1)->6, (2,2)->11, (3,1)->7,
// (4,1)->8, (5,5)->9; every guide "000000".
struct Fixture
{
    // Each Fixture owns a fresh demo database, so edits and added constraints never leak between
    // tests or data rows.
    TestDatabase t{TestDatabase::Content::Demo};
    // Records the message boxes the window raises; tests read texts() and boxes() to check
    // wording, count and icon.
    ScriptedMessages messages;
    std::unique_ptr<TfrmAlterarVinculacao> window;

    // `prepare` changes the database before the window reads it.
    explicit Fixture(const QString& prepare = {})
    {
        // Runs before the window is constructed, so the window's first read already sees the
        // change.
        if (!prepare.isEmpty())
            t.db().exec(prepare);
        window = std::make_unique<TfrmAlterarVinculacao>(t.db());
        window->show();
        // Aborts the whole run rather than one test, because every later focus and key step needs
        // the shown, active window.
        if (!QTest::qWaitForWindowActive(window.get()))
            qFatal("the linkage window did not become active");
    }

    // Looked up by object name on every call; a renamed grid yields null and each helper
    // dereferences it.
    QTableView* grid() { return window->findChild<QTableView*>(QStringLiteral("DBGrid1")); }
    QPushButton* button(const char* name)
    {
        return window->findChild<QPushButton*>(QString::fromLatin1(name));
    }
    // Scans every row; the tax must equal column 0 and the kind column must start with the kind's
    // digit, since it holds labels such as "1-Exercício". With the demo order, rowOf(2, 1) gives
    // 2, and an absent pair gives -1.
    int rowOf(int tax, int kind)
    {
        const QAbstractItemModel* model = grid()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->index(row, 0).data().toInt() == tax &&
                model->index(row, 1).data().toString().startsWith(QString::number(kind)))
                return row;
        }
        return -1;
    }
    // Focus comes first so later key clicks reach the grid; with rowOf returning -1 the index is
    // invalid.
    void goTo(int tax, int kind, int column)
    {
        grid()->setFocus();
        grid()->setCurrentIndex(grid()->model()->index(rowOf(tax, kind), column));
    }
    // Reads the model, so it includes edits not yet saved.
    QString shown(int tax, int kind, int column)
    {
        return grid()->model()->index(rowOf(tax, kind), column).data().toString();
    }
    // The row as another workstation reads it: only what was committed.
    QString stored(int tax, int kind)
    {
        // A separate connection sees only committed data; the result reads "revenue/guide", e.g.
        // "2/000000" for (1,1), or "-" when the row is gone.
        const std::optional<Row> row = t.attachAnother()->queryOne(
            QStringLiteral("SELECT tr_cod_receita, tr_guia FROM tributos_receita WHERE tr_cod_febraban = "
                           "'9999' AND tr_tributo = :p_tributo AND tr_tipo = :p_tipo"),
            {{"p_tributo", tax}, {"p_tipo", kind}});
        return row ? row->toString(u"tr_cod_receita") + u'/' + row->toString(u"tr_guia")
                   : QStringLiteral("-");
    }
    // Chooses the revenue in the drop-down of the current row's "Receita" cell, left open.
    void chooseRevenue(int code)
    {
        // F2 opens the editor of the current cell, which then exists as a child of the grid.
        QTest::keyClick(grid(), Qt::Key_F2);
        auto* list = grid()->findChild<QComboBox*>(QStringLiteral("CbBoxReceita"));
        QVERIFY(list);
        // Matches the revenue code kept in Qt::UserRole, not the displayed name; a failing QVERIFY
        // here returns only from this helper, though the failure is recorded.
        const int item = list->findData(code, Qt::UserRole);
        QVERIFY(item >= 0);
        list->setCurrentIndex(item);
        // setCurrentIndex does not emit activated, which QComboBox sends only on user interaction,
        // so the helper emits it itself.
        emit list->activated(item); // as a click in the open list does
    }
    void typeGuide(const QString& keys)
    {
        QTest::keyClick(grid(), Qt::Key_F2);
        auto* edit = grid()->findChild<QLineEdit*>(QStringLiteral("EdtGuia"));
        QVERIFY(edit);
        // Selecting all first makes the typed keys replace the current guide instead of being
        // inserted into it.
        edit->selectAll();
        QTest::keyClicks(edit, keys);
    }
    // Edit mode is read from the Salvar button, which is enabled only while a row has pending
    // changes.
    bool editing() { return button("BtnSalvar")->isEnabled(); }
};

// Column positions of the grid's model, in display order, used to build model indexes.
enum
{
    TributoColumn,
    TipoColumn,
    ReceitaColumn,
    GuiaColumn
};

} // namespace

// Each private slot is one test; the _data slots supply rows for the slot of the same name.
class TstVinculacao : public QObject
{
    Q_OBJECT

private slots:
    void gridShowsKindLabelsAndStripes();
    void saveCommitsTheEditedRow_data();
    void saveCommitsTheEditedRow();
    void cancelPutsTheRowBack();
    void rejectedSaveKeepsEditMode_data();
    void rejectedSaveKeepsEditMode();
    void closingRefusedWhileEditing_data();
    void closingRefusedWhileEditing();
    void deleteRemovesTheRowAndCommits();
    void readsWithTheStatementsAsWritten();
    void escapeInACellKeepsTheChoice_data();
    void escapeInACellKeepsTheChoice();
    void revenueListShowsFifteenRows();
};

void TstVinculacao::gridShowsKindLabelsAndStripes()
{
    // The added tax-6 row sorts last, and its kind gets no label, so the last expected kind is an
    // empty string.
    Fixture f(u"INSERT INTO tributos_receita VALUES ('9999', 6, 7, 2, '000000')"_s);
    const QAbstractItemModel* model = f.grid()->model();

    QStringList kinds;
    for (int row = 0; row < model->rowCount(); ++row)
        kinds << model->index(row, TipoColumn).data().toString();
    QCOMPARE(kinds, QStringList({u"1-Exercício"_s, u"2-Dívida Ativa"_s, u"1-Exercício"_s, u"2-Dívida Ativa"_s,
                                 u"1-Exercício"_s, u"1-Exercício"_s, u"5-DAM"_s, QString()}));
    QCOMPARE(model->headerData(GuiaColumn, Qt::Horizontal).toString(), u"Guia (Pos 37,6)"_s);
    // Stripes alternate: row 0 has no background brush and row 1 has the light blue one.
    QVERIFY(!model->index(0, GuiaColumn).data(Qt::BackgroundRole).isValid());
    QCOMPARE(model->index(1, GuiaColumn).data(Qt::BackgroundRole).value<QColor>(), QColor(240, 251, 255));
    // Only the revenue and guide cells are editable; the tax column is read-only.
    QVERIFY(!(model->flags(model->index(0, TributoColumn)) & Qt::ItemIsEditable));
    QVERIFY(model->flags(model->index(0, ReceitaColumn)) & Qt::ItemIsEditable);
}

void TstVinculacao::saveCommitsTheEditedRow_data()
{
    // Each row edits the (1,1) link, which starts as revenue 2 with guide 000000. "96" is padded
    // on the left to "000096", and the letters in "1a2b" are refused, leaving "12", i.e. "000012".
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("expected");
    QTest::newRow("revenue chosen from the list") << int(ReceitaColumn) << u"3"_s << u"3/000000"_s;
    QTest::newRow("guide typed in full") << int(GuiaColumn) << u"123496"_s << u"2/123496"_s;
    QTest::newRow("short guide completed with zeros") << int(GuiaColumn) << u"96"_s << u"2/000096"_s;
    QTest::newRow("letters refused in the guide") << int(GuiaColumn) << u"1a2b"_s << u"2/000012"_s;
}

void TstVinculacao::saveCommitsTheEditedRow()
{
    QFETCH(int, column);
    QFETCH(QString, entry);
    QFETCH(QString, expected);
    Fixture f;
    f.goTo(1, 1, column);
    if (column == ReceitaColumn)
        f.chooseRevenue(entry.toInt());
    else
        f.typeGuide(entry);

    // Save takes in the cell still being typed in.
    QTest::mouseClick(f.button("BtnSalvar"), Qt::LeftButton);

    QCOMPARE(f.stored(1, 1), expected);
    QCOMPARE(f.shown(1, 1, ReceitaColumn) + u'/' + f.shown(1, 1, GuiaColumn), expected);
    QVERIFY(!f.editing());
    // The save keeps the grid on the edited row.
    QCOMPARE(f.grid()->currentIndex().row(), f.rowOf(1, 1));
    // The neighbouring (1,2) row is unchanged, so the save wrote only the edited row.
    QCOMPARE(f.stored(1, 2), u"11/000000"_s);
    QVERIFY(f.messages.boxes().isEmpty());
}

void TstVinculacao::cancelPutsTheRowBack()
{
    Fixture f;
    f.goTo(2, 1, ReceitaColumn);
    f.chooseRevenue(3);
    // Moving to the guide cell without saving leaves both edits pending when Cancelar is pressed.
    f.grid()->setCurrentIndex(f.grid()->model()->index(f.rowOf(2, 1), GuiaColumn));
    f.typeGuide(u"777777"_s);
    QVERIFY(f.editing());
    // Excluir stays disabled while a row is being edited.
    QVERIFY(!f.button("BtnExcluir")->isEnabled());

    QTest::mouseClick(f.button("BtnCancelar"), Qt::LeftButton);

    QVERIFY(!f.editing());
    QCOMPARE(f.shown(2, 1, ReceitaColumn), u"6"_s);
    QCOMPARE(f.shown(2, 1, GuiaColumn), u"000000"_s);
    // Nothing reached the database, so the committed values equal the demo ones.
    QCOMPARE(f.stored(2, 1), u"6/000000"_s);
    QVERIFY(f.button("BtnExcluir")->isEnabled());
}

void TstVinculacao::rejectedSaveKeepsEditMode_data()
{
    QTest::addColumn<bool>("removedElsewhere");
    // A unique rule the organization added on top of the key: tax 1 links revenue 11 already (kind 2).
    QTest::newRow("refused by a unique key") << false;
    // The other connection deletes (1,1) after the window has read it, so the save finds no row to
    // update.
    QTest::newRow("row removed by another workstation") << true;
}

void TstVinculacao::rejectedSaveKeepsEditMode()
{
    QFETCH(bool, removedElsewhere);
    // Added before the window opens; with it, revenue 11 for tax 1 clashes with the existing (1,2)
    // link.
    Fixture f(u"ALTER TABLE tributos_receita ADD CONSTRAINT uq_tributo_receita "
              "UNIQUE (tr_tributo, tr_cod_receita)"_s);
    f.goTo(1, 1, ReceitaColumn);
    // Revenue 3 breaks no constraint, so in the second case only the missing row can cause the
    // refusal.
    f.chooseRevenue(removedElsewhere ? 3 : 11);
    if (removedElsewhere)
        f.t.attachAnother()->exec(
            QStringLiteral("DELETE FROM tributos_receita WHERE tr_tributo = 1 AND tr_tipo = 1"));

    QTest::mouseClick(f.button("BtnSalvar"), Qt::LeftButton);

    // Both failures raise exactly one error box with the same text.
    QCOMPARE(f.messages.texts(), QStringList{rejectedSave});
    QCOMPARE(f.messages.boxes().constFirst().icon, MsgIcon::Error);
    QVERIFY(f.editing());
    // After the refusal the grid still shows the unsaved choice.
    QCOMPARE(f.shown(1, 1, ReceitaColumn), removedElsewhere ? u"3"_s : u"11"_s);
    QCOMPARE(f.stored(1, 1), removedElsewhere ? u"-"_s : u"2/000000"_s);

    QTest::mouseClick(f.button("BtnCancelar"), Qt::LeftButton);
    QVERIFY(!f.editing());
    // After Cancelar, the (1,1) row is back in the grid only when it still exists in the database.
    QCOMPARE(f.rowOf(1, 1) >= 0, !removedElsewhere);
}

void TstVinculacao::closingRefusedWhileEditing_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Fechar") << u"Fechar"_s;
    QTest::newRow("Esc") << u"Esc"_s;
    QTest::newRow("close box") << u"close box"_s;
}

void TstVinculacao::closingRefusedWhileEditing()
{
    QFETCH(QString, how);
    Fixture f;
    // "close box" calls close() directly, taking the same path as the window's title-bar close
    // button.
    const auto close = [&] {
        if (how == u"Fechar")
            QTest::mouseClick(f.button("BtnFechar"), Qt::LeftButton);
        else if (how == u"Esc")
            QTest::keyClick(f.grid(), Qt::Key_Escape);
        else
            f.window->close();
    };
    f.goTo(3, 1, GuiaColumn);
    // Editar enters edit mode without changing any cell.
    QTest::mouseClick(f.button("BtnEditar"), Qt::LeftButton);
    QVERIFY(f.editing());

    // The first close is refused, and the window stays visible.
    close();
    QCOMPARE(f.messages.texts(), QStringList{stillEditing});
    QCOMPARE(f.messages.boxes().constFirst().icon, MsgIcon::Error);
    QVERIFY(f.window->isVisible());

    QTest::mouseClick(f.button("BtnCancelar"), Qt::LeftButton);
    close();
    QVERIFY(!f.window->isVisible());
    // A single box overall shows that the second close, after Cancelar, raised no message.
    QCOMPARE(f.messages.boxes().size(), 1);
}

void TstVinculacao::deleteRemovesTheRowAndCommits()
{
    Fixture f;
    // (2,1) is row 2 of the seven demo rows.
    f.goTo(2, 1, TributoColumn);

    QTest::mouseClick(f.button("BtnExcluir"), Qt::LeftButton);

    QCOMPARE(f.stored(2, 1), u"-"_s);
    QCOMPARE(f.rowOf(2, 1), -1);
    // Seven demo rows minus the deleted one.
    QCOMPARE(f.grid()->model()->rowCount(), 6);
    // The grid stands where the row was: on the next one.
    QCOMPARE(f.grid()->currentIndex().row(), 2);
    // (2,2), formerly row 3, moves up to row 2.
    QCOMPARE(f.rowOf(2, 2), 2);
    QCOMPARE(f.stored(2, 2), u"11/000000"_s);
}

void TstVinculacao::readsWithTheStatementsAsWritten()
{
    Fixture f;

    // The SQL texts the database prepared for this connection; they are compared exactly, with
    // case and newlines.
    const QStringList prepared = orv::test::preparedStatements(f.t.db());

    // On failure the message lists every prepared statement.
    QVERIFY2(prepared.contains(u"select cr_cod, cr_nome, cr_tipo\nfrom CAIXA_RECEITAS\norder by cr_nome"_s),
             qPrintable(prepared.join(u" | ")));
    QVERIFY2(prepared.contains(u"select * from TRIBUTOS_RECEITA\norder by tr_tributo"_s),
             qPrintable(prepared.join(u" | ")));
}

void TstVinculacao::escapeInACellKeepsTheChoice_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("expected");
    // The expected revenue code is prepended at run time, because the next revenue by name depends
    // on the demo list.
    QTest::newRow("revenue chosen with the arrow key") << int(ReceitaColumn) << u"/000000"_s;
    QTest::newRow("guide typed") << int(GuiaColumn) << u"2/000042"_s;
}

// Esc closes the cell's editor with the choice in the row, which stays in edit mode: a second Esc meets the
// window's refusal to close, and the save stores what the grid shows.
void TstVinculacao::escapeInACellKeepsTheChoice()
{
    QFETCH(int, column);
    QFETCH(QString, expected); // a revenue's code goes before the guide
    Fixture f;
    f.goTo(1, 1, column);
    QTest::keyClick(f.grid(), Qt::Key_F2);
    // The grid's editors are index widgets on the current cell, so closing one is seen as the
    // index widget going away.
    QWidget* editor = f.grid()->indexWidget(f.grid()->currentIndex());
    QVERIFY(editor);
    if (auto* list = qobject_cast<QComboBox*>(editor)) {
        // Starting from revenue 2 guarantees that Down moves to a different revenue, which the
        // next check confirms.
        list->setCurrentIndex(list->findData(2, Qt::UserRole));
        QTest::keyClick(list, Qt::Key_Down); // the next revenue by name
        const int chosen = list->currentData(Qt::UserRole).toInt();
        QVERIFY(chosen != 2);
        expected.prepend(QString::number(chosen));
    } else {
        auto* guide = qobject_cast<QLineEdit*>(editor);
        QVERIFY(guide);
        guide->selectAll();
        QTest::keyClicks(guide, u"42"_s);
    }
    QVERIFY(f.editing());

    QTest::keyClick(editor, Qt::Key_Escape);

    // The editor is gone while the row stays in edit mode and the grid shows the choice.
    QVERIFY(!f.grid()->indexWidget(f.grid()->currentIndex()));
    QVERIFY(f.editing());
    QCOMPARE(f.shown(1, 1, ReceitaColumn) + u'/' + f.shown(1, 1, GuiaColumn), expected);
    QVERIFY(f.messages.boxes().isEmpty());

    // Now Esc reaches the grid itself and asks the window to close.
    QTest::keyClick(f.grid(), Qt::Key_Escape);
    QCOMPARE(f.messages.texts(), QStringList{stillEditing});
    QVERIFY(f.window->isVisible());

    QTest::mouseClick(f.button("BtnSalvar"), Qt::LeftButton);
    QVERIFY(!f.editing());
    QCOMPARE(f.stored(1, 1), expected);
}

void TstVinculacao::revenueListShowsFifteenRows()
{
    // The extra revenue brings the list to 18 entries, more than the 15 the popup shows.
    Fixture f(u"INSERT INTO caixa_receitas VALUES (21, 'TAXA EXTRA', 'TEXT', 0, 0, 0, 0, 0, 0, 0, 'E', 'C')"_s);
    f.goTo(1, 1, ReceitaColumn);
    QTest::keyClick(f.grid(), Qt::Key_F2);
    auto* list = f.grid()->findChild<QComboBox*>(QStringLiteral("CbBoxReceita"));
    QVERIFY(list);
    QCOMPARE(list->count(), 18);

    list->showPopup();
    QAbstractItemView* rows = list->view();
    // Polls until the popup view becomes visible.
    QTRY_VERIFY(rows->isVisible());
    // Row height from the first visual row; the viewport height divided by it (integer division)
    // must give exactly 15 rows.
    const int rowHeight = rows->visualRect(rows->model()->index(0, 0)).height();
    QVERIFY(rowHeight > 0);
    QCOMPARE(rows->viewport()->height() / rowHeight, 15);
    // The popup is at least 300 pixels wide.
    QVERIFY(rows->width() >= 300);
    list->hidePopup();
}

// Creates the application and runs each slot; the moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_MAIN(TstVinculacao)
#include "tst_vinculacao.moc"
