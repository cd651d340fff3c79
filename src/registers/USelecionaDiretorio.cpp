/*
 * A folder picker: a drive combo box over a tree of a QFileSystemModel that lists directories
 * only. Showing the dialog selects the filesystem root. Picking a drive moves the tree to it, and
 * moving in the tree moves the combo to the drive the folder's path begins with. While
 * m_keepInSight is set, each batch of rows the model loads in the background scrolls the current
 * folder back to the centre. A key, mouse button or wheel event in the tree clears the flag, and
 * setCurrentFolder sets it again. choose() runs the dialog modally and reads selectedFolder() only
 * when it was accepted.
 */
#include "registers/USelecionaDiretorio.h"

#include "registers/UCriarNovoDiretorio.h"
#include "ui/Edits.h"
#include "ui/Guarded.h"
#include "ui/Widgets.h"

#include <QComboBox>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

namespace orv {

TfrmSelecionaDiretorio::TfrmSelecionaDiretorio(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelecionaDiretorio"));
    setWindowTitle(QStringLiteral("ORV - Seleciona Pasta"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    createLayout();
    installKeyRules(this);
}

// The dialog lives on the stack, so selectedFolder() is read after exec() returns but before the
// dialog is destroyed.
std::optional<QString> TfrmSelecionaDiretorio::choose(QWidget* parent)
{
    TfrmSelecionaDiretorio dialog(parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.selectedFolder();
}

void TfrmSelecionaDiretorio::createLayout()
{
    auto* label = new QLabel(QStringLiteral("Selecione uma pasta:"), this);

    DriveComboBox1 = new QComboBox(this);
    DriveComboBox1->setObjectName(QStringLiteral("DriveComboBox1"));
    // Each item's text is the drive's root path, which is later the path setCurrentFolder opens
    // and the prefix showDriveOf matches against.
    for (const QFileInfo& drive : QDir::drives())
        DriveComboBox1->addItem(drive.absoluteFilePath());
    connect(DriveComboBox1, &QComboBox::activated, this,
            guarded(this, &TfrmSelecionaDiretorio::driveComboBox1Activated));

    m_folders = new QFileSystemModel(this);
    // Directories are listed whatever their name, drives are included, and the "." and ".."
    // entries are left out.
    m_folders->setFilter(QDir::AllDirs | QDir::Drives | QDir::NoDotAndDotDot);
    m_folders->setReadOnly(true);
    // An empty root path lets the model start loading from the top, so every drive in the combo
    // can be found in the tree.
    m_folders->setRootPath(QString());
    DirectoryListBox1 = new QTreeView(this);
    DirectoryListBox1->setObjectName(QStringLiteral("DirectoryListBox1"));
    DirectoryListBox1->setModel(m_folders);
    DirectoryListBox1->setHeaderHidden(true);
    // Only the name column stays in view; the tree hides every other column the model offers.
    for (int column = 1; column < m_folders->columnCount(); ++column)
        DirectoryListBox1->hideColumn(column);
    DirectoryListBox1->setMinimumSize(320, 300);
    // The filter is installed on both the tree and its viewport. Key presses reach the tree, while
    // mouse presses and wheel turns reach the viewport. Without both, some user actions would not
    // stop the automatic scrolling.
    DirectoryListBox1->installEventFilter(this);
    DirectoryListBox1->viewport()->installEventFilter(this);
    connect(DirectoryListBox1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            guarded(this, [this](const QModelIndex& current) { showDriveOf(m_folders->filePath(current)); }));
    // The folders are read and sorted in the background: until the user takes the tree in hand, the folder
    // set last stays in sight as they arrive.
    connect(m_folders, &QFileSystemModel::rowsInserted, this,
            guarded(this, &TfrmSelecionaDiretorio::keepCurrentInSight));
    // Sorting can move the current row without inserting any, so a layout change scrolls it back
    // into view as well.
    connect(m_folders, &QFileSystemModel::layoutChanged, this,
            guarded(this, &TfrmSelecionaDiretorio::keepCurrentInSight));
    label->setBuddy(DirectoryListBox1);

    BtnNovoDiretorio =
        createButton(this, QStringLiteral("BtnNovoDiretorio"), QString(), QStringLiteral("Criar nova pasta"));
    // This button shows only the standard new-folder icon; its tooltip names the action.
    BtnNovoDiretorio->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    BtnSelecionar = createButton(this, QStringLiteral("BtnSelecionar"), QStringLiteral("Ok"), QString());
    BtnCancelar = createButton(this, QStringLiteral("BtnCancelar"), QStringLiteral("Cancelar"),
                               QStringLiteral("Fechar janela"));
    connect(BtnNovoDiretorio, &QPushButton::clicked, this,
            guarded(this, &TfrmSelecionaDiretorio::btnNovoDiretorioClick));
    connect(BtnSelecionar, &QPushButton::clicked, this, guarded(this, &QDialog::accept));
    connect(BtnCancelar, &QPushButton::clicked, this, guarded(this, &QDialog::reject));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BtnNovoDiretorio);
    buttons->addStretch();
    buttons->addWidget(BtnSelecionar);
    buttons->addWidget(BtnCancelar);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(DriveComboBox1);
    layout->addWidget(DirectoryListBox1);
    layout->addLayout(buttons);
}

void TfrmSelecionaDiretorio::showEvent(QShowEvent* event)
{
    // Every show starts at the root path again, which also re-arms m_keepInSight through
    // setCurrentFolder.
    setCurrentFolder(QDir::rootPath());
    QDialog::showEvent(event);
}

bool TfrmSelecionaDiretorio::eventFilter(QObject* watched, QEvent* event)
{
    // Any of these events on the tree or its viewport means the user has taken over, and the flag
    // stays false until setCurrentFolder is called again.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress ||
        event->type() == QEvent::Wheel)
        m_keepInSight = false;
    // Enter in the tree chooses its folder, as "Ok" does.
    if (watched == DirectoryListBox1 && isEnterPress(event)) {
        // click() goes through the clicked signal, so Enter accepts exactly as "Ok" does.
        // Returning true keeps the tree from handling the key as well. Only the tree is checked
        // here, not its viewport.
        BtnSelecionar->click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

QString TfrmSelecionaDiretorio::selectedFolder() const
{
    const QModelIndex current = DirectoryListBox1->currentIndex();
    // Without a current index the root path is returned, so the result is never empty.
    return current.isValid() ? m_folders->filePath(current) : QDir::rootPath();
}

void TfrmSelecionaDiretorio::setCurrentFolder(const QString& folder)
{
    // cleanPath normalises separators and drops redundant ones before the lookup. A path the model
    // cannot resolve leaves the tree, and m_keepInSight, unchanged.
    const QModelIndex index = m_folders->index(QDir::cleanPath(folder));
    if (!index.isValid())
        return;
    DirectoryListBox1->setCurrentIndex(index);
    DirectoryListBox1->expand(index);
    // The flag is re-armed before scrolling now, so rows that arrive later keep scrolling this
    // folder into view.
    m_keepInSight = true;
    keepCurrentInSight();
}

void TfrmSelecionaDiretorio::keepCurrentInSight()
{
    // Once the user has cleared the flag, loading rows no longer moves the view.
    if (m_keepInSight)
        DirectoryListBox1->scrollTo(DirectoryListBox1->currentIndex(), QAbstractItemView::PositionAtCenter);
}

void TfrmSelecionaDiretorio::driveComboBox1Activated(int index)
{
    setCurrentFolder(DriveComboBox1->itemText(index));
}

void TfrmSelecionaDiretorio::showDriveOf(const QString& folder)
{
    // The first drive whose path starts the folder's path wins. The match ignores case, so
    // "c:/dados" selects the item "C:/". With no match, the combo keeps its selection.
    for (int i = 0; i < DriveComboBox1->count(); ++i) {
        if (folder.startsWith(DriveComboBox1->itemText(i), Qt::CaseInsensitive)) {
            DriveComboBox1->setCurrentIndex(i);
            return;
        }
    }
}

void TfrmSelecionaDiretorio::btnNovoDiretorioClick()
{
    // The new folder is created under the folder that is current now. The tree selects it only
    // when that dialog was accepted.
    TfrmCriarNovoDiretorio dialog(selectedFolder(), this);
    if (dialog.exec() == QDialog::Accepted)
        setCurrentFolder(dialog.createdFolder());
}

} // namespace orv
