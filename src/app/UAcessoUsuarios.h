#pragma once

// The access-control windows: the user and group manager, the first-administrator dialog, and the rights
// applied to the main menu.

#include "access/UserStore.h"

#include <QDialog>

#include <functional>

class QAction;
class QLineEdit;
class QMenuBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace orv {

// The key of a menu item: the action's objectName, else (for a submenu) its menu's objectName.
QString menuItemKey(const QAction* action);

// Every non-separator action of the menu bar at every level (menus' menuAction() included): level > 0 visible
// and enabled, else hidden and disabled. A toolbar button that shows the same QAction follows it.
void applyMenuRights(QMenuBar* menuBar, const access::UserStore& store, const QString& group);

// The refusal box when the logged user is not an administrator; otherwise the modal manager.
void openUserManager(QWidget* parent, access::UserStore& store, QMenuBar* menuBar,
                     bool loggedUserIsAdministrator);

// The first start with no user file: the person at the keyboard creates the first administrator.
// True when created and saved.
bool createFirstAdministrator(QWidget* parent, access::UserStore& store);

// Users on the left, groups and the selected group's rights per menu item on the right. Every change is
// written to the file at once; a change the file refuses to take is undone in memory.
class TfrmGerenciaUsuarios : public QDialog
{
    Q_OBJECT

public:
    TfrmGerenciaUsuarios(access::UserStore& store, QMenuBar* menuBar, QWidget* parent = nullptr);

    void BtnIncluirUsuarioClick();
    void BtnAlterarUsuarioClick();
    void BtnExcluirUsuarioClick();
    void BtnIncluirGrupoClick();
    void BtnAlterarGrupoClick();
    void BtnExcluirGrupoClick();

private:
    QWidget* createUsersBox();
    QWidget* createGroupsBox();
    void createRightsTree(QMenuBar* menuBar);
    void fillUsers(const QString& current = {});
    void fillGroups(const QString& current = {});
    void showRights();
    void rightChanged(QTreeWidgetItem* item, int level);
    void updateButtons();
    QString selectedUser() const;
    QString selectedGroup() const;
    // commitUserEdit on this window's store.
    bool commit(const std::function<access::EditError(access::UserStore&)>& edit);

    access::UserStore& m_store;
    QTreeWidget* LstUsuarios = nullptr;
    QTreeWidget* LstGrupos = nullptr;
    QTreeWidget* TreeDireitos = nullptr;
    QPushButton* BtnIncluirUsuario = nullptr;
    QPushButton* BtnAlterarUsuario = nullptr;
    QPushButton* BtnExcluirUsuario = nullptr;
    QPushButton* BtnIncluirGrupo = nullptr;
    QPushButton* BtnAlterarGrupo = nullptr;
    QPushButton* BtnExcluirGrupo = nullptr;
    bool m_filling = false;
};

class TfrmPrimeiroAdministrador : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmPrimeiroAdministrador(access::UserStore& store, QWidget* parent = nullptr);

    void BtnOkClick();

private:
    access::UserStore& m_store;
    QLineEdit* EdtNomeUsuario = nullptr;
    QLineEdit* EdtSenha = nullptr;
    QLineEdit* EdtConfirmaSenha = nullptr;
};

} // namespace orv
