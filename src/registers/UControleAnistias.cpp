/*
 * A dialog for the amnesty programmes of ANISTIA_CONTROLE, with a data page and a search page that
 * share one result set, m_rows, and a cursor into it, m_current (-1 when there is no row). A
 * search fills m_rows. On a window that has not searched yet, the first "Novo" fills it too, which
 * gives it its columns. showRows copies m_rows into the grid's model, and a change of grid row
 * moves the cursor, except while editing or while showRows itself is moving the selection. Editing
 * is a state machine of Inactive, Browsing, Inserting and Editing: startEditing opens the data
 * controls. Gravar checks, writes and rereads the row; Cancelar drops an unsaved new row. Each of
 * these ends in finishEditing, which redraws the grid, the fields, the buttons and the status bar,
 * in that order.
 */
#include "registers/UControleAnistias.h"

#include "common/Format.h"
#include "registers/BandedGrid.h"
#include "ui/Edits.h"
#include "ui/Guarded.h"
#include "ui/Messages.h"
#include "ui/RowsTableModel.h"
#include "ui/UiFuncoes.h"
#include "ui/Widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orv {

namespace {

const QString attentionTitle = u"Atenção"_s;
const QString confirmationTitle = u"Confirmação"_s;

// The fields every statement of the window reads or writes.
const QStringList rowFields = {u"ac_codigo"_s,     u"ac_dtini"_s,      u"ac_dtfim"_s,
                               u"ac_lei"_s,        u"ac_obs"_s,        u"ac_desc_lanc"_s,
                               u"ac_desc_multa"_s, u"ac_desc_juros"_s, u"ac_desc_correcao"_s,
                               u"ac_inc_exer"_s,   u"ac_inc_divida"_s, u"ac_inc_reparc"_s};

// Only btnNovoClick uses it, on a window that has not searched yet: its result gives m_rows the
// table's columns, and its rows as well.
const QString selectAll = u"select * from ANISTIA_CONTROLE"_s;
// The placeholders are "p_" plus each name in rowFields, which is exactly what paramsOf builds.
const QString insertRow = u"insert into anistia_controle (ac_codigo, ac_dtini, ac_dtfim, ac_lei, ac_obs, "
                          "ac_desc_lanc, ac_desc_multa, ac_desc_juros, ac_desc_correcao, ac_inc_exer, "
                          "ac_inc_divida, ac_inc_reparc) values (:p_ac_codigo, :p_ac_dtini, :p_ac_dtfim, "
                          ":p_ac_lei, :p_ac_obs, :p_ac_desc_lanc, :p_ac_desc_multa, :p_ac_desc_juros, "
                          ":p_ac_desc_correcao, :p_ac_inc_exer, :p_ac_inc_divida, :p_ac_inc_reparc)"_s;
// The row is found by p_codigo_antes, the code that m_rows held before the save, and ac_codigo is
// written from the row as well.
const QString updateRow = u"update anistia_controle set ac_codigo = :p_ac_codigo, ac_dtini = :p_ac_dtini, "
                          "ac_dtfim = :p_ac_dtfim, ac_lei = :p_ac_lei, ac_obs = :p_ac_obs, "
                          "ac_desc_lanc = :p_ac_desc_lanc, ac_desc_multa = :p_ac_desc_multa, "
                          "ac_desc_juros = :p_ac_desc_juros, ac_desc_correcao = :p_ac_desc_correcao, "
                          "ac_inc_exer = :p_ac_inc_exer, ac_inc_divida = :p_ac_inc_divida, "
                          "ac_inc_reparc = :p_ac_inc_reparc where ac_codigo = :p_codigo_antes"_s;
// Lists its columns by name, in rowFields order; saveRow puts its result back into m_rows' column
// order through rowOf.
const QString selectOne = u"select ac_codigo, ac_dtini, ac_dtfim, ac_lei, ac_obs, ac_desc_lanc, "
                          "ac_desc_multa, ac_desc_juros, ac_desc_correcao, ac_inc_exer, ac_inc_divida, "
                          "ac_inc_reparc from anistia_controle where ac_codigo = :p_codigo"_s;

// The percentages the charges take off an amount: more than all of it would turn the charge negative.
const Money fullRebate = Money::fromReais(100);

QString stateText(TfrmControleAnistias::State state)
{
    // Inactive, and any value outside the enum, falls through to "Inativo".
    switch (state) {
    case TfrmControleAnistias::State::Browsing:
        return u"Navegação"_s;
    case TfrmControleAnistias::State::Inserting:
        return u"Inserção"_s;
    case TfrmControleAnistias::State::Editing:
        return u"Edição"_s;
    case TfrmControleAnistias::State::Inactive:
        break;
    }
    return u"Inativo"_s;
}

bool allows(const QString& rights, int position)
{
    // One character per right, "S" meaning allowed: for "SNS" insert and delete are allowed and
    // editing is not. A string too short for the position gives an empty mid(), so the right is
    // refused.
    return rights.mid(position, 1) == u"S"_s;
}

SqlValue flagOf(const QCheckBox* box)
{
    return box->isChecked() ? u"S"_s : u"N"_s;
}

SqlValue percentageOf(const CurrencyEdit* edit)
{
    // Text that is not an amount becomes a null value instead of zero.
    const auto value = edit->typedValue();
    return value ? QVariant::fromValue(*value) : SqlValue();
}

// A pane's date: nothing at all for a row without one.
QString shownDate(const Row& row, QStringView field)
{
    // updateStatus passes an empty Row() when there is no current row; the size check keeps toDate
    // away from it.
    const QDate date = row.size() > 0 ? row.toDate(field) : QDate();
    return date.isValid() ? formatDate(date) : QString();
}

void showPercentage(CurrencyEdit* edit, std::optional<Money> value)
{
    // A null percentage clears the edit instead of showing zero.
    if (value)
        edit->setValue(*value);
    else
        edit->clearValue();
}

// `source`'s values under the names of `columns`: rows read by "select *" hold the table's own order.
Row rowOf(const QSharedPointer<const Columns>& columns, const Row& source)
{
    QList<SqlValue> values;
    for (const QString& name : columns->names())
        values.append(source.value(name));
    return Row(columns, values);
}

// The statement's parameters, ":p_" + field, from a row.
Params paramsOf(const Row& row)
{
    Params params;
    for (const QString& field : rowFields)
        params.append(Param(("p_" + field.toLatin1()).constData(), row.value(field)));
    return params;
}

// Flags ("S"/"N") as read-only check boxes; the rest as the grid's ready-made kinds.
class AnistiaModel : public RowsTableModel
{
public:
    explicit AnistiaModel(QObject* parent) : RowsTableModel(gridColumns(), parent) {}

    // Only the flag columns are changed; every other column and role goes to the base model.
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!isFlag(index))
            return RowsTableModel::data(index, role);
        if (role == Qt::CheckStateRole)
            return row(index.row()).toString(columns()[index.column()].field) == u"S"_s ? Qt::Checked
                                                                                        : Qt::Unchecked;
        if (role == Qt::DisplayRole)
            return {};
        return RowsTableModel::data(index, role);
    }

private:
    // Must stay equal to the index of the first flag column in gridColumns (Exercício, the ninth).
    static constexpr int firstFlag = 8;

    static bool isFlag(const QModelIndex& index) { return index.isValid() && index.column() >= firstFlag; }

    static QList<GridColumn> gridColumns()
    {
        auto flag = [](const QString& field, const QString& title, int width) {
            // Flag columns are given a width of 0 characters, so createSearchPage sizes them by
            // their titles alone.
            return GridColumn{field, title, {}, Qt::AlignCenter, width};
        };
        return {grid::integer(u"ac_codigo"_s, u"Código"_s, 4),
                grid::date(u"ac_dtini"_s, u"Inicial"_s, 10),
                grid::date(u"ac_dtfim"_s, u"Final"_s, 10),
                grid::text(u"ac_lei"_s, u"Detalhamento da Lei"_s, 22),
                grid::text(u"ac_obs"_s, u"Observações"_s, 16),
                grid::money(u"ac_desc_multa"_s, u"Multa"_s, 6),
                grid::money(u"ac_desc_juros"_s, u"Juros"_s, 6),
                grid::money(u"ac_desc_correcao"_s, u"Correção"_s, 6),
                flag(u"ac_inc_exer"_s, u"Exercício"_s, 0),
                flag(u"ac_inc_divida"_s, u"Dívida Ativa"_s, 0),
                flag(u"ac_inc_reparc"_s, u"Reparcelamento"_s, 0)};
    }
};

// The two numbers of each band line up with the model's columns as first index and count: Vigência
// covers Inicial and Final (1 and 2), and Incidência covers the three flags from index 8.
const QList<Band> gridBands = {
    {u"Código"_s, 0, 1},      {u"Vigência"_s, 1, 2},   {u"Detalhamento da Lei"_s, 3, 1},
    {u"Observações"_s, 4, 1}, {u"% Desconto"_s, 5, 3}, {u"Incidência"_s, 8, 3}};

QToolButton* toolButton(QToolBar* bar, const QString& name, const QString& text, const QString& hint,
                        QStyle::StandardPixmap icon)
{
    auto* button = new QToolButton(bar);
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(hint);
    button->setIcon(bar->style()->standardIcon(icon));
    // Buttons without text (the four navigation buttons) show only their icon.
    button->setToolButtonStyle(text.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextUnderIcon);
    // A click does not take the focus away from the field being edited.
    button->setFocusPolicy(Qt::NoFocus);
    bar->addWidget(button);
    return button;
}

constexpr int percentageWidth = 90;
constexpr int dateWidth = 110;

// "Inicial:" [date] "à" "Final:" [date], as both pages lay a period out.
QHBoxLayout* periodRow(DateEdit* initial, DateEdit* final)
{
    auto* row = new QHBoxLayout;
    // Both captions are made with no parent; the layout's owner takes them once the layout is
    // installed.
    row->addWidget(createCaption(nullptr, u"Inicial:"_s, initial));
    row->addWidget(initial);
    row->addWidget(new QLabel(u"à"_s));
    row->addWidget(createCaption(nullptr, u"Final:"_s, final));
    row->addWidget(final);
    return row;
}

} // namespace

TfrmControleAnistias::TfrmControleAnistias(Database& db, const QString& rights, QWidget* parent)
    : QDialog(parent), m_db(db), m_canInsert(allows(rights, 0)), m_canEdit(allows(rights, 1)),
      m_canDelete(allows(rights, 2))
{
    setObjectName(u"frmControleAnistias"_s);
    setWindowTitle(u"Controle de Anistias"_s);
    // A dialog with minimise and close but no maximise, kept on top of the other windows.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);

    auto* layout = new QVBoxLayout(this);
    // The dialog takes the size of its contents and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    createToolBar();
    m_pages = new QTabWidget;
    m_pages->setObjectName(u"PageControl1"_s);
    m_pages->addTab(createDataPage(), u"Dados da Anistia"_s);
    m_pages->addTab(createSearchPage(), u"Pesquisa"_s);
    layout->addWidget(m_pages);
    createStatusBar();
    createShortcuts();
    // Enter moves the focus to the next control; keyPressEvent then swallows the key so that no
    // default button fires.
    installKeyRules(this, {.enterMovesFocus = true, .paintFocusedEdit = true});

    // Opens on the search page in the Inactive state, with no rows, so only Novo (if allowed) and
    // Fechar are enabled.
    m_pages->setCurrentWidget(PnlPesquisa);
    updateButtons();
    updateStatus();
}

void TfrmControleAnistias::createToolBar()
{
    auto* bar = new QToolBar;
    bar->setObjectName(u"ToolBar1"_s);
    bar->setIconSize(QSize(20, 20));
    BtnNovo = toolButton(bar, u"BtnNovo"_s, u"F5"_s, u"Novo registro"_s, QStyle::SP_FileIcon);
    BtnEditar =
        toolButton(bar, u"BtnEditar"_s, u"F6"_s, u"Editar registro"_s, QStyle::SP_FileDialogDetailedView);
    BtnExcluir = toolButton(bar, u"BtnExcluir"_s, u"F7"_s, u"Excluir registro"_s, QStyle::SP_TrashIcon);
    BtnGravar = toolButton(bar, u"BtnGravar"_s, u"F8"_s, u"Gravar registro"_s, QStyle::SP_DialogSaveButton);
    BtnCancelar = toolButton(bar, u"BtnCancelar"_s, u"F9"_s, u"Cancelar"_s, QStyle::SP_DialogCancelButton);
    bar->addSeparator();
    BtnPrimeiro = toolButton(bar, u"BtnPrimeiro"_s, {}, u"Primeiro registro"_s, QStyle::SP_MediaSkipBackward);
    BtnAnterior = toolButton(bar, u"BtnAnterior"_s, {}, u"Registro anterior"_s, QStyle::SP_MediaSeekBackward);
    BtnProximo = toolButton(bar, u"BtnProximo"_s, {}, u"Próximo registro"_s, QStyle::SP_MediaSeekForward);
    BtnUltimo = toolButton(bar, u"BtnUltimo"_s, {}, u"Último registro"_s, QStyle::SP_MediaSkipForward);
    bar->addSeparator();
    BtnFechar =
        toolButton(bar, u"BtnFechar"_s, u"&Fechar"_s, u"Fechar janela"_s, QStyle::SP_DialogCloseButton);
    // layout() is the box that the constructor created just before, so the bar goes above the
    // pages and the status bar.
    static_cast<QVBoxLayout*>(layout())->addWidget(bar);

    connect(BtnNovo, &QToolButton::clicked, this, guarded(this, &TfrmControleAnistias::btnNovoClick));
    connect(BtnEditar, &QToolButton::clicked, this, guarded(this, &TfrmControleAnistias::btnEditarClick));
    connect(BtnExcluir, &QToolButton::clicked, this, guarded(this, &TfrmControleAnistias::btnExcluirClick));
    connect(BtnGravar, &QToolButton::clicked, this, guarded(this, &TfrmControleAnistias::btnGravarClick));
    connect(BtnCancelar, &QToolButton::clicked, this, guarded(this, &TfrmControleAnistias::btnCancelarClick));
    // Navigation only sets the grid's current index. gridRowChanged then moves m_current and
    // redraws, so both paths stay in step.
    connect(BtnPrimeiro, &QToolButton::clicked, this, guarded(this, [this] { moveTo(0); }));
    connect(BtnAnterior, &QToolButton::clicked, this, guarded(this, [this] { moveTo(m_current - 1); }));
    connect(BtnProximo, &QToolButton::clicked, this, guarded(this, [this] { moveTo(m_current + 1); }));
    // The last row is the row count minus one; moveTo ignores -1 when there are no rows.
    connect(BtnUltimo, &QToolButton::clicked, this,
            guarded(this, [this] { moveTo(int(m_rows.size()) - 1); }));
    // Fechar goes through reject, which asks about unsaved changes while editing.
    connect(BtnFechar, &QToolButton::clicked, this, guarded(this, &TfrmControleAnistias::reject));
}

QWidget* TfrmControleAnistias::createDataPage()
{
    PnlDados = new QWidget;
    PnlDados->setObjectName(u"PnlDados"_s);

    DBEdtCodigo = createEdit(nullptr, u"DBEdtCodigo"_s);
    // The code is never typed: btnNovoClick fills it with the highest code plus one.
    DBEdtCodigo->setReadOnly(true);
    DBEdtCodigo->setFixedWidth(80);
    DBEdtCodigo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    DBEdtLei = createEdit(nullptr, u"DBEdtLei"_s, {}, 200);
    DBEdtObs = createEdit(nullptr, u"DBEdtObs"_s, {}, 200);

    JvDBDateEdtIni = createDateEdit(nullptr, u"JvDBDateEdtIni"_s);
    JvDBDateEdtFim = createDateEdit(nullptr, u"JvDBDateEdtFim"_s);
    for (DateEdit* date : {JvDBDateEdtIni, JvDBDateEdtFim})
        date->setFixedWidth(dateWidth);
    auto* period = new QGroupBox(u"Período de Vigência"_s);
    period->setLayout(periodRow(JvDBDateEdtIni, JvDBDateEdtFim));

    DBChkBxIncExer = new QCheckBox(u"Exercício"_s);
    DBChkBxIncExer->setObjectName(u"DBChkBxIncExer"_s);
    DBChkBxIncDA = new QCheckBox(u"Dívida Ativa"_s);
    DBChkBxIncDA->setObjectName(u"DBChkBxIncDA"_s);
    DBChkBxIncRepar = new QCheckBox(u"Reparcelamento"_s);
    DBChkBxIncRepar->setObjectName(u"DBChkBxIncRepar"_s);
    auto* incidence = new QGroupBox(u"Incidência"_s);
    auto* incidenceLayout = new QVBoxLayout(incidence);
    for (QCheckBox* box : {DBChkBxIncExer, DBChkBxIncDA, DBChkBxIncRepar}) {
        incidenceLayout->addWidget(box);
        // The filter gives each check box the focus colour, as eventFilter shows.
        box->installEventFilter(this);
    }

    DBEdtMulta = createCurrencyEdit(nullptr, u"DBEdtMulta"_s);
    DBEdtJuros = createCurrencyEdit(nullptr, u"DBEdtJuros"_s);
    DBEdtCorrecao = createCurrencyEdit(nullptr, u"DBEdtCorrecao"_s);
    for (CurrencyEdit* percentage : {DBEdtMulta, DBEdtJuros, DBEdtCorrecao})
        percentage->setFixedWidth(percentageWidth);
    DBEdtCorrecao->setAlignment(Qt::AlignCenter);
    auto* rebates = new QGroupBox(u"% Desconto"_s);
    auto* rebatesLayout = new QGridLayout(rebates);
    const QList<std::pair<QString, CurrencyEdit*>> percentages = {
        {u"Multa:"_s, DBEdtMulta}, {u"Juros:"_s, DBEdtJuros}, {u"Correção Monetária:"_s, DBEdtCorrecao}};
    for (int i = 0; i < percentages.size(); ++i) {
        rebatesLayout->addWidget(createCaption(nullptr, percentages[i].first, percentages[i].second), i, 0);
        rebatesLayout->addWidget(percentages[i].second, i, 1);
        rebatesLayout->addWidget(new QLabel(u"%"_s), i, 2);
    }

    auto* groups = new QHBoxLayout;
    groups->addWidget(period, 0, Qt::AlignTop);
    groups->addWidget(incidence, 0, Qt::AlignTop);
    groups->addWidget(rebates, 0, Qt::AlignTop);
    groups->addStretch();

    auto* page = new QGridLayout(PnlDados);
    page->addWidget(createCaption(nullptr, u"Código"_s, DBEdtCodigo), 0, 0);
    page->addWidget(DBEdtCodigo, 1, 0, Qt::AlignLeft);
    page->addWidget(createCaption(nullptr, u"Detalhamento da Lei"_s, DBEdtLei), 2, 0);
    page->addWidget(DBEdtLei, 3, 0);
    page->addWidget(createCaption(nullptr, u"Observações"_s, DBEdtObs), 4, 0);
    page->addWidget(DBEdtObs, 5, 0);
    page->addLayout(groups, 6, 0);
    page->setRowStretch(7, 1);

    // updateButtons enables these only while editing; the code edit is not among them and follows
    // its own rule.
    m_dataControls = {DBEdtLei,     DBEdtObs,        JvDBDateEdtIni, JvDBDateEdtFim, DBChkBxIncExer,
                      DBChkBxIncDA, DBChkBxIncRepar, DBEdtMulta,     DBEdtJuros,     DBEdtCorrecao};
    return PnlDados;
}

QWidget* TfrmControleAnistias::createSearchPage()
{
    PnlPesquisa = new QWidget;
    PnlPesquisa->setObjectName(u"PnlPesquisa"_s);

    JvDateEdtIniPesq = createDateEdit(nullptr, u"JvDateEdtIniPesq"_s);
    JvDateEdtFinalPesq = createDateEdit(nullptr, u"JvDateEdtFinalPesq"_s);
    for (DateEdit* date : {JvDateEdtIniPesq, JvDateEdtFinalPesq})
        date->setFixedWidth(dateWidth);
    // This button never fires on Enter, which fits keyPressEvent swallowing the key.
    btnPesquisar = createButton(nullptr, u"btnPesquisar"_s, u"&Pesquisar"_s, {}, ButtonEnter::Never);
    connect(btnPesquisar, &QPushButton::clicked, this,
            guarded(this, &TfrmControleAnistias::btnPesquisarClick));

    auto* criteria = periodRow(JvDateEdtIniPesq, JvDateEdtFinalPesq);
    criteria->insertWidget(0, new QLabel(u"Período de Vigência:"_s));
    criteria->insertSpacing(1, 8);
    criteria->addSpacing(12);
    criteria->addWidget(btnPesquisar);
    criteria->addStretch();

    m_model = new AnistiaModel(this);
    cxGridAnistia = new BandedGrid(gridBands, u"<Nenhuma anistia encontrada>"_s);
    cxGridAnistia->setObjectName(u"cxGridAnistia"_s);
    cxGridAnistia->setModel(m_model);
    cxGridAnistia->setItemDelegate(new CenteredCheckDelegate(cxGridAnistia));
    // Wide enough for the column's widest value (in digits) and for its own title under the band.
    const QFontMetrics metrics = cxGridAnistia->fontMetrics();
    // A column gets the larger of its width in digits and its title, plus one digit and 6 px. With
    // a digit of 8 px, Código (4 digits, 32 px) gets max(32, the title's width) + 14.
    const int padding = metrics.horizontalAdvance(u'0') + 6;
    int gridWidth = 2 * cxGridAnistia->frameWidth();
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const GridColumn& column = m_model->columns()[c];
        cxGridAnistia->setColumnWidth(c, padding + std::max(column.width * metrics.horizontalAdvance(u'0'),
                                                            metrics.horizontalAdvance(column.title)));
        gridWidth += cxGridAnistia->columnWidth(c);
    }
    cxGridAnistia->verticalHeader()->setDefaultSectionSize(metrics.height() + 8);
    // The grid is at least as wide as all its columns and the frame, plus a vertical scroll bar.
    cxGridAnistia->setMinimumSize(gridWidth + cxGridAnistia->verticalScrollBar()->sizeHint().width(), 300);
    // Only the row of the new current index is used; column moves within a row change nothing.
    connect(cxGridAnistia->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            guarded(this, [this](const QModelIndex& current) { gridRowChanged(current.row()); }));
    const auto showChosenRow = [this] {
        // A chosen row opens the data page only when there are rows to show.
        if (!m_rows.isEmpty())
            m_pages->setCurrentWidget(PnlDados);
    };
    connect(cxGridAnistia, &BandedGrid::rowChosen, this, guarded(this, showChosenRow));

    auto* page = new QVBoxLayout(PnlPesquisa);
    page->addLayout(criteria);
    page->addWidget(cxGridAnistia);
    return PnlPesquisa;
}

void TfrmControleAnistias::createStatusBar()
{
    auto* bar = new QStatusBar;
    bar->setObjectName(u"StatusBar1"_s);
    bar->setSizeGripEnabled(false);
    auto pane = [bar](const QString& name, int minimumWidth, int stretch) {
        QLabel* label = createLabel(nullptr, name);
        label->setMinimumWidth(minimumWidth);
        bar->addWidget(label, stretch);
        return label;
    };
    m_paneCount = pane(u"PaneRegistros"_s, 120, 0);
    m_paneCode = pane(u"PaneCodigo"_s, 90, 0);
    m_paneStart = pane(u"PaneDtInicio"_s, 150, 0);
    m_paneEnd = pane(u"PaneDtFim"_s, 150, 0);
    // The state pane alone stretches, taking the slack of the bar.
    m_paneState = pane(u"PaneEstado"_s, 90, 1);
    static_cast<QVBoxLayout*>(layout())->addWidget(bar);
}

void TfrmControleAnistias::createShortcuts()
{
    // The window takes its function keys before any control does.
    auto bind = [this](Qt::Key key, QToolButton* button, bool onlyWhileEditing) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        const auto press = [this, button, onlyWhileEditing] {
            // A key does only what its button could do now, so rights and state limit the
            // shortcuts too. F9 also needs the window to be editing.
            if (button->isEnabled() && (!onlyWhileEditing || isEditing()))
                button->click();
        };
        connect(shortcut, &QShortcut::activated, this, guarded(this, press));
    };
    bind(Qt::Key_F5, BtnNovo, false);
    bind(Qt::Key_F6, BtnEditar, false);
    bind(Qt::Key_F7, BtnExcluir, false);
    bind(Qt::Key_F8, BtnGravar, false);
    bind(Qt::Key_F9, BtnCancelar, true);
}

void TfrmControleAnistias::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The search's start date takes the focus only before anything has been loaded.
    if (m_state == State::Inactive)
        JvDateEdtIniPesq->setFocus();
}

void TfrmControleAnistias::keyPressEvent(QKeyEvent* event)
{
    // Enter has moved the focus already where it means anything; it never presses a default button here.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TfrmControleAnistias::eventFilter(QObject* watched, QEvent* event)
{
    // The window's key rules paint the edits; the check boxes take the focus colour the same way and
    // the button face back when left.
    auto* box = qobject_cast<QCheckBox*>(watched);
    if (box && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        const bool focused = event->type() == QEvent::FocusIn;
        QPalette palette = box->palette();
        // The colour while focused is focusColour; the colour after is the dialog's button colour.
        palette.setColor(box->backgroundRole(),
                         focused ? focusColour : this->palette().color(QPalette::Button));
        box->setPalette(palette);
        // Left, it shows its group's own face instead of a patch of another shade.
        box->setAutoFillBackground(focused);
    }
    // The event is always passed on, so the box still handles its own focus change.
    return QDialog::eventFilter(watched, event);
}

void TfrmControleAnistias::reject()
{
    // Escape and Fechar both come here. Outside editing the dialog closes.
    if (!isEditing()) {
        QDialog::reject();
        return;
    }
    // Yes saves and No cancels. In both cases the dialog stays open, and a save stopped by a check
    // leaves the form still editing.
    if (ask(this, u"Salvar alterações?"_s, MsgButton::Yes, confirmationTitle))
        btnGravarClick();
    else
        btnCancelarClick();
}

// ---- search

bool TfrmControleAnistias::searchPeriodIsValid()
{
    const QDate initial = JvDateEdtIniPesq->date();
    const QDate final = JvDateEdtFinalPesq->date();
    // A typed text that is no date counts as not filled in.
    if (JvDateEdtIniPesq->isInvalid() || (!initial.isValid() && final.isValid())) {
        refuse(JvDateEdtIniPesq, u"Informe a data inicial."_s);
        return false;
    }
    if (JvDateEdtFinalPesq->isInvalid() || (initial.isValid() && !final.isValid())) {
        refuse(JvDateEdtFinalPesq, u"Informe a data final."_s);
        return false;
    }
    // A period from 10/05 to 01/05 is refused; equal dates pass.
    if (initial.isValid() && final < initial) {
        refuse(JvDateEdtFinalPesq, u"A DATA FINAL não pode ser inferior à DATA INICIAL."_s);
        return false;
    }
    return true;
}

void TfrmControleAnistias::btnPesquisarClick()
{
    if (!searchPeriodIsValid())
        return;
    const QDate initial = JvDateEdtIniPesq->date();
    const QDate final = JvDateEdtFinalPesq->date();
    QString sql = u"select ac_codigo, ac_dtini, ac_dtfim, ac_lei, ac_obs, ac_desc_lanc, ac_desc_multa, "
                  "ac_desc_juros,\n ac_desc_correcao, ac_inc_exer, ac_inc_divida, ac_inc_reparc\n"
                  " from anistia_controle\n"_s;
    Params params;
    if (initial.isValid()) {
        // Only the programmes that lie wholly inside the period.
        sql += u" where ac_dtini >= :p_dtini and ac_dtfim <= :p_dtfim\n"_s;
        // With both dates blank no filter is added and the whole table is read in code order.
        params = {{"p_dtini", initial}, {"p_dtfim", final}};
    }
    sql += u"order by ac_codigo"_s;
    {
        // The busy cursor lasts only as long as the query.
        const BusyCursor busy;
        m_rows = m_db.query(sql, params);
    }
    // The cursor goes to the first row found, or to -1 when nothing was found.
    m_current = m_rows.isEmpty() ? -1 : 0;
    m_state = State::Browsing;
    // The state becomes Browsing before the redraw, so even an empty result enables Novo and
    // leaves Inactive.
    finishEditing();
    if (m_rows.isEmpty())
        showMessage(this, u"Nenhuma anistia encontrada."_s, MsgIcon::Information, u"Informação"_s);
    else
        cxGridAnistia->setFocus();
}

// ---- editing

void TfrmControleAnistias::btnNovoClick()
{
    if (m_state == State::Inactive)
        m_rows = m_db.query(selectAll);
    // The highest stored code plus one, or 1 on an empty table. It is only shown now and is
    // written on Gravar.
    const qint64 next = m_db.queryOne(u"select coalesce(max(ac_codigo),0) as proximo from anistia_controle"_s)
                            ->toInt(u"proximo") +
                        1;
    // Every column starts null except the code and the three flags, which start as "S".
    QList<SqlValue> values(m_rows.columns->size());
    values[m_rows.columns->indexOf(u"ac_codigo")] = next;
    for (const QString& flag : {u"ac_inc_exer"_s, u"ac_inc_divida"_s, u"ac_inc_reparc"_s})
        values[m_rows.columns->indexOf(flag)] = u"S"_s;
    // Placed before the current row, as a new row of a result set is.
    m_current = std::max(m_current, 0);
    m_rows.rows.insert(m_current, Row(m_rows.columns, values));
    // The grid must hold the new row before startEditing shows it; showRows selects it while
    // m_syncingGrid keeps gridRowChanged out.
    showRows();
    startEditing(State::Inserting);
}

void TfrmControleAnistias::btnEditarClick()
{
    // Without a current row there is nothing to edit.
    if (m_current < 0)
        return;
    startEditing(State::Editing);
}

void TfrmControleAnistias::startEditing(State state)
{
    // The state is set first: showCurrentRow, updateButtons and updateStatus all read it.
    m_state = state;
    showCurrentRow();
    updateButtons();
    updateStatus();
    m_pages->setCurrentWidget(PnlDados);
    DBEdtLei->setFocus();
}

void TfrmControleAnistias::refuse(QWidget* field, const QString& message)
{
    showMessage(this, message, MsgIcon::Error, attentionTitle);
    field->setFocus();
}

bool TfrmControleAnistias::percentageIsValid(CurrencyEdit* edit, const QString& blankMessage,
                                             const QString& aboveMessage)
{
    // Text that is not an amount stops the save as a blank field does.
    const auto value = edit->typedValue();
    // A negative amount is refused as if it were blank.
    if (!value || value->isNegative()) {
        refuse(edit, blankMessage);
        return false;
    }
    // Exactly 100 passes; anything above is refused with the second message.
    if (*value > fullRebate) {
        refuse(edit, aboveMessage);
        return false;
    }
    return true;
}

bool TfrmControleAnistias::recordIsValid()
{
    // A typed text that is no date is as good as a blank one.
    if (!JvDBDateEdtIni->date().isValid()) {
        refuse(JvDBDateEdtIni, u"Digite a DATA INICIAL de vigência."_s);
        return false;
    }
    if (!JvDBDateEdtFim->date().isValid()) {
        refuse(JvDBDateEdtFim, u"Digite a DATA FINAL de vigência."_s);
        return false;
    }
    return percentageIsValid(DBEdtMulta, u"Informe a % de desconto da MULTA."_s,
                             u"A % de desconto da MULTA não pode ser superior a 100."_s) &&
           percentageIsValid(DBEdtJuros, u"Informe a % de desconto dos JUROS."_s,
                             u"A % de desconto dos JUROS não pode ser superior a 100."_s) &&
           percentageIsValid(DBEdtCorrecao, u"Informe a % de desconto da CORREÇÃO MONETÁRIA."_s,
                             u"A % de desconto da CORREÇÃO MONETÁRIA não pode ser superior a 100."_s);
}

Row TfrmControleAnistias::rowFromControls() const
{
    // Starts from the current row, so the code and ac_desc_lanc, which no control sets, keep their
    // values.
    QList<SqlValue> values = m_rows[m_current].values();
    auto set = [this, &values](const QString& field, const SqlValue& value) {
        values[m_rows.columns->indexOf(field)] = value;
    };
    set(u"ac_dtini"_s, JvDBDateEdtIni->date());
    set(u"ac_dtfim"_s, JvDBDateEdtFim->date());
    set(u"ac_lei"_s, textOrNull(DBEdtLei->text()));
    set(u"ac_obs"_s, textOrNull(DBEdtObs->text()));
    set(u"ac_desc_multa"_s, percentageOf(DBEdtMulta));
    set(u"ac_desc_juros"_s, percentageOf(DBEdtJuros));
    set(u"ac_desc_correcao"_s, percentageOf(DBEdtCorrecao));
    set(u"ac_inc_exer"_s, flagOf(DBChkBxIncExer));
    set(u"ac_inc_divida"_s, flagOf(DBChkBxIncDA));
    set(u"ac_inc_reparc"_s, flagOf(DBChkBxIncRepar));
    return Row(m_rows.columns, values);
}

void TfrmControleAnistias::saveRow()
{
    const Row row = rowFromControls();
    Params params = paramsOf(row);
    if (m_state == State::Inserting) {
        // CommitRetaining commits at once, so the row is stored even if the dialog is closed
        // later.
        m_db.exec(insertRow, params, CommitMode::CommitRetaining);
    } else {
        // The code before the save comes from m_rows; the data page cannot change it.
        params.append({"p_codigo_antes", m_rows[m_current].value(u"ac_codigo")});
        // Another workstation may have deleted the row meanwhile: an update of nothing is no save.
        if (m_db.exec(updateRow, params, CommitMode::CommitRetaining) == 0)
            throw DatabaseError(u"O registro não existe mais no banco de dados."_s,
                                u"update anistia_controle"_s);
    }
    // Rereads the row so that m_rows holds what the database stored. If the reread finds nothing,
    // the typed row is kept.
    const auto stored = m_db.queryOne(selectOne, {{"p_codigo", row.value(u"ac_codigo")}});
    m_rows.rows[m_current] = stored ? rowOf(m_rows.columns, *stored) : row;
}

void TfrmControleAnistias::btnGravarClick()
{
    // Nothing happens outside editing, or when a check fails; a failed check has already moved the
    // focus to its field.
    if (!isEditing() || !recordIsValid())
        return;
    try {
        saveRow();
    } catch (const DatabaseError& error) {
        showMessage(
            this, u"Não foi possível salvar o registro.\r\rOcorreu o seguinte erro:\r"_s + error.serverText(),
            MsgIcon::Error, attentionTitle);
        // After a database error the state stays as it was, so the user can fix the row and save
        // again, or cancel.
        return;
    }
    m_state = State::Browsing;
    finishEditing();
}

void TfrmControleAnistias::btnCancelarClick()
{
    if (!isEditing())
        return;
    if (m_state == State::Inserting) {
        // Cancelling an insert removes the row that Novo placed. With 3 rows and the new one at
        // index 3 the cursor stays on the new last row, index 2; a new row on an empty list leaves
        // the cursor at -1.
        m_rows.rows.removeAt(m_current);
        m_current = std::min(m_current, int(m_rows.size()) - 1);
    }
    m_state = State::Browsing;
    // A cancelled edit leaves m_rows unchanged, so showCurrentRow brings the stored values back
    // into the fields.
    finishEditing();
}

void TfrmControleAnistias::btnExcluirClick()
{
    if (m_current < 0 ||
        !ask(this, u"Gostaria realmente de excluir o registro?"_s, MsgButton::Yes, confirmationTitle))
        return;
    // The delete is committed before the row leaves m_rows, so a failure leaves the list as it
    // was.
    try {
        m_db.exec(u"delete from anistia_controle where ac_codigo = :p_codigo"_s,
                  {{"p_codigo", m_rows[m_current].value(u"ac_codigo")}}, CommitMode::CommitRetaining);
    } catch (const DatabaseError& error) {
        showMessage(this,
                    u"Não foi possível excluir o registro.\r\rOcorreu o seguinte erro:\r"_s +
                        error.serverText(),
                    MsgIcon::Error, u"Erro na exclusão"_s);
        return;
    }
    m_rows.rows.removeAt(m_current);
    // The cursor stays on the same index, or the new last row: deleting index 2 of 3 moves it to
    // 1, and deleting the only row moves it to -1.
    m_current = std::min(m_current, int(m_rows.size()) - 1);
    finishEditing();
}

void TfrmControleAnistias::finishEditing()
{
    // The order matters: the grid first, then the fields, then the buttons and the status bar,
    // which read both the rows and the state.
    showRows();
    showCurrentRow();
    updateButtons();
    updateStatus();
}

// ---- rows and controls

void TfrmControleAnistias::showRows()
{
    // While the model is reset and the selection moved, gridRowChanged ignores the signals, so
    // m_current is not overwritten.
    m_syncingGrid = true;
    m_model->setRows(m_rows);
    // With no current row the grid keeps no selection.
    if (m_current >= 0)
        cxGridAnistia->setCurrentIndex(m_model->index(m_current, 0));
    m_syncingGrid = false;
}

void TfrmControleAnistias::gridRowChanged(int row)
{
    // Ignored while editing, so a grid click cannot swap out the row being edited. A reset model
    // reports row -1, which is also ignored.
    if (m_syncingGrid || isEditing() || row < 0)
        return;
    m_current = row;
    showCurrentRow();
    updateButtons();
    updateStatus();
}

void TfrmControleAnistias::moveTo(int row)
{
    // Out-of-range moves are ignored, such as Anterior on the first row or Último with no rows.
    if (row >= 0 && row < m_rows.size())
        cxGridAnistia->setCurrentIndex(m_model->index(row, 0));
}

void TfrmControleAnistias::showCurrentRow()
{
    // With no current row every field is cleared and every box unchecked.
    const Row row = m_current >= 0 ? m_rows[m_current] : Row();
    const bool any = m_current >= 0;
    DBEdtCodigo->setText(any ? QString::number(row.toInt(u"ac_codigo")) : QString());
    DBEdtLei->setText(any ? row.toString(u"ac_lei") : QString());
    DBEdtObs->setText(any ? row.toString(u"ac_obs") : QString());
    JvDBDateEdtIni->setDate(any ? row.toDate(u"ac_dtini") : QDate());
    JvDBDateEdtFim->setDate(any ? row.toDate(u"ac_dtfim") : QDate());
    showPercentage(DBEdtMulta, any ? row.optMoney(u"ac_desc_multa") : std::nullopt);
    showPercentage(DBEdtJuros, any ? row.optMoney(u"ac_desc_juros") : std::nullopt);
    showPercentage(DBEdtCorrecao, any ? row.optMoney(u"ac_desc_correcao") : std::nullopt);
    DBChkBxIncExer->setChecked(any && row.toString(u"ac_inc_exer") == u"S"_s);
    DBChkBxIncDA->setChecked(any && row.toString(u"ac_inc_divida") == u"S"_s);
    DBChkBxIncRepar->setChecked(any && row.toString(u"ac_inc_reparc") == u"S"_s);
}

void TfrmControleAnistias::updateButtons()
{
    const bool editing = isEditing();
    // The browsing buttons need rows and no editing. With 3 rows and the cursor at 0, Primeiro and
    // Anterior are off and Próximo and Último are on.
    const bool browsing = !editing && !m_rows.isEmpty();
    const int last = int(m_rows.size()) - 1;
    BtnNovo->setEnabled(!editing && m_canInsert);
    BtnEditar->setEnabled(browsing && m_canEdit);
    BtnExcluir->setEnabled(browsing && m_canDelete);
    BtnGravar->setEnabled(editing);
    BtnCancelar->setEnabled(editing);
    BtnPrimeiro->setEnabled(browsing && m_current > 0);
    BtnAnterior->setEnabled(browsing && m_current > 0);
    BtnProximo->setEnabled(browsing && m_current < last);
    BtnUltimo->setEnabled(browsing && m_current < last);
    BtnFechar->setEnabled(!editing);

    for (QWidget* control : std::as_const(m_dataControls))
        control->setEnabled(editing);
    // The code edit is enabled only while browsing and disabled during editing, even though it is
    // read-only.
    DBEdtCodigo->setEnabled(!editing && m_state != State::Inactive);
    // The search page is locked while editing, so a new search cannot replace m_rows under the
    // form.
    m_pages->setTabEnabled(m_pages->indexOf(PnlPesquisa), !editing);
}

void TfrmControleAnistias::updateStatus()
{
    // The count is refreshed only while browsing; during an insert it keeps the count from before
    // the new row.
    if (m_state == State::Browsing)
        m_paneCount->setText(u" %1 registro(s)"_s.arg(m_rows.size()));
    // While Inactive, or with no current row, the code and date panes show only their captions.
    const bool any = m_current >= 0 && m_state != State::Inactive;
    const Row row = any ? m_rows[m_current] : Row();
    m_paneCode->setText(u"Cód: "_s + (any ? QString::number(row.toInt(u"ac_codigo")) : QString()));
    m_paneStart->setText(u"Dt. Início: "_s + shownDate(row, u"ac_dtini"));
    m_paneEnd->setText(u"Dt. Fim: "_s + shownDate(row, u"ac_dtfim"));
    m_paneState->setText(stateText(m_state));
}

} // namespace orv
