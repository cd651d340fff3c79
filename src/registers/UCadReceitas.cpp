/*
 * Builds the revenue register on top of the TfrmCadPadrao template. The constructor lays out the
 * record page, then gives the template its lookup field, its five statements (read one, highest
 * code, insert, update, delete), the search options and the grid columns. The seven linked revenue
 * codes come from one table, and m_linkedCodes keeps them in that order, so layout, clearing,
 * showing, parameters and checks all walk them the same way. Insertion first looks the typed code
 * up in the table. The event filter catches the description's focus-out to preset the linked codes
 * of a new revenue.
 */
#include "registers/UCadReceitas.h"

#include "registers/RecordUse.h"

#include "ui/Edits.h"
#include "ui/Messages.h"
#include "ui/UiFuncoes.h"
#include "ui/Widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orv {

namespace {

// The linked revenue codes in tab order, which is also the order of their checks.
struct LinkedCodeDescription
{
    QStringView name;
    QStringView label;
    QStringView hint;
    QStringView column;
    // A plain C string, because Param and codeParam take their parameter names in that form in
    // this file.
    const char* param;
    QStringView missing;
};
// The order here sets the row of fields on the page, the entries of m_linkedCodes, the order of
// the checks in validate, and which codes count as the first five that descriptionLeft resets
// (Multa to Extra1).
constexpr LinkedCodeDescription linkedCodeDescriptions[] = {
    {u"EdtMulta", u"Multa", u"Código da receita para a multa", u"cr_multa", "p_multa",
     u"É necessário informar o código da receita para a multa."},
    {u"EdtJuros", u"Juros", u"Código da receita para os juros", u"cr_juros", "p_juros",
     u"É necessário informar o código da receita para os juros."},
    {u"EdtCorrecao", u"Correção", u"Código da receita para a correção monetária", u"cr_correcao",
     "p_correcao", u"É necessário informar o código da receita para a correção monetária."},
    {u"EdtDesconto", u"Desc.", u"Código da receita para o desconto", u"cr_desconto", "p_desconto",
     u"É necessário informar o código da receita para o desconto."},
    {u"EdtExtra1", u"Extra1", u"Código da receita para o valor extra1", u"cr_extra", "p_extra",
     u"É necessário informar o código da receita para o valor extra1."},
    {u"EdtExtra2", u"Extra2", u"Código da receita para o extra2", u"cr_extra2", "p_extra2",
     u"É necessário informar o código da receita para o valor extra2."},
    {u"EdtExtra3", u"Extra3", u"Código da receita para o valor extra3", u"cr_extra3", "p_extra3",
     u"É necessário informar o código da receita para o valor extra3."},
};
// Leaving a non-empty description resets the first five of them.
constexpr int codesResetByDescription = 5;

// Named here because insertRecord writes with it directly when a new code is typed. The VALUES
// list follows the table's column order, not the order of linkedCodeDescriptions: p_desconto comes
// after the extras.
const QString insertStatement =
    u"INSERT INTO caixa_receitas VALUES (:p_codigo, :p_nome, :p_sigla, :p_multa, :p_juros,\n"
    " :p_correcao, :p_extra, :p_extra2, :p_extra3, :p_desconto, :p_tipo, :p_contr)"_s;

// CbBoxTipo shows these as items 0 and 1; fieldParams stores item 0 as "E" and any other item as
// "S".
const QString typeIncome = u"E-ENTRADA"_s;
const QString typeOutflow = u"S-SAÍDA"_s;

// The items of `CbboxPesquisarPor` and of `CbboxPesqTipo`.
enum Criterion
{
    // The enumerators are compared with currentIndex(), so their values must stay equal to the
    // positions of the combo items that createSearchOptions adds.
    ByDescription,
    ByType
};
enum TypeOption
{
    Income,
    Outflow,
    AllTypes
};

// The average width plus 20% and 12 pixels for the frame. With an average of 7 px and 8 characters
// this gives 7*8*6/5 = 67 (integer division), plus 12, so 79 px.
int fieldWidth(const QWidget* widget, int characters)
{
    return widget->fontMetrics().averageCharWidth() * characters * 6 / 5 + 12;
}

} // namespace

TfrmCadReceitas::TfrmCadReceitas(Database& db, QWidget* parent) : TfrmCadPadrao(db, parent)
{
    setObjectName(u"frmCadReceitas"_s);
    setWindowTitle(u"ORV - Cadastro [Receitas]"_s);
    setWindowWidth(600);
    setPageHeights(234, 422);
    setChangedMessage(u"Alterações efetuadas com sucesso!"_s);

    // Must come before setLookupField and clearFields, because it creates EdtDescricao and the
    // linked-code edits that they use.
    createRecordPage();
    setLookupField(EdtDescricao);
    setRecordStatements({
        u"SELECT * FROM caixa_receitas WHERE cr_cod = :p_codigo"_s,
        u"SELECT MAX(cr_cod) AS maximo FROM caixa_receitas"_s,
        insertStatement,
        u"UPDATE caixa_receitas SET cr_nome = :p_nome, cr_sigla = :p_sigla, cr_multa = :p_multa, "
        "cr_juros = :p_juros,\n"
        "cr_correcao = :p_correcao, cr_extra = :p_extra, cr_extra2 = :p_extra2, cr_extra3 = :p_extra3,\n"
        "cr_desconto = :p_desconto, cr_tipo = :p_tipo, cr_contr = :p_contr WHERE cr_cod = :p_codigo"_s,
        u"DELETE FROM caixa_receitas WHERE cr_cod = :p_codigo"_s,
    });
    // Uses the template's CbboxOpcao, GbOpcao and search widgets, so the template must have built
    // them by now.
    createSearchOptions();
    GridColumn type = grid::text(u"CR_TIPO"_s, u"Tipo"_s, 4);
    type.alignment = Qt::AlignCenter;
    setGridColumns(
        {grid::integer(u"CR_COD"_s, u"Código"_s, 5), grid::text(u"CR_NOME"_s, u"Descrição"_s, 31),
         grid::text(u"CR_SIGLA"_s, u"Sigla"_s, 5), type, grid::integer(u"CR_MULTA"_s, u"Multa"_s, 5),
         grid::integer(u"CR_JUROS"_s, u"Juros"_s, 5), grid::integer(u"CR_CORRECAO"_s, u"Correção"_s, 7),
         grid::integer(u"CR_DESCONTO"_s, u"Desconto"_s, 7), grid::integer(u"CR_EXTRA"_s, u"Extra1"_s, 5),
         grid::integer(u"CR_EXTRA2"_s, u"Extra2"_s, 5), grid::integer(u"CR_EXTRA3"_s, u"Extra3"_s, 5),
         grid::text(u"CR_CONTR"_s, u"Controle"_s, 7)});
    // Starts the form in its empty state, with every linked code at "0" instead of blank.
    clearFields();
}

// Labels over their fields, as three lines: the names, the linked codes with type and origin, the legend.
void TfrmCadReceitas::createRecordPage()
{
    auto* names = new QHBoxLayout;
    EdtCodigo = addEdit(names, u"EdtCodigo"_s, u"Código"_s, u"Código"_s, 8);
    // The key is digits only, which lets insertRecord and deleteRecord pass it as a code
    // parameter.
    acceptDigitsOnly(EdtCodigo);
    setKeyField(EdtCodigo);
    EdtDescricao = addEdit(names, u"EdtDescricao"_s, u"Descrição"_s, u"Descrição da Receita"_s, 25);
    EdtSigla = addEdit(names, u"EdtSigla"_s, u"Sigla"_s, u"Sigla da Receita"_s, 4);
    EdtDescricao->setMaxLength(25);
    EdtSigla->setMaxLength(4);
    forceUpperCase(EdtDescricao);
    forceUpperCase(EdtSigla);
    names->addStretch();

    auto* codes = new QHBoxLayout;
    // Each edit is five characters wide. Appending in table order keeps m_linkedCodes parallel to
    // linkedCodeDescriptions.
    for (const LinkedCodeDescription& linked : linkedCodeDescriptions) {
        QLineEdit* edit =
            addEdit(codes, linked.name.toString(), linked.label.toString(), linked.hint.toString(), 5);
        acceptDigitsOnly(edit);
        m_linkedCodes.append({edit, linked.column.toString(), linked.param, linked.missing.toString()});
    }

    CbBoxTipo = new QComboBox(PnlCadastro);
    CbBoxTipo->setObjectName(u"CbBoxTipo"_s);
    CbBoxTipo->setToolTip(u"Tipo de Receita"_s);
    CbBoxTipo->addItems({typeIncome, typeOutflow});
    addLabelled(codes, u"Tipo"_s, CbBoxTipo);
    EdtControle = addEdit(codes, u"EdtControle"_s, u"Contr.*"_s, u"Identif. da origem da receita"_s, 2);
    // Only A, C or F can be typed, the three origins that the legend explains.
    acceptOneLetterOf(EdtControle, u"ACF"_s);
    codes->addStretch();

    auto* page = new QVBoxLayout;
    page->setSpacing(6);
    page->addLayout(names);
    page->addLayout(codes);
    page->addWidget(createLegend());
    // One cell that spans both columns of the template's record grid.
    recordLayout()->addLayout(page, 0, 0, 1, 2);
}

void TfrmCadReceitas::addLabelled(QBoxLayout* row, const QString& label, QWidget* field)
{
    auto* column = new QVBoxLayout;
    column->setSpacing(1);
    // The caption sits one pixel above its field, in a column of its own within the row.
    column->addWidget(createCaption(PnlCadastro, label, field));
    column->addWidget(field);
    row->addLayout(column);
}

QLineEdit* TfrmCadReceitas::addEdit(QBoxLayout* row, const QString& name, const QString& label,
                                    const QString& hint, int characters)
{
    QLineEdit* edit = createEdit(PnlCadastro, name, hint);
    edit->setFixedWidth(fieldWidth(edit, characters));
    addLabelled(row, label, edit);
    return edit;
}

QWidget* TfrmCadReceitas::createLegend()
{
    QLabel* legend = createLabel(PnlCadastro, u"LblLegenda"_s);
    legend->setTextFormat(Qt::RichText);
    // Rich text, so the letters show in bold; the &nbsp; entities keep the double space before
    // "[Tesouraria]".
    legend->setText(
        u"*Contr. = <b>A</b>-Fundo de Caixa&nbsp;&nbsp;[Tesouraria] / <b>C</b>-Receita do Caixa / "
        "<b>F</b>-Fundo de Caixa [Caixa-Troco]"_s);
    return legend;
}

// The template's options combo serves the description; the type's options take its place when searching by
// type.
void TfrmCadReceitas::createSearchOptions()
{
    // No new combo is made for the description options: the template's combo is renamed and kept,
    // so the template still reads its option from it.
    CbboxPesqDescricao = CbboxOpcao;
    CbboxPesqDescricao->setObjectName(u"CbboxPesqDescricao"_s);
    CbboxPesqDescricao->setToolTip(u"Opções de Pesquisa por Descrição"_s);
    CbboxPesqTipo = new QComboBox(GbOpcao);
    CbboxPesqTipo->setObjectName(u"CbboxPesqTipo"_s);
    CbboxPesqTipo->setToolTip(u"Tipo de Receita"_s);
    CbboxPesqTipo->addItems({u"Entrada"_s, u"Saída"_s, u"Todos"_s});
    CbboxPesqTipo->setCurrentIndex(AllTypes);
    CbboxPesqTipo->hide();
    GbOpcao->layout()->addWidget(CbboxPesqTipo);

    LblPalavra->setText(u"Descrição:"_s);
    EdtPalavraChave->setToolTip(u"Digite a Descrição ou parte dela"_s);
    EdtPalavraChave->setMaxLength(20);
    // Replaces the template's criteria with two items whose positions match Criterion.
    CbboxPesquisarPor->clear();
    CbboxPesquisarPor->addItems({u"Descrição"_s, u"Tipo"_s});
    CbboxPesquisarPor->setCurrentIndex(ByDescription);
}

void TfrmCadReceitas::clearFields()
{
    EdtDescricao->clear();
    EdtSigla->clear();
    // "0" is the linked codes' empty value, so validate accepts a field the user never touched.
    for (const LinkedCode& code : std::as_const(m_linkedCodes))
        code.edit->setText(u"0"_s);
    CbBoxTipo->setCurrentIndex(0);
    EdtControle->clear();
}

// A linked code that is null leaves its field as it was.
void TfrmCadReceitas::showRecord(const Row& row)
{
    EdtCodigo->setText(row.toString(u"cr_cod"));
    EdtDescricao->setText(row.toString(u"cr_nome"));
    EdtSigla->setText(row.toString(u"cr_sigla"));
    for (const LinkedCode& code : std::as_const(m_linkedCodes)) {
        // After insertRecord's clearFields that value is "0"; otherwise the field keeps what the
        // previous record showed.
        if (!row.isNull(code.column))
            code.edit->setText(row.toString(code.column));
    }
    // Any value other than "E", including null or empty, shows as S-SAÍDA.
    CbBoxTipo->setCurrentIndex(row.toString(u"cr_tipo") == u"E" ? 0 : 1);
    EdtControle->setText(row.toString(u"cr_contr"));
}

Params TfrmCadReceitas::fieldParams() const
{
    Params params{Param("p_nome", EdtDescricao->text()), Param("p_sigla", EdtSigla->text())};
    for (const LinkedCode& code : m_linkedCodes)
        params.append(codeParam(code.param, code.edit->text()));
    params.append(Param("p_tipo", CbBoxTipo->currentIndex() == 0 ? u"E"_s : u"S"_s));
    const QString origin = EdtControle->text();
    // The origin is the only field that goes through textOrNull.
    params.append(Param("p_contr", textOrNull(origin)));
    return params;
}

bool TfrmCadReceitas::validate()
{
    // Checks the description first, then each linked code in table order. It stops at the first
    // empty field, so each attempt shows at most one message.
    if (!require(!EdtDescricao->text().isEmpty(), EdtDescricao,
                 u"É necessário informar a descrição da receita."_s))
        return false;
    for (const LinkedCode& code : std::as_const(m_linkedCodes)) {
        if (!require(!code.edit->text().isEmpty(), code.edit, code.missing))
            return false;
    }
    return true;
}

// Whatever the lookup finds, browsing stops with it.
void TfrmCadReceitas::lookUpRecord()
{
    // The template does the lookup; both browse buttons are then switched off, whatever it found.
    TfrmCadPadrao::lookUpRecord();
    BtnAnterior->setEnabled(false);
    BtnProximo->setEnabled(false);
}

bool TfrmCadReceitas::insertRecord()
{
    const QString code = EdtCodigo->text();
    // With no typed code the template inserts the usual way.
    if (code.isEmpty()) {
        TfrmCadPadrao::insertRecord();
    } else if (const std::optional<Row> stored =
                   db().queryOne(u"SELECT * FROM caixa_receitas WHERE cr_cod = :p_codreceita"_s,
                                 {codeParam("p_codreceita", code)})) {
        // Nothing is written over a stored revenue; the window shows what is stored under the code, so that
        // the record-loaded state does not pass off the typed fields as saved.
        clearFields();
        showRecord(*stored);
    } else if (ask(this, u"Deseja cadastrar a receita com o código "_s + code + u" ?"_s)) {
        // The typed code comes from keyParams, and the rest of the fields from fieldParams.
        write(insertStatement, fieldParams() << keyParams());
    } else {
        // A refused question clears the whole form and reports that nothing was inserted.
        clearAll();
        EdtCodigo->setFocus();
        return false;
    }
    EdtCodigo->setFocus();
    // Also reached when a stored revenue was only shown, so true here does not always mean a row
    // was written.
    return true;
}

bool TfrmCadReceitas::updateRecord()
{
    // The template's result is passed on unchanged; only the focus moves back to the code.
    const bool changed = TfrmCadPadrao::updateRecord();
    EdtCodigo->setFocus();
    return changed;
}

bool TfrmCadReceitas::deleteRecord()
{
    // The usage check runs before any delete, with the key parameter. Its message is shown as the
    // refusal, and nothing is deleted.
    if (const auto refusal = revenueInUse(db(), keyParams().first())) {
        showMessage(this, *refusal, MsgIcon::Error);
        EdtCodigo->setFocus();
        return false;
    }
    try {
        return TfrmCadPadrao::deleteRecord();
    } catch (const DatabaseError&) {
        // A database error during the template's delete becomes one generic message and a false
        // result, so the exception does not leave this method.
        showMessage(this, u"Não foi possível excluir esta receita."_s, MsgIcon::Error);
        EdtCodigo->setFocus();
        return false;
    }
}

Statement TfrmCadReceitas::searchStatement(const std::optional<QString>& orderBy) const
{
    Statement statement{u"SELECT * FROM caixa_receitas \n"_s, {}};
    // By description the keyword becomes a LIKE pattern shaped by the template's option. The
    // result is ordered by name unless the caller gives a column.
    if (CbboxPesquisarPor->currentIndex() == ByDescription) {
        statement.sql += u"WHERE cr_nome LIKE :p_nome ORDER BY "_s + orderBy.value_or(u"cr_nome"_s);
        statement.params.append(Param("p_nome", likePattern(likeOption(), EdtPalavraChave->text())));
    } else if (const int type = CbboxPesqTipo->currentIndex(); type != AllTypes) {
        statement.sql += u"WHERE cr_tipo = :p_tipo ORDER BY "_s + orderBy.value_or(u"cr_cod"_s);
        statement.params.append(Param("p_tipo", type == Income ? u"E"_s : u"S"_s));
    }
    return statement;
}

void TfrmCadReceitas::criterionChanged(int index)
{
    const bool byType = index == ByType;
    CbboxPesqDescricao->setVisible(!byType);
    CbboxPesqTipo->setVisible(byType);
    EdtPalavraChave->setEnabled(!byType);
    // The keyword is cleared as well as disabled, so the search by type does not show a leftover
    // description.
    if (byType)
        EdtPalavraChave->clear();
}

bool TfrmCadReceitas::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EdtDescricao && event->type() == QEvent::FocusOut)
        descriptionLeft(static_cast<QFocusEvent*>(event));
    // Every event, including this focus-out, is passed on to the template's filter.
    return TfrmCadPadrao::eventFilter(watched, event);
}

// Leaving a typed description presets the first five linked codes of a new revenue to 0. A revenue read
// from the table keeps its stored codes: moving through the form must not change what Alterar writes. Nor
// does it happen when the window only lost the focus to another one, or when the focus went to a button:
// that button's write would store zeros the user never saw.
void TfrmCadReceitas::descriptionLeft(const QFocusEvent* event)
{
    if (recordState() == RecordState::RecordLoaded)
        return;
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    if (EdtDescricao->text().isEmpty() || PnlBotoes->isAncestorOf(QApplication::focusWidget()))
        return;
    // Only the first five entries: Multa, Juros, Correção, Desconto and Extra1. Extra2 and Extra3
    // keep what they hold.
    for (int i = 0; i < codesResetByDescription; ++i)
        m_linkedCodes[i].edit->setText(u"0"_s);
}

} // namespace orv
