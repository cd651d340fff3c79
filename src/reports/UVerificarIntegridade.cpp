#include "reports/UVerificarIntegridade.h"

#include "common/Clock.h"
#include "reports/catalog/IntegrityReport.h"
#include "ui/Edits.h"
#include "ui/Guarded.h"
#include "ui/Messages.h"
#include "ui/UiFuncoes.h"
#include "ui/Widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orv::reports {

TfrmVerificarIntegridade::TfrmVerificarIntegridade(Database& db, QWidget* parent) : QDialog(parent), m_db(db)
{
    setUpDialog(this, u"frmVerificarIntegridade"_s, u"ORV - Verificar Integridade"_s);
    DateEdtDataIni = dateEdit(this, u"DateEdtDataIni"_s, u"Primeiro dia dos lotes a verificar"_s);
    DateEdtDataFim = dateEdit(this, u"DateEdtDataFim"_s, u"Último dia dos lotes a verificar"_s);
    BtnVerificar = createButton(this, u"BtnVerificar"_s, u"&Verificar"_s,
                                u"Conferir o diário de eventos com os lançamentos"_s);
    BtnFechar = createButton(this, u"BtnFechar"_s, u"&Fechar"_s, u"Fechar Janela"_s);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(dateRangeGroup(this, u"Período dos Lotes"_s, DateEdtDataIni, DateEdtDataFim));
    layout->addWidget(new QLabel(u"Uma data em branco não limita o período."_s, this));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnVerificar);
    buttons->addWidget(BtnFechar);
    layout->addLayout(buttons);
    setTabOrder(DateEdtDataIni, DateEdtDataFim);
    setTabOrder(DateEdtDataFim, BtnVerificar);
    setTabOrder(BtnVerificar, BtnFechar);
    connect(BtnVerificar, &QPushButton::clicked, this, guarded(this, &TfrmVerificarIntegridade::BtnVerificarClick));
    connect(BtnFechar, &QPushButton::clicked, this, guarded(this, &QDialog::reject));
    installKeyRules(this);
    centerOnScreen(this);
}

void TfrmVerificarIntegridade::BtnVerificarClick()
{
    for (DateEdit* edit : {DateEdtDataIni, DateEdtDataFim}) {
        if (edit->isInvalid()) {
            showMessage(this, u"Data inválida."_s, MsgIcon::Error, atencao);
            edit->setFocus();
            return;
        }
    }
    journal::VerifyOptions options;
    options.from = DateEdtDataIni->date();
    options.to = DateEdtDataFim->date();
    if (options.from.isValid() && options.to.isValid() && options.from > options.to) {
        showMessage(this, u"A data inicial é posterior à data final."_s, MsgIcon::Error, atencao);
        DateEdtDataIni->setFocus();
        return;
    }
    if (produceAndShow(this, [&] { return verificacaoIntegridade(m_db, options, Clock::now()); }) ==
        Outcome::Prepared)
        BtnFechar->setFocus();
}

} // namespace orv::reports
