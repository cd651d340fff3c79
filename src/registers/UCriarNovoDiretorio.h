#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace orv {

// Asks for the name of a new folder and creates it inside `parentFolder`. The name must be one folder
// name: no separator, not "." or "..".
class TfrmCriarNovoDiretorio : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmCriarNovoDiretorio(const QString& parentFolder, QWidget* parent = nullptr);

    // The folder created; empty until "Ok" created it.
    QString createdFolder() const { return m_created; }

    static bool isSingleFolderName(const QString& name);

private:
    void createLayout();
    void btnOkClick();
    void refuse(const QString& message);

    QString m_parentFolder;
    QString m_created;
    QLineEdit* EdtNomeDiretorio = nullptr;
    QPushButton* BtnOk = nullptr;
    QPushButton* BtnFechar = nullptr;
};

} // namespace orv
