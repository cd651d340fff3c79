#pragma once

#include "pix/PixStore.h"

#include <QDialog>
#include <QPointer>

class QLabel;

namespace orv::cashier {

// Where a window of `size` goes on a screen's `area` without covering `keepClear`: beside it (left, then
// right), else below or above it; when none fits, where it covers least of it. Always within the area.
QRect placedClearOf(const QRect& area, const QRect& keepClear, const QSize& size);

// What the taxpayer sees of a PIX charge: the QR code, the amount, the receiver and the identifier. It
// takes no keys (the cashier goes on answering on the entry screen); on a second screen when the station
// has one; on the one screen beside the payment panel (`payment`: amount handed over, change, total), which
// the cashier still reads while the question is open, the code kept at the size that scans.
class TfrmPixPagamento : public QDialog
{
    Q_OBJECT
public:
    TfrmPixPagamento(QWidget* entryScreen, QWidget* payment);

    void showCharge(const pix::PixCharge& charge);
    // The QR code as drawn, for whoever checks it can be read.
    QImage qrShown() const { return m_qr; }

private:
    void place();

    QWidget* m_entryScreen;
    QPointer<QWidget> m_payment;
    QImage m_qr;
    QLabel* ImgQrCode = nullptr;
    QLabel* LblPixValor = nullptr;
    QLabel* LblPixBeneficiario = nullptr;
    QLabel* LblPixCidade = nullptr;
    QLabel* LblPixChave = nullptr;
    QLabel* LblPixIdentificador = nullptr;
};

} // namespace orv::cashier
