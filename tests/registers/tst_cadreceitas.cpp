// What the revenue register adds to the register pattern.
#include "RegisterTesting.h"

#include "registers/UCadReceitas.h"

#include <QLabel>
#include <QTabWidget>

using namespace orv;
using namespace orv::test;
using namespace Qt::StringLiterals;

namespace {

using State = TfrmCadPadrao::RecordState;

// Object names of the seven linked-code fields, in the same order as the columns in storedLinks,
// so links() and storedLinks() can be compared position by position.
const char* const linkedCodes[] = {"EdtMulta",  "EdtJuros",  "EdtCorrecao", "EdtDesconto",
                                   "EdtExtra1", "EdtExtra2", "EdtExtra3"};

// The revenue register over a fresh demo database (17 revenues, codes 1 to 16 and 20), shown and active.
struct Revenues
{
    // The database is built before the window for the same member-order reason as in the cash-desk
    // tests.
    Revenues() : data(TestDatabase::Content::Demo), window(data.db()) {}
    bool open()
    {
        window.show();
        return QTest::qWaitForWindowActive(&window);
    }
    QLineEdit* field(const char* name) const { return edit(&window, name); }
    QLineEdit* codigo() const { return field("EdtCodigo"); }
    QLineEdit* descricao() const { return field("EdtDescricao"); }
    QComboBox* combo(const char* name) const { return child<QComboBox>(&window, name); }
    QTableView* grid() const { return child<QTableView>(&window, "DBGrid1"); }
    bool enabled(const char* name) const { return button(&window, name)->isEnabled(); }
    // The seven linked codes as the fields show them, joined by commas.
    QString links() const
    {
        QStringList values;
        for (const char* name : linkedCodes)
            values << field(name)->text();
        return values.join(u',');
    }
    // A new revenue typed under `code`: the lookup runs, the description is typed and left with Enter.
    void typeNew(const QString& code, const QString& description)
    {
        typeAndEnter(codigo(), code);
        typeAndEnter(descricao(), description);
    }
    // Empty when no revenue has that code, which lets the tests check deletes and refused inserts.
    std::optional<Row> stored(int code)
    {
        return data.db().queryOne(u"SELECT * FROM caixa_receitas WHERE cr_cod = :c"_s, {{"c", code}});
    }
    // The demo content holds 17 revenues, the count the tests expect when nothing was written.
    int count() { return int(data.db().queryOne(u"SELECT COUNT(*) n FROM caixa_receitas"_s)->toInt(u"n")); }
    void showSearchPage() { child<QTabWidget>(&window, "PageControl")->setCurrentIndex(1); }
    void searchByType(int option)
    {
        combo("CbboxPesquisarPor")->setCurrentIndex(1);
        combo("CbboxPesqTipo")->setCurrentIndex(option);
        press(&window, "BtnPesquisar");
    }

    TestDatabase data;
    TfrmCadReceitas window;
};

// Reads the seven linked-code columns in the order links() uses.
QString storedLinks(const Row& row)
{
    QStringList values;
    for (const char* column :
         {"cr_multa", "cr_juros", "cr_correcao", "cr_desconto", "cr_extra", "cr_extra2", "cr_extra3"})
        values << row.toString(QString::fromLatin1(column));
    return values.join(u',');
}

// The seven values 3 to 9 follow the table's column order, which differs from the order links()
// uses, so they read back as 3,4,5,9,6,7,8.
void addLinkedRevenue(Database& db)
{
    db.exec(
        u"INSERT INTO caixa_receitas VALUES (40, 'TAXA VINCULADA', 'TVIN', 3, 4, 5, 6, 7, 8, 9, 'S', 'F')"_s);
}

} // namespace

class TstCadReceitas : public QObject
{
    Q_OBJECT

private slots:
    void askToRegisterTheTypedCode_data();
    void askToRegisterTheTypedCode();
    void existingCodeWithoutEnteringTheDescription();
    void emptyCodeNumbersAndControleIsStored_data();
    void emptyCodeNumbersAndControleIsStored();
    void controleTakesOnlyACF();
    void validationOrder_data();
    void validationOrder();
    void leavingTheDescription_data();
    void leavingTheDescription();
    void searchByType_data();
    void searchByType();
    void criterionSwapsTheOptions();
    void browsingAfterSearch();
    void failedDelete_data();
    void failedDelete();
    void deleteOfARevenueInUse_data();
    void deleteOfARevenueInUse();
};

// Per row: the answer given when Gravar asks about the typed code.
void TstCadReceitas::askToRegisterTheTypedCode_data()
{
    QTest::addColumn<MsgButton>("answer");
    QTest::newRow("Sim inserts under the typed code") << MsgButton::Yes;
    QTest::newRow("Não empties every field") << MsgButton::No;
}

void TstCadReceitas::askToRegisterTheTypedCode()
{
    QFETCH(MsgButton, answer);
    Revenues r;
    QVERIFY(r.open());
    r.typeNew(u"30"_s, u"taxa nova"_s);
    QTest::keyClicks(r.field("EdtSigla"), u"txn"_s);
    // Only Multa (3) and Extra3 (9) are typed; the other linked codes keep 0, so the stored links
    // read "3,0,0,0,0,0,9".
    typeAndEnter(r.field("EdtMulta"), u"3"_s);
    typeAndEnter(r.field("EdtExtra3"), u"9"_s);
    // Tipo index 1 is stored as 'S'; the default shown after clearing is E-ENTRADA.
    r.combo("CbBoxTipo")->setCurrentIndex(1);
    QTest::keyClicks(r.field("EdtControle"), u"f"_s);
    ScriptedMessages messages;
    messages.queueAnswer(answer);

    press(&r.window, "BtnGravar");

    // A typed, unregistered code is confirmed by a question that names it (30) before the insert.
    QCOMPARE(messages.texts(), QStringList{u"Deseja cadastrar a receita com o código 30 ?"_s});
    QCOMPARE(messages.boxes().first().icon, MsgIcon::Question);
    // In both rows the focus ends on the code field.
    QCOMPARE(QApplication::focusWidget(), r.codigo());
    const std::optional<Row> row = r.stored(30);
    if (answer == MsgButton::Yes) {
        QVERIFY(row);
        QCOMPARE(row->toString(u"cr_nome"), u"TAXA NOVA"_s);
        QCOMPARE(row->toString(u"cr_sigla"), u"TXN"_s);
        QCOMPARE(storedLinks(*row), u"3,0,0,0,0,0,9"_s);
        QCOMPARE(row->toString(u"cr_tipo"), u"S"_s);
        QCOMPARE(row->toString(u"cr_contr"), u"F"_s);
        QCOMPARE(r.codigo()->text(), u"30"_s);
        QCOMPARE(r.window.recordState(), State::RecordLoaded);
    } else {
        QVERIFY(!row);
        QCOMPARE(r.count(), 17);
        QCOMPARE(r.codigo()->text(), QString());
        QCOMPARE(r.descricao()->text(), QString());
        QCOMPARE(r.field("EdtSigla")->text(), QString());
        QCOMPARE(r.links(), u"0,0,0,0,0,0,0"_s);
        QCOMPARE(r.combo("CbBoxTipo")->currentText(), u"E-ENTRADA"_s);
        QCOMPARE(r.field("EdtControle")->text(), QString());
        QCOMPARE(r.window.recordState(), State::NewRecord);
    }
}

// The code is changed after the lookup ran, so Gravar meets a stored revenue: nothing is written, and the
// window shows that revenue rather than passing the typed fields off as stored.
void TstCadReceitas::existingCodeWithoutEnteringTheDescription()
{
    Revenues r;
    QVERIFY(r.open());
    r.typeNew(u"30"_s, u"taxa nova"_s);
    // The 30 is replaced by 2 without Enter, so no lookup runs before Gravar.
    QTest::mouseClick(r.codigo(), Qt::LeftButton);
    r.codigo()->selectAll();
    QTest::keyClicks(r.codigo(), u"2"_s);
    ScriptedMessages messages;

    press(&r.window, "BtnGravar");

    // Gravar writes nothing and asks nothing. The window now shows revenue 2 as loaded, with its
    // stored links 3,4,5,16,0,0,0.
    QVERIFY(messages.boxes().isEmpty());
    QCOMPARE(r.count(), 17);
    QCOMPARE(r.stored(2)->toString(u"cr_nome"), u"IPTU"_s);
    QCOMPARE(r.window.recordState(), State::RecordLoaded);
    QVERIFY(!r.enabled("BtnGravar") && r.enabled("BtnAlterar") && r.enabled("BtnExcluir"));
    QCOMPARE(r.codigo()->text(), u"2"_s);
    QCOMPARE(r.descricao()->text(), u"IPTU"_s);
    QCOMPARE(r.links(), u"3,4,5,16,0,0,0"_s);
}

// Per row: whether the table is emptied first, the Controle typed, the code expected, and the
// Controle value expected in the table.
void TstCadReceitas::emptyCodeNumbersAndControleIsStored_data()
{
    QTest::addColumn<bool>("emptyTable");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("code");
    QTest::addColumn<QVariant>("stored");
    // The highest demo code is 20, so an empty code is numbered 21. A null QVariant means a NULL
    // column.
    QTest::newRow("highest plus one, empty Controle stored as NULL")
        << false << QString() << 21 << QVariant();
    QTest::newRow("highest plus one, a letter typed lower case") << false << u"a"_s << 21 << QVariant(u"A"_s);
    // With no rows the numbering starts at 1. The typed "c" is stored as "C".
    QTest::newRow("empty table starts at 1") << true << u"c"_s << 1 << QVariant(u"C"_s);
}

void TstCadReceitas::emptyCodeNumbersAndControleIsStored()
{
    QFETCH(bool, emptyTable);
    QFETCH(QString, typed);
    QFETCH(int, code);
    QFETCH(QVariant, stored);
    Revenues r;
    if (emptyTable)
        r.data.db().exec(u"DELETE FROM caixa_receitas"_s);
    QVERIFY(r.open());
    // An empty code skips the question that a typed code raises, so no box is expected.
    r.typeNew(QString(), u"taxa nova"_s);
    QTest::keyClicks(r.field("EdtControle"), typed);
    ScriptedMessages messages;

    press(&r.window, "BtnGravar");

    QVERIFY(messages.boxes().isEmpty());
    QCOMPARE(r.codigo()->text(), QString::number(code));
    QCOMPARE(r.window.recordState(), State::RecordLoaded);
    const auto row =
        r.data.db().queryOne(u"SELECT cr_contr FROM caixa_receitas WHERE cr_cod = :c"_s, {{"c", code}});
    QVERIFY(row);
    // A NULL column and a null QVariant both turn into an empty string, so the isNull check is
    // what tells NULL apart from "".
    QCOMPARE(row->isNull(u"cr_contr"), stored.isNull());
    QCOMPARE(row->toString(u"cr_contr"), stored.toString());

    // Cancelar and a fresh lookup of the new code show that the stored Controle (empty for NULL)
    // is read back into the field.
    press(&r.window, "BtnCancelar");
    typeAndEnter(r.codigo(), QString::number(code));
    QCOMPARE(r.descricao()->text(), u"TAXA NOVA"_s);
    QCOMPARE(r.field("EdtControle")->text(), stored.toString());
}

void TstCadReceitas::controleTakesOnlyACF()
{
    Revenues r;
    QVERIFY(r.open());
    QLineEdit* controle = r.field("EdtControle");
    QString accepted;
    // Each of the 52 letters is typed alone into an emptied field. Only a, c and f are accepted,
    // in either case, and each is shown upper-case, giving "AACCFF".
    for (char16_t letter = u'a'; letter <= u'z'; ++letter) {
        for (const QChar typed : {QChar(letter), QChar(letter).toUpper()}) {
            controle->clear();
            QTest::keyClicks(controle, QString(typed));
            accepted += controle->text();
        }
    }
    QCOMPARE(accepted, u"AACCFF"_s);

    QTest::keyClicks(controle, u"fa"_s); // one letter at most
    QCOMPARE(controle->text(), u"F"_s);
    // Backspace removes the single letter, leaving the field empty.
    QTest::keyClick(controle, Qt::Key_Backspace);
    QCOMPARE(controle->text(), QString());
}

// Per row: the button pressed, the fields emptied, the field expected to get the focus, and the
// error expected.
void TstCadReceitas::validationOrder_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("emptied");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("message");
    // Shared start of the six linked-code messages.
    const QString links = u"É necessário informar o código da receita para "_s;
    // The fields are emptied in the reverse of the order they are checked in. The message must
    // therefore come from the first field in check order: the description before any code, Multa
    // before Extra3.
    QTest::newRow("description before every code")
        << u"BtnGravar"_s << QStringList{u"EdtExtra3"_s, u"EdtMulta"_s, u"EdtDescricao"_s}
        << u"EdtDescricao"_s << u"É necessário informar a descrição da receita."_s;
    QTest::newRow("Multa before Extra3") << u"BtnGravar"_s << QStringList{u"EdtExtra3"_s, u"EdtMulta"_s}
                                         << u"EdtMulta"_s << links + u"a multa."_s;
    QTest::newRow("Juros") << u"BtnGravar"_s << QStringList{u"EdtJuros"_s} << u"EdtJuros"_s
                           << links + u"os juros."_s;
    QTest::newRow("Correção before Desc.")
        << u"BtnGravar"_s << QStringList{u"EdtDesconto"_s, u"EdtCorrecao"_s} << u"EdtCorrecao"_s
        << links + u"a correção monetária."_s;
    QTest::newRow("Desc. before Extra1") << u"BtnGravar"_s << QStringList{u"EdtExtra1"_s, u"EdtDesconto"_s}
                                         << u"EdtDesconto"_s << links + u"o desconto."_s;
    QTest::newRow("Extra1") << u"BtnGravar"_s << QStringList{u"EdtExtra1"_s} << u"EdtExtra1"_s
                            << links + u"o valor extra1."_s;
    QTest::newRow("Extra2") << u"BtnGravar"_s << QStringList{u"EdtExtra2"_s} << u"EdtExtra2"_s
                            << links + u"o valor extra2."_s;
    // On Alterar the check runs after the confirmation, so a Yes is queued and two boxes are
    // expected.
    QTest::newRow("Extra3 on Alterar")
        << u"BtnAlterar"_s << QStringList{u"EdtExtra3"_s} << u"EdtExtra3"_s << links + u"o valor extra3."_s;
    QTest::newRow("description on Alterar")
        << u"BtnAlterar"_s << QStringList{u"EdtDescricao"_s} << u"EdtDescricao"_s
        << u"É necessário informar a descrição da receita."_s;
}

void TstCadReceitas::validationOrder()
{
    QFETCH(QString, action);
    QFETCH(QStringList, emptied);
    QFETCH(QString, focus);
    QFETCH(QString, message);
    Revenues r;
    QVERIFY(r.open());
    const bool change = action == u"BtnAlterar";
    if (change)
        typeAndEnter(r.codigo(), u"2"_s);
    else
        r.typeNew(u"30"_s, u"taxa nova"_s);
    for (const QString& name : emptied) {
        QLineEdit* field = r.field(name.toLatin1().constData());
        field->setFocus();
        field->clear();
    }
    ScriptedMessages messages;
    if (change)
        messages.queueAnswer(MsgButton::Yes);

    press(&r.window, action.toLatin1().constData());

    QCOMPARE(messages.texts().last(), message);
    // Gravar shows only the error; Alterar shows the question and then the error.
    QCOMPARE(messages.boxes().size(), change ? 2 : 1);
    QCOMPARE(messages.boxes().last().icon, MsgIcon::Error);
    QCOMPARE(QApplication::focusWidget(), r.field(focus.toLatin1().constData()));
    // The refusal leaves the table as it was: 17 rows and revenue 2 with its name and links.
    QCOMPARE(r.count(), 17);
    QCOMPARE(r.stored(2)->toString(u"cr_nome"), u"IPTU"_s);
    QCOMPARE(storedLinks(*r.stored(2)), u"3,4,5,16,0,0,0"_s);
}

// A stored revenue keeps its linked codes however the description is left: moving through the form never
// changes what Alterar stores.
void TstCadReceitas::leavingTheDescription_data()
{
    // Per row: how the description is left, the links then shown, and the links then stored.
    QTest::addColumn<QString>("leaveFor");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("stored");
    QTest::newRow("Enter to the next field") << u"enter"_s << u"3,4,5,9,6,7,8"_s << u"3,4,5,9,6,7,8"_s;
    QTest::newRow("a click on Alterar") << u"alterar"_s << u"3,4,5,9,6,7,8"_s << u"3,4,5,9,6,7,8"_s;
}

void TstCadReceitas::leavingTheDescription()
{
    QFETCH(QString, leaveFor);
    QFETCH(QString, shown);
    QFETCH(QString, stored);
    Revenues r;
    addLinkedRevenue(r.data.db());
    QVERIFY(r.open());
    typeAndEnter(r.codigo(), u"40"_s);
    // The links display in links() order, as worked out for addLinkedRevenue.
    QCOMPARE(r.links(), u"3,4,5,9,6,7,8"_s);
    QTest::keyClick(r.descricao(), Qt::Key_End);
    // End followed by "S" appends to the name: TAXA VINCULADA becomes TAXA VINCULADAS.
    QTest::keyClicks(r.descricao(), u"S"_s);
    ScriptedMessages messages;
    messages.queueAnswer(MsgButton::Yes);

    if (leaveFor == u"enter")
        QTest::keyClick(r.descricao(), Qt::Key_Return);
    // Enter moves the focus out of the description; in the other row the focus is still there when
    // Alterar is pressed.
    QCOMPARE(QApplication::focusWidget() == r.descricao(), leaveFor != u"enter");
    press(&r.window, "BtnAlterar");

    QCOMPARE(messages.texts().last(), u"Alterações efetuadas com sucesso!"_s);
    QCOMPARE(messages.boxes().last().icon, MsgIcon::Information);
    QCOMPARE(r.links(), shown);
    QCOMPARE(storedLinks(*r.stored(40)), stored);
    QCOMPARE(r.stored(40)->toString(u"cr_nome"), u"TAXA VINCULADAS"_s);
    // After a successful Alterar the focus is back on the code.
    QCOMPARE(QApplication::focusWidget(), r.codigo());
}

// Per row: the type option, the codes listed by code, and the codes after a click on the second
// column's title.
void TstCadReceitas::searchByType_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("codes");
    QTest::addColumn<QString>("byDescription"); // after a click on the "Descrição" title
    // The 13 Entrada and 4 Saída codes together make up all 17 demo revenues.
    QTest::newRow("Entrada") << 0 << u"1,2,3,4,5,6,7,8,9,11,12,13,20"_s << u"5,11,12,13,2,6,7,4,3,1,9,8,20"_s;
    QTest::newRow("Saída") << 1 << u"10,14,15,16"_s << u"16,14,15,10"_s;
    const QString all = u"1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,20"_s;
    QTest::newRow("Todos, not reordered by a title") << 2 << all << all;
}

void TstCadReceitas::searchByType()
{
    QFETCH(int, option);
    QFETCH(QString, codes);
    QFETCH(QString, byDescription);
    Revenues r;
    QVERIFY(r.open());
    r.showSearchPage();
    ScriptedMessages messages;

    r.searchByType(option);
    QCOMPARE(gridColumn(r.grid(), 0), codes);
    // The record fields follow the first grid row, for example code 10 for Saída.
    QCOMPARE(r.codigo()->text(), codes.section(u',', 0, 0));
    QCOMPARE(r.window.recordState(), State::RecordLoaded);

    clickTitle(r.grid(), 1);
    QCOMPARE(gridColumn(r.grid(), 0), byDescription);
    QVERIFY(messages.boxes().isEmpty());
}

// The type criterion shows the type combo and disables the keyword. The description criterion
// shows the description combo and enables the keyword.
void TstCadReceitas::criterionSwapsTheOptions()
{
    Revenues r;
    QVERIFY(r.open());
    r.showSearchPage();
    QComboBox* criterion = r.combo("CbboxPesquisarPor");
    QComboBox* description = r.combo("CbboxPesqDescricao");
    QComboBox* type = r.combo("CbboxPesqTipo");
    QLineEdit* keyword = r.field("EdtPalavraChave");
    auto swapped = [&](bool byType) {
        return type->isVisible() == byType && description->isVisible() == !byType &&
               keyword->isEnabled() == !byType;
    };
    QCOMPARE(criterion->currentText(), u"Descrição"_s);
    QCOMPARE(type->currentText(), u"Todos"_s);
    QCOMPARE(child<QLabel>(&r.window, "LblPalavra")->text(), u"Descrição:"_s);
    QVERIFY(swapped(false));
    QTest::keyClicks(keyword, u"taxa"_s);
    // Typed letters are shown upper-case.
    QCOMPARE(keyword->text(), u"TAXA"_s);

    criterion->setCurrentIndex(1);
    QVERIFY(swapped(true));
    // Switching to the type criterion empties the keyword.
    QCOMPARE(keyword->text(), QString());

    criterion->setCurrentIndex(0);
    QVERIFY(swapped(false));
    description->setCurrentIndex(1);
    QTest::keyClicks(keyword, u"de mora"_s);
    press(&r.window, "BtnPesquisar");
    // With description option 1 and "de mora", only revenues 4 and 3 are listed, in that order.
    QCOMPARE(gridColumn(r.grid(), 0), u"4,3"_s);
}

void TstCadReceitas::browsingAfterSearch()
{
    Revenues r;
    QVERIFY(r.open());
    r.showSearchPage();
    auto expect = [&](const QString& code, bool back, bool forward) {
        return r.codigo()->text() == code && r.enabled("BtnAnterior") == back &&
               r.enabled("BtnProximo") == forward;
    };
    QVERIFY(expect(QString(), false, false));

    r.searchByType(1); // 10, 14, 15, 16
    QVERIFY(expect(u"10"_s, false, true));
    r.window.BtnProximoClick();
    QVERIFY(expect(u"14"_s, true, true));
    r.window.BtnProximoClick();
    r.window.BtnProximoClick();
    // Two presses reach 16, the last row. Próximo stays enabled until a further press finds the
    // end.
    QVERIFY(expect(u"16"_s, true, true));
    r.window.BtnProximoClick();
    QVERIFY(expect(u"16"_s, true, false));
    r.window.BtnAnteriorClick();
    QVERIFY(expect(u"15"_s, true, true));
    // Each step loads the row's fields too; revenue 15 shows its description.
    QCOMPARE(r.descricao()->text(), u"RETIRADA PARA TESOURARIA"_s);

    // Entering the description looks the code up, which stops browsing even with an empty code.
    r.window.BtnCancelarClick();
    QVERIFY(expect(QString(), true, true));
    typeAndEnter(r.codigo(), QString());
    // The empty lookup disables both browsing buttons.
    QVERIFY(expect(QString(), false, false));
}

// Per row: a statement that makes the delete of revenue 20 fail, either at the delete itself or at
// commit once 20 is missing.
void TstCadReceitas::failedDelete_data()
{
    QTest::addColumn<QString>("refusal");
    QTest::newRow("a trigger refuses the delete")
        << u"CREATE TRIGGER tg_receitas_fixas FOR caixa_receitas BEFORE DELETE AS BEGIN "
           "EXCEPTION ex_recusa; END"_s;
    QTest::newRow("the commit is refused")
        << u"CREATE TRIGGER tg_commit_recusado ON TRANSACTION COMMIT AS BEGIN IF (NOT EXISTS(SELECT 1 "
           "FROM caixa_receitas WHERE cr_cod = 20)) THEN EXCEPTION ex_recusa; END"_s;
}

void TstCadReceitas::failedDelete()
{
    QFETCH(QString, refusal);
    Revenues r;
    // The exception is created first because both triggers raise it.
    r.data.db().exec(u"CREATE EXCEPTION ex_recusa 'recusado'"_s);
    r.data.db().exec(refusal);
    QVERIFY(r.open());
    typeAndEnter(r.codigo(), u"20"_s);
    ScriptedMessages messages;
    messages.queueAnswer(MsgButton::Yes);

    press(&r.window, "BtnExcluir");

    // Both refusals give the same error, and the window keeps revenue 20 loaded with the focus on
    // its code.
    QCOMPARE(messages.texts(), (QStringList{u"Deseja realmente excluir este registro?"_s,
                                            u"Não foi possível excluir esta receita."_s}));
    QCOMPARE(messages.boxes().last().icon, MsgIcon::Error);
    QCOMPARE(QApplication::focusWidget(), r.codigo());
    QCOMPARE(r.codigo()->text(), u"20"_s);
    QCOMPARE(r.descricao()->text(), u"TAXAS DE PROTOCOLO"_s);
    QCOMPARE(r.window.recordState(), State::RecordLoaded);
    r.data.db().commit(); // nothing of the refused delete is left to be committed
    // After the extra commit revenue 20 is still there and the count is 17.
    QVERIFY(r.stored(20));
    QCOMPARE(r.count(), 17);
}

// The tables keep no foreign keys: a revenue that a receipt or a tax-code link still names is refused
// before the delete, so no receipt drops out of the reports; a revenue nothing names goes.
void TstCadReceitas::deleteOfARevenueInUse_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("receiptRevenue"); // empty: no receipt
    QTest::addColumn<QString>("refusal");        // empty: deleted
    // Revenue 2 needs no receipt to be refused; the demo content already links it to a tax code.
    QTest::newRow("linked to a tax code") << u"2"_s << QString()
                                          << u"Não é possível excluir esta receita.\r\rExistem tributos de código de "
                                             "barras vinculados a ela (Configurações - Alterar vinculação de "
                                             "receitas com código de barras)."_s;
    QTest::newRow("named by a receipt") << u"20"_s << u"20"_s
                                        << u"Não é possível excluir esta receita.\r\rExistem lançamentos "
                                           "registrados nela."_s;
    // The receipt names revenue 3, not 20, so revenue 20 is deleted.
    QTest::newRow("named by nothing") << u"20"_s << u"3"_s << QString();
}

void TstCadReceitas::deleteOfARevenueInUse()
{
    QFETCH(QString, code);
    QFETCH(QString, receiptRevenue);
    QFETCH(QString, refusal);
    Revenues r;
    // A receipt row that names the given revenue. The other columns carry fixed values.
    if (!receiptRevenue.isEmpty())
        r.data.db().exec(u"INSERT INTO caixa_lancamentos (cla_caixa, cla_operador, cla_data, cla_sequencia, "
                         "cla_receita, cla_operacao, cla_movimento, cla_valor, cla_vr_corr, cla_vr_multa, "
                         "cla_vr_juros, cla_vr_total) VALUES (1, 1, '2026-03-10', 1, :p_receita, 'CB', 'N', 10, "
                         "0, 0, 0, 10)"_s,
                         {{"p_receita", receiptRevenue.toInt()}});
    QVERIFY(r.open());
    typeAndEnter(r.codigo(), code);
    ScriptedMessages messages;
    messages.queueAnswer(MsgButton::Yes);

    press(&r.window, "BtnExcluir");

    // The revenue is still stored exactly when a refusal is expected.
    QCOMPARE(r.stored(code.toInt()).has_value(), !refusal.isEmpty());
    if (refusal.isEmpty()) {
        // A deleted revenue shows only the confirmation and leaves a new record.
        QCOMPARE(messages.texts().size(), 1);
        QCOMPARE(r.window.recordState(), State::NewRecord);
        return;
    }
    // The refusal text separates its two parts with "\r\r", and the revenue stays loaded under its
    // code.
    QCOMPARE(messages.texts().last(), refusal);
    QCOMPARE(messages.boxes().last().icon, MsgIcon::Error);
    QCOMPARE(r.codigo()->text(), code);
    QCOMPARE(r.window.recordState(), State::RecordLoaded);
}

// Expands to the test's main function for this class.
ORV_REGISTER_TEST_MAIN(TstCadReceitas)
#include "tst_cadreceitas.moc"
