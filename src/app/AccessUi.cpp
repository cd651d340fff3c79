/*
 * Builds the user, group and first-administrator dialogs and the checks they share. Each dialog's
 * Ok runs its BtnOkClick, which validates fields and calls accept only when all pass. askUser and
 * askGroup run a dialog modally and read its form afterwards. Writes go through commitUserEdit,
 * which edits a freshly read store and saves it before the caller's store takes the result.
 */
#include "app/AccessUi.h"
#include "app/UAcessoUsuarios.h"

#include "common/Clock.h"
#include "ui/Guarded.h"
#include "ui/Messages.h"
#include "ui/UiFuncoes.h"
#include "ui/Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace orv {

using access::EditError;
using access::UserStore;

namespace {

// Names and passwords are upper case, as the login form types them.
constexpr int nameLength = 30;
// Passed to createUpperCaseEdit as the length of both password fields.
constexpr int passwordLength = 64;

// "Ok" and "Cancelar" at the bottom of a small dialog; Ok runs `accept`.
QDialogButtonBox* createOkCancel(QDialog* dialog, const std::function<void()>& accept)
{
    auto* buttons = new QDialogButtonBox;
    QPushButton* ok = buttons->addButton(QStringLiteral("Ok"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("BtnOk"));
    // As default button, Enter in a field also runs the Ok checks.
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("BtnCancelar"));
    // Ok does not close the dialog by itself: `accept` decides, so a failed check leaves the
    // dialog open.
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, guarded(dialog, accept));
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, guarded(dialog, &QDialog::reject));
    return buttons;
}

// The password and its confirmation, typed hidden.
void createPasswordFields(QWidget* owner, QLineEdit*& password, QLineEdit*& confirmation)
{
    password = createUpperCaseEdit(owner, QStringLiteral("EdtSenha"), QStringLiteral("Digite a senha"),
                                   passwordLength);
    confirmation = createUpperCaseEdit(owner, QStringLiteral("EdtConfirmaSenha"),
                                       QStringLiteral("Digite a senha novamente"), passwordLength);
    // Both fields hide what is typed.
    for (QLineEdit* edit : {password, confirmation})
        edit->setEchoMode(QLineEdit::Password);
}

QFormLayout* createForm()
{
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight);
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    return form;
}

void refuse(QWidget* parent, QWidget* field, const QString& text)
{
    showMessage(parent, text, MsgIcon::Error);
    // Focus moves to the field at fault after the message so it can be corrected at once.
    field->setFocus();
}

// An empty name refused with the message of the login form.
bool nameAccepted(QWidget* parent, QLineEdit* name)
{
    // A name of only spaces counts as empty.
    if (!name->text().trimmed().isEmpty())
        return true;
    refuse(parent, name, QStringLiteral("É necessário informar o nome do usuário."));
    return false;
}

} // namespace

bool passwordsAccepted(QWidget* parent, QLineEdit* password, QLineEdit* confirmation, bool required)
{
    // Only when required (a new user, the first administrator) must the password be filled; spaces
    // alone count as empty.
    if (required && password->text().trimmed().isEmpty()) {
        refuse(parent, password, QStringLiteral("É necessário informar a senha de acesso."));
        return false;
    }
    // Normalized forms are compared, so two empty fields agree and, when not required, keep the
    // current password.
    if (access::normalized(password->text()) != access::normalized(confirmation->text())) {
        // Only the confirmation is cleared; focus goes to the first field so both are typed again.
        confirmation->clear();
        refuse(parent, password, QStringLiteral("As senhas digitadas não conferem."));
        return false;
    }
    return true;
}

bool commitUserEdit(QWidget* parent, UserStore& store, const std::function<EditError(UserStore&)>& edit)
{
    // Read again first, so that a user added meanwhile from the command line is not written over.
    UserStore changed(store.filePath());
    // The edit runs on the fresh copy, so a refused edit leaves `store` untouched.
    if (const EditError error = edit(changed); error != EditError::None) {
        showMessage(parent, access::editErrorText(error), MsgIcon::Error);
        return false;
    }
    QString reason;
    if (!changed.save(&reason)) {
        showMessage(parent, QStringLiteral("Não foi possível gravar o arquivo de usuários.\r\r") + reason,
                    MsgIcon::Error);
        return false;
    }
    // The caller's store changes only after the edit and the save both succeeded.
    store = changed;
    return true;
}

TfrmDadosUsuario::TfrmDadosUsuario(const UserStore& store, const access::UserRecord* current, QWidget* parent)
    : QDialog(parent), m_newUser(current == nullptr)
{
    setObjectName(QStringLiteral("frmDadosUsuario"));
    setWindowTitle(m_newUser ? QStringLiteral("ORV - Incluir Usuário")
                             : QStringLiteral("ORV - Alterar Usuário"));
    EdtNome = createUpperCaseEdit(this, QStringLiteral("EdtNome"), QStringLiteral("Digite o nome do usuário"),
                                  nameLength);
    CbBoxGrupo = new QComboBox;
    CbBoxGrupo->setObjectName(QStringLiteral("CbBoxGrupo"));
    // Groups are listed in the store's order; with none, the combo stays empty and Ok refuses it.
    for (const access::GroupRecord& group : store.groups())
        CbBoxGrupo->addItem(group.name);
    ChkAdministrador = new QCheckBox(QStringLiteral("Administrador do sistema"));
    ChkAdministrador->setObjectName(QStringLiteral("ChkAdministrador"));
    ChkDataLimite = new QCheckBox(QStringLiteral("Acesso até"));
    ChkDataLimite->setObjectName(QStringLiteral("ChkDataLimite"));
    // Today is shown until a limit is set or loaded.
    DateEdtLimite = new QDateEdit(Clock::today());
    DateEdtLimite->setObjectName(QStringLiteral("DateEdtLimite"));
    DateEdtLimite->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    DateEdtLimite->setCalendarPopup(true);
    connect(ChkDataLimite, &QCheckBox::toggled, DateEdtLimite, &QWidget::setEnabled);
    createPasswordFields(this, EdtSenha, EdtConfirmaSenha);

    if (current) {
        EdtNome->setText(current->name);
        CbBoxGrupo->setCurrentText(current->group);
        ChkAdministrador->setChecked(current->administrator);
        // An invalid limit date means no limit; the date edit then keeps today.
        ChkDataLimite->setChecked(current->limitDate.isValid());
        if (current->limitDate.isValid())
            DateEdtLimite->setDate(current->limitDate);
    }
    // Set explicitly because toggled fires only on a change: an unchecked box would otherwise
    // leave the date enabled.
    DateEdtLimite->setEnabled(ChkDataLimite->isChecked());

    auto* limit = new QHBoxLayout;
    limit->addWidget(ChkDataLimite);
    limit->addWidget(DateEdtLimite, 1);
    QFormLayout* fields = createForm();
    fields->addRow(QStringLiteral("&Nome do Usuário:"), EdtNome);
    fields->addRow(QStringLiteral("&Grupo:"), CbBoxGrupo);
    fields->addRow(QString(), ChkAdministrador);
    fields->addRow(QStringLiteral("Data limite:"), limit);
    fields->addRow(QStringLiteral("&Senha:"), EdtSenha);
    fields->addRow(QStringLiteral("&Confirme a senha:"), EdtConfirmaSenha);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    // The hint appears only when editing, where a blank password is allowed.
    if (!m_newUser) {
        auto* keep = new QLabel(QStringLiteral("Deixe a senha em branco para manter a atual."));
        keep->setEnabled(false);
        layout->addWidget(keep);
    }
    layout->addWidget(createOkCancel(this, [this] { BtnOkClick(); }));
    setMinimumWidth(380);
}

UserForm TfrmDadosUsuario::form() const
{
    // The limit date is null whenever the box is unchecked, whatever date the edit shows.
    return {EdtNome->text(), CbBoxGrupo->currentText(), ChkAdministrador->isChecked(),
            ChkDataLimite->isChecked() ? DateEdtLimite->date() : QDate(), EdtSenha->text()};
}

void TfrmDadosUsuario::BtnOkClick()
{
    if (!nameAccepted(this, EdtNome))
        return;
    // The combo is not editable, so this is empty when no group is listed.
    if (CbBoxGrupo->currentText().isEmpty()) {
        refuse(this, CbBoxGrupo, QStringLiteral("É necessário informar o grupo do usuário."));
        return;
    }
    // Passwords are required only for a new user; an existing one may leave both blank.
    if (passwordsAccepted(this, EdtSenha, EdtConfirmaSenha, m_newUser))
        accept();
}

TfrmDadosGrupo::TfrmDadosGrupo(const GroupForm& current, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDadosGrupo"));
    // An empty current name marks a new group.
    setWindowTitle(current.name.isEmpty() ? QStringLiteral("ORV - Incluir Grupo")
                                          : QStringLiteral("ORV - Alterar Grupo"));
    EdtNomeGrupo = createUpperCaseEdit(this, QStringLiteral("EdtNomeGrupo"),
                                       QStringLiteral("Digite o nome do grupo"), nameLength);
    EdtNomeGrupo->setText(current.name);
    SpnNivelPadrao = new QSpinBox;
    SpnNivelPadrao->setObjectName(QStringLiteral("SpnNivelPadrao"));
    // The range is set before the value, so an out-of-range defaultLevel is clamped by the spin
    // box.
    SpnNivelPadrao->setRange(0, access::maxRightLevel);
    SpnNivelPadrao->setValue(current.defaultLevel);
    SpnNivelPadrao->setToolTip(QStringLiteral("Nível dos itens do menu sem nível definido para o grupo, "
                                              "inclusive os de versões futuras"));
    QFormLayout* fields = createForm();
    fields->addRow(QStringLiteral("&Nome do Grupo:"), EdtNomeGrupo);
    fields->addRow(QStringLiteral("Nível &padrão:"), SpnNivelPadrao);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(createOkCancel(this, [this] { BtnOkClick(); }));
    setMinimumWidth(340);
}

GroupForm TfrmDadosGrupo::form() const
{
    return {EdtNomeGrupo->text(), SpnNivelPadrao->value()};
}

void TfrmDadosGrupo::BtnOkClick()
{
    // The name is only checked trimmed; form returns the text as typed.
    if (EdtNomeGrupo->text().trimmed().isEmpty()) {
        refuse(this, EdtNomeGrupo, QStringLiteral("É necessário informar o nome do grupo."));
        return;
    }
    accept();
}

std::optional<UserForm> askUser(QWidget* parent, const UserStore& store, const access::UserRecord* current)
{
    TfrmDadosUsuario dialog(store, current, parent);
    // Cancel or closing the window gives nullopt; the form is read while the dialog still exists.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.form();
}

std::optional<GroupForm> askGroup(QWidget* parent, const GroupForm& current)
{
    TfrmDadosGrupo dialog(current, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.form();
}

// The dialog writes the new administrator into `store`, so the store must outlive it.
TfrmPrimeiroAdministrador::TfrmPrimeiroAdministrador(UserStore& store, QWidget* parent)
    : QDialog(parent), m_store(store)
{
    setObjectName(QStringLiteral("frmPrimeiroAdministrador"));
    setWindowTitle(QStringLiteral("ORV - Primeiro Acesso"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    // Made without a parent; adding it to the layout below gives it the dialog as owner.
    QLabel* LblDigite = createLabel(nullptr, QStringLiteral("LblDigite"),
                                    QStringLiteral("Nenhum usuário está cadastrado.\n"
                                                   "Cadastre o administrador do sistema:"));
    EdtNomeUsuario = createUpperCaseEdit(this, QStringLiteral("EdtNomeUsuario"),
                                         QStringLiteral("Digite o nome do usuário"), nameLength);
    createPasswordFields(this, EdtSenha, EdtConfirmaSenha);
    QFormLayout* fields = createForm();
    fields->addRow(QStringLiteral("&Nome do Usuário:"), EdtNomeUsuario);
    fields->addRow(QStringLiteral("&Senha:"), EdtSenha);
    fields->addRow(QStringLiteral("&Confirme a senha:"), EdtConfirmaSenha);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LblDigite);
    layout->addLayout(fields);
    layout->addWidget(createOkCancel(this, [this] { BtnOkClick(); }));
    setMinimumWidth(360);
}

void TfrmPrimeiroAdministrador::BtnOkClick()
{
    // Short-circuit keeps to one error box: the passwords are checked only after the name passes.
    if (!nameAccepted(this, EdtNomeUsuario) || !passwordsAccepted(this, EdtSenha, EdtConfirmaSenha, true))
        return;
    // The lambda runs inside commitUserEdit, before the fields below are cleared.
    const bool created = commitUserEdit(this, m_store, [&](UserStore& store) {
        return access::addAdministrator(store, EdtNomeUsuario->text(), EdtSenha->text());
    });
    // Cleared whether or not the user was created, so a failed attempt needs the password typed
    // again.
    EdtSenha->clear();
    EdtConfirmaSenha->clear();
    // On failure the dialog stays open with commitUserEdit's message shown.
    if (created)
        accept();
}

bool createFirstAdministrator(QWidget* parent, UserStore& store)
{
    TfrmPrimeiroAdministrador dialog(store, parent);
    centerOnScreen(&dialog);
    // Accepted comes only from BtnOkClick after a successful commit, so true means the
    // administrator was saved.
    return dialog.exec() == QDialog::Accepted;
}

} // namespace orv
