#include "kt01/ui/account/qr_code.h"

#include <memory>

#include <QPainter>

#include <qrencode.h>

namespace kt {

QImage renderQrCode(const QString& text, int size, int padding)
{
    const QByteArray bytes = text.toUtf8();
    // Version 0 lets the encoder choose the smallest symbol; case-sensitive 8-bit data.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString(bytes.constData(), 0, QR_ECLEVEL_L, QR_MODE_8, 1), &QRcode_free);
    if (!code)
        return {};
    const int modules = code->width;
    const int module = std::max(1, (size - 2 * padding) / modules);
    const int offset = (size - module * modules) / 2;
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int y = 0; y < modules; ++y) {
        for (int x = 0; x < modules; ++x) {
            // The lowest bit of each module byte says dark.
            if (code->data[y * modules + x] & 1)
                painter.fillRect(offset + x * module, offset + y * module, module, module, Qt::black);
        }
    }
    return image;
}

}  // namespace kt
