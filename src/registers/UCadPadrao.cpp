/*
 * Base dialog for the register windows: a tab control with a record page and a search page above a
 * button bar for save, change, delete, cancel, browse and close. Subclasses fill the record page,
 * with addCodeEdit and addTextEdit binding line edits to columns and parameters. They also supply
 * the five record statements and the search pieces, and override the hooks for fields, keys,
 * validation, lookup and search. The record state, new or loaded, decides which action buttons are
 * enabled. A search fills the grid model, and m_position tracks the browsed row and whether either
 * end has been passed, which enables the browse buttons. Each save, change and delete drops the
 * search result.
 */
#include "registers/UCadPadrao.h"

#include "data/Database.h"
#include "registers/RegisterGrid.h"
#include "ui/Edits.h"
#include "ui/Guarded.h"
#include "ui/Messages.h"
#include "ui/UiFuncoes.h"
#include "ui/Widgets.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orv {

namespace {

constexpr int defaultWindowWidth = 600;

int textWidth(const QWidget* widget, int characters)
{
    // Average character width times the count, plus one fifth, plus 12 for the frame. Example:
    // width 7 and 8 characters give 7*8*6/5 = 67, plus 12 = 79 pixels.
    return widget->fontMetrics().averageCharWidth() * characters * 6 / 5 + 12;
}

} // namespace

bool enteredByUser(const QEvent* event)
{
    // The lookup runs when the user moves into the field, not when a message box or a check hands the focus
    // back to it.
    if (event->type() != QEvent::FocusIn)
        return false;
    // Popup, window activation and other reasons fall to the default case. A plain setFocus() call
    // uses the other reason, so focus set by code never counts.
    switch (static_cast<const QFocusEvent*>(event)->reason()) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::MouseFocusReason:
    case Qt::ShortcutFocusReason:
        return true;
    default:
        return false;
    }
}

bool isStringTruncation(const DatabaseError& error)
{
    constexpr qint64 stringTruncation = 335544914; // isc_string_truncation
    // The server may report several codes for one error; a match anywhere in the list counts.
    return error.codes().contains(stringTruncation);
}

QString likePattern(LikeOption option, const QString& keyword)
{
    // Example: keyword "AB" gives "AB%", "%AB%" or "%AB" for the three options.
    switch (option) {
    case LikeOption::StartsWith:
        return keyword + u'%';
    case LikeOption::Contains:
        return u'%' + keyword + u'%';
    case LikeOption::EndsWith:
        return u'%' + keyword;
    }
    // Reached only by a value outside the three cases; the keyword then goes through unchanged.
    return keyword;
}

Param codeParam(const char* name, const QString& digits)
{
    bool ok = false;
    const qint64 code = digits.toLongLong(&ok);
    // Digits are bound as an integer so they compare as numbers. Any text that does not parse,
    // empty text included, is bound as text as given.
    return ok ? Param(name, code) : Param(name, digits);
}

TfrmCadPadrao::TfrmCadPadrao(Database& db, QWidget* parent)
    : QDialog(parent), m_db(db), m_changedMessage(u"Alterações efetuadas com successo!"_s)
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // Default heights are set before the pages exist; setPageHeights checks PageControl before
    // using it.
    setPageHeights(170, 392);
    // Order matters: createSearchPage fills PnlPesquisa, which createPages makes, and the button
    // bar must exist before setRecordState enables its buttons.
    createPages();
    createButtonBar();
    createSearchPage();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addWidget(PageControl, 1);
    layout->addWidget(PnlBotoes);

    // The window opens at the record page's height.
    setFixedSize(defaultWindowWidth, m_pageHeights.value(0));
    installKeyRules(this);
    setRecordState(RecordState::NewRecord);
    updateBrowseButtons();
}

void TfrmCadPadrao::createPages()
{
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(u"PageControl"_s);
    PageControl->setDocumentMode(true);

    // Created without a parent; addTab below makes the tab control the owner.
    PnlCadastro = new QFrame;
    PnlCadastro->setObjectName(u"PnlCadastro"_s);
    auto* recordPanel = new QVBoxLayout(PnlCadastro);
    recordPanel->setContentsMargins(8, 8, 8, 4);
    m_recordLayout = new QGridLayout;
    m_recordLayout->setHorizontalSpacing(8);
    m_recordLayout->setVerticalSpacing(4);
    m_recordLayout->setColumnStretch(1, 1); // labels keep their width, fields start right after them
    recordPanel->addLayout(m_recordLayout);
    recordPanel->addStretch();

    PnlPesquisa = new QFrame;
    PnlPesquisa->setObjectName(u"PnlPesquisa"_s);

    PageControl->addTab(PnlCadastro, u"Cadastro"_s);
    PageControl->addTab(PnlPesquisa, u"Pesquisa"_s);
    connect(PageControl, &QTabWidget::currentChanged, this, guarded(this, &TfrmCadPadrao::pageChanged));
}

QPushButton* TfrmCadPadrao::addButton(QHBoxLayout* bar, const QString& name, const QString& caption,
                                      const QString& hint)
{
    // Every bar button is parented to PnlBotoes and appended left to right in call order.
    QPushButton* button = createButton(PnlBotoes, name, caption, hint, ButtonEnter::Never);
    bar->addWidget(button);
    return button;
}

QFrame* TfrmCadPadrao::addSeparator(QHBoxLayout* bar, const QString& name)
{
    auto* line = new QFrame(PnlBotoes);
    line->setObjectName(name);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    bar->addWidget(line);
    return line;
}

void TfrmCadPadrao::createButtonBar()
{
    PnlBotoes = new QFrame(this);
    PnlBotoes->setObjectName(u"PnlBotoes"_s);
    PnlBotoes->setFrameShape(QFrame::StyledPanel);
    auto* bar = new QHBoxLayout(PnlBotoes);
    bar->setContentsMargins(6, 4, 6, 4);
    BtnGravar = addButton(bar, u"BtnGravar"_s, u"Gravar"_s, u"Gravar Registro"_s);
    BtnAlterar = addButton(bar, u"BtnAlterar"_s, u"Alterar"_s, u"Alterar Registro"_s);
    BtnExcluir = addButton(bar, u"BtnExcluir"_s, u"Excluir"_s, u"Excluir Registro"_s);
    BtnCancelar = addButton(bar, u"BtnCancelar"_s, u"Cancelar"_s, u"Cancelar"_s);
    Separador1 = addSeparator(bar, u"Separador1"_s);
    BtnAnterior = addButton(bar, u"BtnAnterior"_s, u"Anterior"_s, u"Registro Anterior"_s);
    BtnProximo = addButton(bar, u"BtnProximo"_s, u"Próximo"_s, u"Próximo Registro"_s);
    Separador2 = addSeparator(bar, u"Separador2"_s);
    BtnFechar = addButton(bar, u"BtnFechar"_s, u"Fechar"_s, u"Fechar Janela"_s);
    bar->addStretch();

    connect(BtnGravar, &QPushButton::clicked, this, guarded(this, [this] { BtnGravarClick(); }));
    connect(BtnAlterar, &QPushButton::clicked, this, guarded(this, [this] { BtnAlterarClick(); }));
    connect(BtnExcluir, &QPushButton::clicked, this, guarded(this, [this] { BtnExcluirClick(); }));
    connect(BtnCancelar, &QPushButton::clicked, this, guarded(this, [this] { BtnCancelarClick(); }));
    connect(BtnAnterior, &QPushButton::clicked, this, guarded(this, [this] { BtnAnteriorClick(); }));
    connect(BtnProximo, &QPushButton::clicked, this, guarded(this, [this] { BtnProximoClick(); }));
    // Fechar rejects the dialog, the same as the window's close button.
    connect(BtnFechar, &QPushButton::clicked, this, guarded(this, &QDialog::reject));
}

void TfrmCadPadrao::createSearchPage()
{
    GbPesquisarPor = new QGroupBox(u"Pesquisar por"_s, PnlPesquisa);
    CbboxPesquisarPor = new QComboBox(GbPesquisarPor);
    CbboxPesquisarPor->setObjectName(u"CbboxPesquisarPor"_s);
    CbboxPesquisarPor->setToolTip(u"Pesquisar por"_s);
    (new QHBoxLayout(GbPesquisarPor))->addWidget(CbboxPesquisarPor);

    GbOpcao = new QGroupBox(u"Opções de Pesquisa"_s, PnlPesquisa);
    CbboxOpcao = new QComboBox(GbOpcao);
    CbboxOpcao->setObjectName(u"CbboxOpcao"_s);
    CbboxOpcao->setToolTip(u"Opções de Pesquisa"_s);
    CbboxOpcao->addItems({u"Iniciado com"_s, u"Contendo"_s, u"Terminado com"_s});
    (new QHBoxLayout(GbOpcao))->addWidget(CbboxOpcao);

    GbPalavraChave = new QGroupBox(u"Palavra-Chave"_s, PnlPesquisa);
    LblPalavra = createLabel(GbPalavraChave, u"LblPalavra"_s);
    EdtPalavraChave = createUpperCaseEdit(GbPalavraChave, u"EdtPalavraChave"_s);
    LblPalavra->setBuddy(EdtPalavraChave);
    // acceptDigitsOnly installs a digits validator, which is taken back out and kept so
    // criterionChanged can attach it only while searching by code.
    acceptDigitsOnly(EdtPalavraChave);
    m_keywordDigits = const_cast<QValidator*>(EdtPalavraChave->validator());
    EdtPalavraChave->setValidator(nullptr);
    auto* keyword = new QHBoxLayout(GbPalavraChave);
    keyword->addWidget(LblPalavra);
    keyword->addWidget(EdtPalavraChave, 1);

    BtnPesquisar = createButton(PnlPesquisa, u"BtnPesquisar"_s, u"&Pesquisar"_s, u"Efetuar Pesquisa"_s,
                                ButtonEnter::Never);

    SearchBar = new QHBoxLayout;
    SearchBar->addWidget(GbPesquisarPor);
    SearchBar->addWidget(GbOpcao);
    SearchBar->addWidget(GbPalavraChave, 1);
    SearchBar->addWidget(BtnPesquisar, 0, Qt::AlignBottom);

    // The first model has no columns; setGridColumns replaces it.
    GridModel = new RowsTableModel({}, this);
    DBGrid1 = new RegisterGrid(PnlPesquisa);
    DBGrid1->setObjectName(u"DBGrid1"_s);
    DBGrid1->setModel(GridModel);

    auto* layout = new QVBoxLayout(PnlPesquisa);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(SearchBar);
    layout->addWidget(DBGrid1, 1);

    connect(CbboxPesquisarPor, &QComboBox::currentIndexChanged, this,
            guarded(this, [this](int i) { criterionChanged(i); }));
    connect(BtnPesquisar, &QPushButton::clicked, this, guarded(this, [this] { BtnPesquisarClick(); }));
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            guarded(this, &TfrmCadPadrao::titleClicked));
    // A single click shows the row and stays on the search page; a double click or Enter also
    // switches to the record page.
    connect(DBGrid1, &QTableView::clicked, this, guarded(this, [this] { gridRowTouched(false); }));
    connect(DBGrid1, &QTableView::doubleClicked, this, guarded(this, [this] { gridRowTouched(true); }));
    connect(DBGrid1, &RegisterGrid::enterPressed, this, guarded(this, [this] { gridRowTouched(true); }));
    connect(DBGrid1, &RegisterGrid::keyHandled, this, guarded(this, &TfrmCadPadrao::gridKeyHandled));
}

void TfrmCadPadrao::setWindowWidth(int width)
{
    setFixedWidth(width);
}

// Heights are keyed by tab index. Once the tab control exists, the current page's height is
// applied again at once.
void TfrmCadPadrao::setPageHeights(int recordPage, int searchPage)
{
    m_pageHeights[0] = recordPage;
    m_pageHeights[1] = searchPage;
    if (PageControl)
        pageChanged(PageControl->currentIndex());
}

int TfrmCadPadrao::addPage(QWidget* page, const QString& title, int height)
{
    const int index = PageControl->addTab(page, title);
    // A page added by a subclass gets its own height under its new tab index.
    m_pageHeights[index] = height;
    return index;
}

void TfrmCadPadrao::setSearchPageVisible(bool visible)
{
    PageControl->setTabVisible(PageControl->indexOf(PnlPesquisa), visible);
}

void TfrmCadPadrao::setBrowsingVisible(bool visible)
{
    BtnAnterior->setVisible(visible);
    BtnProximo->setVisible(visible);
    Separador2->setVisible(visible);
}

// The code edit is also the key field. It is bound with an empty parameter name, so fieldParams
// skips it and the code travels only as p_codigo.
QLineEdit* TfrmCadPadrao::addCodeEdit(const QString& column, const QString& hint)
{
    EdtCodigo = createDigitsEdit(PnlCadastro, u"EdtCodigo"_s, hint);
    EdtCodigo->setFixedWidth(textWidth(EdtCodigo, 8));
    addField(u"Código"_s, EdtCodigo);
    m_fields.append({EdtCodigo, column, {}});
    m_keyField = EdtCodigo;
    return EdtCodigo;
}

QLineEdit* TfrmCadPadrao::addTextEdit(const QString& objectName, const QString& label, const QString& hint,
                                      int maxLength, const QString& column, const char* param)
{
    QLineEdit* edit = createUpperCaseEdit(PnlCadastro, objectName, hint, maxLength);
    // The field is as wide as its maximum length in characters, measured by textWidth.
    edit->setFixedWidth(textWidth(edit, maxLength));
    addField(label, edit);
    bindField(edit, column, param);
    return edit;
}

void TfrmCadPadrao::bindField(QLineEdit* edit, const QString& column, const char* param)
{
    m_fields.append({edit, column, QByteArray(param)});
}

void TfrmCadPadrao::addField(const QString& label, QWidget* field)
{
    const int row = m_recordLayout->rowCount();
    // Each call appends a row, with the caption in column 0 and the field in column 1.
    m_recordLayout->addWidget(createCaption(PnlCadastro, label, field), row, 0);
    m_recordLayout->addWidget(field, row, 1, Qt::AlignLeft);
}

// Only one field is watched at a time: the filter on the previous lookup field is removed before
// the new one is watched.
void TfrmCadPadrao::setLookupField(QWidget* field)
{
    if (m_lookupField)
        m_lookupField->removeEventFilter(this);
    m_lookupField = field;
    if (field)
        field->installEventFilter(this);
}

void TfrmCadPadrao::setCodeNameSearch(CodeNameSearch search, const QStringList& criteria)
{
    m_search = std::move(search);
    CbboxPesquisarPor->clear();
    CbboxPesquisarPor->addItems(criteria);
    // Selects the second criterion, the name search, so it is the starting choice.
    CbboxPesquisarPor->setCurrentIndex(1);
}

void TfrmCadPadrao::setGridColumns(QList<GridColumn> columns)
{
    auto* model = new RowsTableModel(std::move(columns), this);
    // The old selection model is deleted after setModel, since the view does not delete it. The
    // old model goes too, so only one model stays alive.
    QItemSelectionModel* oldSelection = DBGrid1->selectionModel();
    DBGrid1->setModel(model);
    delete oldSelection;
    delete GridModel;
    GridModel = model;
    for (int i = 0; i < GridModel->columns().size(); ++i) {
        // A column width of 0 or less leaves the view's own width.
        if (const int width = GridModel->columns()[i].width; width > 0)
            DBGrid1->setColumnWidth(i, textWidth(DBGrid1, width));
    }
}

void TfrmCadPadrao::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // activate runs only on the first show; later shows keep the page, fields and focus as they
    // were.
    if (!m_activated) {
        m_activated = true;
        activate();
    }
}

bool TfrmCadPadrao::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_lookupField && enteredByUser(event))
        lookUpRecord();
    return QDialog::eventFilter(watched, event);
}

void TfrmCadPadrao::pageChanged(int index)
{
    // Only the page in front may ask for room; the other pages would stretch the fixed window.
    for (int i = 0; i < PageControl->count(); ++i) {
        const auto policy = i == index ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        PageControl->widget(i)->setSizePolicy(policy, policy);
    }
    const int before = height();
    // A page with no recorded height keeps the current height.
    if (m_pageHeights.contains(index))
        setFixedHeight(m_pageHeights.value(index));
    // A shown window whose height stays stays where it is: centring it again would move it by its frame.
    if (!isVisible() || height() != before)
        recenter();
}

void TfrmCadPadrao::recenter()
{
    const QRect screen = this->screen()->geometry();
    const QSize size = frameGeometry().size();
    // Example: a 1920-pixel-wide screen and a 600-pixel frame give x = 660. The frame size is used
    // so the title bar counts too.
    move(screen.x() + (screen.width() - size.width()) / 2,
         screen.y() + (screen.height() - size.height()) / 2);
}

bool TfrmCadPadrao::isRecordPageShown() const
{
    return PageControl->currentWidget() == PnlCadastro;
}

void TfrmCadPadrao::showRecordPage()
{
    // Selecting the tab that is already current emits no currentChanged, so the height is applied
    // here directly.
    if (isRecordPageShown())
        pageChanged(PageControl->currentIndex());
    else
        PageControl->setCurrentWidget(PnlCadastro);
}

void TfrmCadPadrao::showSearchPage()
{
    PageControl->setCurrentWidget(PnlPesquisa);
}

void TfrmCadPadrao::activate()
{
    // Runs at first show, after the subclass constructor, so the subclass's key field, heights and
    // criteria are all in place.
    showRecordPage();
    if (m_keyField)
        m_keyField->setFocus();
    setRecordState(RecordState::NewRecord);
    updateBrowseButtons();
    // Applies the current criterion again so the label, tooltip and validator match it when the
    // window appears.
    criterionChanged(CbboxPesquisarPor->currentIndex());
}

void TfrmCadPadrao::setRecordState(RecordState state)
{
    m_state = state;
    const bool loaded = state == RecordState::RecordLoaded;
    // Gravar only for a new record; Alterar and Excluir only for a loaded one.
    BtnGravar->setEnabled(!loaded);
    BtnAlterar->setEnabled(loaded);
    BtnExcluir->setEnabled(loaded);
    BtnCancelar->setEnabled(true);
    BtnFechar->setEnabled(true);
}

void TfrmCadPadrao::clearFields()
{
    for (const BoundField& field : std::as_const(m_fields)) {
        // The key field is skipped, so a lookup that misses keeps the code the user typed.
        if (field.edit != m_keyField)
            field.edit->clear();
    }
}

void TfrmCadPadrao::clearKey()
{
    if (auto* edit = qobject_cast<QLineEdit*>(m_keyField))
        edit->clear();
}

void TfrmCadPadrao::clearAll()
{
    clearFields();
    clearKey();
}

void TfrmCadPadrao::showRecord(const Row& row)
{
    // Every bound field is filled, the code included, from the row's column of the same name.
    for (const BoundField& field : std::as_const(m_fields))
        field.edit->setText(row.toString(field.column));
}

Params TfrmCadPadrao::fieldParams() const
{
    Params params;
    // Only fields with a parameter name go in, each as its text exactly as typed.
    for (const BoundField& field : m_fields) {
        if (!field.param.isEmpty())
            params.append(Param(field.param.constData(), field.edit->text()));
    }
    return params;
}

Params TfrmCadPadrao::keyParams() const
{
    // Without a code edit the parameter is bound from empty text; subclasses with other keys
    // override this.
    return {codeParam("p_codigo", EdtCodigo ? EdtCodigo->text() : QString())};
}

bool TfrmCadPadrao::require(bool ok, QWidget* field, const QString& message)
{
    // Returns ok so checks can be chained with &&, and the first failing check shows its message
    // and gets the focus.
    if (!ok) {
        showMessage(this, message, MsgIcon::Error);
        field->setFocus();
    }
    return ok;
}

void TfrmCadPadrao::lookUpRecord()
{
    if (!EdtCodigo)
        return;
    // Clearing the code resets the whole form to a new record instead of querying.
    if (EdtCodigo->text().isEmpty()) {
        clearAll();
        setRecordState(RecordState::NewRecord);
        updateBrowseButtons();
        return;
    }
    showLookedUp(m_db.queryOne(m_statements.lookup, keyParams()));
}

void TfrmCadPadrao::showLookedUp(const std::optional<Row>& row)
{
    dropResult();
    // Cleared before showing, so a miss leaves none of the previous record's values.
    clearFields();
    if (row)
        showRecord(*row);
    setRecordState(row ? RecordState::RecordLoaded : RecordState::NewRecord);
    updateBrowseButtons();
}

qint64 TfrmCadPadrao::write(const QString& sql, const Params& params)
{
    // Returns the affected row count; update and delete read it to tell a vanished record.
    return m_db.exec(sql, params);
}

bool TfrmCadPadrao::insertRecord()
{
    const std::optional<Row> highest = m_db.queryOne(m_statements.nextCode);
    // The next code is the highest plus one, or 1 when the table is empty and MAX is null.
    // Example: highest 41 gives 42.
    const qint64 code = highest && !highest->isNull(u"maximo") ? highest->toInt(u"maximo") + 1 : 1;
    write(m_statements.insert, fieldParams() << Param("p_codigo", code));
    // The generated code is shown, so the saved record stays on screen with its key.
    EdtCodigo->setText(QString::number(code));
    return true;
}

void TfrmCadPadrao::BtnGravarClick()
{
    // The record page comes forward first, so messages and focus land on visible fields.
    showRecordPage();
    if (!validate() || !insertRecord())
        return;
    // The saved record is not part of the last search result, so browsing stops.
    dropResult();
    setRecordState(RecordState::RecordLoaded);
    updateBrowseButtons();
}

bool TfrmCadPadrao::confirmChange()
{
    return ask(this, u"Confirma a alteração do registro?"_s);
}

bool TfrmCadPadrao::updateRecord()
{
    if (write(m_statements.update, fieldParams() << keyParams()) != 0)
        return true;
    // Another station removed the record while this one showed it: saying "changed" would be false.
    showMessage(this, recordGoneMessage, MsgIcon::Error);
    return false;
}

void TfrmCadPadrao::BtnAlterarClick()
{
    showRecordPage();
    // The confirmation is asked before validation, so a declined change shows no field messages.
    if (!confirmChange() || !validate())
        return;
    const bool changed = updateRecord();
    // The result is dropped even when nothing changed, since the grid may hold the record's old
    // values.
    dropResult();
    updateBrowseButtons();
    if (changed)
        showMessage(this, m_changedMessage, MsgIcon::Information);
}

bool TfrmCadPadrao::deleteRecord()
{
    // Gone all the same, but not by this station: saying nothing would hide that someone else removed it.
    if (write(m_statements.remove, keyParams()) == 0)
        showMessage(this, recordAlreadyRemovedMessage, MsgIcon::Error);
    // Returns true either way: the record is gone, so the window clears as after its own delete.
    return true;
}

void TfrmCadPadrao::BtnExcluirClick()
{
    showRecordPage();
    if (!ask(this, u"Deseja realmente excluir este registro?"_s) || !deleteRecord())
        return;
    dropResult();
    clearAll();
    setRecordState(RecordState::NewRecord);
    updateBrowseButtons();
    if (m_keyField)
        m_keyField->setFocus();
}

void TfrmCadPadrao::BtnCancelarClick()
{
    showRecordPage();
    clearAll();
    setRecordState(RecordState::NewRecord);
    updateBrowseButtons();
    if (m_keyField)
        m_keyField->setFocus();
}

LikeOption TfrmCadPadrao::likeOption() const
{
    // The indices follow the options added in createSearchPage; anything else means starts-with.
    switch (CbboxOpcao->currentIndex()) {
    case 1:
        return LikeOption::Contains;
    case 2:
        return LikeOption::EndsWith;
    default:
        return LikeOption::StartsWith;
    }
}

void TfrmCadPadrao::criterionChanged(int index)
{
    const bool byCode = index == 0;
    CbboxOpcao->setEnabled(!byCode);
    LblPalavra->setText(byCode ? u"Código:"_s : u"Nome:"_s);
    EdtPalavraChave->setToolTip(byCode ? u"Digite o código"_s : u"Digite o nome"_s);
    // The keyword is cleared when switching to code, so a name is not left under a digits-only
    // rule. Switching to name keeps it.
    if (byCode)
        EdtPalavraChave->clear();
    EdtPalavraChave->setValidator(byCode ? m_keywordDigits : nullptr);
}

Statement TfrmCadPadrao::searchStatement(const std::optional<QString>& orderBy) const
{
    const QString keyword = EdtPalavraChave->text();
    // Example: code criterion with an empty keyword gives base + newline + allByCode + codeOrder,
    // with no parameters. A clicked title replaces the default order.
    Statement statement{m_search.base + u'\n', {}};
    if (CbboxPesquisarPor->currentIndex() == 0) {
        statement.sql +=
            (keyword.isEmpty() ? m_search.allByCode : m_search.byCode) + orderBy.value_or(m_search.codeOrder);
        if (!keyword.isEmpty())
            statement.params.append(codeParam("p_codigo", keyword));
    } else {
        // The name criterion always binds p_nome. An empty keyword with starts-with becomes "%".
        statement.sql += m_search.byName + u"\n ORDER BY "_s + orderBy.value_or(m_search.nameOrder);
        statement.params.append(Param("p_nome", likePattern(likeOption(), keyword)));
    }
    return statement;
}

QWidget* TfrmCadPadrao::emptySearchFocus() const
{
    return EdtPalavraChave;
}

void TfrmCadPadrao::BtnPesquisarClick()
{
    runSearch(std::nullopt, false);
}

void TfrmCadPadrao::runSearch(const std::optional<QString>& orderBy, bool silent)
{
    const Statement statement = searchStatement(orderBy);
    Rows rows;
    try {
        // A truncation error is caught below and leaves rows empty, so it is reported as "nothing
        // found".
        rows = m_db.query(statement.sql, statement.params);
    } catch (const DatabaseError& error) {
        // A text longer than its column matches no row; the server refuses to compare it at all.
        if (!isStringTruncation(error))
            throw;
    }
    const bool found = !rows.isEmpty();
    GridModel->setRows(std::move(rows));
    // The result opens on the first row with the start marked, so Anterior starts disabled. With
    // no rows, both ends are marked.
    m_position = {true, found ? 0 : -1, true, !found};
    if (found) {
        DBGrid1->setCurrentIndex(GridModel->index(0, 0));
        // The fields are cleared before the first row is shown, so no previous values remain.
        clearAll();
        showRecord(GridModel->row(0));
        setRecordState(RecordState::RecordLoaded);
    } else {
        if (!silent)
            showMessage(this, u"Nenhum registro encontrado."_s, MsgIcon::Error);
        // The subclass picks the focus target; a null target leaves the focus where it is.
        if (QWidget* focus = emptySearchFocus())
            focus->setFocus();
        setRecordState(RecordState::NewRecord);
    }
    updateBrowseButtons();
}

// Columns with no order field ignore the click. The search reruns silently, so an empty result
// shows no box.
void TfrmCadPadrao::titleClicked(int column)
{
    const std::optional<QString> field = GridModel->orderByField(column);
    if (!field)
        return;
    runSearch(field, true);
    GridModel->setHighlightedTitle(column);
}

void TfrmCadPadrao::dropResult()
{
    GridModel->setRows({});
    // The position goes back to its default, with no result open.
    m_position = {};
}

const Row* TfrmCadPadrao::currentRow() const
{
    // Null when no result is open or the row is outside the model, so browse then does nothing.
    if (!m_position.open || m_position.row < 0 || m_position.row >= GridModel->rowCount())
        return nullptr;
    return &GridModel->row(m_position.row);
}

void TfrmCadPadrao::gridRowTouched(bool showPage)
{
    const int row = DBGrid1->currentIndex().row();
    if (GridModel->rowCount() == 0 || row < 0)
        return;
    // A different row resets both end marks; the same row keeps them, so marks set by
    // gridKeyHandled survive.
    if (row != m_position.row)
        m_position = {true, row, false, false};
    showRecord(GridModel->row(row));
    setRecordState(RecordState::RecordLoaded);
    updateBrowseButtons();
    if (showPage)
        showRecordPage();
}

void TfrmCadPadrao::gridKeyHandled(int key, bool pressed)
{
    const int last = GridModel->rowCount() - 1;
    const int row = DBGrid1->currentIndex().row();
    // Moving past either end is what sets it, as with the buttons.
    if (pressed && key == Qt::Key_Up && row == 0 && m_position.row == 0)
        m_position.atStart = true;
    else if (pressed && key == Qt::Key_Down && row == last && m_position.row == last)
        m_position.atEnd = true;
    gridRowTouched(false);
}

void TfrmCadPadrao::moveTo(int row)
{
    m_position.row = row;
    // Keeps the grid's current column, or column 0 when none is current (-1).
    DBGrid1->setCurrentIndex(GridModel->index(row, std::max(0, DBGrid1->currentIndex().column())));
    clearAll();
    showRecord(GridModel->row(row));
    setRecordState(RecordState::RecordLoaded);
    updateBrowseButtons();
}

// One row back (-1) or forward (+1); a move past either end stays on the row and marks that end.
void TfrmCadPadrao::browse(int step)
{
    if (!currentRow())
        return;
    // Example: three rows, at row 2, step +1 gives target 3. That is past the end, so atEnd is set
    // and the view stays on row 2.
    const int target = m_position.row + step;
    const bool past = target < 0 || target >= GridModel->rowCount();
    m_position.atStart = step < 0 && past;
    m_position.atEnd = step > 0 && past;
    moveTo(past ? m_position.row : target);
}

void TfrmCadPadrao::BtnProximoClick()
{
    browse(+1);
}

void TfrmCadPadrao::BtnAnteriorClick()
{
    browse(-1);
}

void TfrmCadPadrao::updateBrowseButtons()
{
    // Each button is enabled until its own end has been passed.
    BtnAnterior->setEnabled(!m_position.atStart);
    BtnProximo->setEnabled(!m_position.atEnd);
}

} // namespace orv
