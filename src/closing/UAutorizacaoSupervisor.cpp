/*
 * Asks a supervisor to approve a closing whose drawer difference passes the limit allowed without
 * one. The constructor builds the message, the name and password edits and the Aprovar and
 * Cancelar buttons. Aprovar runs BtnAutorizarClick, which checks the typed name and password
 * against the user file in the program folder; on approval it keeps the supervisor's name and
 * accepts the dialog. The static ask runs the window modally and returns that name, or nullopt
 * when the window is not accepted.
 */
#include "closing/UAutorizacaoSupervisor.h"

#include "access/SupervisorApproval.h"
#include "common/Clock.h"
#include "common/Format.h"
#include "common/ProgramFolder.h"
#include "ui/Guarded.h"
#include "ui/Messages.h"
#include "ui/Widgets.h"

#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orv::closing {

TfrmAutorizacaoSupervisor::TfrmAutorizacaoSupervisor(Money difference, Money limit, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(u"frmAutorizacaoSupervisor"_s);
    setWindowTitle(u"ORV - Aprovação do Supervisor"_s);
    // Both amounts are shown grouped, so the cashier sees how far the difference passes the limit.
    auto* text = createLabel(this, u"LblDiferenca"_s,
                             u"A diferença de %1 passa da diferença máxima sem supervisor (%2).\n"
                             u"Um supervisor deve aprovar o fechamento com o seu nome e senha."_s.arg(
                                 formatGrouped(difference), formatGrouped(limit)));
    EdtUsuario = createUpperCaseEdit(this, u"EdtUsuario"_s, u"Nome do supervisor"_s);
    EdtSenha = createUpperCaseEdit(this, u"EdtSenha"_s, u"Senha do supervisor"_s);
    EdtSenha->setEchoMode(QLineEdit::Password);
    BtnAutorizar = createButton(this, u"BtnAutorizar"_s, u"&Aprovar"_s, u"Aprovar o fechamento"_s);
    BtnCancelar = createButton(this, u"BtnCancelar"_s, u"&Cancelar"_s, u"Não fechar o lote"_s);
    // As the default button, Aprovar is pressed by Enter in either edit.
    BtnAutorizar->setDefault(true);
    auto* form = new QFormLayout;
    form->addRow(createCaption(this, u"&Supervisor:"_s, EdtUsuario), EdtUsuario);
    form->addRow(createCaption(this, u"S&enha:"_s, EdtSenha), EdtSenha);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnAutorizar);
    buttons->addWidget(BtnCancelar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(BtnAutorizar, &QPushButton::clicked, this,
            guarded(this, &TfrmAutorizacaoSupervisor::BtnAutorizarClick));
    connect(BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    EdtUsuario->setFocus();
}

void TfrmAutorizacaoSupervisor::BtnAutorizarClick()
{
    // The user file as it is now: a supervisor added or removed since the login counts.
    const access::UserStore users(QDir(programFolder()).filePath(QString::fromUtf16(access::userFileName)));
    const access::Approval approval =
        access::approveAsSupervisor(users, EdtUsuario->text(), EdtSenha->text(), Clock::today());
    // On a refusal only the password is cleared and focused, so the name stays for another try and
    // the window stays open.
    if (!approval.supervisor) {
        showMessage(this, approval.refusal, MsgIcon::Warning, QString::fromUtf16(access::refusalTitle));
        EdtSenha->clear();
        EdtSenha->setFocus();
        return;
    }
    // Kept for ask, which reads it once exec has returned Accepted.
    m_supervisor = *approval.supervisor;
    accept();
}

std::optional<QString> TfrmAutorizacaoSupervisor::ask(Money difference, Money limit, QWidget* parent)
{
    TfrmAutorizacaoSupervisor window(difference, limit, parent);
    // Cancelar, Esc and the close button all end in Rejected, which counts as giving up.
    if (window.exec() != QDialog::Accepted)
        return std::nullopt;
    return window.m_supervisor;
}

} // namespace orv::closing
