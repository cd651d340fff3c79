/*
 * Shows a PIX charge to the taxpayer in a top-level window that never takes the keyboard, and
 * decides where it stands. The constructor builds a column of a title, a fixed-size QR label and
 * five text lines. showCharge fills them from a PixCharge, keeps the drawn QR image in m_qr for
 * qrShown, then calls place. place puts the window maximised on a second screen when there is one.
 * Otherwise it moves the window beside the payment panel, using placedClearOf, or to the screen's
 * right edge.
 */
#include "cashier/UPixPagamento.h"

#include "common/Format.h"
#include "pix/PixQr.h"
#include "ui/UiFuncoes.h"
#include "ui/Widgets.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace orv::cashier {

namespace {

// A centred line of the window; the amount and the receiver in large bold letters.
QLabel* line(QWidget* parent, const char* name, double boldScale = 0)
{
    QLabel* label = createLabel(parent, QString::fromLatin1(name));
    // A boldScale of 0 keeps the default weight; the title uses 1.6 and the amount 2.0.
    if (boldScale > 0)
        makeBold(label, boldScale);
    label->setAlignment(Qt::AlignCenter);
    // The labels take no mouse selection, like the window, which takes no focus.
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}

// Between the window and what it keeps clear: room for the window's frame.
constexpr int clearance = 16;

// Overlap in pixels: 0 when the rectangles do not meet, otherwise width times height, multiplied
// in 64 bits.
qint64 covered(const QRect& a, const QRect& b)
{
    const QRect both = a.intersected(b);
    return both.isEmpty() ? 0 : qint64(both.width()) * both.height();
}

} // namespace

QRect placedClearOf(const QRect& area, const QRect& keepClear, const QSize& size)
{
    // Clamps a top-left corner so the rectangle stays inside the area; on a 1024-wide area a
    // 300-wide window gets x in [0, 724]; when the window is wider than the area, the max pins it
    // to the left edge and it spills right.
    const auto within = [&](QPoint topLeft) {
        topLeft.setX(
            std::clamp(topLeft.x(), area.left(), std::max(area.left(), area.right() + 1 - size.width())));
        topLeft.setY(
            std::clamp(topLeft.y(), area.top(), std::max(area.top(), area.bottom() + 1 - size.height())));
        return QRect(topLeft, size);
    };
    const int besideY = keepClear.center().y() - size.height() / 2;
    const int aboveOrBelowX = keepClear.center().x() - size.width() / 2;
    // The order is left, right, below, above; the first one that passes the guard wins.
    const std::array<QRect, 4> candidates{
        within({keepClear.left() - clearance - size.width(), besideY}),
        within({keepClear.right() + 1 + clearance, besideY}),
        within({aboveOrBelowX, keepClear.bottom() + 1 + clearance}),
        within({aboveOrBelowX, keepClear.top() - clearance - size.height()}),
    };
    // keepClear is grown by clearance - 1 on each side, so a candidate passes only with at least
    // 15 pixels between it and keepClear; unclamped candidates have 16.
    const QRect guarded = keepClear.adjusted(-clearance + 1, -clearance + 1, clearance - 1, clearance - 1);
    for (const QRect& place : candidates)
        if (!place.intersects(guarded))
            return place;
    // Overlap is measured against keepClear itself, not the guard; on a tie min_element keeps the
    // earlier candidate.
    return *std::min_element(candidates.begin(), candidates.end(), [&](const QRect& a, const QRect& b) {
        return covered(a, keepClear) < covered(b, keepClear);
    });
}

// Focus stays on the entry screen because of WindowDoesNotAcceptFocus, WA_ShowWithoutActivating
// and NoFocus; m_payment is a QPointer, so it reads null once the panel is destroyed.
TfrmPixPagamento::TfrmPixPagamento(QWidget* entryScreen, QWidget* payment)
    : QDialog(entryScreen, Qt::Window | Qt::WindowDoesNotAcceptFocus | Qt::WindowStaysOnTopHint),
      m_entryScreen(entryScreen), m_payment(payment)
{
    setObjectName(QStringLiteral("frmPixPagamento"));
    setWindowTitle(QStringLiteral("ORV - Pagamento PIX"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setStyleSheet(QStringLiteral("QDialog { background: white; } QLabel { color: black; }"));

    QLabel* title = line(this, "LblPixTitulo", 1.6);
    title->setText(QStringLiteral("Pague com PIX"));
    ImgQrCode = createLabel(this, QStringLiteral("ImgQrCode"));
    // The fixed size stops the layout from scaling the code away from its scanning size.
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
    // The image is kept so that qrShown returns exactly what is drawn.
    m_qr = pix::qrImage(charge.payload);
    ImgQrCode->setPixmap(QPixmap::fromImage(m_qr));
    LblPixValor->setText(formatCurrency(charge.amount));
    LblPixBeneficiario->setText(charge.settings.name);
    LblPixCidade->setText(charge.settings.city);
    LblPixChave->setText(QStringLiteral("Chave: %1").arg(charge.settings.key));
    LblPixIdentificador->setText(QStringLiteral("Identificador: %1").arg(charge.txid));
    // Placed after the texts are set, so adjustSize measures the final contents.
    place();
}

// A second screen is the taxpayer's; on one screen the window stands beside the payment panel, which the
// cashier reads while answering.
void TfrmPixPagamento::place()
{
    QScreen* own = m_entryScreen->screen();
    QScreen* taxpayers = nullptr;
    // With three or more screens, the first one in the list that is not the entry screen's is
    // taken.
    for (QScreen* screen : QGuiApplication::screens())
        if (screen != own && !taxpayers)
            taxpayers = screen;
    adjustSize();
    if (taxpayers) {
        setScreen(taxpayers);
        const QRect area = taxpayers->availableGeometry();
        // The window is centred before it is maximised, so it stays centred if un-maximised.
        move(area.center() - rect().center());
        showMaximized();
    } else {
        // A 1024x768 area is used when the entry widget reports no screen.
        const QRect area = own ? own->availableGeometry() : QRect(0, 0, 1024, 768);
        // Shown first: its frame is known only then, and the whole frame must stay clear and on the screen.
        show();
        if (m_payment && m_payment->isVisible())
            move(placedClearOf(area, QRect(m_payment->mapToGlobal(QPoint(0, 0)), m_payment->size()),
                               frameGeometry().size())
                     .topLeft());
        else
            move(area.right() - frameGeometry().width() - clearance,
                 area.top() + (area.height() - frameGeometry().height()) / 2);
    }
    // Keeps it above the entry screen after a move or a screen change.
    raise();
}

} // namespace orv::cashier
