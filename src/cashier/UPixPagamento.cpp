#include "cashier/UPixPagamento.h"

#include "cashier/pix/PixQr.h"
#include "common/Format.h"
#include "ui/UiFuncoes.h"
#include "ui/Widgets.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QVBoxLayout>

namespace orv::cashier {

namespace {

// A centred line of the window; the amount and the receiver in large bold letters.
QLabel* line(QWidget* parent, const char* name, double boldScale = 0)
{
    QLabel* label = createLabel(parent, QString::fromLatin1(name));
    if (boldScale > 0)
        makeBold(label, boldScale);
    label->setAlignment(Qt::AlignCenter);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}

} // namespace

TfrmPixPagamento::TfrmPixPagamento(QWidget* entryScreen)
    : QDialog(entryScreen, Qt::Window | Qt::WindowDoesNotAcceptFocus | Qt::WindowStaysOnTopHint),
      m_entryScreen(entryScreen)
{
    setObjectName(QStringLiteral("frmPixPagamento"));
    setWindowTitle(QStringLiteral("ORV - Pagamento PIX"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setStyleSheet(QStringLiteral("QDialog { background: white; } QLabel { color: black; }"));

    QLabel* title = line(this, "LblPixTitulo", 1.6);
    title->setText(QStringLiteral("Pague com PIX"));
    ImgQrCode = createLabel(this, QStringLiteral("ImgQrCode"));
    ImgQrCode->setFixedSize(pix::QrSide, pix::QrSide);
    ImgQrCode->setAlignment(Qt::AlignCenter);
    LblPixValor = line(this, "LblPixValor", 2.0);
    LblPixBeneficiario = line(this, "LblPixBeneficiario", 1.2);
    LblPixCidade = line(this, "LblPixCidade");
    LblPixChave = line(this, "LblPixChave");
    LblPixIdentificador = line(this, "LblPixIdentificador");

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 16);
    layout->addWidget(title);
    layout->addWidget(ImgQrCode, 0, Qt::AlignHCenter);
    for (QLabel* label : {LblPixValor, LblPixBeneficiario, LblPixCidade, LblPixChave, LblPixIdentificador})
        layout->addWidget(label);
}

void TfrmPixPagamento::showCharge(const pix::PixCharge& charge)
{
    m_qr = pix::qrImage(charge.payload);
    ImgQrCode->setPixmap(QPixmap::fromImage(m_qr));
    LblPixValor->setText(formatCurrency(charge.amount));
    LblPixBeneficiario->setText(charge.settings.name);
    LblPixCidade->setText(charge.settings.city);
    LblPixChave->setText(QStringLiteral("Chave: %1").arg(charge.settings.key));
    LblPixIdentificador->setText(QStringLiteral("Identificador: %1").arg(charge.txid));
    place();
}

// A second screen is the taxpayer's; on one screen the window stands at its right edge, clear of the
// questions centred on the entry screen.
void TfrmPixPagamento::place()
{
    QScreen* own = m_entryScreen->screen();
    QScreen* taxpayers = nullptr;
    for (QScreen* screen : QGuiApplication::screens())
        if (screen != own && !taxpayers)
            taxpayers = screen;
    adjustSize();
    if (taxpayers) {
        setScreen(taxpayers);
        const QRect area = taxpayers->availableGeometry();
        move(area.center() - rect().center());
        showMaximized();
    } else {
        const QRect area = own ? own->availableGeometry() : QRect(0, 0, 1024, 768);
        move(area.right() - width() - 16, area.top() + (area.height() - height()) / 2);
        show();
    }
    raise();
}

} // namespace orv::cashier
