#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace orv {

// The about box. The "last update" line shows when the program's executable was last modified; tests name
// another file.
class TfrmSobre : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmSobre(QWidget* parent = nullptr);
    TfrmSobre(const QString& executablePath, QWidget* parent);

private:
    void createLayout(const QString& executablePath);

    QLabel* RxLblAtualizacao = nullptr;
    QPushButton* BtnOk = nullptr;
};

} // namespace orv
