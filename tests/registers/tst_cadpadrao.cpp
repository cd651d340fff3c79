// The register pattern, driven through the cash-desk register with keys and clicks.
#include "RegisterTesting.h"

#include "registers/UCadCaixas.h"

#include <QLabel>
#include <QScreen>
#include <QTabWidget>

#include <tuple>

using namespace orv;
using namespace orv::test;
using namespace Qt::StringLiterals;

namespace {

using State = TfrmCadPadrao::RecordState;

// The cash-desk register over a fresh database, shown and active.
struct Desks
{
    // The database member is built first because members are initialised in declaration order and
    // `data` is declared above `window`. This keeps `data.db()` valid when the window is
    // constructed. The default Demo content is the one most tests rely on.
    explicit Desks(TestDatabase::Content content = TestDatabase::Content::Demo)
        : data(content), window(data.db())
    {
    }
    // Returns false if the window does not become active within QTest's default timeout. Every
    // test wraps the call in QVERIFY so that it stops before sending keys to an inactive window.
    bool open()
    {
        window.show();
        return QTest::qWaitForWindowActive(&window);
    }
    // Each accessor looks its widget up by object name on every call, so the tests always see the
    // window's current children.
    QLineEdit* codigo() const { return edit(&window, "EdtCodigo"); }
    QLineEdit* nome() const { return edit(&window, "EdtNome"); }
    QLineEdit* sigla() const { return edit(&window, "EdtSigla"); }
    QLineEdit* palavra() const { return edit(&window, "EdtPalavraChave"); }
    QTableView* grid() const { return child<QTableView>(&window, "DBGrid1"); }
    bool enabled(const char* name) const { return button(&window, name)->isEnabled(); }
    // Typing the code and pressing Enter is the step the tests treat as the lookup. Afterwards the
    // focus is on the name field and the record is either loaded or left new.
    void lookUp(const QString& code) { typeAndEnter(codigo(), code); }
    QString storedName(int code)
    {
        const auto row =
            data.db().queryOne(u"SELECT bco_nome FROM bancos WHERE bco_codigo = :c"_s, {{"c", code}});
        return row ? row->toString(u"bco_nome") : u"<none>"_s;
    }
    // The demo content holds 4 rows here; gravarChecksBeforeWriting relies on that count staying 4
    // after a refused write.
    int count() { return int(data.db().queryOne(u"SELECT COUNT(*) n FROM bancos"_s)->toInt(u"n")); }

    // Must stay declared before `window`; see the constructor.
    TestDatabase data;
    TfrmCadCaixas window;
};

// A register that browses its search result with Anterior and Próximo.
class BrowsingDesks : public TfrmCadCaixas
{
public:
    // Browsing is switched on in the constructor so that Anterior and Próximo are visible from the
    // first show. The plain register keeps them hidden, as activationAndKeys checks.
    explicit BrowsingDesks(Database& db) : TfrmCadCaixas(db) { setBrowsingVisible(true); }
};

// Adds code 7, out of sequence, with a name that contains TESOURARIA but does not start with
// "CAIXA 0". Ordered by name, "ANEXO..." sorts before "CAIXA...", so a name search containing
// "tesouraria" lists 7,1,2 rather than 1,2,7.
void addAnnex(Database& db)
{
    db.exec(u"INSERT INTO bancos VALUES (7, 'ANEXO TESOURARIA', 'ANX', NULL, 0, 'P')"_s);
}

} // namespace

// Each private slot is one test function; a slot ending in _data supplies the rows its namesake
// runs once per row.
class TstCadPadrao : public QObject
{
    Q_OBJECT

private slots:
    void activationAndKeys();
    void enterPressesTheFocusedButton_data();
    void enterPressesTheFocusedButton();
    void lookupOnEnteringTheName_data();
    void lookupOnEnteringTheName();
    void codeBeyondAnyIntegerIsRefused_data();
    void codeBeyondAnyIntegerIsRefused();
    void gravarNumbersTheRecord_data();
    void gravarNumbersTheRecord();
    void gravarChecksBeforeWriting();
    void alterar_data();
    void alterar();
    void excluirAndCancelar_data();
    void excluirAndCancelar();
    void excluirOfARecordRemovedElsewhere();
    void likePatterns_data();
    void likePatterns();
    void searchLists_data();
    void searchLists();
    void searchWithoutRows();
    void criterionSetsTheKeyword();
    void titleClickOrdersAndHighlights();
    void gridChoosesTheRow_data();
    void gridChoosesTheRow();
    void gridWithoutRowsDoesNothing();
    void browsingEndStates();
    void pageHeightsAndCentring();
    void refusedWriteKeepsTheWindow_data();
    void refusedWriteKeepsTheWindow();
};

// Checks the state right after the first show: the record page is current, the code has the focus,
// and the record is new. Only Gravar, Cancelar and Fechar are enabled, and the browsing buttons
// are hidden.
void TstCadPadrao::activationAndKeys()
{
    Desks d;
    QVERIFY(d.open());
    QVERIFY(d.window.isRecordPageShown());
    QCOMPARE(QApplication::focusWidget(), d.codigo());
    QCOMPARE(d.window.recordState(), State::NewRecord);
    QVERIFY(d.enabled("BtnGravar") && d.enabled("BtnCancelar") && d.enabled("BtnFechar"));
    QVERIFY(!d.enabled("BtnAlterar") && !d.enabled("BtnExcluir"));
    QVERIFY(!button(&d.window, "BtnAnterior")->isVisibleTo(&d.window));
    QCOMPARE(child<QLabel>(&d.window, "LblPalavra")->text(), u"Nome:"_s);
    QCOMPARE(d.palavra()->toolTip(), u"Digite o nome"_s);

    // The code field drops anything that is not a digit: typing "1a2" leaves "12".
    QTest::keyClicks(d.codigo(), u"1a2"_s);
    QCOMPARE(d.codigo()->text(), u"12"_s);
    QTest::keyClick(d.codigo(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), d.nome());
    // Lower-case typing in the name is shown upper-case, so "caixa" becomes "CAIXA".
    QTest::keyClicks(d.nome(), u"caixa"_s);
    QCOMPARE(d.nome()->text(), u"CAIXA"_s);
    QTest::keyClick(d.nome(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), d.sigla());

    // Escape from a field closes the window; the test checks this from the sigla field.
    QTest::keyClick(d.sigla(), Qt::Key_Escape);
    QVERIFY(!d.window.isVisible());
}

// Per row: the button given the focus, the answers queued for message boxes, the box texts
// expected, the code left in the field, and whether the window stays open.
void TstCadPadrao::enterPressesTheFocusedButton_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QList<MsgButton>>("answers");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("codeAfter");
    QTest::addColumn<bool>("open");
    // Cancelar raises no box and empties the code that the lookup of 2 had filled.
    QTest::newRow("Cancelar") << u"BtnCancelar"_s << QList<MsgButton>{} << QStringList{} << QString() << true;
    // Excluir asks first. Answering No keeps record 2 and its code.
    QTest::newRow("Excluir asks") << u"BtnExcluir"_s << QList<MsgButton>{MsgButton::No}
                                  << QStringList{u"Deseja realmente excluir este registro?"_s} << u"2"_s
                                  << true;
    // Pesquisar runs the default name search and loads its first row, so the code changes from 2
    // to 1.
    QTest::newRow("Pesquisar lists by name")
        << u"BtnPesquisar"_s << QList<MsgButton>{} << QStringList{} << u"1"_s << true;
    // Fechar closes the window without clearing the code.
    QTest::newRow("Fechar") << u"BtnFechar"_s << QList<MsgButton>{} << QStringList{} << u"2"_s << false;
}

void TstCadPadrao::enterPressesTheFocusedButton()
{
    QFETCH(QString, name);
    QFETCH(QList<MsgButton>, answers);
    QFETCH(QStringList, texts);
    QFETCH(QString, codeAfter);
    QFETCH(bool, open);
    Desks d;
    QVERIFY(d.open());
    // Loading record 2 enables Alterar and Excluir, so every row's button can take the focus and
    // act.
    d.lookUp(u"2"_s);
    child<QTabWidget>(&d.window, "PageControl")->setCurrentIndex(1); // where every button can have the focus
    // Created after the setup, so only boxes raised by the Enter key are compared against `texts`.
    ScriptedMessages messages;
    for (MsgButton answer : answers)
        messages.queueAnswer(answer);
    // `button` takes a const char*. The temporary QByteArray from toLatin1() lives until the end
    // of this full expression, which is long enough because only the returned pointer is kept.
    QPushButton* focused = button(&d.window, name.toLatin1().constData());
    focused->setFocus();

    QTest::keyClick(focused, Qt::Key_Return);

    QCOMPARE(messages.texts(), texts);
    QCOMPARE(d.codigo()->text(), codeAfter);
    QCOMPARE(d.window.isVisible(), open);
}

// Per row: the second code looked up, the code then shown, the name and sigla expected, and the
// record state expected.
void TstCadPadrao::lookupOnEnteringTheName_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("codeAfter");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("sigla");
    QTest::addColumn<State>("state");
    // A registered code loads its row, and the record becomes RecordLoaded.
    QTest::newRow("registered code loads the row")
        << u"2"_s << u"2"_s << u"CAIXA 02 - TESOURARIA"_s << u"CX02"_s << State::RecordLoaded;
    // An unregistered code (99) keeps the typed code but empties the fields loaded for 3, and
    // returns the record to NewRecord.
    QTest::newRow("unregistered code keeps the code")
        << u"99"_s << u"99"_s << QString() << QString() << State::NewRecord;
    // An empty code empties every field, the code included.
    QTest::newRow("empty code clears every field")
        << QString() << QString() << QString() << QString() << State::NewRecord;
}

void TstCadPadrao::lookupOnEnteringTheName()
{
    QFETCH(QString, code);
    QFETCH(QString, codeAfter);
    QFETCH(QString, name);
    QFETCH(QString, sigla);
    QFETCH(State, state);
    Desks d;
    QVERIFY(d.open());
    ScriptedMessages messages;
    d.lookUp(u"3"_s); // fields filled beforehand, so clearing shows
    QCOMPARE(d.nome()->text(), u"CAIXA 03 - ATENDIMENTO"_s);
    QCOMPARE(d.window.recordState(), State::RecordLoaded);

    // The lookup under test, run over the fields that code 3 filled.
    d.lookUp(code);

    // In all three rows the focus ends on the name field, whether or not a row was found.
    QCOMPARE(QApplication::focusWidget(), d.nome());
    QCOMPARE(d.codigo()->text(), codeAfter);
    QCOMPARE(d.nome()->text(), name);
    QCOMPARE(d.sigla()->text(), sigla);
    QCOMPARE(d.window.recordState(), state);
    // Gravar is enabled only for a new record; Alterar and Excluir only for a loaded one.
    QCOMPARE(d.enabled("BtnGravar"), state == State::NewRecord);
    QCOMPARE(d.enabled("BtnAlterar"), state == State::RecordLoaded);
    QCOMPARE(d.enabled("BtnExcluir"), state == State::RecordLoaded);
    // No box is shown, not even for the unregistered code 99.
    QVERIFY(messages.boxes().isEmpty());
}

void TstCadPadrao::codeBeyondAnyIntegerIsRefused_data()
{
    QTest::addColumn<QString>("code");
    // 9999999999 is larger than 2147483647, the largest 32-bit integer.
    QTest::newRow("beyond a database integer") << u"9999999999"_s;
    // Twenty nines exceed 9223372036854775807, the largest signed 64-bit value. The extra row at
    // code 0 makes a conversion that fell back to 0 visible, because it would load "CAIXA ZERO".
    QTest::newRow("beyond a 64-bit integer") << u"99999999999999999999"_s; // never read as code 0
}

void TstCadPadrao::codeBeyondAnyIntegerIsRefused()
{
    QFETCH(QString, code);
    Desks d;
    // Inserted before the window opens, so that a lookup of code 0 would find this row.
    d.data.db().exec(u"INSERT INTO bancos VALUES (0, 'CAIXA ZERO', 'CX00', NULL, 0, 'P')"_s);
    QVERIFY(d.open());
    // Loading 3 first lets the test show that the refused lookup left the loaded record untouched.
    d.lookUp(u"3"_s);
    ScriptedMessages messages;

    d.lookUp(code);

    // Exactly one error box is shown for each over-long code.
    QCOMPARE(messages.boxes().size(), 1);
    QCOMPARE(messages.boxes().first().icon, MsgIcon::Error);
    // The typed digits stay in the code field, but the name and state still belong to code 3.
    QCOMPARE(d.codigo()->text(), code);
    QCOMPARE(d.nome()->text(), u"CAIXA 03 - ATENDIMENTO"_s);
    QCOMPARE(d.window.recordState(), State::RecordLoaded);
}

// Per row: whether demo content is loaded, the code typed before Gravar, and the code the row is
// stored under.
void TstCadPadrao::gravarNumbersTheRecord_data()
{
    QTest::addColumn<bool>("demo");
    QTest::addColumn<QString>("typedCode");
    QTest::addColumn<int>("storedCode");
    // Schema content starts with an empty table, so the first record is numbered 1.
    QTest::newRow("empty table starts at 1") << false << QString() << 1;
    // The highest demo code is 4, so the new record gets 4 + 1 = 5.
    QTest::newRow("highest code plus one") << true << QString() << 5;
    // A lookup of 50 finds nothing and leaves a new record, yet Gravar still numbers it 5 and
    // ignores the 50.
    QTest::newRow("a typed code is not used") << true << u"50"_s << 5;
}

void TstCadPadrao::gravarNumbersTheRecord()
{
    QFETCH(bool, demo);
    QFETCH(QString, typedCode);
    QFETCH(int, storedCode);
    Desks d(demo ? TestDatabase::Content::Demo : TestDatabase::Content::Schema);
    QVERIFY(d.open());
    ScriptedMessages messages;
    d.lookUp(typedCode);
    QTest::keyClicks(d.nome(), u"caixa novo"_s);
    // Enter in the name moves the focus on to the sigla, which is typed next.
    QTest::keyClick(d.nome(), Qt::Key_Return);
    QTest::keyClicks(d.sigla(), u"cxn"_s);

    // Gravar shows no box on success, and the code field is replaced by the assigned number.
    press(&d.window, "BtnGravar");

    QVERIFY(messages.boxes().isEmpty());
    QCOMPARE(d.codigo()->text(), QString::number(storedCode));
    QCOMPARE(d.window.recordState(), State::RecordLoaded);
    const auto row =
        d.data.db().queryOne(u"SELECT * FROM bancos WHERE bco_codigo = :c"_s, {{"c", storedCode}});
    QVERIFY(row);
    QCOMPARE(row->toString(u"bco_nome"), u"CAIXA NOVO"_s);
    QCOMPARE(row->toString(u"bco_sigla"), u"CXN"_s);
    // bco_tipo is stored as 'P' although no field for it is typed.
    QCOMPARE(row->toString(u"bco_tipo"), u"P"_s);
}

void TstCadPadrao::gravarChecksBeforeWriting()
{
    Desks d;
    QVERIFY(d.open());
    ScriptedMessages messages;
    // Code 60 is unregistered, so the record stays new with an empty name; only the sigla is
    // typed.
    d.lookUp(u"60"_s);
    QTest::keyClicks(d.sigla(), u"SEM NOME"_s);

    press(&d.window, "BtnGravar");

    // The empty name is reported with an error box, the focus goes back to the name, and the row
    // count stays 4.
    QCOMPARE(messages.texts(), QStringList{u"É necessário informar o nome do caixa."_s});
    QCOMPARE(messages.boxes().first().icon, MsgIcon::Error);
    QCOMPARE(QApplication::focusWidget(), d.nome());
    QCOMPARE(d.count(), 4);
    QCOMPARE(d.window.recordState(), State::NewRecord);
    QCOMPARE(d.codigo()->text(), u"60"_s); // the check gave the focus back: no lookup ran
}

// Per row: the answer to the confirmation, the name typed in place of the stored one, the box
// texts expected, the name then in the table, and whether another connection deletes the row
// first.
void TstCadPadrao::alterar_data()
{
    QTest::addColumn<MsgButton>("answer");
    QTest::addColumn<QString>("newName");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("removedElsewhere");
    const QString question = u"Confirma a alteração do registro?"_s;
    // Answering No stops everything: the empty name is not even checked, and the stored name is
    // kept.
    QTest::newRow("answered Não: nothing, not even the check")
        << MsgButton::No << QString() << QStringList{question} << u"CAIXA 01 - TESOURARIA"_s << false;
    // Answering Yes runs the empty-name check only after the question, so two boxes appear and
    // nothing is written.
    QTest::newRow("answered Sim: checked after the question")
        << MsgButton::Yes << QString() << QStringList{question, u"É necessário informar o nome do caixa."_s}
        << u"CAIXA 01 - TESOURARIA"_s << false;
    // With a name, Yes writes it and shows an information box.
    QTest::newRow("answered Sim: updated and reported")
        << MsgButton::Yes << u"CAIXA UM"_s << QStringList{question, u"Alterações efetuadas com successo!"_s}
        << u"CAIXA UM"_s << false;
    QTest::newRow("removed by another station: not reported as changed")
        << MsgButton::Yes << u"CAIXA UM"_s
        << QStringList{question,
                       u"O registro não existe mais no banco de dados. Nenhuma alteração foi efetuada."_s}
        << u"<none>"_s << true;
}

void TstCadPadrao::alterar()
{
    QFETCH(MsgButton, answer);
    QFETCH(QString, newName);
    QFETCH(QStringList, texts);
    QFETCH(QString, stored);
    QFETCH(bool, removedElsewhere);
    Desks d;
    QVERIFY(d.open());
    d.lookUp(u"1"_s);
    // The delete runs after the lookup, so the window still shows record 1 as loaded.
    if (removedElsewhere)
        d.data.attachAnother()->exec(u"DELETE FROM bancos WHERE bco_codigo = 1"_s);
    // Selecting everything and pressing Delete empties the name; when `newName` is empty the field
    // stays empty.
    d.nome()->selectAll();
    QTest::keyClick(d.nome(), Qt::Key_Delete);
    QTest::keyClicks(d.nome(), newName);
    ScriptedMessages messages;
    messages.queueAnswer(answer);

    press(&d.window, "BtnAlterar");

    QCOMPARE(messages.texts(), texts);
    // In every row the first box is a question whose default button is Yes.
    QCOMPARE(messages.boxes().first().icon, MsgIcon::Question);
    QCOMPARE(messages.boxes().first().defaultButton, MsgButton::Yes);
    // The second box is an error for an empty name or a vanished row, and information otherwise.
    if (texts.size() > 1)
        QCOMPARE(messages.boxes().last().icon,
                 newName.isEmpty() || removedElsewhere ? MsgIcon::Error : MsgIcon::Information);
    QCOMPARE(d.storedName(1), stored);
    // The record stays RecordLoaded in all four rows, the vanished row included.
    QCOMPARE(d.window.recordState(), State::RecordLoaded);
}

// After the confirmation, deleting a row already gone elsewhere shows an error and returns the
// window to a new record.
void TstCadPadrao::excluirOfARecordRemovedElsewhere()
{
    Desks d;
    QVERIFY(d.open());
    d.lookUp(u"1"_s);
    d.data.attachAnother()->exec(u"DELETE FROM bancos WHERE bco_codigo = 1"_s);
    ScriptedMessages messages;
    messages.queueAnswer(MsgButton::Yes);

    press(&d.window, "BtnExcluir");

    QCOMPARE(messages.texts(), (QStringList{u"Deseja realmente excluir este registro?"_s,
                                            u"O registro não existe mais no banco de dados: já foi excluído em "
                                            u"outra estação."_s}));
    QCOMPARE(messages.boxes().last().icon, MsgIcon::Error);
    QCOMPARE(d.window.recordState(), State::NewRecord);
}

// Per row: the button pressed, the answers queued, whether the fields are emptied afterwards, and
// the name then stored for code 2.
void TstCadPadrao::excluirAndCancelar_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QList<MsgButton>>("answers");
    QTest::addColumn<bool>("cleared");
    QTest::addColumn<QString>("storedName");
    // Yes deletes row 2 and empties the fields.
    QTest::newRow("Excluir answered Sim")
        << u"BtnExcluir"_s << QList<MsgButton>{MsgButton::Yes} << true << u"<none>"_s;
    // No keeps both the row and the loaded fields.
    QTest::newRow("Excluir answered Não")
        << u"BtnExcluir"_s << QList<MsgButton>{MsgButton::No} << false << u"CAIXA 02 - TESOURARIA"_s;
    // Cancelar asks nothing, empties the fields and keeps the row.
    QTest::newRow("Cancelar") << u"BtnCancelar"_s << QList<MsgButton>{} << true << u"CAIXA 02 - TESOURARIA"_s;
}

void TstCadPadrao::excluirAndCancelar()
{
    QFETCH(QString, action);
    QFETCH(QList<MsgButton>, answers);
    QFETCH(bool, cleared);
    QFETCH(QString, storedName);
    Desks d;
    QVERIFY(d.open());
    child<QTabWidget>(&d.window, "PageControl")->setCurrentIndex(1);
    // Criterion 0 searches by code, for which the option (-1 here) is not used. The search loads
    // its first row, code 2, into the record fields.
    search(&d.window, 0, -1, u"2"_s);
    QCOMPARE(d.codigo()->text(), u"2"_s);
    ScriptedMessages messages;
    for (MsgButton answer : answers)
        messages.queueAnswer(answer);

    press(&d.window, action.toLatin1().constData());

    // Whichever button is pressed, the record page is shown again afterwards.
    QVERIFY(d.window.isRecordPageShown());
    // One box per queued answer: one for Excluir, none for Cancelar.
    QCOMPARE(messages.boxes().size(), answers.size());
    if (!answers.isEmpty())
        QCOMPARE(messages.texts().first(), u"Deseja realmente excluir este registro?"_s);
    QCOMPARE(d.storedName(2), storedName);
    QCOMPARE(d.codigo()->text(), cleared ? QString() : u"2"_s);
    QCOMPARE(d.nome()->text(), cleared ? QString() : u"CAIXA 02 - TESOURARIA"_s);
    QCOMPARE(d.window.recordState(), cleared ? State::NewRecord : State::RecordLoaded);
    // After clearing, the focus is back on the code, ready for the next entry.
    if (cleared)
        QCOMPARE(QApplication::focusWidget(), d.codigo());
}

// Per row: the option, the keyword, and the LIKE pattern expected. An empty keyword with Contains
// gives "%%", which matches every name.
void TstCadPadrao::likePatterns_data()
{
    QTest::addColumn<LikeOption>("option");
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("pattern");
    QTest::newRow("starting with") << LikeOption::StartsWith << u"CX"_s << u"CX%"_s;
    QTest::newRow("containing") << LikeOption::Contains << u"CX"_s << u"%CX%"_s;
    QTest::newRow("ending with") << LikeOption::EndsWith << u"CX"_s << u"%CX"_s;
    QTest::newRow("containing nothing") << LikeOption::Contains << QString() << u"%%"_s;
}

void TstCadPadrao::likePatterns()
{
    QFETCH(LikeOption, option);
    QFETCH(QString, keyword);
    QFETCH(QString, pattern);
    // likePattern is checked on its own, without a window.
    QCOMPARE(likePattern(option, keyword), pattern);
}

// Per row: the search criterion (0 code, 1 name), the option index, the keyword typed, and the
// codes expected in grid order, joined by commas.
void TstCadPadrao::searchLists_data()
{
    QTest::addColumn<int>("criterion");
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("codes");
    // The lower-case "caixa 0" still matches upper-case names. The annex (7) does not start with
    // it, so only 1,2,3 are listed.
    QTest::newRow("name starting with") << 1 << 0 << u"caixa 0"_s << u"1,2,3"_s;
    // Ordered by name, ANEXO TESOURARIA comes before the two CAIXA rows.
    QTest::newRow("name containing, by name") << 1 << 1 << u"tesouraria"_s << u"7,1,2"_s;
    QTest::newRow("name ending with") << 1 << 2 << u"atendimento"_s << u"3"_s;
    // An empty keyword with Contains lists all four rows, by name.
    QTest::newRow("empty keyword containing lists all") << 1 << 1 << QString() << u"7,1,2,3"_s;
    QTest::newRow("code typed") << 0 << -1 << u"7"_s << u"7"_s;
    // An empty code lists every row, ordered by code.
    QTest::newRow("empty code lists all by code") << 0 << -1 << QString() << u"1,2,3,7"_s;
}

void TstCadPadrao::searchLists()
{
    QFETCH(int, criterion);
    QFETCH(int, option);
    QFETCH(QString, typed);
    QFETCH(QString, codes);
    Desks d;
    // Added before the window opens, so the first search already sees code 7.
    addAnnex(d.data.db());
    QVERIFY(d.open());
    child<QTabWidget>(&d.window, "PageControl")->setCurrentIndex(1);
    ScriptedMessages messages;

    search(&d.window, criterion, option, typed);

    QVERIFY(messages.boxes().isEmpty());
    // gridColumn is compared against comma-joined codes, for example "7,1,2".
    QCOMPARE(gridColumn(d.grid(), 0), codes);
    // A search with results stays on the search page.
    QVERIFY(!d.window.isRecordPageShown());
    // The record fields follow the first grid row. For "7,1,2", section(',', 0, 0) gives "7".
    QCOMPARE(d.codigo()->text(), codes.section(u',', 0, 0));
    QCOMPARE(d.nome()->text(), d.grid()->model()->index(0, 1).data().toString());
    QCOMPARE(d.window.recordState(), State::RecordLoaded);
}

void TstCadPadrao::searchWithoutRows()
{
    Desks d;
    QVERIFY(d.open());
    // Record 1 is loaded first, so the return to NewRecord after an empty search can be seen.
    d.lookUp(u"1"_s);
    child<QTabWidget>(&d.window, "PageControl")->setCurrentIndex(1);
    ScriptedMessages messages;

    search(&d.window, 1, 0, u"tesouraria"_s); // starts with: none does

    // An empty result is reported with an error box, the focus goes to the keyword, and the grid
    // is left with no rows rather than an earlier result.
    QCOMPARE(messages.texts(), QStringList{u"Nenhum registro encontrado."_s});
    QCOMPARE(messages.boxes().first().icon, MsgIcon::Error);
    QCOMPARE(QApplication::focusWidget(), d.palavra());
    QCOMPARE(d.window.recordState(), State::NewRecord);
    QCOMPARE(d.grid()->model()->rowCount(), 0);
}

// The criterion combo decides how the keyword field behaves: its label, its tooltip, which
// characters it accepts, and whether the option combo is usable.
void TstCadPadrao::criterionSetsTheKeyword()
{
    Desks d;
    QVERIFY(d.open());
    auto* criterion = child<QComboBox>(&d.window, "CbboxPesquisarPor");
    auto* option = child<QComboBox>(&d.window, "CbboxOpcao");
    auto* label = child<QLabel>(&d.window, "LblPalavra");
    QCOMPARE(criterion->currentText(), u"Nome"_s);
    QCOMPARE(option->currentText(), u"Iniciado com"_s);
    QTest::keyClicks(d.palavra(), u"cx"_s);

    // Switching to the code criterion empties "CX" from the keyword and disables the option combo.
    criterion->setCurrentIndex(0);
    QCOMPARE(d.palavra()->text(), QString());
    QVERIFY(!option->isEnabled());
    QCOMPARE(label->text(), u"Código:"_s);
    QCOMPARE(d.palavra()->toolTip(), u"Digite o código"_s);
    // Under the code criterion letters are dropped: "a1b2" leaves "12".
    QTest::keyClicks(d.palavra(), u"a1b2"_s);
    QCOMPARE(d.palavra()->text(), u"12"_s);

    // Switching back to the name criterion keeps the "12", so only the switch to code empties the
    // keyword.
    criterion->setCurrentIndex(1);
    QCOMPARE(d.palavra()->text(), u"12"_s);
    QVERIFY(option->isEnabled());
    QCOMPARE(label->text(), u"Nome:"_s);
    QCOMPARE(d.palavra()->toolTip(), u"Digite o nome"_s);
    // Under the name criterion letters are accepted and shown upper-case, giving "12X".
    QTest::keyClicks(d.palavra(), u"x"_s);
    QCOMPARE(d.palavra()->text(), u"12X"_s);
}

void TstCadPadrao::titleClickOrdersAndHighlights()
{
    // Three rows whose order by code (1,2,3), by name (2,1,3) and by sigla (2,3,1) all differ, so
    // each ordering can be recognised from the codes alone.
    Desks d(TestDatabase::Content::Schema);
    const std::tuple<int, const char*, const char*> desks[] = {
        {1, "CAIXA B", "S3"}, {2, "CAIXA A", "S1"}, {3, "CAIXA C", "S2"}};
    for (const auto& [code, name, sigla] : desks)
        d.data.db().exec(u"INSERT INTO bancos VALUES (:c, :n, :s, NULL, 0, 'P')"_s,
                         {{"c", code}, {"n", name}, {"s", sigla}});
    QVERIFY(d.open());
    child<QTabWidget>(&d.window, "PageControl")->setCurrentIndex(1);
    ScriptedMessages messages;
    // Name criterion, option 1, empty keyword: all three rows, ordered by name (A, B, C gives
    // 2,1,3).
    search(&d.window, 1, 1, QString());
    QCOMPARE(gridColumn(d.grid(), 0), u"2,1,3"_s);

    // The click on the third column's title reorders to 2,3,1, matching siglas S1,S2,S3. Code 2 is
    // first in both orders, so the code field still shows 2.
    clickTitle(d.grid(), 2);
    QCOMPARE(gridColumn(d.grid(), 0), u"2,3,1"_s);
    QCOMPARE(d.codigo()->text(), u"2"_s);
    const QAbstractItemModel* model = d.grid()->model();
    const QPalette palette = QApplication::palette();
    // The sorted column's header is drawn with the palette's Dark colour and white text; the other
    // headers keep Button and black.
    QCOMPARE(model->headerData(2, Qt::Horizontal, Qt::BackgroundRole).value<QBrush>().color(),
             palette.color(QPalette::Dark));
    QCOMPARE(model->headerData(2, Qt::Horizontal, Qt::ForegroundRole).value<QBrush>().color(),
             QColor(Qt::white));
    QCOMPARE(model->headerData(0, Qt::Horizontal, Qt::BackgroundRole).value<QBrush>().color(),
             palette.color(QPalette::Button));
    QCOMPARE(model->headerData(0, Qt::Horizontal, Qt::ForegroundRole).value<QBrush>().color(),
             QColor(Qt::black));

    // Clicking the second column's title returns to name order and takes the highlight off column
    // 2.
    clickTitle(d.grid(), 1);
    QCOMPARE(gridColumn(d.grid(), 0), u"2,1,3"_s);
    QCOMPARE(model->headerData(2, Qt::Horizontal, Qt::BackgroundRole).value<QBrush>().color(),
             palette.color(QPalette::Button));

    // Without rows a title click stays silent.
    QTest::keyClicks(d.palavra(), u"zz"_s);
    // No name contains "ZZ". After the click the record is new and the focus is on the keyword, as
    // after searchWithoutRows, but no box is shown.
    clickTitle(d.grid(), 0);
    QVERIFY(messages.boxes().isEmpty());
    QCOMPARE(d.window.recordState(), State::NewRecord);
    QCOMPARE(QApplication::focusWidget(), d.palavra());
}

// Per row: the gesture on the grid, the code it loads, and whether the record page is shown
// afterwards.
void TstCadPadrao::gridChoosesTheRow_data()
{
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("recordPage");
    // A single click on the third row loads code 3 but stays on the search page.
    QTest::newRow("click on a cell") << u"click"_s << u"3"_s << false;
    // Down moves from the first row to the second, loading code 2.
    QTest::newRow("arrow key") << u"down"_s << u"2"_s << false;
    // A double click loads the row and switches to the record page.
    QTest::newRow("double click") << u"double"_s << u"3"_s << true;
    // Enter on the current first row loads code 1 and switches to the record page.
    QTest::newRow("enter") << u"enter"_s << u"1"_s << true;
}

void TstCadPadrao::gridChoosesTheRow()
{
    QFETCH(QString, gesture);
    QFETCH(QString, code);
    QFETCH(bool, recordPage);
    Desks d;
    QVERIFY(d.open());
    child<QTabWidget>(&d.window, "PageControl")->setCurrentIndex(1);
    // An empty code search lists the demo rows by code, starting 1,2,3.
    search(&d.window, 0, -1, QString());
    d.codigo()->clear(); // so that the copy shows
    QWidget* viewport = d.grid()->viewport();

    // cellCentre gives a point inside the third row, in viewport coordinates, for the click and
    // the double click.
    if (gesture == u"click")
        QTest::mouseClick(viewport, Qt::LeftButton, {}, cellCentre(d.grid(), 2));
    else if (gesture == u"down")
        QTest::keyClick(d.grid(), Qt::Key_Down);
    else if (gesture == u"double")
        doubleClick(viewport, cellCentre(d.grid(), 2));
    else
        QTest::keyClick(d.grid(), Qt::Key_Return);

    QCOMPARE(d.codigo()->text(), code);
    QCOMPARE(d.window.recordState(), State::RecordLoaded);
    QCOMPARE(d.window.isRecordPageShown(), recordPage);
}

// A code search for 99 finds nothing and shows its one box. After that, neither Enter nor a double
// click on the empty grid loads anything or switches page.
void TstCadPadrao::gridWithoutRowsDoesNothing()
{
    Desks d;
    QVERIFY(d.open());
    child<QTabWidget>(&d.window, "PageControl")->setCurrentIndex(1);
    ScriptedMessages messages;
    search(&d.window, 0, -1, u"99"_s);
    QCOMPARE(messages.boxes().size(), 1);

    QTest::keyClick(d.grid(), Qt::Key_Return);
    // A point near the viewport's top-left corner, where no row is drawn.
    doubleClick(d.grid()->viewport(), QPoint(20, 10));

    QCOMPARE(d.window.recordState(), State::NewRecord);
    QVERIFY(!d.window.isRecordPageShown());
    QCOMPARE(d.codigo()->text(), QString());
}

void TstCadPadrao::browsingEndStates()
{
    TestDatabase data(TestDatabase::Content::Demo);
    BrowsingDesks window(data.db());
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto* anterior = button(&window, "BtnAnterior");
    auto* proximo = button(&window, "BtnProximo");
    auto* codigo = edit(&window, "EdtCodigo");
    // True only when the code field and both browsing buttons are in the given state together.
    auto expect = [&](const QString& code, bool back, bool forward) {
        return codigo->text() == code && anterior->isEnabled() == back && proximo->isEnabled() == forward;
    };
    QVERIFY(anterior->isVisibleTo(&window));
    QVERIFY(expect(QString(), false, false)); // no result yet

    window.BtnPesquisarClick(); // by name, starting with nothing: the three desks
    // On the first row only Próximo is enabled.
    QVERIFY(expect(u"1"_s, false, true));
    window.BtnProximoClick();
    QVERIFY(expect(u"2"_s, true, true));
    window.BtnProximoClick();
    // On the last row Próximo still looks usable; only a further press finds the end.
    QVERIFY(expect(u"3"_s, true, true)); // on the last row, not yet past it
    window.BtnProximoClick();
    // The extra press stays on 3 and disables Próximo.
    QVERIFY(expect(u"3"_s, true, false));
    window.BtnAnteriorClick();
    QVERIFY(expect(u"2"_s, true, true));

    window.BtnCancelarClick(); // leaves the result alone
    QVERIFY(expect(QString(), true, true));
    // After Cancelar, Anterior moves on from the row the result was at (2), so it reaches 1.
    window.BtnAnteriorClick();
    QVERIFY(expect(u"1"_s, true, true));
    window.BtnAnteriorClick();
    // A press of Anterior on the first row stays there and disables Anterior.
    QVERIFY(expect(u"1"_s, false, true));

    ScriptedMessages messages;
    messages.queueAnswer(MsgButton::Yes);
    window.BtnAlterarClick(); // the update takes the result's place
    // A Yes answer lets the update of record 1 go through with its loaded fields. Both buttons are
    // then disabled and the grid has no rows.
    QCOMPARE(messages.texts().last(), u"Alterações efetuadas com successo!"_s);
    QVERIFY(expect(u"1"_s, false, false));
    QCOMPARE(child<QTableView>(&window, "DBGrid1")->model()->rowCount(), 0);
}

// Each page sets a fixed window height and recentres the frame: left = (screen width - frame
// width) / 2, so a 1920-pixel screen and a 600-pixel frame give 660. The expectation uses only the
// screen's size, not its position.
void TstCadPadrao::pageHeightsAndCentring()
{
    Desks d;
    QVERIFY(d.open());
    auto* pages = child<QTabWidget>(&d.window, "PageControl");
    const QRect screen = d.window.screen()->geometry();
    // The search page (1) is set first because the window opens on the record page (0), so each
    // step is a real change of page.
    const std::pair<int, int> heights[] = {{1, 392}, {0, 170}};
    for (const auto& [page, height] : heights) {
        pages->setCurrentIndex(page);
        QCOMPARE(d.window.height(), height);
        const QRect frame = d.window.frameGeometry();
        QCOMPARE(frame.topLeft(),
                 QPoint((screen.width() - frame.width()) / 2, (screen.height() - frame.height()) / 2));
    }
}

// Per row: the statement that makes the database refuse, the code and name entered, the button
// pressed, the state expected afterwards, and a name the error text must contain.
void TstCadPadrao::refusedWriteKeepsTheWindow_data()
{
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("action");
    QTest::addColumn<State>("state");
    QTest::addColumn<QString>("errorPart");
    // A unique name constraint makes Gravar of code 50, carrying record 1's name, fail at the
    // insert.
    QTest::newRow("insert of a duplicate key")
        << u"ALTER TABLE bancos ADD CONSTRAINT uq_bancos_nome UNIQUE (bco_nome)"_s << u"50"_s
        << u"CAIXA 01 - TESOURARIA"_s << u"BtnGravar"_s << State::NewRecord << u"UQ_BANCOS_NOME"_s;
    // A database-level commit trigger raises the exception when the named row exists. The insert
    // itself succeeds, and the refusal comes at commit.
    QTest::newRow("commit of an insert")
        << u"CREATE TRIGGER tg_commit_recusado ON TRANSACTION COMMIT AS BEGIN IF (EXISTS(SELECT 1 FROM "
           u"bancos "
           "WHERE bco_nome = 'FALHA NO COMMIT')) THEN EXCEPTION ex_recusa; END"_s
        << u"50"_s << u"FALHA NO COMMIT"_s << u"BtnGravar"_s << State::NewRecord << u"EX_RECUSA"_s;
    // A check constraint refuses the update of record 1 to the forbidden name.
    QTest::newRow("update")
        << u"ALTER TABLE bancos ADD CONSTRAINT ck_bancos_nome CHECK (bco_nome <> 'PROIBIDO')"_s << u"1"_s
        << u"PROIBIDO"_s << u"BtnAlterar"_s << State::RecordLoaded << u"CK_BANCOS_NOME"_s;
    // A before-delete trigger refuses any delete of code 1.
    QTest::newRow("delete")
        << u"CREATE TRIGGER tg_bancos_fixos FOR bancos BEFORE DELETE AS BEGIN IF (OLD.bco_codigo = 1) THEN "
           "EXCEPTION ex_recusa; END"_s
        << u"1"_s << u"CAIXA 01 - TESOURARIA"_s << u"BtnExcluir"_s << State::RecordLoaded << u"EX_RECUSA"_s;
}

void TstCadPadrao::refusedWriteKeepsTheWindow()
{
    QFETCH(QString, refusal);
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, action);
    QFETCH(State, state);
    QFETCH(QString, errorPart);
    Desks d;
    // The exception is created first because two refusal statements raise it.
    d.data.db().exec(u"CREATE EXCEPTION ex_recusa 'recusado'"_s);
    d.data.db().exec(refusal);
    QVERIFY(d.open());
    d.lookUp(code);
    // Ctrl+A selects the whole name so that the typed name replaces it.
    QTest::keyClick(d.nome(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(d.nome(), name);
    d.data.db().query(u"SELECT 1 FROM rdb$database"_s); // nothing pending before the step
    const int rowsBefore = d.count();
    const QString siglaBefore = d.sigla()->text();
    ScriptedMessages messages;
    // Passing true answers the confirmation boxes, so the step reaches the write.
    messages.answerUnscriptedWithDefault(true); // the confirmations

    press(&d.window, action.toLatin1().constData());

    // The last box must be an error naming the constraint or exception. On failure QVERIFY2 prints
    // every box text, joined by "|".
    QVERIFY(!messages.boxes().isEmpty());
    QCOMPARE(messages.boxes().last().icon, MsgIcon::Error);
    QVERIFY2(messages.boxes().last().text.contains(errorPart), qPrintable(messages.texts().join(u'|')));
    // The window keeps what was typed and its state, so the entry can be corrected and retried.
    QCOMPARE(d.window.recordState(), state);
    QCOMPARE(d.codigo()->text(), code);
    QCOMPARE(d.nome()->text(), name);
    QCOMPARE(d.sigla()->text(), siglaBefore);
    QCOMPARE(d.enabled("BtnGravar"), state == State::NewRecord);
    // Nothing of the refused write remains: the row count and record 1's name are as before.
    QCOMPARE(d.count(), rowsBefore);
    QCOMPARE(d.storedName(1), u"CAIXA 01 - TESOURARIA"_s);
}

// Expands to the test's main function for this class.
ORV_REGISTER_TEST_MAIN(TstCadPadrao)
#include "tst_cadpadrao.moc"
