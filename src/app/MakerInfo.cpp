/*
 * Supplies the maker's contact details as fixed strings and derives a browser URL and a mail URL
 * from them by adding a scheme. It paints an emblem image once and hands out pixmaps of it. It
 * also defines a label that passes its URL to the desktop on a left click. createWebLabel and
 * createEmailLabel build each label's text and URL from the same address, so the shown text and
 * the link always agree.
 */
#include "app/MakerInfo.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace orv::maker {

namespace {

const QColor emblemBlue(22, 74, 130);
const QColor emblemLight(120, 178, 222);

// Paints on a transparent, premultiplied ARGB square of 96 pixels: a filled disc inset 4 pixels
// with a 4-pixel outline, then a drop made of two mirrored curves running from the top centre (y
// 14) down to y 36, then bold white text centred in the band from y 38 to y 74.
QImage drawEmblem()
{
    const int side = 96;
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    const QRectF disc(4, 4, side - 8, side - 8);
    p.setPen(QPen(emblemLight, 4));
    p.setBrush(emblemBlue);
    p.drawEllipse(disc);

    QPainterPath drop;
    drop.moveTo(side / 2.0, 14);
    drop.cubicTo(side / 2.0 + 10, 28, side / 2.0 + 8, 36, side / 2.0, 36);
    drop.cubicTo(side / 2.0 - 8, 36, side / 2.0 - 10, 28, side / 2.0, 14);
    p.setPen(Qt::NoPen);
    p.setBrush(emblemLight);
    p.drawPath(drop);

    QFont font(QStringLiteral("Sans Serif"));
    font.setBold(true);
    font.setPixelSize(26);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 38, side, 36), Qt::AlignCenter, QStringLiteral("ORV"));
    return image;
}

} // namespace

QString name()
{
    return QStringLiteral("Orvalis");
}

QString phones()
{
    return QStringLiteral("Fone: (41) 3000-4100 / (41) 3000-4101");
}

QString webAddress()
{
    return QStringLiteral("www.orvalis.com.br");
}

QString emailAddress()
{
    return QStringLiteral("suporte@orvalis.com.br");
}

QUrl webUrl()
{
    return QUrl(QStringLiteral("https://") + webAddress());
}

QUrl mailUrl()
{
    return QUrl(QStringLiteral("mailto:") + emailAddress());
}

QPixmap logo()
{
    // The static is built on the first call only, and C++ makes that first build thread-safe;
    // every call then converts the kept image into a new pixmap.
    static const QImage emblem = drawEmblem();
    return QPixmap::fromImage(emblem);
}

LinkLabel::LinkLabel(const QString& text, const QUrl& url, QWidget* parent) : QLabel(parent), m_url(url)
{
    setText(text);
    setCursor(Qt::PointingHandCursor);
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    QPalette linkColours = palette();
    linkColours.setColor(QPalette::WindowText, QColor(0, 0, 204));
    setPalette(linkColours);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // The URL opens only when the button is released inside the label, so a press dragged off the
    // label opens nothing; the base handler runs either way.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        QDesktopServices::openUrl(m_url);
    QLabel::mouseReleaseEvent(event);
}

LinkLabel* createWebLabel(QWidget* parent)
{
    return new LinkLabel(webAddress(), webUrl(), parent);
}

LinkLabel* createEmailLabel(QWidget* parent)
{
    return new LinkLabel(emailAddress(), mailUrl(), parent);
}

} // namespace orv::maker
