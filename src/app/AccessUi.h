#pragma once

// The small dialogs of the user and group manager, and what the access windows share.

#include "access/UserStore.h"

#include <QDate>
#include <QDialog>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QSpinBox;

namespace orv {

struct UserForm
{
    QString name;
    QString group;
    bool administrator = false;
    QDate limitDate;  // null: no limit
    QString password; // empty when changing a user: the password stays
};

struct GroupForm
{
    QString name;
    int defaultLevel = 0;
};

// Name, group, administrator flag, limit date and the password typed twice. `current` null: a new user.
class TfrmDadosUsuario : public QDialog
{
public:
    TfrmDadosUsuario(const access::UserStore& store, const access::UserRecord* current,
                     QWidget* parent = nullptr);

    UserForm form() const;
    void BtnOkClick();

private:
    bool m_newUser;
    QLineEdit* EdtNome = nullptr;
    QComboBox* CbBoxGrupo = nullptr;
    QCheckBox* ChkAdministrador = nullptr;
    QCheckBox* ChkDataLimite = nullptr;
    QDateEdit* DateEdtLimite = nullptr;
    QLineEdit* EdtSenha = nullptr;
    QLineEdit* EdtConfirmaSenha = nullptr;
};

class TfrmDadosGrupo : public QDialog
{
public:
    TfrmDadosGrupo(const GroupForm& current, QWidget* parent = nullptr);

    GroupForm form() const;
    void BtnOkClick();

private:
    QLineEdit* EdtNomeGrupo = nullptr;
    QSpinBox* SpnNivelPadrao = nullptr;
};

std::optional<UserForm> askUser(QWidget* parent, const access::UserStore& store,
                                const access::UserRecord* current);
std::optional<GroupForm> askGroup(QWidget* parent, const GroupForm& current);

// Applies the edit to the file as it is now and writes it; the store takes the result only when both worked.
// Otherwise shows why (error icon) and returns false.
bool commitUserEdit(QWidget* parent, access::UserStore& store,
                    const std::function<access::EditError(access::UserStore&)>& edit);

// The two password fields agree (and are filled, when `required`); otherwise an error box, the focus on the
// first field and false.
bool passwordsAccepted(QWidget* parent, QLineEdit* password, QLineEdit* confirmation, bool required);

} // namespace orv
