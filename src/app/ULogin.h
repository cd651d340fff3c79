#pragma once

#include "data/Database.h"

#include <QDialog>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace orv {

class StationConfig;
struct SessionSettings;
namespace access {
class UserStore;
}

// What the main window needs to know once the user is in.
struct LoginOutcome
{
    QString user;
    QString group;
    bool administrator = false;
    QString companyName; // CONTROLE.ct_razao
};

// "ORV - Acesso ao Sistema": user, password and printer port. Accepted only after a successful login, which
// has recorded the user (ATIVOS, ACESSOS) and filled the session from the organization row. Rejected when
// the person cancels, or when there is still no organization after the parameters window: either way the
// program ends.
class TfrmLogin : public QDialog
{
    Q_OBJECT

public:
    TfrmLogin(Database& db, SessionSettings& session, StationConfig& station, access::UserStore& users,
              QWidget* parent = nullptr);

    // Opens the system parameters when CONTROLE has no organization row.
    void setParametersWindow(std::function<void(QWidget*)> open) { m_openParameters = std::move(open); }

    const LoginOutcome& outcome() const { return m_outcome; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BtnOkClick();
    bool validateFields();
    bool loadOrganization(const QDate& serverDate);

    QLabel* LblDigite;
    QLineEdit* EdtNomeUsuario;
    QLineEdit* EdtSenha;
    QLineEdit* EdtPorta;
    QPushButton* BtnOk;
    QPushButton* BtnCancelar;

    Database& m_db;
    SessionSettings& m_session;
    StationConfig& m_station;
    access::UserStore& m_users;
    std::function<void(QWidget*)> m_openParameters;
    LoginOutcome m_outcome;
};

// The organization row (CONTROLE, ct_codigo = 1) read with `sql`. Without one the person is told, the
// parameters window opens and the whole row is read again; still none: the program ends (nullopt, after
// the closing message).
std::optional<Row> requireOrganization(QWidget* parent, Database& db, const QString& sql,
                                       const std::function<void(QWidget*)>& openParameters);

} // namespace orv
