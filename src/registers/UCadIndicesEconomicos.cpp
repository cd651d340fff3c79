/*
 * Monthly register of economic indices built on TfrmCadPadrao. The key is the month plus the year,
 * both typed by the user, so the base's generated code, code lookup and code/name search are
 * replaced by overrides. The constructor puts the fields on the shared record grid and hands the
 * base its lookup, insert, update and delete statements. It also sets the result columns and binds
 * F9 to the yearly dialog. The lookup runs when the user enters the value field after typing both
 * key parts, and entering the year field first checks the month. The search page filters by month
 * or by year, with digits only.
 */
#include "registers/UCadIndicesEconomicos.h"

#include "common/Format.h"
#include "registers/IndicesFields.h"
#include "registers/UCadIndicadoresEconomicosAnual.h"
#include "ui/Edits.h"
#include "ui/Guarded.h"
#include "ui/Messages.h"
#include "ui/Widgets.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QTabWidget>

using namespace Qt::StringLiterals;

namespace orv {

namespace {

// Shared by the base's statement list and this class's own lookUpRecord, and likewise insertSql
// with insertRecord, so each statement is written once.
const QString lookupSql = u"SELECT * FROM indices WHERE ind_mes = :p_mes AND ind_ano = :p_ano"_s;
const QString insertSql = u"INSERT INTO indices VALUES (:p_mes, :p_ano, :p_valor, :p_fator, :p_fator_md)"_s;
const QString invalidMonth = u"O mês digitado é inválido."_s;
// Indices into CbboxPesquisarPor; they must follow the item order added in createSearchCriteria.
const int byMonth = 0;
const int byYear = 1;

// Shown with all four decimals: a rounded index would not be the one the charges use.
GridColumn indexAmount(const QString& field, const QString& title)
{
    // Based on the money column of width 14. Only the display format is replaced, and a null value
    // shows as empty text rather than as zero.
    GridColumn column = grid::money(field, title, 14);
    column.format = [](const SqlValue& v) {
        return v.isNull() ? QString() : formatMoney(v.value<Money>(), MoneyFormat::FourDecimals);
    };
    return column;
}

// The check runs when the user moves into the field; not when a message box hands the focus back.
void placeField(QGridLayout* grid, int row, int column, const QString& label, QWidget* field)
{
    // Each call takes two grid columns, caption at column and field at column + 1. The calls at
    // columns 0 and 2 therefore give two label/field pairs per row.
    grid->addWidget(createCaption(field->parentWidget(), label, field), row, column);
    grid->addWidget(field, row, column + 1, Qt::AlignLeft);
}

} // namespace

TfrmCadIndicesEconomicos::TfrmCadIndicesEconomicos(Database& db, QWidget* parent) : TfrmCadPadrao(db, parent)
{
    setObjectName(u"frmCadIndicesEconomicos"_s);
    setWindowTitle(u"ORV - Cadastro [Indicadores Econômicos]"_s);
    // Heights for the record page and the search page, replacing the base defaults.
    setPageHeights(182, 362);

    createRecordFields();
    createSearchCriteria();
    // The next-code entry is left empty: insertRecord is overridden here and never asks for a next
    // code.
    setRecordStatements({
        lookupSql,
        {},
        insertSql,
        u"UPDATE indices SET ind_valor = :p_valor, ind_fator = :p_fator, ind_fator_md = :p_fator_md "
        u"WHERE ind_mes = :p_mes AND ind_ano = :p_ano"_s,
        u"DELETE FROM indices WHERE ind_mes = :p_mes AND ind_ano = :p_ano"_s,
    });
    // Month and year stay plain integers; value and factor go through indexAmount so all four
    // decimals show.
    setGridColumns({grid::integer(u"IND_MES"_s, u"Mês"_s, 5), grid::integer(u"IND_ANO"_s, u"Exercício"_s, 8),
                    indexAmount(u"IND_VALOR"_s, u"Valor"_s), indexAmount(u"IND_FATOR"_s, u"Fator"_s),
                    grid::text(u"IND_FATOR_MD"_s, u"Tipo Fator"_s, 8)});

    // A window shortcut: F9 opens the yearly dialog from either page while this window is active.
    auto* f9 = new QShortcut(QKeySequence(Qt::Key_F9), this);
    connect(f9, &QShortcut::activated, this, guarded(this, &TfrmCadIndicesEconomicos::openYearlyWindow));
}

void TfrmCadIndicesEconomicos::createRecordFields()
{
    // Placed in the tab bar's top-right corner so the F9 hint stays visible on both pages.
    LblF9 = createLabel(PageControl, u"LblF9"_s, u"F9 - Cadastrar Indicadores Econômicos [Anual]"_s);
    LblF9->setContentsMargins(0, 0, 6, 0);
    PageControl->setCornerWidget(LblF9, Qt::TopRightCorner);

    EdtMes = createDigitsEdit(PnlCadastro, u"EdtMes"_s, u"Mês do Índice"_s, 2);
    // Sized for four zeros plus padding, although the field takes only two digits.
    EdtMes->setFixedWidth(EdtMes->fontMetrics().horizontalAdvance(u"0000"_s) + 12);
    EdtExercicio = yearEdit(PnlCadastro);
    CurrencyEdtValor = indexAmountEdit(PnlCadastro, IndexAmount::Valor);
    CurrencyEdtFator = indexAmountEdit(PnlCadastro, IndexAmount::Fator);
    // Divisor is listed first here, the other way round from the yearly window.
    CbboxTipoFator = factorKindCombo(PnlCadastro, u"CbboxTipoFator"_s, {u"Divisor"_s, u"Multiplicador"_s});

    QGridLayout* grid = recordLayout();
    placeField(grid, 0, 0, u"Mês"_s, EdtMes);
    placeField(grid, 0, 2, u"Exercício"_s, EdtExercicio);
    placeField(grid, 1, 0, u"Valor"_s, CurrencyEdtValor);
    placeField(grid, 1, 2, u"Fator"_s, CurrencyEdtFator);
    placeField(grid, 2, 0, u"Tipo Fator"_s, CbboxTipoFator);
    // Column 4 takes all spare width, so the four used columns stay packed to the left.
    grid->setColumnStretch(4, 1);

    // As the key field, the month gets the focus on activation, cancel and delete.
    setKeyField(EdtMes);
    // The lookup fires on entering the value field, which follows month and year, so both key
    // parts are normally filled by then.
    setLookupField(CurrencyEdtValor);
    // The year field is watched by this class's own eventFilter, separately from the base's lookup
    // field.
    EdtExercicio->installEventFilter(this);
}

void TfrmCadIndicesEconomicos::createSearchCriteria()
{
    GbPesquisarPor->setTitle(u"Pesquisar Por"_s);
    // The LIKE options are hidden because both criteria compare whole numbers.
    GbOpcao->hide();
    LblPalavra->setObjectName(u"LblPalavraChave"_s);
    // The digits validator stays on for good: the criterionChanged override never removes it,
    // unlike the base one.
    acceptDigitsOnly(EdtPalavraChave);
    CbboxPesquisarPor->clear();
    CbboxPesquisarPor->addItems({u"Mês"_s, u"Exercício"_s});
    // The search starts by year.
    CbboxPesquisarPor->setCurrentIndex(byYear);
}

void TfrmCadIndicesEconomicos::openYearlyWindow()
{
    // Modal on the same database. Rows it adds appear here only after a new lookup or search.
    TfrmCadIndicadoresEconomicosAnual yearly(db(), this);
    yearly.exec();
}

// ---- The record page -----------------------------------------------------------------------------------

bool TfrmCadIndicesEconomicos::eventFilter(QObject* watched, QEvent* event)
{
    // Only focus moved in by Tab, mouse or shortcut triggers the month check. The base filter
    // still runs, so the value field's lookup keeps working.
    if (watched == EdtExercicio && enteredByUser(event))
        EdtExercicioEnter();
    return TfrmCadPadrao::eventFilter(watched, event);
}

bool TfrmCadIndicesEconomicos::monthIsValid() const
{
    // Empty or non-numeric text converts to 0 and fails; "00" fails too, while "07" passes as 7.
    const int month = EdtMes->text().toInt();
    return month >= 1 && month <= 12;
}

void TfrmCadIndicesEconomicos::EdtExercicioEnter()
{
    // An empty month is let through so the user may go to the year first. A bad month shows the
    // message and pulls the focus back to the month field.
    if (!EdtMes->text().isEmpty())
        require(monthIsValid(), EdtMes, invalidMonth);
}

void TfrmCadIndicesEconomicos::clearFields()
{
    // Only the non-key fields are cleared; index -1 leaves the kind combo with no selection.
    CurrencyEdtValor->setValue(Money());
    CurrencyEdtFator->setValue(Money());
    CbboxTipoFator->setCurrentIndex(-1);
}

// Needed because the base clearKey clears just the one key edit, and here the key has two.
void TfrmCadIndicesEconomicos::clearKey()
{
    EdtMes->clear();
    EdtExercicio->clear();
}

// Used for grid rows and browsing, where the key has to come from the row, unlike a lookup.
void TfrmCadIndicesEconomicos::showRecord(const Row& row)
{
    EdtMes->setText(row.toString(u"ind_mes"));
    EdtExercicio->setText(row.toString(u"ind_ano"));
    showValues(row);
}

void TfrmCadIndicesEconomicos::showValues(const Row& row)
{
    CurrencyEdtValor->setValue(row.toMoney(u"ind_valor"));
    CurrencyEdtFator->setValue(row.toMoney(u"ind_fator"));
    selectFactorKind(CbboxTipoFator, row.toString(u"ind_fator_md"));
}

Params TfrmCadIndicesEconomicos::fieldParams() const
{
    return {{"p_valor", CurrencyEdtValor->value()},
            {"p_fator", CurrencyEdtFator->value()},
            {"p_fator_md", factorKindLetter(CbboxTipoFator)}};
}

Params TfrmCadIndicesEconomicos::keyParams() const
{
    // codeParam binds digits as integers, so a month typed "03" matches the stored 3.
    return {codeParam("p_mes", EdtMes->text()), codeParam("p_ano", EdtExercicio->text())};
}

bool TfrmCadIndicesEconomicos::validate()
{
    // A month outside 1 to 12 would be stored where no slip ever looks for it.
    return require(!EdtMes->text().isEmpty(), EdtMes, u"É necessário informar o mês."_s) &&
           require(monthIsValid(), EdtMes, invalidMonth) &&
           require(!EdtExercicio->text().isEmpty(), EdtExercicio, u"É necessário informar o exercício."_s);
}

// Does nothing until both key parts are typed, so an empty year never clears what is shown.
void TfrmCadIndicesEconomicos::lookUpRecord()
{
    if (EdtMes->text().isEmpty() || EdtExercicio->text().isEmpty())
        return;
    const std::optional<Row> row = db().queryOne(lookupSql, keyParams());
    // The shown record no longer comes from the search result, so browsing over it ends.
    dropResult();
    clearFields();
    if (row)
        showValues(*row); // month and year stay as typed
    // A miss keeps the typed key and leaves the window ready to save it as a new record.
    setRecordState(row ? RecordState::RecordLoaded : RecordState::NewRecord);
    updateBrowseButtons();
}

bool TfrmCadIndicesEconomicos::insertRecord()
{
    try {
        db().exec(insertSql, keyParams() << fieldParams());
    } catch (const DatabaseError& error) {
        // Month and year typed without moving into the value: no lookup said they were registered.
        if (!error.isUniqueViolation())
            throw;
        // Shows the message and focuses the month. Returning false stops BtnGravarClick before it
        // marks the record as loaded.
        require(false, EdtMes, u"Já existe um índice cadastrado para este mês e exercício."_s);
        return false;
    }
    // After a save the month gets the focus, ready for the next key.
    EdtMes->setFocus();
    return true;
}

// ---- The search page -----------------------------------------------------------------------------------

void TfrmCadIndicesEconomicos::criterionChanged(int index)
{
    const bool month = index == byMonth;
    LblPalavra->setText(month ? u"Mês:"_s : u"Exercício:"_s);
    // Two digits for a month, four for a year. The keyword is cleared so a four-digit year is not
    // left in as a month.
    EdtPalavraChave->setMaxLength(month ? 2 : 4);
    EdtPalavraChave->setToolTip(month ? u"Digite o Mês"_s : u"Digite o Exercício"_s);
    EdtPalavraChave->clear();
}

Statement TfrmCadIndicesEconomicos::searchStatement(const std::optional<QString>& orderBy) const
{
    // With no keyword every row is listed. Example: by month, keyword "5", no clicked title: the
    // statement reads WHERE ind_mes = :p_mes ORDER BY ind_mes, ind_ano, with p_mes bound to the
    // integer 5.
    const bool month = CbboxPesquisarPor->currentIndex() == byMonth;
    const QString keyword = EdtPalavraChave->text();
    Statement statement{u"SELECT * FROM indices \n"_s, {}};
    if (!keyword.isEmpty()) {
        statement.sql += month ? u"WHERE ind_mes = :p_mes "_s : u"WHERE ind_ano = :p_ano "_s;
        statement.params.append(codeParam(month ? "p_mes" : "p_ano", keyword));
    }
    const QString first = month ? u"ind_mes"_s : u"ind_ano"_s;
    const QString second = month ? u"ind_ano"_s : u"ind_mes"_s;
    // A clicked title orders first, and the other key part always follows as the tie-break.
    statement.sql +=
        orderBy ? u"ORDER BY "_s + *orderBy + u" , "_s + second : u"ORDER BY "_s + first + u", "_s + second;
    return statement;
}

} // namespace orv
