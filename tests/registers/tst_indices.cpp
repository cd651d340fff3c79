/*
 * Drives a register window whose records are keyed by month and year and hold a value, a factor
 * and a kind letter, working through its widgets as a user would. Each test builds a Fixture that
 * seeds an indices table with five rows and shows the window. Helpers read the record page and the
 * stored row into one "month/year valor fator kind" string, so screen and database compare as
 * plain text. ScriptedMessages records each message box and supplies queued answers, so tests
 * check texts, icons and the answers given. Each data-driven slot reads its rows from the matching
 * _data function through QFETCH.
 */
#include "RegisterTesting.h"
#include "ShownWindow.h"
#include "TestDatabase.h"
#include "TestMoney.h"

#include "registers/UCadIndicadoresEconomicosAnual.h"
#include "registers/UCadIndicesEconomicos.h"
#include "ui/Edits.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace orv;
using orv::test::money;
using orv::test::ShownWindow;
using orv::test::TestDatabase;

// Lets MsgButton be a QTest data column, which alterar_data needs for its answer column.
Q_DECLARE_METATYPE(orv::MsgButton)

namespace {

// Expected error text when the month is refused; the data rows below show that 0, 00 and 13 are
// refused and 1 and 12 are accepted.
const QString invalidMonth = QStringLiteral("O mês digitado é inválido.");
constexpr auto NewRecord = TfrmCadPadrao::RecordState::NewRecord;
constexpr auto RecordLoaded = TfrmCadPadrao::RecordState::RecordLoaded;

// The register on a database holding a few indices, shown and active as the menu opens it.
struct Fixture : TestDatabase, ShownWindow<TfrmCadIndicesEconomicos>
{
    // Base classes are built in declaration order, so TestDatabase exists before ShownWindow is
    // handed db(); swapping the two bases would pass an unbuilt database.
    Fixture() : ShownWindow(db())
    {
        // Columns are month, year, value, factor and kind letter. The kinds M, D, the other letter
        // X and null cover each way the lookup shows a kind. The 12/2024 row sorts first by year
        // but last by month, which the search rows rely on.
        const char* rows[][5] = {{"1", "2025", "100.0000", "1.0000", "M"},
                                 {"2", "2025", "100.4000", "0", "D"},
                                 {"3", "2025", "100.8016", "1.5000", "X"},
                                 {"1", "2026", "104.9000", "2", "M"},
                                 {"12", "2024", "99.6000", "0", nullptr}};
        // Texts become ints or money before binding, and a null kind pointer binds sqlNull so the
        // row really stores SQL NULL rather than an empty string.
        for (const auto& r : rows) {
            db().exec(
                QStringLiteral("INSERT INTO indices VALUES (:p_mes, :p_ano, :p_valor, :p_fator, :p_md)"),
                {{"p_mes", QString::fromLatin1(r[0]).toInt()},
                 {"p_ano", QString::fromLatin1(r[1]).toInt()},
                 {"p_valor", money(r[2])},
                 {"p_fator", money(r[3])},
                 r[4] ? Param("p_md", r[4]) : Param("p_md", sqlNull)});
        }
    }
    // Widgets are found by object name, so renaming one in the form breaks every test that uses
    // its accessor.
    QLineEdit* month() const { return child<QLineEdit>("EdtMes"); }
    QLineEdit* year() const { return child<QLineEdit>("EdtExercicio"); }
    CurrencyEdit* valor() const { return child<CurrencyEdit>("CurrencyEdtValor"); }
    CurrencyEdit* fator() const { return child<CurrencyEdit>("CurrencyEdtFator"); }
    QComboBox* kind() const { return child<QComboBox>("CbboxTipoFator"); }
    QLineEdit* keyword() const { return child<QLineEdit>("EdtPalavraChave"); }
    QComboBox* criterion() const { return child<QComboBox>("CbboxPesquisarPor"); }

    // Types month and year as the user does, Enter after each, ending in the value field.
    void typeKey(const QString& monthText, const QString& yearText)
    {
        // Both fields are cleared first because keyClicks appends. Enter in the month runs the
        // month check and moves to the year; Enter in the year moves into the value, which is
        // where the lookup runs.
        month()->setFocus();
        month()->clear();
        QTest::keyClicks(month(), monthText);
        QTest::keyClick(month(), Qt::Key_Return);
        year()->clear();
        QTest::keyClicks(year(), yearText);
        QTest::keyClick(year(), Qt::Key_Return);
    }
    // "month/year valor fator kind" of the record page.
    QString shown() const
    {
        // An index of -1 prints "-", so "no kind chosen" differs from any kind name; e.g. 3/2025
        // reads "3/2025 100.8016 1.5000 -". Month and year are the field texts as typed, so "01"
        // stays "01".
        return QStringLiteral("%1/%2 %3 %4 %5")
            .arg(month()->text(), year()->text(), valor()->value().toPlainString(),
                 fator()->value().toPlainString(),
                 kind()->currentIndex() < 0 ? QStringLiteral("-") : kind()->currentText());
    }
    // The same of the stored row, empty when there is none; a null kind reads "null".
    QString stored(int m, int y)
    {
        // An empty result means the row does not exist, which excluir and the duplicate test check
        // for.
        const auto row =
            db().queryOne(QStringLiteral("SELECT * FROM indices WHERE ind_mes = :p_mes AND ind_ano = :p_ano"),
                          {{"p_mes", m}, {"p_ano", y}});
        if (!row)
            return {};
        // Month and year come from the ints, so a row typed as "01" reads back as "1/2025" here,
        // unlike shown().
        return QStringLiteral("%1/%2 %3 %4 %5")
            .arg(m)
            .arg(y)
            .arg(row->toMoney(u"ind_valor").toPlainString(), row->toMoney(u"ind_fator").toPlainString(),
                 row->isNull(u"ind_fator_md") ? QStringLiteral("null") : row->toString(u"ind_fator_md"));
    }
    void search(const QString& criterionText, const QString& keywordText)
    {
        // Tab 1 holds the search controls; the criterion is set before typing because changing it
        // clears the keyword.
        child<QTabWidget>("PageControl")->setCurrentIndex(1);
        criterion()->setCurrentText(criterionText);
        keyword()->setFocus();
        QTest::keyClicks(keyword(), keywordText);
        button("BtnPesquisar")->click();
    }
    // Column 0 is read as the month and column 1 as the year, giving keys such as "1/2025".
    QStringList gridKeys() const
    {
        QStringList keys;
        const QAbstractItemModel* model = child<QTableView>("DBGrid1")->model();
        for (int r = 0; r < model->rowCount(); ++r)
            keys << model->index(r, 0).data().toString() + u'/' + model->index(r, 1).data().toString();
        return keys;
    }
    // Five rows right after seeding; validation uses this to prove nothing was inserted.
    qsizetype rowCount() { return db().query(QStringLiteral("SELECT * FROM indices")).size(); }
    // A disabled button reads "-", so "- -" means neither browse button is usable.
    QString browseButtons() const
    {
        return QStringLiteral("%1 %2").arg(button("BtnAnterior")->isEnabled() ? "Anterior" : "-",
                                           button("BtnProximo")->isEnabled() ? "Próximo" : "-");
    }
};

} // namespace

// Each slot builds its own Fixture, so no window or seeded data is carried from one test to the
// next.
class TestIndices : public QObject
{
    Q_OBJECT

private slots:
    void activation();
    void monthCheckOnEnteringYear_data();
    void monthCheckOnEnteringYear();
    void lookupOnEnteringValue_data();
    void lookupOnEnteringValue();
    void gravarStoresKind_data();
    void gravarStoresKind();
    void validation_data();
    void validation();
    void alterar_data();
    void alterar();
    void excluirAndCancelarClear_data();
    void excluirAndCancelarClear();
    void duplicateMonthAndYearKeepsNewRecordState();
    void search_data();
    void search();
    void criterionSetsKeyword();
    void browsing();
    void f9OpensYearlyWindow();
};

// Checks the state right after opening: the title, the F9 hint, focus in the month, the default
// kind, both browse buttons off and the search defaults.
void TestIndices::activation()
{
    Fixture f;
    QVERIFY(f.active);
    QCOMPARE(f.window->windowTitle(), QStringLiteral("ORV - Cadastro [Indicadores Econômicos]"));
    QCOMPARE(f.child<QLabel>("LblF9")->text(),
             QStringLiteral("F9 - Cadastrar Indicadores Econômicos [Anual]"));
    QCOMPARE(QApplication::focusWidget(), f.month());
    QCOMPARE(f.kind()->currentText(), QStringLiteral("Multiplicador"));
    QCOMPARE(f.window->recordState(), NewRecord);
    QCOMPARE(f.browseButtons(), QStringLiteral("- -"));
    QCOMPARE(f.criterion()->currentText(), QStringLiteral("Exercício"));
    QCOMPARE(f.keyword()->maxLength(), 4);
    QCOMPARE(f.keyword()->toolTip(), QStringLiteral("Digite o Exercício"));
    // Letters are dropped and only two digits kept: "1a2b3" yields "12", not "123".
    QTest::keyClicks(f.month(), QStringLiteral("1a2b3"));
    QCOMPARE(f.month()->text(), QStringLiteral("12"));
}

void TestIndices::monthCheckOnEnteringYear_data()
{
    QTest::addColumn<QString>("monthText");
    QTest::addColumn<bool>("refused");
    QTest::newRow("month 0") << "0" << true;
    QTest::newRow("month 00") << "00" << true;
    QTest::newRow("month 13") << "13" << true;
    QTest::newRow("month 1") << "1" << false;
    QTest::newRow("month 12") << "12" << false;
    // An empty month passes this Enter-time check; Gravar refuses it later, as validation shows.
    QTest::newRow("empty month is not checked") << "" << false;
}

void TestIndices::monthCheckOnEnteringYear()
{
    QFETCH(QString, monthText);
    QFETCH(bool, refused);
    Fixture f;
    QVERIFY(f.active);
    ScriptedMessages messages;

    QTest::keyClicks(f.month(), monthText);
    QTest::keyClick(f.month(), Qt::Key_Return);

    // A refused month gives exactly one error box and keeps focus on the month, so the user cannot
    // move on with it.
    QCOMPARE(messages.texts(), refused ? QStringList{invalidMonth} : QStringList{});
    if (refused)
        QCOMPARE(messages.boxes()[0].icon, MsgIcon::Error);
    QCOMPARE(QApplication::focusWidget(), refused ? f.month() : f.year());
}

void TestIndices::lookupOnEnteringValue_data()
{
    QTest::addColumn<QString>("monthText");
    QTest::addColumn<QString>("yearText");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("loaded");
    // The lookup maps D to Divisor and M to Multiplicador; any other letter or a null kind leaves
    // the combo with no selection.
    QTest::newRow("kind D shows Divisor") << "2"
                                          << "2025"
                                          << "2/2025 100.4000 0.0000 Divisor" << true;
    QTest::newRow("kind M shows Multiplicador") << "01"
                                                << "2025"
                                                << "01/2025 100.0000 1.0000 Multiplicador" << true;
    QTest::newRow("another letter leaves no kind") << "3"
                                                   << "2025"
                                                   << "3/2025 100.8016 1.5000 -" << true;
    QTest::newRow("null kind leaves no kind") << "12"
                                              << "2024"
                                              << "12/2024 99.6000 0.0000 -" << true;
    // A pair with no stored row zeroes value and factor, clears the kind and stays in NewRecord.
    QTest::newRow("month not stored clears") << "4"
                                             << "2025"
                                             << "4/2025 0.0000 0.0000 -" << false;
}

void TestIndices::lookupOnEnteringValue()
{
    QFETCH(QString, monthText);
    QFETCH(QString, yearText);
    QFETCH(QString, shown);
    QFETCH(bool, loaded);
    Fixture f;
    QVERIFY(f.active);
    ScriptedMessages messages;
    // The leftover value 7 and the Divisor kind prove the lookup overwrites them; for 4/2025 they
    // become 0.0000 and "-".
    f.valor()->setValue(money("7")); // left from an earlier record
    f.kind()->setCurrentText(QStringLiteral("Divisor"));

    f.typeKey(monthText, yearText);

    QCOMPARE(QApplication::focusWidget(), f.valor());
    QCOMPARE(f.shown(), shown);
    QCOMPARE(f.window->recordState(), loaded ? RecordLoaded : NewRecord);
    QVERIFY(messages.texts().isEmpty());
}

void TestIndices::gravarStoresKind_data()
{
    QTest::addColumn<QString>("kindText"); // empty: none chosen after the lookup cleared it
    QTest::addColumn<QString>("stored");
    QTest::newRow("Divisor stores D") << "Divisor"
                                      << "5/2025 101.6100 0.5000 D";
    QTest::newRow("Multiplicador stores M") << "Multiplicador"
                                            << "5/2025 101.6100 0.5000 M";
    // With no kind selected the stored kind column is SQL NULL, read back as "null".
    QTest::newRow("no kind stores null") << ""
                                         << "5/2025 101.6100 0.5000 null";
}

void TestIndices::gravarStoresKind()
{
    QFETCH(QString, kindText);
    QFETCH(QString, stored);
    Fixture f;
    QVERIFY(f.active);
    ScriptedMessages messages;
    f.typeKey(QStringLiteral("5"), QStringLiteral("2025"));
    // 5/2025 is not seeded, so the lookup has just cleared the kind to index -1.
    QCOMPARE(f.kind()->currentIndex(), -1);
    // The comma is the decimal separator: "101,61" is stored and read back as 101.6100.
    QTest::keyClicks(f.valor(), QStringLiteral("101,61"));
    QTest::keyClick(f.valor(), Qt::Key_Return);
    QTest::keyClicks(f.fator(), QStringLiteral("0,5"));
    if (!kindText.isEmpty())
        f.kind()->setCurrentText(kindText);

    f.button("BtnGravar")->click();

    QVERIFY(messages.texts().isEmpty());
    QCOMPARE(f.stored(5, 2025), stored);
    QCOMPARE(f.window->recordState(), RecordLoaded);
    // After saving, focus goes back to the month for the next entry and browsing stays off.
    QCOMPARE(QApplication::focusWidget(), f.month());
    QCOMPARE(f.browseButtons(), QStringLiteral("- -"));
}

void TestIndices::validation_data()
{
    QTest::addColumn<QString>("monthText");
    QTest::addColumn<QString>("yearText");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("empty month") << ""
                                 << "2030"
                                 << "É necessário informar o mês."
                                 << "EdtMes";
    QTest::newRow("empty year") << "6"
                                << ""
                                << "É necessário informar o exercício."
                                << "EdtExercicio";
    // With both fields empty only the month message appears, so the month is checked before the
    // year.
    QTest::newRow("empty month first") << ""
                                       << ""
                                       << "É necessário informar o mês."
                                       << "EdtMes";
    // Typed and sent straight to Gravar, without passing through the year field.
    QTest::newRow("month 13") << "13"
                              << "2030" << invalidMonth << "EdtMes";
}

void TestIndices::validation()
{
    QFETCH(QString, monthText);
    QFETCH(QString, yearText);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    Fixture f;
    QVERIFY(f.active);
    ScriptedMessages messages;
    // setText skips the key handlers, so no Enter-time check runs and Gravar has to validate on
    // its own.
    f.month()->setText(monthText);
    f.year()->setText(yearText);
    f.valor()->setValue(money("1"));

    f.button("BtnGravar")->click();
    // Yes is queued for the confirmation. The expected texts show that Alterar asks first and then
    // validates, refusing with the same message as Gravar.
    messages.queueAnswer(MsgButton::Yes);
    f.window->BtnAlterarClick();

    const QStringList expected{message, QStringLiteral("Confirma a alteração do registro?"), message};
    QCOMPARE(messages.texts(), expected);
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    // Still five rows, so neither Gravar nor Alterar stored anything after refusing.
    QCOMPARE(f.rowCount(), 5);
}

void TestIndices::alterar_data()
{
    QTest::addColumn<MsgButton>("answer");
    QTest::addColumn<QString>("stored");
    // The stored "X" shows no kind; changed without choosing one, the row gets a null kind.
    QTest::newRow("Sim") << MsgButton::Yes << "3/2025 101.0000 1.5000 null";
    // Answering No leaves the stored row exactly as seeded, kind letter X included.
    QTest::newRow("Não") << MsgButton::No << "3/2025 100.8016 1.5000 X";
}

void TestIndices::alterar()
{
    QFETCH(MsgButton, answer);
    QFETCH(QString, stored);
    Fixture f;
    QVERIFY(f.active);
    ScriptedMessages messages;
    f.typeKey(QStringLiteral("3"), QStringLiteral("2025"));
    // Selecting everything makes "101" replace 100.8016 instead of being appended to it.
    f.valor()->selectAll();
    QTest::keyClicks(f.valor(), QStringLiteral("101"));
    messages.queueAnswer(answer);

    f.button("BtnAlterar")->click();

    QStringList texts{QStringLiteral("Confirma a alteração do registro?")};
    if (answer == MsgButton::Yes)
        texts << QStringLiteral("Alterações efetuadas com successo!");
    QCOMPARE(messages.texts(), texts);
    // The last box is the success notice (Information) after Yes, and the confirmation itself
    // (Question) after No.
    QCOMPARE(messages.boxes().last().icon, answer == MsgButton::Yes ? MsgIcon::Information : MsgIcon::Question);
    QCOMPARE(f.stored(3, 2025), stored);
    QCOMPARE(f.window->recordState(), RecordLoaded);
}

void TestIndices::excluirAndCancelarClear_data()
{
    // The rows come from a shared helper; fetchClearingButton yields the button's object name and
    // whether the row should be gone afterwards.
    orv::test::addClearingButtonRows();
}

void TestIndices::excluirAndCancelarClear()
{
    Fixture f;
    QVERIFY(f.active);
    ScriptedMessages messages;
    const auto [button, deleted] = orv::test::fetchClearingButton(messages);
    f.typeKey(QStringLiteral("2"), QStringLiteral("2025"));

    f.button(button.toLatin1().constData())->click();

    QCOMPARE(f.stored(2, 2025).isEmpty(), deleted);
    // Either button empties the page: no key, zero value and factor, no kind.
    QCOMPARE(f.shown(), QStringLiteral("/ 0.0000 0.0000 -"));
    QCOMPARE(f.window->recordState(), NewRecord);
    QCOMPARE(QApplication::focusWidget(), f.month());
    QCOMPARE(f.browseButtons(), QStringLiteral("- -"));
}

// Month and year were typed without moving into the value, so no lookup told that they are registered: the
// window says so in its own words, keeps what was typed and stores nothing.
void TestIndices::duplicateMonthAndYearKeepsNewRecordState()
{
    Fixture f;
    QVERIFY(f.active);
    ScriptedMessages messages;
    f.month()->setText(QStringLiteral("1"));
    f.year()->setText(QStringLiteral("2025"));
    f.valor()->setValue(money("55"));

    orv::test::press(f.window.get(), "BtnGravar");

    QCOMPARE(messages.texts(),
             QStringList{QStringLiteral("Já existe um índice cadastrado para este mês e exercício.")});
    QCOMPARE(messages.boxes()[0].icon, MsgIcon::Error);
    QCOMPARE(QApplication::focusWidget(), f.month());
    // Only the key and value are asserted; the factor and kind left on the page are not part of
    // this check.
    QVERIFY2(f.shown().startsWith(u"1/2025 55.0000 "), qPrintable(f.shown()));
    QCOMPARE(f.window->recordState(), NewRecord);
    QVERIFY(f.button("BtnGravar")->isEnabled());
    QVERIFY(!f.button("BtnExcluir")->isEnabled());
    // The seeded row keeps its value 100.0000, not the typed 55.
    QCOMPARE(f.stored(1, 2025), QStringLiteral("1/2025 100.0000 1.0000 M"));
}

void TestIndices::search_data()
{
    QTest::addColumn<QString>("criterionText");
    QTest::addColumn<QString>("keywordText");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("line"); // after "SELECT * FROM indices "
    const QString ofYear = QStringLiteral("WHERE ind_ano = :p_ano ORDER BY ind_ano, ind_mes");
    // A month keyword filters on the month and orders by month, then year.
    QTest::newRow("Mês with keyword")
        << "Mês"
        << "1" << QStringList{"1/2025", "1/2026"} << "WHERE ind_mes = :p_mes ORDER BY ind_mes, ind_ano";
    // Without a keyword every row is listed in month order, so 12/2024 comes last.
    QTest::newRow("Mês without keyword: month, then year")
        << "Mês"
        << "" << QStringList{"1/2025", "1/2026", "2/2025", "3/2025", "12/2024"}
        << "ORDER BY ind_mes, ind_ano";
    QTest::newRow("Exercício with keyword") << "Exercício"
                                            << "2025" << QStringList{"1/2025", "2/2025", "3/2025"} << ofYear;
    // In year order the same 12/2024 row comes first.
    QTest::newRow("Exercício without keyword: year, then month")
        << "Exercício"
        << "" << QStringList{"12/2024", "1/2025", "2/2025", "3/2025", "1/2026"}
        << "ORDER BY ind_ano, ind_mes";
    // No 2019 rows exist, so the grid stays empty and the same year query is still prepared.
    QTest::newRow("nothing found") << "Exercício"
                                   << "2019" << QStringList{} << ofYear;
}

void TestIndices::search()
{
    QFETCH(QString, criterionText);
    QFETCH(QString, keywordText);
    QFETCH(QStringList, keys);
    QFETCH(QString, line);
    Fixture f;
    QVERIFY(f.active);
    ScriptedMessages messages;

    f.search(criterionText, keywordText);

    QCOMPARE(f.gridKeys(), keys);
    // The text checked is the fixed select, a newline, then the criterion's clause, as passed
    // through asSent.
    QVERIFY(orv::test::preparedStatements(f.db()).contains(
        orv::test::asSent(QStringLiteral("SELECT * FROM indices \n") + line)));
    // The search stays on the grid page while the first result is loaded into the record fields.
    QVERIFY(!f.window->isRecordPageShown());
    if (keys.isEmpty()) {
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("Nenhum registro encontrado.")});
        QCOMPARE(f.window->recordState(), NewRecord);
        QCOMPARE(QApplication::focusWidget(), f.keyword()); // where it was
    } else {
        QVERIFY(messages.texts().isEmpty());
        // The first grid row is the one loaded, e.g. "1/2025" for the 2025 search.
        QCOMPARE(f.month()->text() + u'/' + f.year()->text(), keys.first());
        QCOMPARE(f.window->recordState(), RecordLoaded);
    }
}

void TestIndices::criterionSetsKeyword()
{
    Fixture f;
    QVERIFY(f.active);
    auto* label = f.child<QLabel>("LblPalavraChave");
    f.child<QTabWidget>("PageControl")->setCurrentIndex(1);
    // Non-digits are dropped from the keyword as well: "20x25" yields "2025".
    QTest::keyClicks(f.keyword(), QStringLiteral("20x25"));
    QCOMPARE(f.keyword()->text(), QStringLiteral("2025"));

    // Changing the criterion relabels the keyword, sets its length and tooltip, and clears what
    // was typed.
    f.criterion()->setCurrentText(QStringLiteral("Mês"));
    QCOMPARE(label->text(), QStringLiteral("Mês:"));
    QCOMPARE(f.keyword()->maxLength(), 2);
    QCOMPARE(f.keyword()->toolTip(), QStringLiteral("Digite o Mês"));
    QCOMPARE(f.keyword()->text(), QString());

    QTest::keyClicks(f.keyword(), QStringLiteral("12"));
    f.criterion()->setCurrentText(QStringLiteral("Exercício"));
    QCOMPARE(label->text(), QStringLiteral("Exercício:"));
    QCOMPARE(f.keyword()->maxLength(), 4);
    QCOMPARE(f.keyword()->text(), QString());
}

void TestIndices::browsing()
{
    Fixture f;
    QVERIFY(f.active);
    ScriptedMessages messages;
    // Three rows for 2025 with the first loaded, so only Próximo is on.
    f.search(QStringLiteral("Exercício"), QStringLiteral("2025"));
    QCOMPARE(f.browseButtons(), QStringLiteral("- Próximo"));

    // On the middle row and on the last one, Anterior and Próximo are both on.
    const QList<std::pair<const char*, QString>> steps{
        {"BtnProximo", "2/2025 100.4000 0.0000 Divisor"},
        {"BtnProximo", "3/2025 100.8016 1.5000 -"},
        {"BtnAnterior", "2/2025 100.4000 0.0000 Divisor"},
    };
    for (const auto& [button, shown] : steps) {
        f.button(button)->click();
        QCOMPARE(f.shown(), shown);
        QCOMPARE(f.browseButtons(), QStringLiteral("Anterior Próximo"));
        QCOMPARE(f.window->recordState(), RecordLoaded);
    }
    // Próximo stays on at the last row; one more click stays on 3/2025 and only then disables
    // Próximo.
    f.button("BtnProximo")->click();
    f.button("BtnProximo")->click(); // past the last row: stays there and reaches the end
    QCOMPARE(f.shown(), QStringLiteral("3/2025 100.8016 1.5000 -"));
    QCOMPARE(f.browseButtons(), QStringLiteral("Anterior -"));
}

void TestIndices::f9OpensYearlyWindow()
{
    Fixture f;
    QVERIFY(f.active);
    QString opened;
    // F9 opens the yearly window modally and the key click does not return until it closes. This
    // zero-delay timer runs inside that modal loop, records the title and rejects the dialog so
    // the test can go on.
    QTimer::singleShot(0, this, [&opened] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* yearly = qobject_cast<TfrmCadIndicadoresEconomicosAnual*>(modal)) {
            opened = yearly->windowTitle();
            yearly->reject();
        }
    });
    QTest::keyClick(f.month(), Qt::Key_F9);
    QCOMPARE(opened, QStringLiteral("ORV - Cadastro [Indicadores Econômicos] - Anual"));
    // Closing the yearly window leaves the register window open.
    QVERIFY(f.window->isVisible());
}

// The moc include is needed because the Q_OBJECT class is declared in this .cpp file.
ORV_REGISTER_TEST_MAIN(TestIndices)
#include "tst_indices.moc"
