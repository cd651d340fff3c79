#pragma once

#include "closing/summary/DrawerCount.h"

#include <QDialog>

#include <array>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace orv {
class CurrencyEdit;
}

namespace orv::closing {

// Alt+F12 where the organization counts the drawer: one line per note and coin (the quantity typed, the
// amount worked out), the cheques as one amount, and the counted, expected and difference figures as the
// count is typed. A difference needs a reason. Edits a DrawerCount; the entry session writes it with the
// closing. Esc or Cancelar gives up (the batch stays open).
class TfrmConferenciaCaixa : public QDialog
{
    Q_OBJECT
public:
    // `expected` carries the expected amount; its quantities and cheques are shown as the starting count.
    explicit TfrmConferenciaCaixa(const DrawerCount& expected, QWidget* parent = nullptr);

    // The count as typed; after Confirmar, what the closing stores.
    DrawerCount count() const;

    // Opens the window modally; nullopt when the cashier gave up.
    static std::optional<DrawerCount> ask(const DrawerCount& expected, QWidget* parent);

private:
    void createLayout();
    bool previewKey(QWidget* receiver, QKeyEvent* key);
    void updateControls();
    void BtnConfirmarClick();

    DrawerCount m_count;

    std::array<QLineEdit*, denominationCount> m_quantities{};
    std::array<QLabel*, denominationCount> m_amounts{};
    CurrencyEdit* CurrencyEdtCheques = nullptr;
    QLabel* LblContado = nullptr;
    QLabel* LblEsperado = nullptr;
    QLabel* LblDiferenca = nullptr;
    QLineEdit* EdtMotivo = nullptr;
    QPushButton* BtnConfirmar = nullptr;
    QPushButton* BtnCancelar = nullptr;
};

} // namespace orv::closing
