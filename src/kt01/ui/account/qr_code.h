// The QR code of a text (the otpauth URI an authenticator application scans), drawn black on
// white with error-correction level L and the smallest symbol version that holds the text.
#pragma once

#include <QImage>
#include <QString>

namespace kt {

// A `size` × `size` image: white, with the symbol scaled by whole pixels per module and centred
// inside a margin of `padding`. A null image when the text cannot be encoded (too long).
QImage renderQrCode(const QString& text, int size, int padding);

}  // namespace kt
