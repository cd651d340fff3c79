/*
 * Checks the holiday register window against a test database seeded with six holidays, by filling
 * its edits, clicking its buttons and comparing both what the record page shows and what the
 * feriados table holds. Fixture is the database and the shown window at once, so each test starts
 * with the seeded rows and with the window active and focus on the holiday date. Two helpers each
 * turn a record into one pipe-joined string: stored from the table, which keeps the kind as a
 * letter, and shown from the page, which gives the combo's name. Search tests also check the exact
 * SQL the window prepared.
 */
#include "RegisterTesting.h"
#include "ShownWindow.h"
#include "TestDatabase.h"

#include "registers/UCadFeriados.h"
#include "ui/Edits.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace orv;
using orv::test::ShownWindow;
using orv::test::TestDatabase;

using namespace Qt::StringLiterals;

namespace {

// Shared by the date check on lookup and the checks on save.
const QString invalidDate = QStringLiteral("Data inválida.");
// Shown when a search matches no row.
const QString notFound = QStringLiteral("Nenhum registro encontrado.");

// fer_data, fer_descricao, fer_proxima_data, fer_tipo
const QList<QStringList> holidays{
    {"2026-01-01", "CONFRATERNIZAÇÃO", "2026-01-02", "N"},
    {"2026-03-19", "SÃO JOSÉ", "2026-03-20", "E"},
    {"2026-06-13", "SANTO ANTÔNIO", "2026-06-15", "M"},
    {"2026-09-07", "INDEPENDÊNCIA", "2026-09-08", "N"},
    {"2026-12-24", "VÉSPERA DE NATAL", "2026-12-28", "O"},
    {"2027-02-10", "PONTO FACULTATIVO", "2027-02-11", "X"},
};

// Parses the seed's ISO text; an impossible date gives an invalid QDate.
QDate isoDate(const QString& text)
{
    return QDate::fromString(text, Qt::ISODate);
}

// The register on a database holding the holidays above, shown and active as the menu opens it.
struct Fixture : TestDatabase, ShownWindow<TfrmCadFeriados>
{
    // TestDatabase comes first among the bases, so it is constructed before ShownWindow is given
    // db().
    Fixture() : ShownWindow(db())
    {
        // VALUES without a column list binds by position, in the column order given above
        // holidays.
        for (const QStringList& h : holidays) {
            db().exec(
                QStringLiteral("INSERT INTO feriados VALUES (:p_data, :p_descricao, :p_datautil, :p_tipo)"),
                {{"p_data", isoDate(h[0])},
                 {"p_descricao", h[1]},
                 {"p_datautil", isoDate(h[2])},
                 {"p_tipo", h[3]}});
        }
    }
    // Record-page widgets, each found by the object name the window gives it.
    DateEdit* date() const { return child<DateEdit>("DateEdtDtFeriado"); }
    QLineEdit* description() const { return child<QLineEdit>("EdtDescricao"); }
    DateEdit* workingDay() const { return child<DateEdit>("DateEdtDtUtil"); }
    QComboBox* kind() const { return child<QComboBox>("CbBoxTipo"); }
    QTableView* grid() const { return child<QTableView>("DBGrid1"); }

    // Types a holiday date and moves on with Enter, into the description.
    void enterDate(const QString& text)
    {
        // Focus first, so that the Enter below reaches the date edit as a typed one would.
        date()->setFocus();
        date()->setText(text);
        // Enter is what runs the lookup and moves focus to the description.
        QTest::keyClick(date(), Qt::Key_Return);
    }
    void fill(const QString& dateText, const QString& text, const QString& workingDayText,
              const QString& kindName)
    {
        // Sets text only, with no key events, so no lookup runs. This is how
        // duplicateDateKeepsNewRecordState reaches save with a date that is already registered.
        date()->setText(dateText);
        description()->setText(text);
        workingDay()->setText(workingDayText);
        // setCurrentText selects the matching item, so each kind name passed here must be an item
        // of CbBoxTipo.
        kind()->setCurrentText(kindName);
    }
    // "dd/mm/yyyy|DESCRIPTION|dd/mm/yyyy|kind" of the stored row, empty when there is none.
    QString stored(const QString& iso)
    {
        // Looks the row up by its key date and formats both dates as the page shows them, so
        // stored and shown strings compare field by field apart from the kind.
        const auto row = db().queryOne(QStringLiteral("SELECT * FROM feriados WHERE fer_data = :p_data"),
                                       {{"p_data", isoDate(iso)}});
        // No row gives an empty string, which the tests take to mean nothing stored.
        if (!row)
            return {};
        return QStringList{formatDate(row->toDate(u"fer_data")), row->toString(u"fer_descricao"),
                           formatDate(row->toDate(u"fer_proxima_data")), row->toString(u"fer_tipo")}
            .join(QLatin1Char('|'));
    }
    // "dd/mm/yyyy|DESCRIPTION|dd/mm/yyyy|Kind" of the record page, a blank date as nothing.
    QString shown() const
    {
        // A blank DateEdit gives an empty field rather than whatever it displays, so |||Nacional
        // means both dates blank and the description empty.
        const auto text = [](DateEdit* edit) { return edit->isBlank() ? QString() : edit->text(); };
        return QStringList{text(date()), description()->text(), text(workingDay()), kind()->currentText()}
            .join(QLatin1Char('|'));
    }
    // Reads column 0 of each grid row as displayed, in the grid's current order.
    QStringList gridDates() const
    {
        QStringList dates;
        for (int r = 0; r < grid()->model()->rowCount(); ++r)
            dates << grid()->model()->index(r, 0).data().toString();
        return dates;
    }
};

} // namespace

class TestFeriados : public QObject
{
    Q_OBJECT

private slots:
    void lookupOnEnteringDescription_data();
    void lookupOnEnteringDescription();
    void invalidOrBlankDateOnEnteringDescription();
    void validation_data();
    void validation();
    void gravarThenAlterar();
    void duplicateDateKeepsNewRecordState();
    void excluirAndCancelarPresetNacional_data();
    void excluirAndCancelarPresetNacional();
    void search_data();
    void search();
    void criterionShowsItsControls();
    void titleClickOrdersByThatColumn();
};

// One row per kind letter, the X letter shown as Outros, and a date with no row.
void TestFeriados::lookupOnEnteringDescription_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("loaded");
    QTest::newRow("national holiday shows Nacional")
        << "01/01/2026"
        << "01/01/2026|CONFRATERNIZAÇÃO|02/01/2026|Nacional" << true;
    QTest::newRow("state holiday") << "19/03/2026"
                                   << "19/03/2026|SÃO JOSÉ|20/03/2026|Estadual" << true;
    QTest::newRow("municipal holiday") << "13/06/2026"
                                       << "13/06/2026|SANTO ANTÔNIO|15/06/2026|Municipal" << true;
    QTest::newRow("a letter of no kind shows Outros")
        << "10/02/2027"
        << "10/02/2027|PONTO FACULTATIVO|11/02/2027|Outros" << true;
    // With no row, the leftover description and working day are cleared and the kind falls back to
    // Nacional.
    QTest::newRow("date not registered clears the rest") << "02/01/2026"
                                                         << "02/01/2026|||Nacional" << false;
}

void TestFeriados::lookupOnEnteringDescription()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(bool, loaded);
    Fixture f;
    // The focus checks below only hold if the window became active.
    QVERIFY(f.active);
    ScriptedMessages messages;
    QCOMPARE(QApplication::focusWidget(), f.date());
    // Left over from an earlier record: the lookup replaces it.
    f.fill(QString(), QStringLiteral("RESTO"), QStringLiteral("05/05/2026"), QStringLiteral("Outros"));

    f.enterDate(typed);

    QCOMPARE(QApplication::focusWidget(), f.description());
    QCOMPARE(f.shown(), shown);
    // A found row is loaded, so only Alterar is enabled; a missing one leaves a new record, so
    // only Gravar is.
    QCOMPARE(f.window->recordState(),
             loaded ? TfrmCadPadrao::RecordState::RecordLoaded : TfrmCadPadrao::RecordState::NewRecord);
    QCOMPARE(f.button("BtnGravar")->isEnabled(), !loaded);
    QCOMPARE(f.button("BtnAlterar")->isEnabled(), loaded);
    // A lookup shows no message either way.
    QVERIFY(messages.texts().isEmpty());
}

void TestFeriados::invalidOrBlankDateOnEnteringDescription()
{
    Fixture f;
    QVERIFY(f.active);
    ScriptedMessages messages;

    // A day that February lacks is refused at once: one error box, focus kept on the date, the
    // description untouched.
    f.enterDate(QStringLiteral("31/02/2026"));
    QCOMPARE(messages.texts(), QStringList{invalidDate});
    QCOMPARE(messages.boxes()[0].icon, MsgIcon::Error);
    QCOMPARE(QApplication::focusWidget(), f.date());
    QCOMPARE(f.description()->text(), QString());

    // Cleared, so the next check sees only what the blank date raises.
    messages.clear();
    f.description()->setText(QStringLiteral("TYPED"));
    f.enterDate(QString()); // a blank date does nothing
    QVERIFY(messages.texts().isEmpty());
    QCOMPARE(QApplication::focusWidget(), f.description());
    QCOMPARE(f.description()->text(), QStringLiteral("TYPED"));
}

void TestFeriados::validation_data()
{
    // Each row leaves one field blank or impossible with the rest valid, and names the message
    // expected and the widget that should get focus.
    QTest::addColumn<QString>("dateText");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("workingDay");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("blank holiday date") << ""
                                        << "X"
                                        << "02/05/2030"
                                        << "É necessário informar a data do feriado."
                                        << "DateEdtDtFeriado";
    QTest::newRow("holiday date that is no date") << "30/02/2030"
                                                  << "X"
                                                  << "02/05/2030" << invalidDate << "DateEdtDtFeriado";
    // Two spaces count as an empty description.
    QTest::newRow("empty description") << "01/05/2030"
                                       << "  "
                                       << "02/05/2030"
                                       << "É necessário informar a descrição do feriado"
                                       << "EdtDescricao";
    QTest::newRow("blank working day") << "01/05/2030"
                                       << "X"
                                       << ""
                                       << "É necessário informar o dia útil após o feriado."
                                       << "DateEdtDtUtil";
    QTest::newRow("working day that is no date") << "01/05/2030"
                                                 << "X"
                                                 << "32/05/2030" << invalidDate << "DateEdtDtUtil";
}

void TestFeriados::validation()
{
    QFETCH(QString, dateText);
    QFETCH(QString, description);
    QFETCH(QString, workingDay);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    Fixture f;
    QVERIFY(f.active);
    ScriptedMessages messages;
    f.fill(dateText, description, workingDay, QStringLiteral("Estadual"));

    // Gravar and Alterar must run the same checks with the same outcome.
    for (const char* button : {"BtnGravar", "BtnAlterar"}) {
        messages.clear();
        // QByteArrayView compares the text; == on two const char* would compare pointers.
        if (button == QByteArrayView("BtnGravar"))
            f.button(button)->click();
        else
            f.window->BtnAlterarClick(); // no question asked first
        // One error box per attempt, since messages was cleared before it.
        QCOMPARE(messages.texts(), QStringList{message});
        QCOMPARE(messages.boxes()[0].icon, MsgIcon::Error);
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    }
    // After both attempts nothing reached the table and the record is still new.
    QCOMPARE(f.stored(QStringLiteral("2030-05-01")), QString());
    QCOMPARE(f.window->recordState(), TfrmCadPadrao::RecordState::NewRecord);
}

void TestFeriados::gravarThenAlterar()
{
    Fixture f;
    QVERIFY(f.active);
    ScriptedMessages messages;
    // A working day before the holiday is taken as typed.
    f.fill(QStringLiteral("01/05/2030"), QStringLiteral("DIA DO TRABALHO"), QStringLiteral("30/04/2030"),
           QStringLiteral("Municipal"));

    // Gravar stores the kind as its letter and then counts the record as loaded.
    f.button("BtnGravar")->click();
    QVERIFY(messages.texts().isEmpty());
    QCOMPARE(f.stored(QStringLiteral("2030-05-01")),
             QStringLiteral("01/05/2030|DIA DO TRABALHO|30/04/2030|M"));
    QCOMPARE(f.window->recordState(), TfrmCadPadrao::RecordState::RecordLoaded);

    f.description()->setText(QStringLiteral("TRABALHADOR"));
    f.workingDay()->setText(QStringLiteral("02/05/2030"));
    f.kind()->setCurrentText(QStringLiteral("Outros"));
    f.button("BtnAlterar")->click(); // no confirmation: an unscripted question would stop the test
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("Alterações efetuadas com successo!")});
    QCOMPARE(messages.boxes()[0].icon, MsgIcon::Information);
    // The key date stays; the description, working day and kind letter are replaced.
    QCOMPARE(f.stored(QStringLiteral("2030-05-01")), QStringLiteral("01/05/2030|TRABALHADOR|02/05/2030|O"));
    QCOMPARE(f.window->recordState(), TfrmCadPadrao::RecordState::RecordLoaded);
}

// The date was typed without moving into the description, so no lookup told that it is registered: the
// window says so in its own words, keeps what was typed and stores nothing.
void TestFeriados::duplicateDateKeepsNewRecordState()
{
    Fixture f;
    QVERIFY(f.active);
    ScriptedMessages messages;
    f.fill(QStringLiteral("07/09/2026"), QStringLiteral("OUTRA"), QStringLiteral("10/09/2026"),
           QStringLiteral("Outros"));

    orv::test::press(f.window.get(), "BtnGravar");

    // The clash is reported before anything is written, in place of the lookup that never ran.
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("Já existe um feriado nesta data.")});
    QCOMPARE(messages.boxes()[0].icon, MsgIcon::Error);
    // Focus goes back to the date, the field that clashes.
    QCOMPARE(QApplication::focusWidget(), f.date());
    QCOMPARE(f.window->recordState(), TfrmCadPadrao::RecordState::NewRecord);
    QVERIFY(f.button("BtnGravar")->isEnabled());
    QVERIFY(!f.button("BtnAlterar")->isEnabled());
    QCOMPARE(f.shown(), QStringLiteral("07/09/2026|OUTRA|10/09/2026|Outros"));
    // The seeded INDEPENDÊNCIA row is untouched.
    QCOMPARE(f.stored(QStringLiteral("2026-09-07")), QStringLiteral("07/09/2026|INDEPENDÊNCIA|08/09/2026|N"));
}

void TestFeriados::excluirAndCancelarPresetNacional_data()
{
    // Rows come from a shared helper; fetchClearingButton below gives each row's button name and
    // whether that button deletes.
    orv::test::addClearingButtonRows();
}

void TestFeriados::excluirAndCancelarPresetNacional()
{
    Fixture f;
    QVERIFY(f.active);
    ScriptedMessages messages;
    const auto [button, deleted] = orv::test::fetchClearingButton(messages);
    // Loading SÃO JOSÉ sets the kind to Estadual, so the reset to Nacional below can be seen.
    f.enterDate(QStringLiteral("19/03/2026"));
    QCOMPARE(f.kind()->currentText(), QStringLiteral("Estadual"));

    // The Latin-1 temporary lives to the end of the full expression, which is long enough for the
    // lookup by name.
    f.button(button.toLatin1().constData())->click();

    // Only the deleting row asks for confirmation.
    QCOMPARE(messages.texts(), deleted
                                   ? QStringList{QStringLiteral("Deseja realmente excluir este registro?")}
                                   : QStringList{});
    // The deleting row removes the stored record; the other row keeps it.
    QCOMPARE(f.stored(QStringLiteral("2026-03-19")).isEmpty(), deleted);
    // Either way the page is cleared, with the kind preset back to Nacional.
    QCOMPARE(f.shown(), QStringLiteral("|||Nacional"));
    QCOMPARE(f.window->recordState(), TfrmCadPadrao::RecordState::NewRecord);
    QCOMPARE(QApplication::focusWidget(), f.date());
}

void TestFeriados::search_data()
{
    QTest::addColumn<QString>("criterion");
    // An empty line means the bare whole-table query, with no WHERE and no ORDER BY.
    QTest::addColumn<QString>("first");  // initial date, or the kind
    QTest::addColumn<QString>("second"); // final date
    QTest::addColumn<QStringList>("dates");
    QTest::addColumn<bool>("ordered");
    QTest::addColumn<QString>("line"); // after "SELECT * FROM feriados "
    const QStringList all{"01/01/2026", "19/03/2026", "13/06/2026", "07/09/2026", "24/12/2026", "10/02/2027"};
    const QString between = u"WHERE fer_data BETWEEN :p_dataini AND :p_datafim ORDER BY fer_data"_s;
    const QString from = u"WHERE fer_data >= :p_dataini ORDER BY fer_data"_s;
    const QString ofKind = u"WHERE fer_tipo = :p_tipo ORDER BY fer_data"_s;
    QTest::newRow("both dates: between, inclusive") << "Data Feriado"
                                                    << "19/03/2026"
                                                    << "07/09/2026" << all.mid(1, 3) << true << between;
    QTest::newRow("only the initial date: from it on") << "Data Feriado"
                                                       << "13/06/2026"
                                                       << "" << all.mid(2) << true << from;
    // A final date alone is ignored: the query has no clause at all, so its order is not fixed and
    // the grid is sorted before comparing.
    QTest::newRow("only the final date lists every holiday") << "Data Feriado"
                                                             << ""
                                                             << "01/01/2026" << all << false << QString();
    QTest::newRow("no dates lists every holiday") << "Data Feriado"
                                                  << ""
                                                  << "" << all << false << QString();
    // A start after the last holiday matches nothing, which leads to the empty branch of search.
    QTest::newRow("dates holding none") << "Data Feriado"
                                        << "01/01/2028"
                                        << "" << QStringList{} << true << from;
    QTest::newRow("kind Nacional") << "Tipo"
                                   << "Nacional"
                                   << "" << QStringList{all[0], all[3]} << true << ofKind;
    // The X row is left out: Outros searches on the letter O alone.
    QTest::newRow("kind Outros is the letter O only") << "Tipo"
                                                      << "Outros"
                                                      << "" << QStringList{all[4]} << true << ofKind;
    QTest::newRow("kind Todos ordered by date") << "Tipo"
                                                << "Todos"
                                                << "" << all << true << u"ORDER BY fer_data"_s;
}

void TestFeriados::search()
{
    QFETCH(QString, criterion);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QStringList, dates);
    QFETCH(bool, ordered);
    QFETCH(QString, line);
    Fixture f;
    QVERIFY(f.active);
    ScriptedMessages messages;
    f.child<QTabWidget>("PageControl")->setCurrentIndex(1);
    f.child<QComboBox>("CbboxPesquisarPor")->setCurrentText(criterion);
    if (criterion == u"Tipo") {
        f.child<QComboBox>("CbboxPesqTipo")->setCurrentText(first);
    } else {
        f.child<DateEdit>("DateEdtPesqDtInicial")->setText(first);
        f.child<DateEdit>("DateEdtPesqDtFinal")->setText(second);
    }

    f.button("BtnPesquisar")->click();

    QStringList shown = f.gridDates();
    // Sorted by parsed date, not by text, since dd/mm/yyyy text does not sort in date order.
    if (!ordered) {
        std::sort(shown.begin(), shown.end(),
                  [](const QString& a, const QString& b) { return parseDate(a) < parseDate(b); });
    }
    QCOMPARE(shown, dates);
    // The statement must be among those prepared on the test database, in the form asSent gives
    // it; the fixed prefix ends in a space and a newline.
    QVERIFY(orv::test::preparedStatements(f.db()).contains(
        orv::test::asSent(u"SELECT * FROM feriados \n"_s + line)));
    // A search leaves the grid in view, not the record page.
    QVERIFY(!f.window->isRecordPageShown());
    if (dates.isEmpty()) {
        // No match gives the not-found box, focus back on the criterion's first search field, and
        // a new record.
        QCOMPARE(messages.texts(), QStringList{notFound});
        QCOMPARE(QApplication::focusWidget()->objectName(), criterion == u"Tipo"
                                                                ? QStringLiteral("CbboxPesqTipo")
                                                                : QStringLiteral("DateEdtPesqDtInicial"));
        QCOMPARE(f.window->recordState(), TfrmCadPadrao::RecordState::NewRecord);
    } else {
        QVERIFY(messages.texts().isEmpty());
        // With matches, the record page holds the first grid row.
        QCOMPARE(f.date()->text(), f.gridDates().first());
        QCOMPARE(f.window->recordState(), TfrmCadPadrao::RecordState::RecordLoaded);
    }
}

void TestFeriados::criterionShowsItsControls()
{
    Fixture f;
    QVERIFY(f.active);
    f.child<QTabWidget>("PageControl")->setCurrentIndex(1);
    auto* criterion = f.child<QComboBox>("CbboxPesquisarPor");
    auto* initial = f.child<DateEdit>("DateEdtPesqDtInicial");
    auto* final = f.child<DateEdit>("DateEdtPesqDtFinal");
    auto* kind = f.child<QComboBox>("CbboxPesqTipo");
    QCOMPARE(criterion->currentText(), QStringLiteral("Data Feriado"));
    QCOMPARE(kind->currentText(), QStringLiteral("Todos"));
    // The date criterion shows both date edits and hides the kind combo; Tipo swaps them.
    QVERIFY(initial->isVisible() && final->isVisible() && !kind->isVisible());
    criterion->setCurrentText(QStringLiteral("Tipo"));
    QVERIFY(!initial->isVisible() && !final->isVisible() && kind->isVisible());
}

void TestFeriados::titleClickOrdersByThatColumn()
{
    Fixture f;
    QVERIFY(f.active);
    ScriptedMessages messages;
    f.child<QTabWidget>("PageControl")->setCurrentIndex(1);
    f.child<QComboBox>("CbboxPesquisarPor")->setCurrentText(QStringLiteral("Tipo"));
    f.child<QComboBox>("CbboxPesqTipo")->setCurrentText(QStringLiteral("Nacional"));
    f.button("BtnPesquisar")->click();
    // The Nacional search holds CONFRATERNIZAÇÃO and INDEPENDÊNCIA.
    QCOMPARE(f.gridDates(), (QStringList{"01/01/2026", "07/09/2026"}));

    emit f.grid()->horizontalHeader()->sectionClicked(1);               // "Descrição"
    // These two are already in description order, so the order is unchanged.
    QCOMPARE(f.gridDates(), (QStringList{"01/01/2026", "07/09/2026"})); // CONFRATERNIZAÇÃO, INDEPENDÊNCIA
    f.child<QComboBox>("CbboxPesqTipo")->setCurrentText(QStringLiteral("Todos"));
    // The kind was changed without Pesquisar, yet the title click brings back all six rows, so it
    // searches again with the current controls, sorted by description: CONFRATERNIZAÇÃO,
    // INDEPENDÊNCIA, PONTO FACULTATIVO, SANTO ANTÔNIO, SÃO JOSÉ, VÉSPERA DE NATAL.
    emit f.grid()->horizontalHeader()->sectionClicked(1);
    QCOMPARE(f.gridDates(), (QStringList{"01/01/2026", "07/09/2026", "10/02/2027", "13/06/2026", "19/03/2026",
                                         "24/12/2026"}));
    // Neither ordering raises a message.
    QVERIFY(messages.texts().isEmpty());
}

ORV_REGISTER_TEST_MAIN(TestFeriados)
#include "tst_feriados.moc"
