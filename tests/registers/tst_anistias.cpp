// The amnesty programmes window on a fresh embedded database, its message boxes scripted.

#include "Controls.h"
#include "TestDatabase.h"
#include "registers/UControleAnistias.h"
#include "ui/Edits.h"
#include "ui/Messages.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace orv;
using namespace Qt::StringLiterals;
using orv::test::TestDatabase;

// Lets the data-driven cases carry MsgButton answers in their table columns, as
// closingWhileEditing_data and excluirAsksFirst_data do; QTest needs a metatype for each column
// type.
Q_DECLARE_METATYPE(orv::MsgButton)

namespace {

// The exact question the window asks when it is closed while a record is being edited or inserted;
// closingWhileEditing expects it as the only box text.
const QString saveQuestion = u"Salvar alterações?"_s;
// The fixed opening of a failed save's box. The server's own text follows the last \r, so the
// tests check this prefix and that more text follows, not the whole message.
const QString saveErrorStart = u"Não foi possível salvar o registro.\r\rOcorreu o seguinte erro:\r"_s;

// Stores one programme straight through the given connection, not through the window. The law text
// is "Lei " plus the code (code 2 gives "Lei 2"), the three discounts are 50, 40 and 30, and the
// flags are S, N, S. Tests later compare the law field against this text to tell which row is
// shown.
void addProgramme(Database& db, int code, QDate initial, QDate final)
{
    // Named parameters are bound from the map by their p_ names, and the QDate values go into the
    // date columns.
    db.exec(u"insert into anistia_controle (ac_codigo, ac_dtini, ac_dtfim, ac_lei, ac_desc_multa, "
            "ac_desc_juros, ac_desc_correcao, ac_inc_exer, ac_inc_divida, ac_inc_reparc) values "
            "(:p_codigo, :p_dtini, :p_dtfim, :p_lei, 50, 40, 30, 'S', 'N', 'S')"_s,
            {{"p_codigo", code}, {"p_dtini", initial}, {"p_dtfim", final}, {"p_lei", u"Lei %1"_s.arg(code)}});
}

// What the table itself holds, read apart from the grid, so a test can tell a row the window only
// shows from one that is stored.
QList<qint64> storedCodes(Database& db)
{
    QList<qint64> codes;
    // Ordered by code, so the result compares against a sorted list whatever order rows were
    // inserted or deleted in.
    for (const Row& row : db.query(u"select ac_codigo from anistia_controle order by ac_codigo"_s))
        codes << row.toInt(u"ac_codigo");
    return codes;
}

// The window with its boxes scripted, shown as its opener shows it.
struct Fixture
{
    // Builds a fresh database of the given content, then opens the window on its connection with
    // the given rights and shows it. Under "NNN", Novo, Editar and Excluir stay disabled, while
    // the default "SSS" leaves them usable.
    explicit Fixture(TestDatabase::Content content = TestDatabase::Content::Schema,
                     const QString& rights = u"SSS"_s)
        : data(content), window(data.db(), rights)
    {
        // qFatal ends the whole run, not just one case, since no later step could reach the
        // window's shortcuts.
        window.show();
        // The function keys are the window's shortcuts: they reach an active window only.
        if (!QTest::qWaitForWindowActive(&window))
            qFatal("the window did not become active");
    }

    // Looks controls up by objectName. T defaults to QWidget for checks that need only enabled
    // state or focus.
    template <typename T = QWidget> T* child(const QString& name) { return test::child<T>(&window, name); }
    // The window's toolbar buttons are tool buttons; the search button is a push button and is
    // fetched separately in search().
    QToolButton* button(const QString& name) { return child<QToolButton>(name); }
    DateEdit* date(const QString& name) { return child<DateEdit>(name); }
    CurrencyEdit* percentage(const QString& name) { return child<CurrencyEdit>(name); }
    // The text of one status pane label. The mode, record count and code checks all read through
    // it.
    QString pane(const QString& name) { return child<QLabel>(name)->text(); }
    // The mode pane: the cases see Inativo before any search, Inserção after Novo, Edição after
    // Editar, and Navegação after a search or save.
    QString state() { return pane(u"PaneEstado"_s); }
    // The results grid's model; rows and first-column codes are read from here, not from the
    // database.
    QAbstractItemModel* grid() { return child<QTableView>(u"cxGridAnistia"_s)->model(); }
    // Empty when nothing in the window has focus, so a comparison with an expected name then fails
    // instead of crashing.
    QString focused() { return window.focusWidget() ? window.focusWidget()->objectName() : QString(); }
    // True when the search page's tab can be chosen; the page is found as the tab that holds
    // PnlPesquisa.
    bool searchTabEnabled()
    {
        auto* tabs = child<QTabWidget>(u"PageControl1"_s);
        // indexOf gives -1 if PnlPesquisa is not a page, and isTabEnabled(-1) is false, so a
        // missing page reads as disabled.
        return tabs->isTabEnabled(tabs->indexOf(child(u"PnlPesquisa"_s)));
    }

    // The dates are blank by default: a null QDate leaves the search field empty, and a search
    // with both fields empty lists every programme.
    void search(QDate initial = {}, QDate final = {})
    {
        date(u"JvDateEdtIniPesq"_s)->setDate(initial);
        date(u"JvDateEdtFinalPesq"_s)->setDate(final);
        QTest::mouseClick(child<QPushButton>(u"btnPesquisar"_s), Qt::LeftButton);
    }

    // A complete programme typed on the data page.
    void fillRecord()
    {
        // Seven fields of a valid programme. The tests read these values back from the stored row,
        // the panes and the fields.
        child<QLineEdit>(u"DBEdtLei"_s)->setText(u"Lei 1.234/2026"_s);
        child<QLineEdit>(u"DBEdtObs"_s)->setText(u"Refis"_s);
        date(u"JvDBDateEdtIni"_s)->setDate(QDate(2026, 3, 1));
        date(u"JvDBDateEdtFim"_s)->setDate(QDate(2026, 6, 30));
        percentage(u"DBEdtMulta"_s)->setText(u"100"_s);
        // Uses a comma decimal. Once saved it reads back as Money::fromUnits(505000) and is shown
        // again as 50,50.
        percentage(u"DBEdtJuros"_s)->setText(u"50,5"_s);
        percentage(u"DBEdtCorrecao"_s)->setText(u"0"_s);
    }

    // The codes in grid order, top to bottom, taken from the first column.
    QList<qint64> shownCodes()
    {
        QList<qint64> codes;
        for (int r = 0; r < grid()->rowCount(); ++r)
            codes << grid()->index(r, 0).data().toLongLong();
        return codes;
    }

    // Declared first, so it is built before the window that takes its connection and destroyed
    // after it; members are built in declaration order.
    TestDatabase data;
    // Records each box the window shows and answers boxes from queued replies. It is declared
    // before the window, so it outlives it.
    ScriptedMessages messages;
    TfrmControleAnistias window;
};

} // namespace

// Each case builds its own Fixture, so each starts from a new database and a newly shown window.
// The keys are sent to the window as its shortcuts: F5 Novo, F6 Editar, F7 Excluir, F8 Gravar, F9
// Cancelar, and Escape to close.
class TestAnistias : public QObject
{
    Q_OBJECT

private slots:
    void showingWaitsForASearch();
    void novoNumbersAfterTheHighest_data();
    void novoNumbersAfterTheHighest();
    void savedRowReadsBackFromTheDatabase_data();
    void savedRowReadsBackFromTheDatabase();
    void gravarChecks_data();
    void gravarChecks();
    void refusedSaveKeepsEditing();
    void editOfARowDeletedElsewhereIsRefused();
    void searchListsProgrammesWhollyInsideThePeriod_data();
    void searchListsProgrammesWhollyInsideThePeriod();
    void searchChecks_data();
    void searchChecks();
    void closingWhileEditing_data();
    void closingWhileEditing();
    void excluirAsksFirst_data();
    void excluirAsksFirst();
    void refusedDeleteShowsTheServerText();
    void noRightsLeaveSearchAndNavigation();
    void fieldBeingTypedInIsPainted_data();
    void fieldBeingTypedInIsPainted();
};

// Opening loads nothing. The window waits in Inativo with focus on the initial search date, an
// empty grid and the data fields disabled, and Novo is the only record button enabled.
void TestAnistias::showingWaitsForASearch()
{
    Fixture f;
    QCOMPARE(f.state(), u"Inativo"_s);
    QCOMPARE(f.focused(), u"JvDateEdtIniPesq"_s);
    QVERIFY(f.button(u"BtnNovo"_s)->isEnabled());
    for (const QString& name : {u"BtnEditar"_s, u"BtnExcluir"_s, u"BtnGravar"_s, u"BtnCancelar"_s,
                                u"BtnPrimeiro"_s, u"BtnProximo"_s})
        QVERIFY2(!f.button(name)->isEnabled(), qPrintable(name));
    QVERIFY(!f.child(u"DBEdtLei"_s)->isEnabled());
    QCOMPARE(f.grid()->rowCount(), 0);
}

// The new code is the highest stored plus one, never a gap below it: {7, 3} gives 8, and an empty
// table gives 1.
void TestAnistias::novoNumbersAfterTheHighest_data()
{
    QTest::addColumn<QList<int>>("stored");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty table") << QList<int>{} << u"1"_s;
    QTest::newRow("gaps below the highest") << QList<int>{7, 3} << u"8"_s;
}

void TestAnistias::novoNumbersAfterTheHighest()
{
    QFETCH(QList<int>, stored);
    QFETCH(QString, expected);
    Fixture f;
    for (int code : stored)
        addProgramme(f.data.db(), code, QDate(2026, 1, 1), QDate(2026, 1, 31));

    // F5 starts a new record; it only arrives because the fixture made the window active.
    QTest::keyClick(&f.window, Qt::Key_F5);

    QCOMPARE(f.state(), u"Inserção"_s);
    QCOMPARE(f.child<QLineEdit>(u"DBEdtCodigo"_s)->text(), expected);
    // A new programme starts with all three inclusion boxes ticked and the discounts blank rather
    // than zero.
    for (const QString& flag : {u"DBChkBxIncExer"_s, u"DBChkBxIncDA"_s, u"DBChkBxIncRepar"_s})
        QVERIFY2(f.child<QCheckBox>(flag)->isChecked(), qPrintable(flag));
    QVERIFY(f.percentage(u"DBEdtMulta"_s)->isBlank());
    QCOMPARE(f.focused(), u"DBEdtLei"_s);
    // While inserting, the search page, the code field and Fechar are locked, leaving Gravar to
    // finish the record.
    QVERIFY(!f.searchTabEnabled());
    QVERIFY(!f.child(u"DBEdtCodigo"_s)->isEnabled());
    for (const QString& name : {u"BtnNovo"_s, u"BtnEditar"_s, u"BtnExcluir"_s, u"BtnFechar"_s})
        QVERIFY2(!f.button(name)->isEnabled(), qPrintable(name));
    QVERIFY(f.button(u"BtnGravar"_s)->isEnabled());
}

// One row per table layout; the second proves that saving and reading back go by column name, not
// by position.
void TestAnistias::savedRowReadsBackFromTheDatabase_data()
{
    QTest::addColumn<bool>("otherColumnOrder");
    QTest::newRow("columns in the usual order") << false;
    // A table altered over the years lists its columns in another order under "select *".
    QTest::newRow("columns in another order") << true;
}

void TestAnistias::savedRowReadsBackFromTheDatabase()
{
    QFETCH(bool, otherColumnOrder);
    Fixture f;
    // Recreates the table with the same columns shuffled and the key last.
    if (otherColumnOrder) {
        f.data.db().exec(u"drop table anistia_controle"_s);
        f.data.db().exec(u"create table anistia_controle (ac_obs varchar(200), ac_inc_reparc char(1), "
                         "ac_dtfim date, ac_desc_correcao numeric(9,2), ac_lei varchar(200), "
                         "ac_inc_exer char(1), ac_desc_juros numeric(9,2), ac_dtini date, "
                         "ac_inc_divida char(1), ac_desc_multa numeric(9,2), ac_desc_lanc numeric(9,2), "
                         "ac_codigo integer not null primary key)"_s);
    }
    QTest::keyClick(&f.window, Qt::Key_F5);
    f.fillRecord();
    // Unchecking the debt flag makes the three flags save as S, N, S, so each flag's column is
    // tested on its own.
    f.child<QCheckBox>(u"DBChkBxIncDA"_s)->setChecked(false);
    QTest::keyClick(&f.window, Qt::Key_F8);

    // No box may appear; if one does, the box texts are printed joined by |.
    QVERIFY2(f.messages.boxes().isEmpty(), qPrintable(f.messages.texts().join(u'|')));
    // Reads through a second connection, so the check sees the row only once the window's save has
    // been committed.
    const auto row = f.data.attachAnother()->queryOne(u"select * from anistia_controle"_s);
    QVERIFY(row);
    QCOMPARE(row->toInt(u"ac_codigo"), 1);
    QCOMPARE(row->toDate(u"ac_dtini"), QDate(2026, 3, 1));
    QCOMPARE(row->toDate(u"ac_dtfim"), QDate(2026, 6, 30));
    QCOMPARE(row->toString(u"ac_lei"), u"Lei 1.234/2026"_s);
    QCOMPARE(row->toString(u"ac_obs"), u"Refis"_s);
    // The form has no field for this column, so it stays null.
    QVERIFY(row->isNull(u"ac_desc_lanc"));
    QCOMPARE(row->toMoney(u"ac_desc_multa"), Money::fromReais(100));
    QCOMPARE(row->toMoney(u"ac_desc_juros"), Money::fromUnits(505000));
    // A typed 0 is saved as zero, not as null.
    QCOMPARE(row->toMoney(u"ac_desc_correcao"), Money());
    QCOMPARE(row->toString(u"ac_inc_exer") + row->toString(u"ac_inc_divida") +
                 row->toString(u"ac_inc_reparc"),
             u"SNS"_s);

    // After saving, the window is back in Navegação with the new row as its only record and the
    // panes filled from it.
    QCOMPARE(f.state(), u"Navegação"_s);
    QCOMPARE(f.pane(u"PaneRegistros"_s), u" 1 registro(s)"_s);
    QCOMPARE(f.pane(u"PaneCodigo"_s), u"Cód: 1"_s);
    QCOMPARE(f.pane(u"PaneDtInicio"_s), u"Dt. Início: 01/03/2026"_s);
    QCOMPARE(f.percentage(u"DBEdtJuros"_s)->text(), u"50,50"_s);
    QVERIFY(f.searchTabEnabled());
    QVERIFY(!f.child(u"DBEdtLei"_s)->isEnabled());
    QVERIFY(f.button(u"BtnEditar"_s)->isEnabled());
    QVERIFY(!f.button(u"BtnGravar"_s)->isEnabled());
}

// Each row fills the five checked fields as text and expects at most one box. With both dates
// blank, only the initial date is reported; with fine and interest both blank, only the fine is.
void TestAnistias::gravarChecks_data()
{
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QString>("final");
    QTest::addColumn<QString>("fine");
    QTest::addColumn<QString>("interest");
    QTest::addColumn<QString>("correction");
    QTest::addColumn<QString>("message"); // empty: saved
    QTest::addColumn<QString>("focus");

    // Valid dates in day/month/year order.
    const QString ini = u"01/03/2026"_s;
    const QString fim = u"30/06/2026"_s;
    const QString initialMissing = u"Digite a DATA INICIAL de vigência."_s;
    const QString finalMissing = u"Digite a DATA FINAL de vigência."_s;
    const QString fine = u"Informe a % de desconto da MULTA."_s;
    const QString interest = u"Informe a % de desconto dos JUROS."_s;
    const QString correction = u"Informe a % de desconto da CORREÇÃO MONETÁRIA."_s;
    QTest::newRow("both dates blank")
        << u""_s << u""_s << u"1"_s << u"1"_s << u"1"_s << initialMissing << u"JvDBDateEdtIni"_s;
    // 31 February is not a date, so it counts as a missing initial date.
    QTest::newRow("initial date not a date")
        << u"31/02/2026"_s << fim << u"1"_s << u"1"_s << u"1"_s << initialMissing << u"JvDBDateEdtIni"_s;
    QTest::newRow("final date blank")
        << ini << u""_s << u"1"_s << u"1"_s << u"1"_s << finalMissing << u"JvDBDateEdtFim"_s;
    QTest::newRow("fine blank, interest blank too")
        << ini << fim << u""_s << u""_s << u"1"_s << fine << u"DBEdtMulta"_s;
    QTest::newRow("fine negative") << ini << fim << u"-0,01"_s << u"1"_s << u"1"_s << fine << u"DBEdtMulta"_s;
    QTest::newRow("interest blank") << ini << fim << u"1"_s << u""_s << u"1"_s << interest << u"DBEdtJuros"_s;
    QTest::newRow("correction not a number")
        << ini << fim << u"1"_s << u"1"_s << u"-"_s << correction << u"DBEdtCorrecao"_s;
    // The limit is 100 inclusive: 100,01 is refused here, while 100,00 is accepted further down.
    QTest::newRow("fine above 100") << ini << fim << u"100,01"_s << u"1"_s << u"1"_s
                                    << u"A % de desconto da MULTA não pode ser superior a 100."_s
                                    << u"DBEdtMulta"_s;
    // With the dot grouping thousands, 1.000 reads as a thousand, well above the limit.
    QTest::newRow("interest above 100")
        << ini << fim << u"1"_s << u"1.000"_s << u"1"_s
        << u"A % de desconto dos JUROS não pode ser superior a 100."_s << u"DBEdtJuros"_s;
    QTest::newRow("correction above 100")
        << ini << fim << u"1"_s << u"1"_s << u"250"_s
        << u"A % de desconto da CORREÇÃO MONETÁRIA não pode ser superior a 100."_s << u"DBEdtCorrecao"_s;
    QTest::newRow("zero and one hundred accepted")
        << ini << fim << u"0"_s << u"100,00"_s << u"0,00"_s << u""_s << u""_s;
    // Saving does not compare the two dates, so a final date before the initial one is stored,
    // unlike in the search checks.
    QTest::newRow("final before initial accepted")
        << fim << ini << u"1"_s << u"1"_s << u"1"_s << u""_s << u""_s;
}

// Clicks Novo instead of pressing F5, and sets the texts directly, so validation sees exactly the
// row's strings.
void TestAnistias::gravarChecks()
{
    QFETCH(QString, initial);
    QFETCH(QString, final);
    QFETCH(QString, fine);
    QFETCH(QString, interest);
    QFETCH(QString, correction);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    Fixture f;
    QTest::mouseClick(f.button(u"BtnNovo"_s), Qt::LeftButton);
    f.date(u"JvDBDateEdtIni"_s)->setText(initial);
    f.date(u"JvDBDateEdtFim"_s)->setText(final);
    f.percentage(u"DBEdtMulta"_s)->setText(fine);
    f.percentage(u"DBEdtJuros"_s)->setText(interest);
    f.percentage(u"DBEdtCorrecao"_s)->setText(correction);

    QTest::mouseClick(f.button(u"BtnGravar"_s), Qt::LeftButton);

    // An empty message means the save went through: no box, code 1 stored, and the window back in
    // Navegação.
    if (message.isEmpty()) {
        QCOMPARE(f.messages.texts(), QStringList());
        QCOMPARE(storedCodes(f.data.db()), QList<qint64>{1});
        QCOMPARE(f.state(), u"Navegação"_s);
        return;
    }
    // A refusal shows exactly the expected text as an error titled Atenção. Focus moves to the
    // failing field, the window stays in Inserção, and nothing is stored.
    QCOMPARE(f.messages.texts(), QStringList{message});
    QCOMPARE(f.messages.boxes().first().title, u"Atenção"_s);
    QCOMPARE(f.messages.boxes().first().icon, MsgIcon::Error);
    QCOMPARE(f.focused(), focus);
    QCOMPARE(f.state(), u"Inserção"_s);
    QCOMPARE(storedCodes(f.data.db()), QList<qint64>{});
}

// Novo takes code 1 from the empty table. The second connection then stores code 1 before the
// save, so Gravar meets an existing key.
void TestAnistias::refusedSaveKeepsEditing()
{
    Fixture f;
    QTest::keyClick(&f.window, Qt::Key_F5);
    // Another workstation stores the same number first.
    addProgramme(*f.data.attachAnother(), 1, QDate(2026, 1, 1), QDate(2026, 1, 31));
    f.fillRecord();
    QTest::keyClick(&f.window, Qt::Key_F8);

    QCOMPARE(f.messages.boxes().size(), 1);
    const auto box = f.messages.boxes().first();
    // The server's message must follow the prefix.
    QVERIFY2(box.text.startsWith(saveErrorStart) && box.text.size() > saveErrorStart.size(),
             qPrintable(box.text));
    QCOMPARE(box.title, u"Atenção"_s);
    QCOMPARE(box.icon, MsgIcon::Error);
    // The refused record stays in Inserção with its typed values and Gravar still enabled, so the
    // user can correct it and try again.
    QCOMPARE(f.state(), u"Inserção"_s);
    QVERIFY(f.button(u"BtnGravar"_s)->isEnabled());
    QCOMPARE(f.child<QLineEdit>(u"DBEdtLei"_s)->text(), u"Lei 1.234/2026"_s);
    // The stored row is the other connection's, with its own law text.
    QCOMPARE(f.data.db().queryOne(u"select ac_lei from anistia_controle"_s)->toString(u"ac_lei"), u"Lei 1"_s);

    // Cancelar leaves the stored row alone and drops the new one.
    QTest::keyClick(&f.window, Qt::Key_F9);
    // Cancelar returns to Navegação and leaves only the other connection's code 1.
    QCOMPARE(f.state(), u"Navegação"_s);
    QCOMPARE(storedCodes(f.data.db()), QList<qint64>{1});
}

// A row is loaded by search, put into Edição with F6, then deleted by another connection. Saving
// it fails: the window reports the row gone, stays in Edição, and does not store it again.
void TestAnistias::editOfARowDeletedElsewhereIsRefused()
{
    Fixture f;
    addProgramme(f.data.db(), 1, QDate(2026, 1, 1), QDate(2026, 1, 31));
    f.search();
    QTest::keyClick(&f.window, Qt::Key_F6);
    f.data.attachAnother()->exec(u"delete from anistia_controle"_s);
    f.child<QLineEdit>(u"DBEdtLei"_s)->setText(u"Alterada"_s);
    QTest::keyClick(&f.window, Qt::Key_F8);

    QCOMPARE(f.messages.texts(),
             QStringList{saveErrorStart + u"O registro não existe mais no banco de dados."_s});
    QCOMPARE(f.state(), u"Edição"_s);
    QCOMPARE(storedCodes(f.data.db()), QList<qint64>{});
}

// Stores programmes 3 (all of 2026), 1 (December 2026 to January 2027), 4 (June 2025) and 2 (March
// to April 2026). A search lists only those that start on or after the initial date and end on or
// before the final date, bounds included, ordered by code. For 2026 that gives 2 and 3, since 1
// ends in 2027 and 4 lies in 2025.
void TestAnistias::searchListsProgrammesWhollyInsideThePeriod_data()
{
    QTest::addColumn<QDate>("initial");
    QTest::addColumn<QDate>("final");
    QTest::addColumn<QList<qint64>>("listed");
    QTest::newRow("both blank: every programme by number") << QDate() << QDate() << QList<qint64>{1, 2, 3, 4};
    QTest::newRow("a year: not the one running into the next")
        << QDate(2026, 1, 1) << QDate(2026, 12, 31) << QList<qint64>{2, 3};
    QTest::newRow("the period's own bounds") << QDate(2026, 3, 1) << QDate(2026, 4, 30) << QList<qint64>{2};
    QTest::newRow("one day short of it") << QDate(2026, 3, 2) << QDate(2026, 4, 30) << QList<qint64>{};
}

void TestAnistias::searchListsProgrammesWhollyInsideThePeriod()
{
    QFETCH(QDate, initial);
    QFETCH(QDate, final);
    QFETCH(QList<qint64>, listed);
    Fixture f;
    // Stored out of code order, so the listing's order comes from the search, not from the order
    // of insertion.
    addProgramme(f.data.db(), 3, QDate(2026, 1, 1), QDate(2026, 12, 31));
    addProgramme(f.data.db(), 1, QDate(2026, 12, 1), QDate(2027, 1, 31));
    addProgramme(f.data.db(), 4, QDate(2025, 6, 1), QDate(2025, 6, 30));
    addProgramme(f.data.db(), 2, QDate(2026, 3, 1), QDate(2026, 4, 30));

    f.search(initial, final);

    QCOMPARE(f.shownCodes(), listed);
    // An empty result still leaves the window in Navegação, with Editar and Excluir disabled.
    QCOMPARE(f.state(), u"Navegação"_s);
    QCOMPARE(f.pane(u"PaneRegistros"_s), u" %1 registro(s)"_s.arg(listed.size()));
    QCOMPARE(f.button(u"BtnEditar"_s)->isEnabled(), !listed.isEmpty());
    QCOMPARE(f.button(u"BtnExcluir"_s)->isEnabled(), !listed.isEmpty());
    if (listed.isEmpty()) {
        // No match shows an information box, not an error.
        QCOMPARE(f.messages.texts(), QStringList{u"Nenhuma anistia encontrada."_s});
        QCOMPARE(f.messages.boxes().first().title, u"Informação"_s);
        QCOMPARE(f.messages.boxes().first().icon, MsgIcon::Information);
    } else {
        QVERIFY(f.messages.boxes().isEmpty());
        // A result puts focus on the grid and makes the first listed code current.
        QCOMPARE(f.focused(), u"cxGridAnistia"_s);
        QCOMPARE(f.pane(u"PaneCodigo"_s), u"Cód: %1"_s.arg(listed.first()));
        // Enter on a row shows it on the data page.
        QTest::keyClick(f.child(u"cxGridAnistia"_s), Qt::Key_Return);
        // Enter switches to the data page, which shows the current row's law.
        QCOMPARE(f.child<QTabWidget>(u"PageControl1"_s)->currentWidget(), f.child(u"PnlDados"_s));
        QCOMPARE(f.child<QLineEdit>(u"DBEdtLei"_s)->text(), u"Lei %1"_s.arg(listed.first()));
    }
}

// A search refuses a single date, and a final date before the initial one, each with its own
// message and focus. Unlike saving, this checks the order of the dates.
void TestAnistias::searchChecks_data()
{
    QTest::addColumn<QDate>("initial");
    QTest::addColumn<QDate>("final");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("only the final date")
        << QDate() << QDate(2026, 12, 31) << u"Informe a data inicial."_s << u"JvDateEdtIniPesq"_s;
    QTest::newRow("only the initial date")
        << QDate(2026, 1, 1) << QDate() << u"Informe a data final."_s << u"JvDateEdtFinalPesq"_s;
    QTest::newRow("final before initial")
        << QDate(2026, 1, 2) << QDate(2026, 1, 1) << u"A DATA FINAL não pode ser inferior à DATA INICIAL."_s
        << u"JvDateEdtFinalPesq"_s;
}

void TestAnistias::searchChecks()
{
    QFETCH(QDate, initial);
    QFETCH(QDate, final);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    Fixture f;
    // One programme is stored, so an empty grid afterwards comes from the refusal and not from
    // missing data.
    addProgramme(f.data.db(), 1, QDate(2026, 1, 1), QDate(2026, 1, 1));

    f.search(initial, final);

    QCOMPARE(f.messages.texts(), QStringList{message});
    QCOMPARE(f.messages.boxes().first().title, u"Atenção"_s);
    QCOMPARE(f.messages.boxes().first().icon, MsgIcon::Error);
    QCOMPARE(f.focused(), focus);
    // A refused search leaves the window in Inativo.
    QCOMPARE(f.state(), u"Inativo"_s);
    QCOMPARE(f.grid()->rowCount(), 0);
}

// Escape while editing asks whether to save. Não leaves the stored law as Lei 1 and Sim stores the
// typed law; when inserting, Não drops the new row, so Lei 1 is shown again.
void TestAnistias::closingWhileEditing_data()
{
    QTest::addColumn<bool>("inserting");
    QTest::addColumn<orv::MsgButton>("answer");
    QTest::addColumn<QString>("storedLaw");
    QTest::newRow("editing, Não discards") << false << MsgButton::No << u"Lei 1"_s;
    QTest::newRow("editing, Sim saves") << false << MsgButton::Yes << u"Lei 1.234/2026"_s;
    QTest::newRow("inserting, Não drops the row") << true << MsgButton::No << u"Lei 1"_s;
}

void TestAnistias::closingWhileEditing()
{
    QFETCH(bool, inserting);
    QFETCH(MsgButton, answer);
    QFETCH(QString, storedLaw);
    Fixture f;
    addProgramme(f.data.db(), 1, QDate(2026, 1, 1), QDate(2026, 1, 31));
    f.search();
    // Inserting starts from Novo, and editing starts from Editar on the searched row 1.
    QTest::mouseClick(f.button(inserting ? u"BtnNovo"_s : u"BtnEditar"_s), Qt::LeftButton);
    f.fillRecord();
    // Queued before Escape, so the question gets this answer.
    f.messages.queueAnswer(answer);

    QTest::keyClick(&f.window, Qt::Key_Escape);

    QCOMPARE(f.messages.texts(), QStringList{saveQuestion});
    QCOMPARE(f.messages.boxes().first().title, u"Confirmação"_s);
    // The window stays open after the question, whatever the answer; only a second Escape closes
    // it.
    QVERIFY(f.window.isVisible());
    QCOMPARE(f.state(), u"Navegação"_s);
    QCOMPARE(f.data.db()
                 .queryOne(u"select ac_lei from anistia_controle where ac_codigo = 1"_s)
                 ->toString(u"ac_lei"),
             storedLaw);
    QCOMPARE(f.child<QLineEdit>(u"DBEdtLei"_s)->text(), storedLaw);
    // Either way, the grid keeps just the one stored row.
    QCOMPARE(f.grid()->rowCount(), 1);

    // Not editing any more: the window closes without a question.
    QTest::keyClick(&f.window, Qt::Key_Escape);
    QVERIFY(!f.window.isVisible());
    // Closing asked nothing more, so the box count is still one.
    QCOMPARE(f.messages.boxes().size(), 1);
}

// Three rows, with Próximo making code 2 current. Sim removes it and Não keeps all three.
// Afterwards the current code is left[1]: 3 after a deletion, which is the row after the deleted
// one, and still 2 otherwise.
void TestAnistias::excluirAsksFirst_data()
{
    QTest::addColumn<orv::MsgButton>("answer");
    QTest::addColumn<QList<qint64>>("left");
    QTest::newRow("Sim deletes the current row") << MsgButton::Yes << QList<qint64>{1, 3};
    QTest::newRow("Não keeps it") << MsgButton::No << QList<qint64>{1, 2, 3};
}

void TestAnistias::excluirAsksFirst()
{
    QFETCH(MsgButton, answer);
    QFETCH(QList<qint64>, left);
    Fixture f;
    for (int code : {1, 2, 3})
        addProgramme(f.data.db(), code, QDate(2026, 1, 1), QDate(2026, 1, 31));
    f.search();
    // Moves from code 1 to code 2 before deleting.
    QTest::mouseClick(f.button(u"BtnProximo"_s), Qt::LeftButton);
    f.messages.queueAnswer(answer);

    QTest::keyClick(&f.window, Qt::Key_F7);

    QCOMPARE(f.messages.texts(), QStringList{u"Gostaria realmente de excluir o registro?"_s});
    QCOMPARE(f.messages.boxes().first().title, u"Confirmação"_s);
    QCOMPARE(f.messages.boxes().first().icon, MsgIcon::Question);
    QCOMPARE(storedCodes(f.data.db()), left);
    QCOMPARE(f.shownCodes(), left);
    QCOMPARE(f.pane(u"PaneRegistros"_s), u" %1 registro(s)"_s.arg(left.size()));
    // The row after the deleted one becomes current.
    QCOMPARE(f.pane(u"PaneCodigo"_s), u"Cód: %1"_s.arg(left[1]));
}

// A before-delete trigger raises a named exception, so the server refuses the deletion after the
// user answers Sim. The server's message must reach the error box, and the row stays in both the
// table and the grid.
void TestAnistias::refusedDeleteShowsTheServerText()
{
    Fixture f;
    addProgramme(f.data.db(), 1, QDate(2026, 1, 1), QDate(2026, 1, 31));
    f.data.db().exec(u"create exception e_anistia_em_uso 'Anistia em uso'"_s);
    f.data.db().exec(u"create trigger anistia_bd for anistia_controle before delete as "
                     "begin exception e_anistia_em_uso; end"_s);
    f.search();
    f.messages.queueAnswer(MsgButton::Yes);

    QTest::keyClick(&f.window, Qt::Key_F7);

    // Two boxes appear: the confirmation, answered Sim, then the error.
    QCOMPARE(f.messages.boxes().size(), 2);
    const auto box = f.messages.boxes().last();
    QVERIFY2(box.text.startsWith(u"Não foi possível excluir o registro.\r\rOcorreu o seguinte erro:\r"_s) &&
                 box.text.contains(u"Anistia em uso"_s),
             qPrintable(box.text));
    QCOMPARE(box.title, u"Erro na exclusão"_s);
    QCOMPARE(box.icon, MsgIcon::Error);
    QCOMPARE(storedCodes(f.data.db()), QList<qint64>{1});
    QCOMPARE(f.shownCodes(), QList<qint64>{1});
}

// Rights "NNN" disable Novo even before any search. After it, F5, F6 and F7 do nothing: no box
// appears and the mode does not change.
void TestAnistias::noRightsLeaveSearchAndNavigation()
{
    Fixture f(TestDatabase::Content::Schema, u"NNN"_s);
    QVERIFY(!f.button(u"BtnNovo"_s)->isEnabled());
    for (int code : {1, 2})
        addProgramme(f.data.db(), code, QDate(2026, 1, 1), QDate(2026, 1, 31));
    f.search();
    // Parenthesised because the braced list's comma would otherwise split the macro's arguments.
    QCOMPARE(f.shownCodes(), (QList<qint64>{1, 2}));

    for (Qt::Key key : {Qt::Key_F5, Qt::Key_F6, Qt::Key_F7})
        QTest::keyClick(&f.window, key);
    QCOMPARE(f.state(), u"Navegação"_s);
    QVERIFY(f.messages.boxes().isEmpty());
    for (const QString& name : {u"BtnNovo"_s, u"BtnEditar"_s, u"BtnExcluir"_s, u"BtnGravar"_s})
        QVERIFY2(!f.button(name)->isEnabled(), qPrintable(name));

    // Navigation still works, each end disabling its own buttons.
    QVERIFY(!f.button(u"BtnPrimeiro"_s)->isEnabled());
    QVERIFY(!f.button(u"BtnAnterior"_s)->isEnabled());
    // Último moves to code 2 and shows its law. At the last row, Próximo and Último are disabled
    // and Anterior is enabled.
    QTest::mouseClick(f.button(u"BtnUltimo"_s), Qt::LeftButton);
    QCOMPARE(f.pane(u"PaneCodigo"_s), u"Cód: 2"_s);
    QCOMPARE(f.child<QLineEdit>(u"DBEdtLei"_s)->text(), u"Lei 2"_s);
    QVERIFY(!f.button(u"BtnProximo"_s)->isEnabled());
    QVERIFY(!f.button(u"BtnUltimo"_s)->isEnabled());
    QVERIFY(f.button(u"BtnAnterior"_s)->isEnabled());
    QTest::mouseClick(f.button(u"BtnAnterior"_s), Qt::LeftButton);
    QCOMPARE(f.pane(u"PaneCodigo"_s), u"Cód: 1"_s);
}

// The field takes focus in insert mode. leftRole is the palette role whose colour the field
// returns to when focus moves on.
void TestAnistias::fieldBeingTypedInIsPainted_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("leftRole"); // the window's colour it gets back when left
    QTest::newRow("law") << u"DBEdtLei"_s << int(QPalette::Base);
    QTest::newRow("date") << u"JvDBDateEdtFim"_s << int(QPalette::Base);
    QTest::newRow("percentage") << u"DBEdtJuros"_s << int(QPalette::Base);
    // The check box returns to the button face colour, while the edits return to the base colour.
    QTest::newRow("check box: button face when left") << u"DBChkBxIncDA"_s << int(QPalette::Button);
}

void TestAnistias::fieldBeingTypedInIsPainted()
{
    QFETCH(QString, field);
    QFETCH(int, leftRole);
    Fixture f;
    // Presses F5 first, since the data fields stay disabled until a record is being inserted.
    QTest::keyClick(&f.window, Qt::Key_F5);
    QWidget* widget = f.child(field);
    // The colour the control fills its background with.
    const auto colour = [widget] { return widget->palette().color(widget->backgroundRole()); };

    // Gaining focus paints the background a pale yellow, 255, 255, 221.
    widget->setFocus();
    QCOMPARE(colour(), QColor(255, 255, 221));
    // A plain widget shows its palette background only when it fills it itself, while a line edit
    // paints its base colour anyway.
    QVERIFY(widget->autoFillBackground() || qobject_cast<QLineEdit*>(widget));

    // Moving focus to another field is what restores the colour.
    f.child(u"DBEdtObs"_s)->setFocus();
    QCOMPARE(colour(), f.window.palette().color(QPalette::ColorRole(leftRole)));
}

// Builds the application, runs each private slot of TestAnistias over its data rows, and returns
// non-zero when any case fails.
QTEST_MAIN(TestAnistias)
#include "tst_anistias.moc"
