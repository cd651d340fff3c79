#pragma once

#include "common/Money.h"

#include <QDialog>

#include <optional>

class QLineEdit;
class QPushButton;

namespace orv::closing {

// A drawer count's difference beyond "Diferença máxima sem supervisor": a user with the supervisor's right
// types their name and password, checked as the login checks them against the program's user file. A
// refusal is said and the window stays; Cancelar gives up.
class TfrmAutorizacaoSupervisor : public QDialog
{
    Q_OBJECT
public:
    TfrmAutorizacaoSupervisor(Money difference, Money limit, QWidget* parent = nullptr);

    // The approving supervisor's name; nullopt when given up.
    static std::optional<QString> ask(Money difference, Money limit, QWidget* parent);

private:
    void BtnAutorizarClick();

    QLineEdit* EdtUsuario = nullptr;
    QLineEdit* EdtSenha = nullptr;
    QPushButton* BtnAutorizar = nullptr;
    QPushButton* BtnCancelar = nullptr;
    QString m_supervisor;
};

} // namespace orv::closing
