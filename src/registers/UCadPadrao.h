#pragma once

#include "data/Database.h"
#include "ui/RowsTableModel.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QFrame;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QValidator;

namespace orv {

class RegisterGrid;

// The items of the options combo `CbboxOpcao`, in order.
enum class LikeOption
{
    StartsWith, // "Iniciado com"
    Contains,   // "Contendo"
    EndsWith    // "Terminado com"
};
// The LIKE pattern of a keyword: "K%", "%K%" or "%K" (an empty keyword with Contains gives "%%").
QString likePattern(LikeOption option, const QString& keyword);

// A code typed in a digits-only field, as an integer parameter. Digits too many for any integer are sent as
// they were typed, so the database refuses them instead of a wrong code being used.
Param codeParam(const char* name, const QString& digits);

// A field entered by the user (Tab, Backtab, a click, a shortcut), not given the focus back by a message box
// or a check.
bool enteredByUser(const QEvent* event);

// Alterar of a record another station removed meanwhile.
inline const QString recordGoneMessage =
    QStringLiteral("O registro não existe mais no banco de dados. Nenhuma alteração foi efetuada.");
// Excluir of a record another station removed first.
inline const QString recordAlreadyRemovedMessage =
    QStringLiteral("O registro não existe mais no banco de dados: já foi excluído em outra estação.");

struct Statement
{
    QString sql;
    Params params;
};

// The record page's statements of a register whose rows are addressed by one integer code, :p_codigo.
struct RecordStatements
{
    QString lookup;   // the row whose code is :p_codigo
    QString nextCode; // the highest code, in a column named "maximo" (null on an empty table)
    QString insert;   // :p_codigo and the fields' parameters
    QString update;   // :p_codigo and the fields' parameters
    QString remove;   // :p_codigo
};

// The search by code (criterion 0) or by name (criterion 1): the base text, then one line. The order field
// (the default one, or a clicked title's) follows the lines that end in "ORDER BY "; the name line is
// followed by a line " ORDER BY " and the field.
struct CodeNameSearch
{
    QString base;      // "SELECT * FROM bancos "
    QString byCode;    // keyword typed, with :p_codigo
    QString allByCode; // keyword empty
    QString codeOrder;
    QString byName; // with :p_nome
    QString nameOrder;
};

// The register window template: a record page ("Cadastro") where one record is typed, shown, saved, changed
// or deleted, a search page ("Pesquisa") that lists records in a grid, and the button bar.
//
// A register is a subclass that, in its constructor:
// - sets its caption, width (setWindowWidth) and page heights (setPageHeights);
// - adds its record fields: addCodeEdit / addTextEdit bind a line edit to a result column and a statement
//   parameter, addField places any other control; recordLayout() is free for its own arrangement;
// - names its key field (the code; set by addCodeEdit) and the field whose entering looks the key up
//   (setLookupField; a register that filters events of its own calls TfrmCadPadrao::eventFilter);
// - gives its statements (setRecordStatements), its search (setCodeNameSearch) and grid columns
//   (setGridColumns), and hides what it does not use (setBrowsingVisible, the buttons, the search page).
// and overrides what differs from the pattern:
// - validate(): the checks of Gravar and Alterar, usually a chain of require();
// - clearFields() / clearKey() / showRecord() / fieldParams() for fields that are not bound line edits;
// - lookUpRecord(), insertRecord(), confirmChange(), updateRecord(), deleteRecord() for their own steps;
//   or the whole button handlers (BtnGravarClick...);
// - searchStatement() and criterionChanged() for other criteria, emptySearchFocus() for where the focus
//   goes after a search without rows.
//
// Database errors are not caught here: they go up to the application's handler. Every step runs its
// statements before it touches a field or the state, so a step that fails leaves the window as it was.
class TfrmCadPadrao : public QDialog
{
    Q_OBJECT

public:
    enum class RecordState
    {
        NewRecord,   // the fields describe a record still to be saved
        RecordLoaded // the fields show a stored record
    };

    RecordState recordState() const { return m_state; }
    bool isRecordPageShown() const;

    // The button handlers, public so that other windows and tests can press them.
    virtual void BtnGravarClick();
    virtual void BtnAlterarClick();
    virtual void BtnExcluirClick();
    virtual void BtnCancelarClick();
    virtual void BtnAnteriorClick();
    virtual void BtnProximoClick();
    virtual void BtnPesquisarClick();

protected:
    TfrmCadPadrao(Database& db, QWidget* parent = nullptr);

    Database& db() { return m_db; }

    // Building, from the register's constructor.
    void setWindowWidth(int width);
    void setPageHeights(int recordPage, int searchPage);
    // A page of the register's own after the search page; `height` is the window's height while it shows.
    int addPage(QWidget* page, const QString& title, int height);
    void setSearchPageVisible(bool visible);
    // Anterior, Próximo and the separator after Próximo.
    void setBrowsingVisible(bool visible);

    // `EdtCodigo` ("Código", digits only), the key field, bound to `column` and to :p_codigo.
    QLineEdit* addCodeEdit(const QString& column, const QString& hint);
    // An upper-case text field bound to a result column and a statement parameter.
    QLineEdit* addTextEdit(const QString& objectName, const QString& label, const QString& hint,
                           int maxLength, const QString& column, const char* param);
    // Binds a line edit of the register's own to a result column and a parameter, as addTextEdit does.
    void bindField(QLineEdit* edit, const QString& column, const char* param);
    // A labelled control on the next row of the record page.
    void addField(const QString& label, QWidget* field);
    QGridLayout* recordLayout() const { return m_recordLayout; }
    void setKeyField(QWidget* field) { m_keyField = field; }
    QWidget* keyField() const { return m_keyField; }
    void setLookupField(QWidget* field);

    void setRecordStatements(RecordStatements statements) { m_statements = std::move(statements); }
    void setChangedMessage(const QString& text) { m_changedMessage = text; }
    // Criteria items (code first, then name) with the name preset.
    void setCodeNameSearch(CodeNameSearch search, const QStringList& criteria);
    void setGridColumns(QList<GridColumn> columns);

    // Steps a register may replace.
    // Activation: record page, focus on the key, new-record state, no browsing, the default criterion's
    // texts.
    virtual void activate();
    // Every record field but the key / the key alone.
    virtual void clearFields();
    virtual void clearKey();
    // Copies a row (of the lookup or the search) into the fields.
    virtual void showRecord(const Row& row);
    // The fields' statement parameters, key excepted.
    virtual Params fieldParams() const;
    virtual Params keyParams() const;
    // The checks of Gravar and Alterar; false after the first failure has been shown.
    virtual bool validate() { return true; }
    // Entering the lookup field.
    virtual void lookUpRecord();
    // What a lookup found fills the fields (record loaded); nothing leaves them cleared (new record).
    void showLookedUp(const std::optional<Row>& row);
    // Gravar's writing; false when nothing is to follow (the record-loaded state is not taken).
    virtual bool insertRecord();
    virtual bool confirmChange();
    // Alterar's writing; false when no row had the key any more (reported; no success message follows).
    virtual bool updateRecord();
    // Excluir's writing; false when the delete was refused and reported.
    virtual bool deleteRecord();
    virtual Statement searchStatement(const std::optional<QString>& orderBy) const;
    virtual void criterionChanged(int index);
    // Where the focus goes after a search without rows; nullptr leaves it where it is.
    virtual QWidget* emptySearchFocus() const;

    // Helpers for the steps.
    // An insert, update or delete and its commit. When either fails the shared transaction is rolled back
    // before the error goes on up, so nothing of the failed step is left to be committed later.
    // Runs a write and commits it; the number of rows it touched.
    qint64 write(const QString& sql, const Params& params);
    // Shows `message` (error icon) and puts the focus on `field` unless `ok`; returns `ok`.
    bool require(bool ok, QWidget* field, const QString& message);
    // The only place the record buttons are set.
    void setRecordState(RecordState state);
    void showRecordPage();
    void showSearchPage();
    void clearAll();
    // Runs the search; `orderBy` is a clicked title's field, `silent` drops the message of an empty result.
    void runSearch(const std::optional<QString>& orderBy, bool silent);
    // A statement of the record page took the place of the search result: the grid empties and browsing
    // stops.
    void dropResult();
    // Anterior and Próximo after the result's position.
    void updateBrowseButtons();
    // The row the result is on, if any.
    const Row* currentRow() const;
    LikeOption likeOption() const;

    QTabWidget* PageControl = nullptr;
    QWidget* PnlCadastro = nullptr;
    QWidget* PnlPesquisa = nullptr;
    QFrame* PnlBotoes = nullptr;
    QPushButton* BtnGravar = nullptr;
    QPushButton* BtnAlterar = nullptr;
    QPushButton* BtnExcluir = nullptr;
    QPushButton* BtnCancelar = nullptr;
    QPushButton* BtnAnterior = nullptr;
    QPushButton* BtnProximo = nullptr;
    QPushButton* BtnFechar = nullptr;
    QFrame* Separador1 = nullptr; // after Cancelar
    QFrame* Separador2 = nullptr; // after Próximo

    QHBoxLayout* SearchBar = nullptr; // the criteria groups and BtnPesquisar
    QGroupBox* GbPesquisarPor = nullptr;
    QGroupBox* GbOpcao = nullptr;
    QGroupBox* GbPalavraChave = nullptr;
    QComboBox* CbboxPesquisarPor = nullptr;
    QComboBox* CbboxOpcao = nullptr;
    QLabel* LblPalavra = nullptr;
    QLineEdit* EdtPalavraChave = nullptr;
    QPushButton* BtnPesquisar = nullptr;
    RegisterGrid* DBGrid1 = nullptr;
    RowsTableModel* GridModel = nullptr;
    QLineEdit* EdtCodigo = nullptr; // set by addCodeEdit

    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct BoundField
    {
        QLineEdit* edit;
        QString column;
        QByteArray param; // empty for the key
    };
    // Where the result stands, as a data set's cursor would: after the last move back (start) or forward
    // (end) failed to move, or at the first row right after a search. No result counts as both.
    struct ResultPosition
    {
        bool open = false;
        int row = -1;
        bool atStart = true;
        bool atEnd = true;
    };

    void createPages();
    void createButtonBar();
    void createSearchPage();
    QPushButton* addButton(QHBoxLayout* bar, const QString& name, const QString& caption,
                           const QString& hint);
    QFrame* addSeparator(QHBoxLayout* bar, const QString& name);
    void pageChanged(int index);
    void recenter();
    void titleClicked(int column);
    void gridRowTouched(bool showPage);
    void gridKeyHandled(int key, bool pressed);
    void browse(int step);
    void moveTo(int row);

    Database& m_db;
    RecordState m_state = RecordState::NewRecord;
    QGridLayout* m_recordLayout = nullptr;
    QWidget* m_keyField = nullptr;
    QWidget* m_lookupField = nullptr;
    QList<BoundField> m_fields;
    RecordStatements m_statements;
    CodeNameSearch m_search;
    QString m_changedMessage;
    QValidator* m_keywordDigits = nullptr;
    QHash<int, int> m_pageHeights; // page index -> window height
    ResultPosition m_position;
    bool m_activated = false;
};

} // namespace orv
