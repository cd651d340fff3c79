/*
 * A base for report windows whose filters sit above a payment period. A subclass builds its own
 * filter widgets, then calls layOut, which adds the period dates, the bar-code note and the
 * buttons, and sets the tab order and key rules. Emitir calls the subclass's produce and, once a
 * report is prepared, moves focus to Fechar.
 */
#include "reports/PeriodFilterWindow.h"

#include "reports/ReportWindowParts.h"
#include "ui/Edits.h"
#include "ui/Guarded.h"
#include "ui/UiFuncoes.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orv::reports {

PeriodFilterWindow::PeriodFilterWindow(Database& db, QWidget* parent, const QString& name,
                                       const QString& caption)
    : QDialog(parent), m_db(db)
{
    // Only the name, caption and flags are set here. Everything else waits for layOut, after the
    // subclass has built its filters.
    setUpDialog(this, name, caption);
}

void PeriodFilterWindow::layOut(QWidget* filters, QWidget* lastFilter)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(filters);
    // periodGroup sets DateEdtDataIni and DateEdtDataFim through their references, and buttonRow
    // sets the buttons, before the connects and the tab order use them.
    layout->addWidget(periodGroup(this, DateEdtDataIni, DateEdtDataFim));
    layout->addWidget(barcodeNote(this));
    layout->addLayout(
        buttonRow(this, BtnEmitir, BtnFechar, QStringLiteral("BtnEmitir"), QStringLiteral("BtnFechar")));
    connect(BtnEmitir, &QPushButton::clicked, this, guarded(this, &PeriodFilterWindow::BtnEmitirClick));
    connect(BtnFechar, &QPushButton::clicked, this, guarded(this, &QDialog::reject));
    setTabOrder(lastFilter, DateEdtDataIni);
    setTabOrder(DateEdtDataIni, DateEdtDataFim);
    setTabOrder(DateEdtDataFim, BtnEmitir);
    setTabOrder(BtnEmitir, BtnFechar);
    installKeyRules(this);
    centerOnScreen(this);
}

void PeriodFilterWindow::BtnEmitirClick()
{
    // produce is pure virtual, so it is reached only from this click, after construction is over.
    if (produceAndShow(this, [this] { return produce(); }) == Outcome::Prepared)
        BtnFechar->setFocus();
}

} // namespace orv::reports
