#include "reports/URelatLanctosHULB.h"

#include "common/Clock.h"
#include "reports/ReportWindowParts.h"
#include "reports/catalog/PeriodReports.h"
#include "ui/Edits.h"
#include "ui/Guarded.h"
#include "ui/Messages.h"
#include "ui/UiFuncoes.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orv::reports {

TfrmRelatLanctosHULB::TfrmRelatLanctosHULB(Database& db, QWidget* parent) : QDialog(parent), m_db(db)
{
    setUpDialog(this, QStringLiteral("frmRelatLanctosHULB"), QStringLiteral("Relatório de Lançtos do HULB"));
    JvDateEdtInicial = dateEdit(this, QStringLiteral("JvDateEdtInicial"), QString());
    JvDateEdtFinal = dateEdit(this, QStringLiteral("JvDateEdtFinal"), QString());
    auto* period = new QGroupBox(QStringLiteral("Período de Pagamento"), this);
    auto* row = new QHBoxLayout(period);
    row->addWidget(new QLabel(QStringLiteral("Inicial"), period));
    row->addWidget(JvDateEdtInicial);
    row->addWidget(new QLabel(QStringLiteral("à"), period));
    row->addWidget(new QLabel(QStringLiteral("Final"), period));
    row->addWidget(JvDateEdtFinal);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(period);
    layout->addLayout(buttonRow(this, BitBtnEmitirRelatorio, BitBtnFechar,
                                QStringLiteral("BitBtnEmitirRelatorio"), QStringLiteral("BitBtnFechar")));
    connect(BitBtnEmitirRelatorio, &QPushButton::clicked, this,
            guarded(this, &TfrmRelatLanctosHULB::BitBtnEmitirRelatorioClick));
    connect(BitBtnFechar, &QPushButton::clicked, this, guarded(this, &QDialog::reject));
    setTabOrder(JvDateEdtInicial, JvDateEdtFinal);
    setTabOrder(JvDateEdtFinal, BitBtnEmitirRelatorio);
    setTabOrder(BitBtnEmitirRelatorio, BitBtnFechar);
    installKeyRules(this);
    centerOnScreen(this);
}

void TfrmRelatLanctosHULB::BitBtnEmitirRelatorioClick()
{
    // A date typed that is no date counts as none: the procedure needs two dates.
    if (!JvDateEdtInicial->date().isValid()) {
        showMessage(this, QStringLiteral("Informe a data inicial."), MsgIcon::Error, atencao);
        JvDateEdtInicial->setFocus();
        return;
    }
    if (!JvDateEdtFinal->date().isValid()) {
        showMessage(this, QStringLiteral("Informe a data final."), MsgIcon::Error, atencao);
        JvDateEdtFinal->setFocus();
        return;
    }
    const QDate from = JvDateEdtInicial->date();
    const QDate to = JvDateEdtFinal->date();
    if (produceAndShow(this, [&] { return lancamentosHulb(m_db, from, to, Clock::now()); }) ==
        Outcome::NoRows)
        JvDateEdtInicial->setFocus();
}

} // namespace orv::reports
