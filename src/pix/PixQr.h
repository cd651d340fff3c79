#pragma once

#include <QByteArray>
#include <QImage>

namespace orv::pix {

// The side, in pixels, at which the counter shows a payment's QR code to the taxpayer.
constexpr int QrSide = 320;

// The payload as a QR code (medium error correction, byte mode), black on white with the standard quiet
// zone of four modules, every module the same whole number of pixels and the image as close to `side`
// pixels as whole modules allow (never below one pixel a module).
QImage qrImage(const QByteArray& payload, int side = QrSide);

} // namespace orv::pix
