/*
 * A base dialog for reports over batches dated within a period. The constructor builds the two
 * date fields with Emitir and Fechar. Emitir checks the dates, runs the Produce it was given with
 * both dates and the current time, and puts focus back on the first date when the report found
 * nothing.
 */
#include "reports/DateRangeReportWindow.h"

#include "common/Clock.h"
#include "ui/Edits.h"
#include "ui/Guarded.h"

#include <QPushButton>

namespace orv::reports {

DateRangeReportWindow::DateRangeReportWindow(Database& db, const QString& objectName, const QString& caption,
                                             Produce produce, QWidget* parent)
    : QDialog(parent), m_db(db), m_produce(std::move(produce))
{
    setUpDialog(this, objectName, caption);
    DateEdtInicial =
        dateEdit(this, QStringLiteral("DateEdtInicial"), QStringLiteral("Data inicial dos lotes"));
    DateEdtFinal = dateEdit(this, QStringLiteral("DateEdtFinal"), QStringLiteral("Data final dos lotes"));
    // This call receives BtnEmitir and BtnFechar, and they are connected only after it, below.
    layOutDateRangeDialog(
        this, dateRangeGroup(this, QStringLiteral("Período dos Lotes"), DateEdtInicial, DateEdtFinal),
        DateEdtInicial, DateEdtFinal, BtnEmitir, BtnFechar, QStringLiteral("BtnEmitir"),
        QStringLiteral("BtnFechar"));
    connect(BtnEmitir, &QPushButton::clicked, this, guarded(this, &DateRangeReportWindow::BtnEmitirClick));
    connect(BtnFechar, &QPushButton::clicked, this, guarded(this, &QDialog::reject));
}

void DateRangeReportWindow::BtnEmitirClick()
{
    // When the dates fail the check, nothing is produced.
    if (!requireDates(this, DateEdtInicial, DateEdtFinal))
        return;
    const QDate from = DateEdtInicial->date();
    const QDate to = DateEdtFinal->date();
    // Clock::now() is read inside the callback, at the moment produce runs under the busy cursor.
    if (produceAndShow(this, [&] { return m_produce(m_db, from, to, Clock::now()); }) == Outcome::NoRows)
        DateEdtInicial->setFocus();
}

} // namespace orv::reports
