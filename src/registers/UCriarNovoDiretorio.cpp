/*
 * Takes one folder name and creates that folder directly inside the parent folder given at
 * construction. Ok stays disabled until the field holds text. Clicking it checks the name, creates
 * the folder with a one-level mkdir, records the path for createdFolder() and accepts. Each
 * failure shows an error box and puts focus back in the name field, leaving the dialog open.
 */
#include "registers/UCriarNovoDiretorio.h"

#include "ui/Edits.h"
#include "ui/Guarded.h"
#include "ui/Messages.h"
#include "ui/Widgets.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orv {

TfrmCriarNovoDiretorio::TfrmCriarNovoDiretorio(const QString& parentFolder, QWidget* parent)
    : QDialog(parent), m_parentFolder(parentFolder)
{
    setObjectName(QStringLiteral("frmCriarNovoDiretorio"));
    setWindowTitle(QStringLiteral("ORV - Criar nova pasta"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    createLayout();
    installKeyRules(this);
}

bool TfrmCriarNovoDiretorio::isSingleFolderName(const QString& name)
{
    // Rejects blank or whitespace-only names, the two dot entries, '/', the platform separator
    // (backslash on Windows) and an embedded NUL. For example, "a/b" fails and "a b" passes.
    return !name.trimmed().isEmpty() && name != QStringLiteral(".") && name != QStringLiteral("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QDir::separator()) && !name.contains(QChar(0));
}

void TfrmCriarNovoDiretorio::createLayout()
{
    EdtNomeDiretorio =
        createEdit(this, QStringLiteral("EdtNomeDiretorio"), QStringLiteral("Nome da nova pasta"));
    EdtNomeDiretorio->setMinimumWidth(260);
    QLabel* label = createCaption(this, QStringLiteral("Nome da pasta:"), EdtNomeDiretorio);

    BtnOk = createButton(this, QStringLiteral("BtnOk"), QStringLiteral("Ok"), QStringLiteral("Confirmar"));
    BtnOk->setEnabled(false);
    BtnFechar = createButton(this, QStringLiteral("BtnFechar"), QStringLiteral("Cancelar"),
                             QStringLiteral("Fechar janela"));
    connect(EdtNomeDiretorio, &QLineEdit::textChanged, BtnOk,
            guarded(this, [this](const QString& name) { BtnOk->setEnabled(!name.isEmpty()); }));
    connect(BtnOk, &QPushButton::clicked, this, guarded(this, &TfrmCriarNovoDiretorio::btnOkClick));
    connect(BtnFechar, &QPushButton::clicked, this, guarded(this, &QDialog::reject));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnFechar);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(EdtNomeDiretorio);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TfrmCriarNovoDiretorio::btnOkClick()
{
    const QString name = EdtNomeDiretorio->text();
    // Only a folder inside the current one: a separator or ".." would reach elsewhere.
    if (!isSingleFolderName(name))
        return refuse(QStringLiteral("Nome de pasta inválido."));
    // filePath joins the name onto the parent, e.g. parent "C:/dados" and name "novo" give
    // "C:/dados/novo".
    const QString folder = QDir(m_parentFolder).filePath(name);
    if (QFileInfo(folder).isDir())
        return refuse(QStringLiteral("Esta pasta já existe."));
    // QDir::mkdir creates only the last level, so it fails when the parent folder is missing or
    // cannot be written.
    if (!QDir().mkdir(folder))
        return refuse(
            QStringLiteral("Não foi possível criar a pasta \"%1\".").arg(QDir::toNativeSeparators(folder)));
    // Set only on success, so createdFolder() stays empty after Cancelar or any refusal.
    m_created = folder;
    accept();
}

void TfrmCriarNovoDiretorio::refuse(const QString& message)
{
    showMessage(this, message, MsgIcon::Error);
    EdtNomeDiretorio->setFocus();
}

} // namespace orv
