#pragma once

#include "reports/ReportWindowParts.h"
#include "reports/catalog/ReportParts.h"

#include <QDialog>

#include <functional>

namespace orv::reports {

// A report over the batches dated in a period: the two dates, Emitir and Fechar. The report says when it
// found nothing, and the first date takes the focus again.
class DateRangeReportWindow : public QDialog
{
    Q_OBJECT

public:
    using Produce =
        std::function<ReportResult(Database& db, const QDate& from, const QDate& to, const QDateTime& now)>;

protected:
    DateRangeReportWindow(Database& db, const QString& objectName, const QString& caption, Produce produce,
                          QWidget* parent);

private:
    void BtnEmitirClick();

    Database& m_db;
    Produce m_produce;
    DateEdit* DateEdtInicial = nullptr;
    DateEdit* DateEdtFinal = nullptr;
    QPushButton* BtnEmitir = nullptr;
    QPushButton* BtnFechar = nullptr;
};

} // namespace orv::reports
