#pragma once

// A QR code read back as a payer's app reads it.

// Results as UTF-8 text.
#ifndef ZX_USE_UTF8
#define ZX_USE_UTF8
#endif
#include <ZXing/ReadBarcode.h>

#include <QByteArray>
#include <QImage>

#include <optional>

namespace orv::test {

// The text of the QR code the image shows; nothing when none can be read.
inline std::optional<QByteArray> readQr(const QImage& image)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                                int(grey.bytesPerLine()));
    const ZXing::Result result =
        ZXing::ReadBarcode(view, ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode));
    if (!result.isValid())
        return std::nullopt;
    return QByteArray::fromStdString(result.text());
}

} // namespace orv::test
