/*
 * Runs the user and group manager and applies a group's rights to the main menu. The same
 * depth-first walk over the menu bar feeds both applyMenuRights, which shows or hides each action,
 * and the manager's rights tree, which gets one spin box per action keyed by menuItemKey. Because
 * both use the same key, a right stored for a key reaches the same action in both places. Every
 * button and list signal goes through guarded, and every edit goes through commit on the shared
 * UserStore. On success the lists are refilled with the edited name reselected.
 */
#include "app/UAcessoUsuarios.h"

#include "app/AccessUi.h"
#include "ui/Guarded.h"
#include "ui/Messages.h"
#include "ui/Widgets.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace orv {

using access::EditError;
using access::UserStore;

namespace {

// Item data role that holds the menu key of a rights-tree row. showRights and rightChanged read it
// back.
constexpr int keyRole = Qt::UserRole;

// Strips mnemonic ampersands but keeps escaped ones: "&&Save &As" becomes "\x01Save &As", then
// "\x01Save As", then "&Save As".
QString captionOf(const QAction* action)
{
    QString caption = action->text();
    // The placeholder holds each doubled ampersand so the removal of single ones on the next line
    // leaves it alone.
    caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    caption.remove(QLatin1Char('&'));
    caption.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return caption;
}

// Every non-separator action under the list, depth first, with its parent's result.
template <typename Visit, typename Node>
void walkMenu(const QList<QAction*>& actions, Node parent, const Visit& visit)
{
    for (QAction* action : actions) {
        if (action->isSeparator())
            continue;
        // The visit returns the node that becomes the parent of the submenu's actions. A menu's
        // own action is therefore visited before its children.
        Node node = visit(action, parent);
        if (action->menu())
            walkMenu(action->menu()->actions(), node, visit);
    }
}

QTreeWidget* createList(const QString& objectName, const QStringList& headers)
{
    auto* list = new QTreeWidget;
    list->setObjectName(objectName);
    list->setHeaderLabels(headers);
    list->setRootIsDecorated(false);
    list->setAlternatingRowColors(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    // Without last-section stretch, the later columns keep their content width and only column 0
    // absorbs resizing.
    list->header()->setStretchLastSection(false);
    for (int column = 1; column < headers.size(); ++column)
        list->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    return list;
}

// Returns column 0 only when the current item is also selected. A current item without a selection
// yields an empty string, which callers treat as no choice.
QString selectedKey(const QTreeWidget* list)
{
    const QTreeWidgetItem* item = list->currentItem();
    return item && item->isSelected() ? item->text(0) : QString();
}

void selectRow(QTreeWidget* list, const QString& text)
{
    const QList<QTreeWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
    // Falls back to the first row when the text is not found, including for the empty default. On
    // an empty list topLevelItem(0) is null, so no item is current.
    list->setCurrentItem(found.isEmpty() ? list->topLevelItem(0) : found.first());
}

} // namespace

QString menuItemKey(const QAction* action)
{
    // An action with its own objectName uses it. Only an unnamed action that opens a submenu
    // borrows the submenu's name, and an unnamed plain action gets an empty key.
    if (!action->objectName().isEmpty() || !action->menu())
        return action->objectName();
    return action->menu()->objectName();
}

void applyMenuRights(QMenuBar* menuBar, const UserStore& store, const QString& group)
{
    walkMenu(menuBar->actions(), 0, [&](QAction* action, int) {
        // Any level of 0 or below hides and disables the action. The walk still goes on to set
        // each child of a hidden submenu on its own.
        const bool allowed = store.rightLevel(group, menuItemKey(action)) > 0;
        action->setVisible(allowed);
        action->setEnabled(allowed);
        return 0;
    });
}

void openUserManager(QWidget* parent, UserStore& store, QMenuBar* menuBar, bool loggedUserIsAdministrator)
{
    // Non-administrators get only the warning box, and the manager window is never built.
    if (!loggedUserIsAdministrator) {
        showMessage(parent,
                    QStringLiteral("Sinto muito, mas esta opção só pode ser acessada por um ADMINISTRADOR."),
                    MsgIcon::Warning, QString::fromUtf16(access::refusalTitle));
        return;
    }
    // The store is edited in place, so the caller sees every committed change once exec returns.
    TfrmGerenciaUsuarios window(store, menuBar, parent);
    window.exec();
}

TfrmGerenciaUsuarios::TfrmGerenciaUsuarios(UserStore& store, QMenuBar* menuBar, QWidget* parent)
    : QDialog(parent), m_store(store)
{
    setObjectName(QStringLiteral("frmGerenciaUsuarios"));
    setWindowTitle(QStringLiteral("ORV - Usuários e Grupos"));
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(createUsersBox(), 3);
    boxes->addWidget(createGroupsBox(), 2);
    // Must run after createGroupsBox, because that creates the TreeDireitos widget this fills.
    createRightsTree(menuBar);

    auto* close = new QDialogButtonBox;
    QPushButton* BtnFechar = close->addButton(QStringLiteral("&Fechar"), QDialogButtonBox::RejectRole);
    BtnFechar->setObjectName(QStringLiteral("BtnFechar"));
    connect(close, &QDialogButtonBox::rejected, this, guarded(this, &QDialog::reject));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(boxes);
    layout->addWidget(close);
    resize(900, 560);

    // Filling comes last, after every widget exists. fillUsers and fillGroups call updateButtons
    // and showRights, which touch both lists, all buttons and the rights tree.
    fillUsers();
    fillGroups();
}

QWidget* TfrmGerenciaUsuarios::createUsersBox()
{
    LstUsuarios = createList(QStringLiteral("LstUsuarios"),
                             {QStringLiteral("Usuário"), QStringLiteral("Grupo"),
                              QStringLiteral("Administrador"), QStringLiteral("Data limite")});
    BtnIncluirUsuario =
        createButton(nullptr, QStringLiteral("BtnIncluirUsuario"), QStringLiteral("&Incluir"));
    BtnAlterarUsuario =
        createButton(nullptr, QStringLiteral("BtnAlterarUsuario"), QStringLiteral("&Alterar"));
    BtnExcluirUsuario =
        createButton(nullptr, QStringLiteral("BtnExcluirUsuario"), QStringLiteral("&Excluir"));
    connect(BtnIncluirUsuario, &QPushButton::clicked, this,
            guarded(this, &TfrmGerenciaUsuarios::BtnIncluirUsuarioClick));
    connect(BtnAlterarUsuario, &QPushButton::clicked, this,
            guarded(this, &TfrmGerenciaUsuarios::BtnAlterarUsuarioClick));
    connect(BtnExcluirUsuario, &QPushButton::clicked, this,
            guarded(this, &TfrmGerenciaUsuarios::BtnExcluirUsuarioClick));
    connect(LstUsuarios, &QTreeWidget::itemSelectionChanged, this,
            guarded(this, &TfrmGerenciaUsuarios::updateButtons));
    // A double click on a user does the same as the Alterar button.
    connect(LstUsuarios, &QTreeWidget::itemDoubleClicked, this,
            guarded(this, &TfrmGerenciaUsuarios::BtnAlterarUsuarioClick));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BtnIncluirUsuario);
    buttons->addWidget(BtnAlterarUsuario);
    buttons->addWidget(BtnExcluirUsuario);
    buttons->addStretch();
    auto* box = new QGroupBox(QStringLiteral("Usuários"));
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(LstUsuarios);
    layout->addLayout(buttons);
    return box;
}

QWidget* TfrmGerenciaUsuarios::createGroupsBox()
{
    LstGrupos =
        createList(QStringLiteral("LstGrupos"), {QStringLiteral("Grupo"), QStringLiteral("Nível padrão")});
    LstGrupos->setMaximumHeight(150);
    BtnIncluirGrupo = createButton(nullptr, QStringLiteral("BtnIncluirGrupo"), QStringLiteral("I&ncluir"));
    BtnAlterarGrupo = createButton(nullptr, QStringLiteral("BtnAlterarGrupo"), QStringLiteral("A&lterar"));
    BtnExcluirGrupo = createButton(nullptr, QStringLiteral("BtnExcluirGrupo"), QStringLiteral("E&xcluir"));
    connect(BtnIncluirGrupo, &QPushButton::clicked, this,
            guarded(this, &TfrmGerenciaUsuarios::BtnIncluirGrupoClick));
    connect(BtnAlterarGrupo, &QPushButton::clicked, this,
            guarded(this, &TfrmGerenciaUsuarios::BtnAlterarGrupoClick));
    connect(BtnExcluirGrupo, &QPushButton::clicked, this,
            guarded(this, &TfrmGerenciaUsuarios::BtnExcluirGrupoClick));
    // Choosing a group reloads every spin box from that group's rights before the buttons are
    // updated.
    const auto groupChosen = [this] {
        showRights();
        updateButtons();
    };
    connect(LstGrupos, &QTreeWidget::itemSelectionChanged, this, guarded(this, groupChosen));
    connect(LstGrupos, &QTreeWidget::itemDoubleClicked, this,
            guarded(this, &TfrmGerenciaUsuarios::BtnAlterarGrupoClick));

    TreeDireitos = new QTreeWidget;
    TreeDireitos->setObjectName(QStringLiteral("TreeDireitos"));
    TreeDireitos->setHeaderLabels({QStringLiteral("Item do menu"), QStringLiteral("Nível")});
    TreeDireitos->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    TreeDireitos->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    TreeDireitos->header()->setStretchLastSection(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BtnIncluirGrupo);
    buttons->addWidget(BtnAlterarGrupo);
    buttons->addWidget(BtnExcluirGrupo);
    buttons->addStretch();
    auto* hint =
        new QLabel(QStringLiteral("Nível 0: item oculto e desabilitado. Acima de 0: visível e habilitado."));
    hint->setWordWrap(true);
    auto* box = new QGroupBox(QStringLiteral("Grupos e direitos por item do menu"));
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(LstGrupos);
    layout->addLayout(buttons);
    layout->addWidget(TreeDireitos, 1);
    layout->addWidget(hint);
    return box;
}

void TfrmGerenciaUsuarios::createRightsTree(QMenuBar* menuBar)
{
    if (!menuBar)
        return;
    walkMenu(menuBar->actions(), static_cast<QTreeWidgetItem*>(nullptr),
             [this](QAction* action, QTreeWidgetItem* parent) {
                 // Top-level actions become root rows. Submenu actions hang under their menu's row
                 // because walkMenu passes the returned item as their parent.
                 auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(TreeDireitos);
                 item->setText(0, captionOf(action));
                 item->setData(0, keyRole, menuItemKey(action));
                 auto* level = new QSpinBox;
                 level->setObjectName(QStringLiteral("SpnNivel_") + menuItemKey(action));
                 // The range stops values above the store's maximum level, or below 0, from being
                 // entered.
                 level->setRange(0, access::maxRightLevel);
                 TreeDireitos->setItemWidget(item, 1, level);
                 // The item is captured so the handler can read the row's key. The items belong to
                 // TreeDireitos, which also holds the spin boxes as item widgets.
                 connect(level, &QSpinBox::valueChanged, this,
                         guarded(this, [this, item](int value) { rightChanged(item, value); }));
                 return item;
             });
    TreeDireitos->expandAll();
}

void TfrmGerenciaUsuarios::fillUsers(const QString& current)
{
    LstUsuarios->clear();
    for (const access::UserRecord& user : m_store.users()) {
        // An invalid stored limit date shows as "inválida" rather than as a formatted date.
        const QString limit = user.limitDateInvalid ? QStringLiteral("inválida")
                                                    : user.limitDate.toString(QStringLiteral("dd/MM/yyyy"));
        new QTreeWidgetItem(LstUsuarios,
                            {user.name, user.group,
                             user.administrator ? QStringLiteral("Sim") : QStringLiteral("Não"), limit});
    }
    // current is the name to keep selected. The empty default falls through to the first row.
    selectRow(LstUsuarios, current);
    updateButtons();
}

void TfrmGerenciaUsuarios::fillGroups(const QString& current)
{
    LstGrupos->clear();
    for (const access::GroupRecord& group : m_store.groups())
        new QTreeWidgetItem(LstGrupos, {group.name, QString::number(group.defaultLevel)});
    selectRow(LstGrupos, current);
    showRights();
    updateButtons();
}

void TfrmGerenciaUsuarios::showRights()
{
    const QString group = selectedGroup();
    // With no group selected the tree is disabled, but its spin boxes are still loaded with what
    // rightLevel returns for an empty group name.
    TreeDireitos->setEnabled(!group.isEmpty());
    // setValue emits valueChanged. The flag makes rightChanged ignore these loads instead of
    // writing them back to the store.
    m_filling = true;
    for (QTreeWidgetItemIterator it(TreeDireitos); *it; ++it) {
        // Every row got a spin box in createRightsTree, so the cast finds one for each row.
        auto* level = qobject_cast<QSpinBox*>(TreeDireitos->itemWidget(*it, 1));
        level->setValue(m_store.rightLevel(group, (*it)->data(0, keyRole).toString()));
    }
    m_filling = false;
}

void TfrmGerenciaUsuarios::rightChanged(QTreeWidgetItem* item, int level)
{
    if (m_filling)
        return;
    const QString group = selectedGroup();
    const QString key = item->data(0, keyRole).toString();
    // When the write is refused, the tree is reloaded from the store so each spin box shows the
    // level actually kept.
    if (!commit([&](UserStore& store) { return store.setRight(group, key, level); }))
        showRights();
}

void TfrmGerenciaUsuarios::updateButtons()
{
    BtnAlterarUsuario->setEnabled(!selectedUser().isEmpty());
    BtnExcluirUsuario->setEnabled(!selectedUser().isEmpty());
    // A new user must be put in a group, so adding needs at least one group.
    BtnIncluirUsuario->setEnabled(!m_store.groups().isEmpty());
    BtnAlterarGrupo->setEnabled(!selectedGroup().isEmpty());
    BtnExcluirGrupo->setEnabled(!selectedGroup().isEmpty());
}

QString TfrmGerenciaUsuarios::selectedUser() const
{
    return selectedKey(LstUsuarios);
}

QString TfrmGerenciaUsuarios::selectedGroup() const
{
    return selectedKey(LstGrupos);
}

bool TfrmGerenciaUsuarios::commit(const std::function<EditError(UserStore&)>& edit)
{
    return commitUserEdit(this, m_store, edit);
}

void TfrmGerenciaUsuarios::BtnIncluirUsuarioClick()
{
    // A null record opens the form empty, for a new user.
    const std::optional<UserForm> form = askUser(this, m_store, nullptr);
    if (!form)
        return;
    if (commit([&](UserStore& store) {
            return store.addUser(form->name, form->group, form->password, form->administrator,
                                 form->limitDate);
        }))
        fillUsers(access::normalized(form->name));
}

void TfrmGerenciaUsuarios::BtnAlterarUsuarioClick()
{
    const access::UserRecord* user = m_store.user(selectedUser());
    if (!user)
        return;
    // The current name is copied first, because changeUser needs it to find the record after the
    // form may return a new name.
    const QString name = user->name;
    const std::optional<UserForm> form = askUser(this, m_store, user);
    if (!form)
        return;
    if (commit([&](UserStore& store) {
            EditError error =
                store.changeUser(name, form->name, form->group, form->administrator, form->limitDate);
            // An empty password field keeps the current password. A new one is set under the
            // possibly new name, and only after the change succeeded.
            if (error == EditError::None && !form->password.isEmpty())
                error = store.setPassword(form->name, form->password);
            return error;
        }))
        fillUsers(access::normalized(form->name));
}

void TfrmGerenciaUsuarios::BtnExcluirUsuarioClick()
{
    const QString name = selectedUser();
    // With nothing selected or the confirmation declined, nothing changes.
    if (name.isEmpty() || !ask(this, QStringLiteral("Confirma a exclusão do usuário %1?").arg(name)))
        return;
    if (commit([&](UserStore& store) { return store.removeUser(name); }))
        fillUsers();
}

void TfrmGerenciaUsuarios::BtnIncluirGrupoClick()
{
    // An empty GroupForm opens the group form blank.
    const std::optional<GroupForm> form = askGroup(this, {});
    if (form && commit([&](UserStore& store) { return store.addGroup(form->name, form->defaultLevel); })) {
        fillGroups(access::normalized(form->name));
    }
}

void TfrmGerenciaUsuarios::BtnAlterarGrupoClick()
{
    const access::GroupRecord* group = m_store.group(selectedGroup());
    if (!group)
        return;
    const QString name = group->name;
    const std::optional<GroupForm> form = askGroup(this, GroupForm{group->name, group->defaultLevel});
    if (form &&
        commit([&](UserStore& store) { return store.changeGroup(name, form->name, form->defaultLevel); })) {
        fillGroups(access::normalized(form->name));
        // Users are refilled as well, since their Grupo column shows group names. The selected
        // user stays selected.
        fillUsers(selectedUser());
    }
}

void TfrmGerenciaUsuarios::BtnExcluirGrupoClick()
{
    const QString name = selectedGroup();
    if (name.isEmpty() || !ask(this, QStringLiteral("Confirma a exclusão do grupo %1?").arg(name)))
        return;
    if (commit([&](UserStore& store) { return store.removeGroup(name); }))
        fillGroups();
}

} // namespace orv
