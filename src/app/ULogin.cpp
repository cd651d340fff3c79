/*
 * Runs the login dialog. The fields are checked first, then the user store checks the name and
 * password against the server's date. Next the entry is recorded in the database, the organization
 * row is loaded and the printer port is saved, and only then does accept() end the dialog.
 * m_outcome collects what the caller reads after a successful login, and m_session is filled along
 * the way. A race with another station clears the logged user again and leaves the dialog open for
 * another try.
 */
#include "app/ULogin.h"

#include "access/SessionRecords.h"
#include "access/UserStore.h"
#include "common/PrinterPort.h"
#include "data/Database.h"
#include "data/SessionSettings.h"
#include "data/StationConfig.h"
#include "ui/Guarded.h"
#include "ui/Messages.h"
#include "ui/UiFuncoes.h"
#include "ui/Widgets.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orv {

TfrmLogin::TfrmLogin(Database& db, SessionSettings& session, StationConfig& station, access::UserStore& users,
                     QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_db(db),
      m_session(session), m_station(station), m_users(users)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("ORV - Acesso ao Sistema"));
    setModal(true);

    LblDigite =
        createLabel(this, QStringLiteral("LblDigite"), QStringLiteral("Digite seu nome e senha de acesso:"));
    QFont bold = LblDigite->font();
    bold.setBold(true);
    LblDigite->setFont(bold);

    EdtNomeUsuario = createUpperCaseEdit(this, QStringLiteral("EdtNomeUsuario"),
                                         QStringLiteral("Digite o nome do usuário"));
    EdtSenha = createUpperCaseEdit(this, QStringLiteral("EdtSenha"), QStringLiteral("Digite a senha"));
    EdtSenha->setEchoMode(QLineEdit::Password);
    EdtSenha->setStyleSheet(QStringLiteral("lineedit-password-character: 42")); // '*', not the style's dot
    EdtPorta = createUpperCaseEdit(this, QStringLiteral("EdtPorta"),
                                   QStringLiteral("Porta de Comunicação da Impressora"));
    EdtPorta->setMaximumWidth(80);

    // Enter belongs to the fields.
    BtnOk = createButton(this, QStringLiteral("BtnOk"), QStringLiteral("Ok"), QStringLiteral("Autenticar"),
                         ButtonEnter::Never);
    BtnCancelar =
        createButton(this, QStringLiteral("BtnCancelar"), QStringLiteral("Cancelar"), {}, ButtonEnter::Never);
    for (QPushButton* button : {BtnOk, BtnCancelar})
        button->setMinimumWidth(90);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Nome do Usuário:"), EdtNomeUsuario);
    form->addRow(QStringLiteral("Senha:"), EdtSenha);
    form->addRow(QStringLiteral("Porta:"), EdtPorta);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancelar);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 14);
    layout->setSpacing(12);
    layout->addWidget(LblDigite);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setFixedWidth(360);

    // The filter turns Enter into moving to the next field, and on the port field into pressing
    // Ok.
    for (QLineEdit* edit : {EdtNomeUsuario, EdtSenha, EdtPorta})
        edit->installEventFilter(this);
    connect(BtnOk, &QPushButton::clicked, this, guarded(this, &TfrmLogin::BtnOkClick));
    connect(BtnCancelar, &QPushButton::clicked, this, guarded(this, &QDialog::reject));
}

void TfrmLogin::showEvent(QShowEvent* event)
{
    centerOnScreen(this); // the main window behind it is not shown before the login
    EdtPorta->setText(m_station.loginPort());
    EdtNomeUsuario->setFocus();
    QDialog::showEvent(event);
}

bool TfrmLogin::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == EdtPorta) {
                BtnOk->setFocus();
                BtnOk->click();
            } else {
                focusNextChild();
            }
            // Enter is consumed, so the dialog's own default-button handling never sees it.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool TfrmLogin::validateFields()
{
    const auto refuse = [this](QLineEdit* field, const QString& text,
                               const QString& title = defaultMessageTitle) {
        showMessage(this, text, MsgIcon::Error, title);
        field->setFocus();
        return false;
    };
    // The name must contain non-space text, but the password is checked untrimmed, so a password
    // made only of spaces passes here.
    if (EdtNomeUsuario->text().trimmed().isEmpty())
        return refuse(EdtNomeUsuario, QStringLiteral("É necessário informar o nome do usuário."));
    if (EdtSenha->text().isEmpty())
        return refuse(EdtSenha, QStringLiteral("É necessário informar a senha de acesso."));
    if (EdtPorta->text().trimmed().isEmpty())
        return refuse(EdtPorta, QStringLiteral("É necessário informar a porta de comunicação."));
    // A port that is not empty but fails isPrinterPortName gets its own message and title.
    if (!isPrinterPortName(EdtPorta->text()))
        return refuse(EdtPorta, QStringLiteral("Porta de impressora errada."),
                      QStringLiteral("Porta inexistente"));
    return true;
}

void TfrmLogin::BtnOkClick()
{
    if (!validateFields())
        return;
    const QDate serverDate = m_db.serverDate();

    // Limit dates are compared with the server's date, which every station shares.
    const access::LoginCheck check = m_users.check(EdtNomeUsuario->text(), EdtSenha->text(), serverDate);
    if (check.status != access::LoginStatus::Granted) {
        showMessage(this, access::refusalText(check), MsgIcon::Warning,
                    QString::fromUtf16(access::refusalTitle));
        // On refusal the password is selected so it can be typed again at once, and the name is
        // kept.
        EdtSenha->setFocus();
        EdtSenha->selectAll();
        return;
    }
    m_outcome.user = check.user;
    m_outcome.group = check.group;
    m_outcome.administrator = check.administrator;
    // Set before the database writes, and cleared again below if the writes lose the race.
    m_session.loggedUser = check.user;
    m_session.resetOrganizationValues();

    try {
        sessionRecords::registerActiveUser(m_db, check.user);
        sessionRecords::appendAccess(m_db, check.user, QStringLiteral("ENTRADA"));
    } catch (const DatabaseError& error) {
        // Any other database error is rethrown to the caller.
        if (!sessionRecords::isRaceWithAnotherStation(error))
            throw;
        showMessage(
            this,
            QStringLiteral("Outras estações estão entrando no sistema neste momento e a sua entrada não "
                           "pôde ser registrada.\rTente novamente."),
            MsgIcon::Warning);
        // Only the session's user is cleared. The m_outcome fields set above keep their values.
        m_session.loggedUser.clear();
        BtnOk->setFocus();
        return;
    }

    if (!loadOrganization(serverDate)) {
        // Without a company row the dialog is rejected, even though the entry has already been
        // recorded.
        reject();
        return;
    }
    // The port is saved only after a complete login, so a failed attempt keeps the station's
    // previous port.
    m_station.saveStationPort(EdtPorta->text());
    m_session.printerPort = EdtPorta->text();
    accept();
}

std::optional<Row> requireOrganization(QWidget* parent, Database& db, const QString& sql,
                                       const std::function<void(QWidget*)>& openParameters)
{
    // Looks up the row with p_codigo 1 using the caller's SQL.
    const Params first{{"p_codigo", 1}};
    if (auto row = db.queryOne(sql, first))
        return row;
    showMessage(parent, QStringLiteral("Não há nenhuma empresa cadastrada. Efetue o cadastro."),
                MsgIcon::Error);
    // openParameters may be empty, in which case the second lookup runs at once.
    if (openParameters)
        openParameters(parent);
    // The second lookup goes through organizationRow, not through the caller's sql.
    auto row = organizationRow(db);
    if (!row)
        showMessage(parent, QStringLiteral("Não há nenhuma empresa cadastrada. O sistema será finalizado."),
                    MsgIcon::Error);
    return row;
}

bool TfrmLogin::loadOrganization(const QDate& serverDate)
{
    auto row = requireOrganization(this, m_db, organizationRowSql, m_openParameters);
    if (!row)
        return false;
    // ct_ano is kept equal to the server's year. When they differ, the year is written and the row
    // is read again, so the session gets the updated row.
    if (row->toInt(u"ct_ano") != serverDate.year()) {
        m_db.exec(QStringLiteral("update controle set ct_ano=:p1 where ct_codigo=:p2"),
                  {{"p1", serverDate.year()}, {"p2", 1}}, CommitMode::CommitRetaining);
        row = organizationRow(m_db);
    }
    // Applied after the reset done in BtnOkClick, so the session's organization values come from
    // this row.
    m_session.applyOrganizationRow(*row);
    m_outcome.companyName = row->toString(u"ct_razao");
    return true;
}

} // namespace orv
