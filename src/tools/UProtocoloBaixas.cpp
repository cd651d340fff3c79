/*
 * A one-date dialog that settles the protocol entries of a day in the protocol database named by
 * the session settings. The click handler checks the date and the session's protocol settings
 * first. It then opens a ProtocolSettlement for this run only, reads the year's protocol code and
 * asks for confirmation. After that it clears reversed entries, settles the paid ones and reports
 * their count and total. A busy cursor is held only while the database works and is dropped before
 * every message box or question.
 */
#include "tools/UProtocoloBaixas.h"

#include "common/Format.h"
#include "data/SessionSettings.h"
#include "tools/protocol/ProtocolSettlement.h"
#include "ui/Edits.h"
#include "ui/Guarded.h"
#include "ui/Messages.h"
#include "ui/UiFuncoes.h"
#include "ui/Widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include <optional>

namespace orv {

TfrmProtocoloBaixas::TfrmProtocoloBaixas(Database& db, const SessionSettings& session, QWidget* parent)
    : QDialog(parent), m_db(db), m_session(session)
{
    setObjectName(QStringLiteral("frmProtocoloBaixas"));
    setWindowTitle(QStringLiteral("Baixas Protocolo"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    createLayout();
    installKeyRules(this);
    // The status bar names the protocol database the settlement will connect to.
    StatusBar1->showMessage(QStringLiteral("BD: ") + m_session.protocolDatabase);
}

void TfrmProtocoloBaixas::createLayout()
{
    auto* label = new QLabel(QStringLiteral("Baixar Lançtos do Dia:"), this);
    DateEdit1 = new DateEdit(this);
    DateEdit1->setObjectName(QStringLiteral("DateEdit1"));
    label->setBuddy(DateEdit1);
    BtnBaixar = createButton(this, QStringLiteral("BtnBaixar"), QStringLiteral("Baixar"),
                             QStringLiteral("Baixar lançamentos"));
    BtnFechar = createButton(this, QStringLiteral("BtnFechar"), QStringLiteral("Fechar"),
                             QStringLiteral("Fechar janela"));
    // With neither button auto-default, QDialog's Enter handling presses neither, so Enter in the
    // date edit neither settles nor closes.
    for (QPushButton* b : {BtnBaixar, BtnFechar})
        b->setAutoDefault(false);
    connect(BtnBaixar, &QPushButton::clicked, this, guarded(this, &TfrmProtocoloBaixas::BtnBaixarClick));
    connect(BtnFechar, &QPushButton::clicked, this, guarded(this, &QDialog::reject));

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);

    auto* date = new QHBoxLayout;
    date->addWidget(label);
    date->addWidget(DateEdit1);
    date->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnBaixar);
    buttons->addWidget(BtnFechar);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(date);
    layout->addLayout(buttons);
    layout->addWidget(StatusBar1);
    setMinimumWidth(380);
}

void TfrmProtocoloBaixas::BtnBaixarClick()
{
    // Held in an optional so that the cursor can be dropped before each message and taken again
    // for the settlement's work; in_place starts it busy at once.
    std::optional<BusyCursor> busy(std::in_place);
    const QDate day = DateEdit1->date();
    // An empty or invalid date stops the click before any connection is made.
    if (!day.isValid()) {
        busy.reset();
        showMessage(this, QStringLiteral("Informe a data a ser baixada."), MsgIcon::Error,
                    QStringLiteral("Atenção"));
        DateEdit1->setFocus();
        return;
    }
    // A non-empty text names what is missing from the protocol settings and is shown as the error.
    if (const QString missing = missingProtocolSetting(m_session.protocolDatabase); !missing.isEmpty()) {
        busy.reset();
        showMessage(this, missing, MsgIcon::Error, QStringLiteral("Atenção"));
        return;
    }
    try {
        // The connection lives for this one run: leaving the block, however, disconnects.
        ProtocolSettlement settlement(
            m_db, {m_session.protocolDatabase, m_session.protocolUser, m_session.protocolPassword});
        // The code depends on the day's year. Reading it before the question means a connection
        // failure is reported before the user is asked to confirm.
        const QString code = settlement.protocolCode(day.year());
        busy.reset();
        if (!ask(this,
                 QStringLiteral("Confirma a baixa dos lançamentos do Protocolo de ") + DateEdit1->text() +
                     QLatin1Char('?'),
                 MsgButton::Yes, QStringLiteral("Confirmação")))
            return;
        // Within the same busy stretch, reversed entries are cleared first and the paid ones are
        // settled next, both for the same day and code.
        busy.emplace();
        settlement.clearReversed(day, code);
        const SettlementTotals totals = settlement.settlePaid(day, code);
        busy.reset();
        // receiptsFound false means the day had no protocol entry; the date is left in place so it
        // can be corrected.
        if (!totals.receiptsFound) {
            showMessage(this, QStringLiteral("Nenhum lançamento de Protocolo encontrado."), MsgIcon::Error,
                        QStringLiteral("Atenção"));
            return;
        }
        showMessage(this,
                    QStringLiteral("Total de registros: %1 lançto(s)\rVr. Total baixado : %2")
                        .arg(totals.count)
                        .arg(formatCurrency(totals.total)),
                    MsgIcon::Information, QStringLiteral("Informação"));
        // The date is cleared only after a settlement that found entries.
        DateEdit1->clearDate();
    } catch (const std::exception& e) {
        busy.reset();
        showMessage(this,
                    QStringLiteral("Não foi possível conectar ao banco de dados do protocolo: '") +
                        m_session.protocolDatabase + QStringLiteral("'\r\rOcorreu o seguinte erro:\r") +
                        QString::fromUtf8(e.what()),
                    MsgIcon::Error, QStringLiteral("Erro na conexão"));
    }
}

} // namespace orv
