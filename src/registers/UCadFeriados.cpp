/*
 * A TfrmCadPadrao register of holidays keyed by their date, with a search page of its own. The
 * record page holds the date, a description, the following working day and a kind whose combo
 * index maps to the letter stored in fer_tipo. The search page shows either a date range or a
 * kind, chosen by CbboxPesquisarPor, and searchStatement builds the listing from whichever
 * criterion is visible. Inserts trap the database's unique violation, so an existing date is
 * reported at the date field.
 */
#include "registers/UCadFeriados.h"

#include "ui/Edits.h"
#include "ui/Messages.h"
#include "ui/UiFuncoes.h"
#include "ui/Widgets.h"

#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace orv {

namespace {

// The kinds in the order of the combos, with the letter stored in fer_tipo.
struct HolidayKind
{
    QString name;
    QString letter;
};
// The order here is the combos' item order: a combo index is an index into this list, and nacional
// and outros index it as well.
const QList<HolidayKind> holidayKinds{
    {u"Estadual"_s, u"E"_s}, {u"Municipal"_s, u"M"_s}, {u"Nacional"_s, u"N"_s}, {u"Outros"_s, u"O"_s}};
const int nacional = 2;
const int outros = 3;
// Added only to the search combo, after the four kinds, so its index there has no entry in
// holidayKinds.
const QString todos = u"Todos"_s;

// Shared by the record statements and lookUpRecord.
const QString lookupSql = u"SELECT * FROM feriados WHERE fer_data = :p_data"_s;
const QString insertSql = u"INSERT INTO feriados VALUES (:p_data, :p_descricao, :p_datautil, :p_tipo)"_s;

// The kind of a stored letter; a letter of no kind reads as "Outros".
int kindIndex(const QString& letter)
{
    for (int i = 0; i < holidayKinds.size(); ++i) {
        if (holidayKinds[i].letter == letter)
            return i;
    }
    // A letter of no kind, an empty one included, reads as "Outros", index 3.
    return outros;
}

QStringList kindNames()
{
    QStringList names;
    for (const HolidayKind& kind : holidayKinds)
        names << kind.name;
    return names;
}

// Wide enough for a date and its calendar button.
DateEdit* createDateField(QWidget* parent, const QString& name)
{
    DateEdit* edit = createDateEdit(parent, name);
    // Room for a sample date's text, plus the edit's height for its calendar button, plus a margin
    // of 12.
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(u"00/00/00000"_s) + edit->sizeHint().height() +
                        12);
    return edit;
}

QComboBox* kindCombo(QWidget* parent, const QString& name, const QStringList& items)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->addItems(items);
    return combo;
}

} // namespace

TfrmCadFeriados::TfrmCadFeriados(Database& db, QWidget* parent) : TfrmCadPadrao(db, parent)
{
    setObjectName(u"frmCadFeriados"_s);
    setWindowTitle(u"ORV - Cadastro [Feriados]"_s);
    setWindowWidth(660); // the search page's two dates side by side
    setPageHeights(206, 341);
    setBrowsingVisible(false);
    // This register hides the separator after Cancelar; one line still parts the groups.
    Separador1->hide();
    Separador2->show();

    // The fields and the search controls exist before the statements and grid columns are set.
    createRecordFields();
    createSearchCriteria();
    // The slot TfrmCadCaixas fills with its MAX query is left empty: the key here is a date the
    // user types.
    setRecordStatements({
        lookupSql,
        {},
        insertSql,
        u"UPDATE feriados SET fer_descricao = :p_descricao, fer_proxima_data = :p_datautil, fer_tipo = "
        u":p_tipo "
        u"WHERE fer_data = :p_data"_s,
        u"DELETE FROM feriados WHERE fer_data = :p_data"_s,
    });
    setGridColumns(
        {grid::date(u"FER_DATA"_s, u"Data Feriado"_s, 12), grid::text(u"FER_DESCRICAO"_s, u"Descrição"_s, 30),
         grid::date(u"FER_PROXIMA_DATA"_s, u"Data Útil"_s, 12), grid::text(u"FER_TIPO"_s, u"Tipo"_s, 4)});
}

void TfrmCadFeriados::createRecordFields()
{
    DateEdtDtFeriado = createDateField(PnlCadastro, u"DateEdtDtFeriado"_s);
    addField(u"Data Feriado"_s, DateEdtDtFeriado);
    EdtDescricao = createUpperCaseEdit(PnlCadastro, u"EdtDescricao"_s, u"Descrição do Feriado"_s, 30);
    // Room for about 36 average characters plus a margin of 12.
    EdtDescricao->setFixedWidth(EdtDescricao->fontMetrics().averageCharWidth() * 36 + 12);
    addField(u"Descrição"_s, EdtDescricao);
    DateEdtDtUtil = createDateField(PnlCadastro, u"DateEdtDtUtil"_s);
    DateEdtDtUtil->setToolTip(u"Dia útil do feriado"_s);
    addField(u"Data Útil"_s, DateEdtDtUtil);
    CbBoxTipo = kindCombo(PnlCadastro, u"CbBoxTipo"_s, kindNames());
    // New holidays start as Nacional.
    CbBoxTipo->setCurrentIndex(nacional);
    addField(u"Tipo"_s, CbBoxTipo);
    // The fields' column takes the spare width.
    recordLayout()->setColumnStretch(1, 1);

    // The holiday's date is the record's key.
    setKeyField(DateEdtDtFeriado);
    setLookupField(EdtDescricao);
}

void TfrmCadFeriados::createSearchCriteria()
{
    GbPesquisarPor->setTitle(u"Pesquisar Por"_s);
    // The base's option and keyword boxes are hidden; this register searches by dates or by kind
    // instead.
    GbOpcao->hide();
    GbPalavraChave->hide();

    GbParametros = new QGroupBox(u"Parâmetros de Pesquisa"_s, PnlPesquisa);
    DateEdtPesqDtInicial = createDateField(GbParametros, u"DateEdtPesqDtInicial"_s);
    LblPesqDtInicial = createCaption(GbParametros, u"Data Inicial:"_s, DateEdtPesqDtInicial);
    DateEdtPesqDtFinal = createDateField(GbParametros, u"DateEdtPesqDtFinal"_s);
    LblPesqDtFinal = createCaption(GbParametros, u"Data Final:"_s, DateEdtPesqDtFinal);
    CbboxPesqTipo = kindCombo(GbParametros, u"CbboxPesqTipo"_s, kindNames() << todos);
    CbboxPesqTipo->setCurrentText(todos);
    LblPesqTipo = createCaption(GbParametros, u"Tipo:"_s, CbboxPesqTipo);

    auto* row = new QHBoxLayout(GbParametros);
    for (QWidget* widget :
         std::initializer_list<QWidget*>{LblPesqDtInicial, DateEdtPesqDtInicial, LblPesqDtFinal,
                                         DateEdtPesqDtFinal, LblPesqTipo, CbboxPesqTipo})
        row->addWidget(widget);
    row->addStretch();
    // The criteria sit before the search button and take the bar's spare width.
    SearchBar->insertWidget(SearchBar->indexOf(BtnPesquisar), GbParametros, 1);

    // Filled last: filling it switches to the preset criterion, which needs the controls above.
    CbboxPesquisarPor->clear();
    CbboxPesquisarPor->addItems({u"Data Feriado"_s, u"Tipo"_s});
    CbboxPesquisarPor->setCurrentIndex(0);
}

// ---- The record page -----------------------------------------------------------------------------------

void TfrmCadFeriados::clearFields()
{
    // The date is left as it is; the kind goes back to Nacional.
    EdtDescricao->clear();
    DateEdtDtUtil->clearDate();
    CbBoxTipo->setCurrentIndex(nacional);
}

void TfrmCadFeriados::showRecord(const Row& row)
{
    DateEdtDtFeriado->setDate(row.toDate(u"fer_data"));
    EdtDescricao->setText(row.toString(u"fer_descricao"));
    DateEdtDtUtil->setDate(row.toDate(u"fer_proxima_data"));
    // A stored letter is mapped back to its combo index.
    CbBoxTipo->setCurrentIndex(kindIndex(row.toString(u"fer_tipo")));
}

Params TfrmCadFeriados::fieldParams() const
{
    return {{"p_descricao", EdtDescricao->text()},
            {"p_datautil", DateEdtDtUtil->date()},
            {"p_tipo", holidayKinds[CbBoxTipo->currentIndex()].letter}};
}

Params TfrmCadFeriados::keyParams() const
{
    // Both the lookup and the update or delete find the row by this date.
    return {{"p_data", DateEdtDtFeriado->date()}};
}

bool TfrmCadFeriados::validate()
{
    // && stops at the first check that fails, so only one message is shown, at the first field in
    // fault.
    const QString invalidDate = u"Data inválida."_s;
    // A typed date that is no date would reach the key as null; it is refused like the working day.
    return require(!DateEdtDtFeriado->isBlank(), DateEdtDtFeriado,
                   u"É necessário informar a data do feriado."_s) &&
           require(!DateEdtDtFeriado->isInvalid(), DateEdtDtFeriado, invalidDate) &&
           require(!EdtDescricao->text().trimmed().isEmpty(), EdtDescricao,
                   u"É necessário informar a descrição do feriado"_s) &&
           require(!DateEdtDtUtil->isBlank(), DateEdtDtUtil,
                   u"É necessário informar o dia útil após o feriado."_s) &&
           require(!DateEdtDtUtil->isInvalid(), DateEdtDtUtil, invalidDate);
}

void TfrmCadFeriados::lookUpRecord()
{
    // A blank date looks nothing up and says nothing; a typed date that is no date is refused with
    // a message.
    if (DateEdtDtFeriado->isBlank())
        return;
    if (!require(!DateEdtDtFeriado->isInvalid(), DateEdtDtFeriado, u"Data inválida."_s))
        return;
    // The row found by the date goes to showLookedUp.
    showLookedUp(db().queryOne(lookupSql, keyParams()));
}

bool TfrmCadFeriados::insertRecord()
{
    try {
        // The key and the fields make the INSERT's four parameters.
        db().exec(insertSql, keyParams() << fieldParams());
    } catch (const DatabaseError& error) {
        // A date typed without moving into the description: no lookup said it was registered.
        if (!error.isUniqueViolation())
            throw;
        // The message goes to the date field and the insert counts as not done; any other database
        // error goes on to the caller.
        require(false, DateEdtDtFeriado, u"Já existe um feriado nesta data."_s);
        return false;
    }
    return true;
}

// ---- The search page -----------------------------------------------------------------------------------

bool TfrmCadFeriados::searchingByDate() const
{
    // Index 0 is "Data Feriado"; any other index searches by kind.
    return CbboxPesquisarPor->currentIndex() == 0;
}

void TfrmCadFeriados::criterionChanged(int index)
{
    // Only the controls of the chosen criterion are shown.
    const bool byDate = index == 0;
    for (QWidget* widget : std::initializer_list<QWidget*>{LblPesqDtInicial, DateEdtPesqDtInicial,
                                                           LblPesqDtFinal, DateEdtPesqDtFinal})
        widget->setVisible(byDate);
    LblPesqTipo->setVisible(!byDate);
    CbboxPesqTipo->setVisible(!byDate);
}

Statement TfrmCadFeriados::searchStatement(const std::optional<QString>& orderBy) const
{
    Statement statement{u"SELECT * FROM feriados \n"_s, {}};
    // fer_data is the order unless a column title gave another.
    const QString order = u"ORDER BY "_s + orderBy.value_or(u"fer_data"_s);
    if (searchingByDate()) {
        // With no initial date every holiday is listed as the table keeps them, whatever title was clicked.
        if (DateEdtPesqDtInicial->isBlank())
            return statement;
        statement.params.append({"p_dataini", DateEdtPesqDtInicial->date()});
        if (DateEdtPesqDtFinal->isBlank()) {
            // Only an initial date lists that day and every later one.
            statement.sql += u"WHERE fer_data >= :p_dataini "_s + order;
        } else {
            // BETWEEN includes both ends: from 01/01 to 31/01 lists the holidays on either day as
            // well.
            statement.sql += u"WHERE fer_data BETWEEN :p_dataini AND :p_datafim "_s + order;
            statement.params.append({"p_datafim", DateEdtPesqDtFinal->date()});
        }
    } else if (CbboxPesqTipo->currentText() == todos) {
        statement.sql += order;
    } else {
        statement.sql += u"WHERE fer_tipo = :p_tipo "_s + order;
        statement.params.append({"p_tipo", holidayKinds[CbboxPesqTipo->currentIndex()].letter});
    }
    return statement;
}

QWidget* TfrmCadFeriados::emptySearchFocus() const
{
    // An empty search sends focus to the first input of the visible criterion.
    return searchingByDate() ? static_cast<QWidget*>(DateEdtPesqDtInicial) : CbboxPesqTipo;
}

} // namespace orv
