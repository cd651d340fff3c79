#pragma once

#include <QDialog>

#include <optional>

class QComboBox;
class QFileSystemModel;
class QPushButton;
class QTreeView;

namespace orv {

// Picks a folder from a drive list and a folder tree, and can create a new folder in the current one.
// The dialog does not know its caller: it returns the folder chosen and the caller puts it where it goes.
class TfrmSelecionaDiretorio : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmSelecionaDiretorio(QWidget* parent = nullptr);

    // The folder chosen with "Ok", or nothing when the dialog was closed otherwise.
    static std::optional<QString> choose(QWidget* parent);

    // The folder current in the tree; after exec() returned Accepted, the one chosen.
    QString selectedFolder() const;
    void setCurrentFolder(const QString& folder);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createLayout();
    void driveComboBox1Activated(int index);
    void showDriveOf(const QString& folder);
    void keepCurrentInSight();
    void btnNovoDiretorioClick();

    QFileSystemModel* m_folders = nullptr;
    bool m_keepInSight = false;
    QComboBox* DriveComboBox1 = nullptr;
    QTreeView* DirectoryListBox1 = nullptr;
    QPushButton* BtnSelecionar = nullptr;
    QPushButton* BtnCancelar = nullptr;
    QPushButton* BtnNovoDiretorio = nullptr;
};

} // namespace orv
