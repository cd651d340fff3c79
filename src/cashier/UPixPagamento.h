#pragma once

#include "cashier/pix/PixStore.h"

#include <QDialog>

class QLabel;

namespace orv::cashier {

// What the taxpayer sees of a PIX charge: the QR code, the amount, the receiver and the identifier. It
// takes no keys (the cashier goes on answering on the entry screen); on a second screen when the station
// has one, beside the entry screen's questions otherwise.
class TfrmPixPagamento : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmPixPagamento(QWidget* entryScreen);

    void showCharge(const pix::PixCharge& charge);
    // The QR code as drawn, for whoever checks it can be read.
    QImage qrShown() const { return m_qr; }

private:
    void place();

    QWidget* m_entryScreen;
    QImage m_qr;
    QLabel* ImgQrCode = nullptr;
    QLabel* LblPixValor = nullptr;
    QLabel* LblPixBeneficiario = nullptr;
    QLabel* LblPixCidade = nullptr;
    QLabel* LblPixChave = nullptr;
    QLabel* LblPixIdentificador = nullptr;
};

} // namespace orv::cashier
