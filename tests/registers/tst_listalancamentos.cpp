/*
 * Tests the window that lists one revenue's receipts in the open cash batch, with reversals
 * totalled apart. Fixture builds a demo database and adds the receipts. It shows the window with a
 * callback that returns openBatch when the window asks for it, so a test can replace the batch
 * after construction. enterCode types a revenue code and lets the look-up run; the checks then
 * read the grid's model, the four total labels, the recorded message boxes and, in one test, the
 * exact SQL the window prepared. Replaceable hooks such as setRevenueSearch let a test answer the
 * F2 search without a dialog.
 */
#include "ShownWindow.h"
#include "TestDatabase.h"
#include "TestMoney.h"

#include "registers/UBuscaReceita.h"
#include "registers/UListaLancamentosReceita.h"
#include "ui/Edits.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace orv;
using namespace Qt::StringLiterals;
using orv::test::money;
using orv::test::TestDatabase;

// Lets std::optional<BatchKey> be a QTest data column in withoutAnOpenBatchNothingHappens_data.
Q_DECLARE_METATYPE(std::optional<orv::BatchKey>)

namespace {

// Desk 1, operator 1 and a fixed day: the batch every Fixture opens unless a test assigns
// openBatch.
const BatchKey batch{1, 1, QDate(2026, 3, 10)};

void addReceipt(Database& db, const BatchKey& key, int sequence, int revenue, const char* movement,
                const char* total, std::optional<int> reversal = std::nullopt)
{
    // Each receipt is operation CB with zero correction, fine and interest, so its value and total
    // are the same amount.
    db.exec(u"INSERT INTO caixa_lancamentos (cla_caixa, cla_operador, cla_data, cla_sequencia, cla_receita, "
            "cla_operacao, cla_movimento, cla_valor, cla_vr_corr, cla_vr_multa, cla_vr_juros, cla_vr_total, "
            "cla_estorno) VALUES (:p_caixa, :p_operador, :p_data, :p_sequencia, :p_receita, 'CB', "
            ":p_movimento, :p_valor, 0, 0, 0, :p_total, :p_estorno)"_s,
            {{"p_caixa", key.desk},
             {"p_operador", key.operatorCode},
             {"p_data", key.date},
             {"p_sequencia", sequence},
             {"p_receita", revenue},
             {"p_movimento", movement},
             {"p_valor", money(total)},
             {"p_total", money(total)},
             {"p_estorno", reversal}});
}

// Revenue 2 (IPTU) in the batch: receipt 1 reversed by receipt 3, receipt 2 and registration 4 standing.
// Revenue 3 in the same batch and revenue 2 in another operator's batch stay out of every figure.
void addReceipts(Database& db)
{
    addReceipt(db, batch, 1, 2, "N", "110.50", 3);
    addReceipt(db, batch, 2, 2, "N", "1234.56");
    addReceipt(db, batch, 3, 2, "E", "110.50", 1);
    addReceipt(db, batch, 4, 2, "R", "20.00");
    addReceipt(db, batch, 5, 3, "N", "999.00");
    // Same desk and day but operator 2, a different batch, so its 7,00 must not show up in any
    // total.
    addReceipt(db, {1, 2, batch.date}, 1, 2, "N", "7.00");
}

struct Fixture
{
    // Members initialise in declaration order: the database before the window that takes t.db(),
    // and openBatch before the callback that reads it.
    TestDatabase t{TestDatabase::Content::Demo};
    ScriptedMessages messages;
    std::optional<BatchKey> openBatch = batch;
    // The callback reads openBatch when it runs, so a later assignment in a test changes what the
    // window sees.
    TfrmListaLancamentosReceita window{t.db(), [this] { return openBatch; }};

    Fixture()
    {
        // Receipts go in before the window is shown and waited on; qFatal stops the run if the
        // window never becomes active, since every focus check depends on it.
        addReceipts(t.db());
        window.show();
        if (!QTest::qWaitForWindowActive(&window))
            qFatal("the list window did not become active");
    }

    SearchEdit* code() { return window.findChild<SearchEdit*>(u"CbEdtCodigo"_s); }
    QString label(const QString& name) { return window.findChild<QLabel*>(name)->text(); }
    // Order: reversal count, reversal value, standing count, standing value.
    QStringList totals()
    {
        return {label(u"LblQtdEstorno"_s), label(u"LblVrEstorno"_s), label(u"LblQtdTotal"_s),
                label(u"LblVrTotal"_s)};
    }
    const QAbstractItemModel* grid() { return window.findChild<QTableView*>(u"DBGrid1"_s)->model(); }
    QStringList cells(int column)
    {
        QStringList texts;
        for (int row = 0; row < grid()->rowCount(); ++row)
            texts << grid()->index(row, column).data().toString();
        return texts;
    }
    // Types the code and leaves the field with Enter; the look-up runs once the focus has moved on.
    void enterCode(const QString& text)
    {
        code()->setFocus();
        code()->clear();
        QTest::keyClicks(code(), text);
        QTest::keyClick(code(), Qt::Key_Return);
        // Flushes the queued events, so the look-up has run before the caller checks anything.
        QCoreApplication::processEvents();
    }
    void pressOk() { window.findChild<QPushButton*>(u"BtnOk"_s)->click(); }
    void expectCleared()
    {
        QCOMPARE(grid()->rowCount(), 0);
        QCOMPARE(label(u"LblNomeReceita"_s), QString());
        // QStringList(4) is four empty strings: every total label blank.
        QCOMPARE(totals(), QStringList(4));
        QCOMPARE(QApplication::focusWidget(), code());
    }
};

// Grid column indices follow the SELECT: sequence, movement, reversal, value, then correction,
// fine and interest at 4 to 6, which go unchecked, so the total is 7.
enum
{
    SeqColumn,
    MovtoColumn,
    EstornoColumn,
    ValorColumn,
    TotalColumn = 7
};

} // namespace

class TstListaLancamentos : public QObject
{
    Q_OBJECT

private slots:
    void listsTheRevenueWithReversalsApart();
    void reversedRowsAreColoured();
    void unknownRevenueEmptiesTheListing();
    void okMessages_data();
    void okMessages();
    void withoutAnOpenBatchNothingHappens_data();
    void withoutAnOpenBatchNothingHappens();
    void searchButtonFillsCodeAndName();
    void tabFollowsTheControls();
};

void TstListaLancamentos::listsTheRevenueWithReversalsApart()
{
    Fixture f;
    f.enterCode(u"2"_s);

    QCOMPARE(f.label(u"LblNomeReceita"_s), u"IPTU"_s);
    // Reversals count receipt 3 (E): 1, 110,50. Standing counts N or R rows with no reversal link,
    // receipts 2 and 4: 1.234,56 + 20,00 = 1.254,56. Receipt 1 is left out because its cla_estorno
    // is set.
    QCOMPARE(f.totals(), QStringList({u"1"_s, u"R$ 110,50"_s, u"2"_s, u"R$ 1.254,56"_s}));
    QCOMPARE(f.cells(SeqColumn), QStringList({u"1"_s, u"2"_s, u"3"_s, u"4"_s}));
    QCOMPARE(f.cells(MovtoColumn), QStringList({u"N"_s, u"N"_s, u"E"_s, u"R"_s}));
    QCOMPARE(f.cells(EstornoColumn), QStringList({u"3"_s, QString(), u"1"_s, QString()}));
    QCOMPARE(f.cells(TotalColumn), QStringList({u"110,50"_s, u"1.234,56"_s, u"110,50"_s, u"20,00"_s}));
    QVERIFY(f.messages.boxes().isEmpty());

    // The statements must match as sent, line breaks and spacing included, so any whitespace
    // change in the window's SQL fails this check.
    const QString batchLine = u"FROM caixa_lancamentos WHERE cla_caixa = :p_caixa AND cla_operador = "
                              ":p_operador AND \ncla_data = :p_data AND cla_receita = :p_receita "_s;
    const QStringList prepared = orv::test::preparedStatements(f.t.db());
    for (const QString& statement :
         {u"SELECT COUNT(*) AS Qtdade, SUM(cla_vr_total) AS Soma "_s + batchLine +
              u"AND cla_movimento IN ('E','S')"_s,
          u"SELECT COUNT(*) AS Qtd , SUM(cla_vr_total) AS Soma01 "_s + batchLine +
              u"AND cla_movimento IN ('N','R') AND cla_estorno IS NULL"_s,
          u"SELECT cla_sequencia, cla_movimento, cla_estorno, cla_valor, cla_vr_corr, cla_vr_multa, "
          "cla_vr_juros, cla_vr_total \n"_s +
              batchLine + u"ORDER BY cla_sequencia"_s})
        QVERIFY2(prepared.contains(orv::test::asSent(statement)), qPrintable(statement));
}

void TstListaLancamentos::reversedRowsAreColoured()
{
    Fixture f;
    f.enterCode(u"2"_s);

    QList<QColor> text;
    QList<QColor> background;
    for (int row = 0; row < f.grid()->rowCount(); ++row) {
        text << f.grid()->index(row, ValorColumn).data(Qt::ForegroundRole).value<QColor>();
        background << f.grid()->index(row, ValorColumn).data(Qt::BackgroundRole).value<QColor>();
    }
    // In the value column, receipt 1 (N, reversed) has blue text and receipt 3 (E) red text; rows
    // 2 and 4 get the pale background instead of a text colour.
    QCOMPARE(text, QList<QColor>({QColor(Qt::blue), QColor(), QColor(Qt::red), QColor()}));
    QCOMPARE(background, QList<QColor>({QColor(), QColor(254, 255, 225), QColor(), QColor(254, 255, 225)}));
}

void TstListaLancamentos::unknownRevenueEmptiesTheListing()
{
    Fixture f;
    f.enterCode(u"2"_s);
    // A filled listing first, so the check after it shows that an unknown code empties it.
    QCOMPARE(f.grid()->rowCount(), 4);

    f.enterCode(u"77"_s);

    QCOMPARE(f.messages.texts(), QStringList{u"Receita não cadastrada."_s});
    QCOMPARE(f.messages.boxes().constFirst().icon, MsgIcon::Error);
    f.expectCleared();
}

void TstListaLancamentos::okMessages_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty code") << QString() << u"É necessário informar o código da receita."_s;
    QTest::newRow("revenue without receipts") << u"1"_s << u"Nenhum lançamento encontrado."_s;
}

void TstListaLancamentos::okMessages()
{
    QFETCH(QString, code);
    QFETCH(QString, message);
    Fixture f;
    // Revenue 2 is listed first; the code is then put in by setText without leaving the field, so
    // only Ok acts on it.
    f.enterCode(u"2"_s);
    f.code()->setText(code);
    f.code()->setFocus();

    f.pressOk();
    QCoreApplication::processEvents();

    QCOMPARE(f.messages.texts(), QStringList{message});
    QCOMPARE(f.messages.boxes().constFirst().icon, MsgIcon::Error);
    // The cleared-listing check applies to a code with no receipts; with an empty code only the
    // message and the focus are checked.
    if (!code.isEmpty())
        f.expectCleared();
    QCOMPARE(QApplication::focusWidget(), f.code());
}

void TstListaLancamentos::withoutAnOpenBatchNothingHappens_data()
{
    QTest::addColumn<std::optional<BatchKey>>("openBatch");
    // No batch at all, desk 0, or an invalid date each count as no open batch.
    QTest::newRow("no batch") << std::optional<BatchKey>();
    QTest::newRow("no cash desk") << std::optional(BatchKey{0, 1, batch.date});
    QTest::newRow("no batch date") << std::optional(BatchKey{1, 1, QDate()});
}

void TstListaLancamentos::withoutAnOpenBatchNothingHappens()
{
    QFETCH(std::optional<BatchKey>, openBatch);
    Fixture f;
    f.openBatch = openBatch;
    f.enterCode(u"2"_s);
    f.pressOk();

    // The name look-up still runs; only the listing and the totals are skipped, and no message is
    // shown.
    QCOMPARE(f.label(u"LblNomeReceita"_s), u"IPTU"_s);
    QCOMPARE(f.grid()->rowCount(), 0);
    QCOMPARE(f.totals(), QStringList(4));
    QVERIFY(f.messages.boxes().isEmpty());
}

void TstListaLancamentos::searchButtonFillsCodeAndName()
{
    Fixture f;
    f.code()->setFocus();
    // Unless replaced, F2 opens the revenue search dialog, which writes its first row here.
    const Row first =
        *f.t.db().queryOne(u"SELECT FIRST 1 cr_cod, cr_nome FROM caixa_receitas ORDER BY cr_nome"_s);
    // The search dialog is modal and runs its own event loop, so the click on BtnVoltar is queued
    // to fire inside it; the field then holds the first revenue by name.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<TfrmBuscaReceita*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        dialog->findChild<QPushButton*>(u"BtnVoltar"_s)->click();
    });
    QTest::keyClick(f.code(), Qt::Key_F2);
    QCOMPARE(f.code()->text(), QString::number(first.toInt(u"cr_cod")));
    QCOMPARE(f.label(u"LblNomeReceita"_s), first.toString(u"cr_nome"));
    f.window.activateWindow(); // the offscreen platform does not give it back after the dialog
    QVERIFY(QTest::qWaitForWindowActive(&f.window));

    QWidget* dialogParent = nullptr;
    // A replacement chooser receives the window as parent and returns its choice without showing a
    // dialog.
    f.window.setRevenueSearch([&](QWidget* parent) {
        dialogParent = parent;
        return std::optional(ChosenRevenue{u"3"_s, u"MULTA DE MORA"_s});
    });
    QTest::keyClick(f.code(), Qt::Key_F2);

    QCOMPARE(dialogParent, &f.window);
    QCOMPARE(f.code()->text(), u"3"_s);
    QCOMPARE(f.label(u"LblNomeReceita"_s), u"MULTA DE MORA"_s);
    QCOMPARE(QApplication::focusWidget(), f.code());
}

// Tab goes through the controls as they stand: the code, Ok, the listing, Fechar.
void TstListaLancamentos::tabFollowsTheControls()
{
    Fixture f;
    f.enterCode(u"2"_s);
    // Returns the object name of the widget that has focus after pressing key on the named control
    // of the active window.
    const auto after = [](const char* from, Qt::Key key) {
        QWidget* start = QApplication::activeWindow()->findChild<QWidget*>(QString::fromLatin1(from));
        start->setFocus();
        QTest::keyClick(start, key);
        return QApplication::focusWidget()->objectName();
    };

    QCOMPARE(after("CbEdtCodigo", Qt::Key_Tab), u"BtnOk"_s);
    QCOMPARE(after("BtnOk", Qt::Key_Tab), u"DBGrid1"_s);
    // Backtab from Fechar reaches the grid and from the code wraps to Fechar, so the cycle is
    // code, Ok, grid, Fechar.
    QCOMPARE(after("BtnFechar", Qt::Key_Backtab), u"DBGrid1"_s);
    QCOMPARE(after("CbEdtCodigo", Qt::Key_Backtab), u"BtnFechar"_s);
}

QTEST_MAIN(TstListaLancamentos)
#include "tst_listalancamentos.moc"
