/*
 * Renders a payload as a QR code image, with libqrencode choosing the symbol, and draws each dark
 * module as a solid square of pixels.
 */
#include "pix/PixQr.h"

#include <qrencode.h>

#include <memory>
#include <stdexcept>

namespace orv::pix {

QImage qrImage(const QByteArray& payload, int side)
{
    // The payload is ASCII; byte mode keeps its lower-case letters, which the alphanumeric mode lacks.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(int(payload.size()), reinterpret_cast<const unsigned char*>(payload.constData()), 0,
                          QR_ECLEVEL_M),
        &QRcode_free);
    if (!code)
        throw std::runtime_error("Não foi possível gerar o QR Code do pagamento PIX.");
    constexpr int quietZone = 4;
    const int modules = code->width + 2 * quietZone;
    // Whole pixels per module, floored: 45 modules at side 320 give 7 pixels each, so the image is
    // 315 pixels.
    const int scale = std::max(1, side / modules);
    QImage image(modules * scale, modules * scale, QImage::Format_Grayscale8);
    image.fill(255);
    for (int y = 0; y < code->width; ++y) {
        for (int x = 0; x < code->width; ++x) {
            // Bit 0 of each module byte marks the module dark.
            if (!(code->data[y * code->width + x] & 1))
                continue;
            for (int dy = 0; dy < scale; ++dy) {
                uchar* line = image.scanLine((y + quietZone) * scale + dy);
                std::fill_n(line + (x + quietZone) * scale, scale, uchar(0));
            }
        }
    }
    return image;
}

} // namespace orv::pix
