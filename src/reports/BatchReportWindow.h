#pragma once

#include "data/BatchKey.h"
#include "reports/ReportPreview.h"

#include <QDialog>

#include <functional>
#include <optional>

class QPushButton;

namespace orv {
class Database;
class DateEdit;
class SearchEdit;
} // namespace orv

namespace orv::reports {

struct ReportResult;

// Opens a search dialog over `parent` and returns the code chosen in it; nothing when closed without choosing.
using CodeSearch = std::function<std::optional<QString>(QWidget* parent)>;
CodeSearch chooseDesk(Database& db);
CodeSearch chooseOperator(Database& db);

// What tells the three batch report windows apart.
struct BatchWindowKind
{
    QString objectName;
    QString caption;
    QString emitName;  // "BitBtnEmitirRelatorio" or "BtnEmitir"
    QString closeName; // "BitBtnFechar" or "BtnFechar"
    std::function<ReportResult(Database&, const BatchKey&)> produce;
    QString noRowsMessage; // the report's own message when it has no rows to list
    bool focusDeskAfterReport = false; // else the focus goes to "&Fechar"
};

// The window that asks for a batch (cash desk, operator, date) and produces one report of it.
class BatchReportWindow : public QDialog
{
    Q_OBJECT

public:
    BatchReportWindow(Database& db, BatchWindowKind kind, QWidget* parent);

    void setDeskSearch(CodeSearch search) { m_deskSearch = std::move(search); }
    void setOperatorSearch(CodeSearch search) { m_operatorSearch = std::move(search); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void createLayout();
    std::optional<BatchKey> validated();
    void emitReport();

    Database& m_db;
    BatchWindowKind m_kind;
    CodeSearch m_deskSearch;
    CodeSearch m_operatorSearch;
    bool m_shown = false;
    SearchEdit* CbEdtCaixa = nullptr;
    SearchEdit* CbEdtOperador = nullptr;
    DateEdit* DateEdtData = nullptr;
    QPushButton* m_emit = nullptr;
    QPushButton* m_close = nullptr;
};

} // namespace orv::reports
