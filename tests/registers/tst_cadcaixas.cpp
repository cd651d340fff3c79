// What the cash-desk and operator registers add to the register pattern.
#include "RegisterTesting.h"

#include "registers/UCadCaixas.h"
#include "registers/UCadOperadores.h"

#include <QTabWidget>

#include <memory>

using namespace orv;
using namespace orv::test;
using namespace Qt::StringLiterals;

namespace {

using State = TfrmCadPadrao::RecordState;

// Returns the activation result instead of asserting, so the caller can wrap it in QVERIFY and
// stop the test on failure.
bool openWindow(QWidget& window)
{
    window.show();
    return QTest::qWaitForWindowActive(&window);
}

// Tab index 1 is the search page; in the operator window switching to it also grows the window
// from 198 to 395 pixels high.
void showSearchPage(QWidget& window)
{
    child<QTabWidget>(&window, "PageControl")->setCurrentIndex(1);
}

} // namespace

class TstCadCaixas : public QObject
{
    Q_OBJECT

private slots:
    void otherKindsOfBancosRows();
    void otherKindsNeverListed_data();
    void otherKindsNeverListed();
    void firstRecordGetsCodeOne_data();
    void firstRecordGetsCodeOne();
    void operatorDeleteErrorBox();
    void operatorWindow();
    void deleteOfADeskOrOperatorWithBatches_data();
    void deleteOfADeskOrOperatorWithBatches();
};

void TstCadCaixas::otherKindsOfBancosRows()
{
    TestDatabase data(TestDatabase::Content::Demo); // desks 1 to 3, a bank (kind B) under 4
    // Adds a row of kind 'L' with code 10, above the demo's highest code, so the next new code can
    // be checked against it.
    data.db().exec(u"INSERT INTO bancos VALUES (10, 'AGENTE LOTERICO', 'LOT', NULL, 0, 'L')"_s);
    TfrmCadCaixas window(data.db());
    QVERIFY(openWindow(window));
    ScriptedMessages messages;

    // The lookup loads a row of any kind.
    typeAndEnter(edit(&window, "EdtCodigo"), u"4"_s);
    QCOMPARE(edit(&window, "EdtNome")->text(), u"BANCO ARRECADADOR"_s);
    QCOMPARE(window.recordState(), State::RecordLoaded);

    // A new desk comes after the highest code of any kind.
    press(&window, "BtnCancelar");
    // Entering an empty code after Cancel starts a new record, whose code is assigned only when it
    // is saved.
    typeAndEnter(edit(&window, "EdtCodigo"), QString());
    QTest::keyClicks(edit(&window, "EdtNome"), u"caixa 04"_s);
    press(&window, "BtnGravar");
    // 11 is one more than 10, the code of the 'L' row, even though that row is neither a desk nor
    // a bank.
    QCOMPARE(edit(&window, "EdtCodigo")->text(), u"11"_s);
    const auto row = data.db().queryOne(u"SELECT * FROM bancos WHERE bco_codigo = 11"_s);
    QVERIFY(row);
    QCOMPARE(row->toString(u"bco_tipo"), u"P"_s);
    // A new desk is saved with bco_extra1 left NULL and bco_extra2 set to 0.
    QVERIFY(row->isNull(u"bco_extra1"));
    QCOMPARE(row->toInt(u"bco_extra2"), 0);
    QVERIFY(!row->isNull(u"bco_sigla")); // an empty short name is stored as an empty text
    QCOMPARE(row->toString(u"bco_sigla"), QString());
    QVERIFY(messages.boxes().isEmpty());
}

// criterion 0 searches by code and 1 by name; codes holds the expected grid column joined with
// commas, and an empty value means nothing is listed.
void TstCadCaixas::otherKindsNeverListed_data()
{
    QTest::addColumn<int>("criterion");
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("codes");
    QTest::newRow("every code") << 0 << QString() << u"1,2,3"_s;
    QTest::newRow("the bank's code") << 0 << u"4"_s << QString();
    QTest::newRow("every name") << 1 << QString() << u"1,2,3"_s;
    QTest::newRow("the bank's name") << 1 << u"banco"_s << QString();
    // A 300-character keyword must still list nothing and show the usual message, rather than
    // cause an error.
    QTest::newRow("a name longer than the column") << 1 << QString(300, u'x') << QString();
}

void TstCadCaixas::otherKindsNeverListed()
{
    QFETCH(int, criterion);
    QFETCH(QString, keyword);
    QFETCH(QString, codes);
    TestDatabase data(TestDatabase::Content::Demo);
    TfrmCadCaixas window(data.db());
    QVERIFY(openWindow(window));
    showSearchPage(window);
    ScriptedMessages messages;

    search(&window, criterion, 1, keyword);

    QCOMPARE(gridColumn(child<QTableView>(&window, "DBGrid1"), 0), codes);
    // Only an empty result produces the "Nenhum registro encontrado." message; a non-empty result
    // shows no box.
    QCOMPARE(messages.texts(),
             codes.isEmpty() ? QStringList{u"Nenhum registro encontrado."_s} : QStringList{});
}

void TstCadCaixas::firstRecordGetsCodeOne_data()
{
    QTest::addColumn<bool>("operators");
    QTest::addColumn<QString>("shortField");
    QTest::addColumn<QString>("query");
    QTest::newRow("cash desk") << false << u"EdtSigla"_s
                               << u"SELECT bco_nome nome, bco_sigla curto FROM bancos WHERE bco_codigo = 1"_s;
    QTest::newRow("operator")
        << true << u"EdtApelido"_s
        << u"SELECT ope_nome nome, ope_apelido curto FROM operadores WHERE ope_codigo = 1"_s;
}

// On an empty table, a typed code of 8 is replaced by 1 when saving, and the name and short name
// are stored upper-cased ("jose" becomes "JOSE").
void TstCadCaixas::firstRecordGetsCodeOne()
{
    QFETCH(bool, operators);
    QFETCH(QString, shortField);
    QFETCH(QString, query);
    TestDatabase data(TestDatabase::Content::Schema);
    std::unique_ptr<TfrmCadPadrao> window;
    if (operators)
        window = std::make_unique<TfrmCadOperadores>(data.db());
    else
        window = std::make_unique<TfrmCadCaixas>(data.db());
    QVERIFY(openWindow(*window));
    ScriptedMessages messages;

    typeAndEnter(edit(window.get(), "EdtCodigo"), u"8"_s);
    QTest::keyClicks(edit(window.get(), "EdtNome"), u"jose"_s);
    // edit() takes a const char* object name, so the QString field name is converted to Latin-1
    // first.
    QTest::keyClicks(edit(window.get(), shortField.toLatin1().constData()), u"jj"_s);
    press(window.get(), "BtnGravar");

    QCOMPARE(edit(window.get(), "EdtCodigo")->text(), u"1"_s);
    const auto row = data.db().queryOne(query);
    QVERIFY(row);
    QCOMPARE(row->toString(u"nome"), u"JOSE"_s);
    QCOMPARE(row->toString(u"curto"), u"JJ"_s);
    QVERIFY(messages.boxes().isEmpty());
}

void TstCadCaixas::operatorDeleteErrorBox()
{
    TestDatabase data(TestDatabase::Content::Demo);
    // The trigger raises an exception on every operator delete, so the window's delete is bound to
    // fail.
    data.db().exec(u"CREATE EXCEPTION ex_operador_com_lotes 'O operador tem lotes.'"_s);
    data.db().exec(u"CREATE TRIGGER tg_operador_com_lotes FOR operadores BEFORE DELETE AS BEGIN "
                   "EXCEPTION ex_operador_com_lotes; END"_s);
    QString serverText;
    // The server's text is captured from a direct delete so the error box text can be compared
    // exactly, whatever wording the server adds.
    try {
        data.db().exec(u"DELETE FROM operadores WHERE ope_codigo = 1"_s);
    } catch (const DatabaseError& error) {
        serverText = error.serverText();
    }
    QVERIFY(serverText.contains(u"O operador tem lotes."_s));
    // The failed delete is rolled back before the window opens.
    data.db().rollback();

    TfrmCadOperadores window(data.db());
    QVERIFY(openWindow(window));
    typeAndEnter(edit(&window, "EdtCodigo"), u"1"_s);
    ScriptedMessages messages;
    // The queued Yes answers the delete confirmation, so two boxes are expected: the confirmation
    // and then the error.
    messages.queueAnswer(MsgButton::Yes);

    press(&window, "BtnExcluir");

    QCOMPARE(messages.boxes().size(), 2);
    const ScriptedMessages::Box& box = messages.boxes().last();
    QCOMPARE(box.title, u"Erro na exclusão"_s);
    QCOMPARE(box.icon, MsgIcon::Error);
    // The parts of the error text are separated with carriage returns, and the server's own text
    // comes last.
    QCOMPARE(box.text, u"Não foi possível excluir o registro.\r\rOcorreu o seguinte erro: \r"_s + serverText);
    QCOMPARE(edit(&window, "EdtCodigo")->text(), u"1"_s);
    QCOMPARE(edit(&window, "EdtNome")->text(), u"MARIA APARECIDA SOUZA"_s);
    // After the failure the record stays loaded with its fields intact, focus returns to
    // BtnExcluir, and all 3 operators remain.
    QCOMPARE(window.recordState(), State::RecordLoaded);
    QCOMPARE(QApplication::focusWidget(), button(&window, "BtnExcluir"));
    QCOMPARE(data.db().query(u"SELECT * FROM operadores"_s).size(), 3);
}

void TstCadCaixas::operatorWindow()
{
    TestDatabase data(TestDatabase::Content::Demo);
    TfrmCadOperadores window(data.db());
    QVERIFY(openWindow(window));
    QCOMPARE(window.windowTitle(), u"ORV - Cadastro [Operadores]"_s);
    QCOMPARE(window.height(), 198);
    showSearchPage(window);
    QCOMPARE(window.height(), 395);
    QCOMPARE(button(&window, "BtnPesquisar")->toolTip(), u"Efetuar pesquisa"_s);
    QVERIFY(!button(&window, "BtnProximo")->isVisibleTo(&window));

    ScriptedMessages messages;
    search(&window, 1, 1, u"ar"_s);
    // Column 2 holds the nickname; the two operators whose names contain "AR" are listed, and the
    // first listed one is loaded into the fields.
    QCOMPARE(gridColumn(child<QTableView>(&window, "DBGrid1"), 2), u"ZÉ CARLOS,MARIA"_s);
    QCOMPARE(edit(&window, "EdtApelido")->text(), u"ZÉ CARLOS"_s);
}

// No foreign key guards the batches: a desk or operator that a batch names is refused before the delete, so
// the batch's receipts stay in the reports; one that no batch names can still be deleted.
void TstCadCaixas::deleteOfADeskOrOperatorWithBatches_data()
{
    QTest::addColumn<bool>("desk");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("refusal"); // empty: deleted
    QTest::addColumn<QString>("title");
    const QString desk = u"Não é possível excluir este caixa.\r\rExistem lotes de lançamentos registrados "
                         "para ele."_s;
    const QString op = u"Não é possível excluir este operador.\r\rExistem lotes de lançamentos registrados "
                       "para ele."_s;
    // The desk refusal and the operator refusal use different box titles.
    QTest::newRow("desk with a batch") << true << u"2"_s << desk << u"Orvalis"_s;
    QTest::newRow("desk without") << true << u"3"_s << QString() << QString();
    QTest::newRow("operator with a batch") << false << u"3"_s << op << u"Erro na exclusão"_s;
    QTest::newRow("operator without") << false << u"2"_s << QString() << QString();
}

void TstCadCaixas::deleteOfADeskOrOperatorWithBatches()
{
    QFETCH(bool, desk);
    QFETCH(QString, code);
    QFETCH(QString, refusal);
    QFETCH(QString, title);
    TestDatabase data(TestDatabase::Content::Demo);
    // Desk 2 and operator 3 worked one batch.
    data.db().exec(u"INSERT INTO caixa_lotes VALUES (2, 3, '2026-03-10', '08:00:00', 'F', null, null, null)"_s);
    std::unique_ptr<TfrmCadPadrao> window;
    if (desk)
        window = std::make_unique<TfrmCadCaixas>(data.db());
    else
        window = std::make_unique<TfrmCadOperadores>(data.db());
    QVERIFY(openWindow(*window));
    typeAndEnter(edit(window.get(), "EdtCodigo"), code);
    ScriptedMessages messages;
    messages.queueAnswer(MsgButton::Yes);

    press(window.get(), "BtnExcluir");

    const QString sql = desk ? u"SELECT 1 AS n FROM bancos WHERE bco_codigo = :p_codigo"_s
                             : u"SELECT 1 AS n FROM operadores WHERE ope_codigo = :p_codigo"_s;
    // The row still exists exactly when the delete was refused.
    QCOMPARE(data.db().queryOne(sql, {{"p_codigo", code.toInt()}}).has_value(), !refusal.isEmpty());
    if (refusal.isEmpty()) {
        // A permitted delete shows only the confirmation box and leaves the window ready for a new
        // record.
        QCOMPARE(messages.boxes().size(), 1);
        QCOMPARE(window->recordState(), State::NewRecord);
        return;
    }
    QCOMPARE(messages.texts().last(), refusal);
    QCOMPARE(messages.boxes().last().icon, MsgIcon::Error);
    QCOMPARE(messages.boxes().last().title, title);
    QCOMPARE(edit(window.get(), "EdtCodigo")->text(), code);
    QCOMPARE(window->recordState(), State::RecordLoaded);
}

// ORV_REGISTER_TEST_MAIN supplies main for this test class; the moc include is needed because
// Q_OBJECT is declared in this .cpp file.
ORV_REGISTER_TEST_MAIN(TstCadCaixas)
#include "tst_cadcaixas.moc"
