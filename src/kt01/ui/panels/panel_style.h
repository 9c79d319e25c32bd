// Small drawing helpers shared by the panel framework: icon labels and icons of the icon font by
// their code point.
#pragma once

#include <QColor>
#include <QIcon>

class QLabel;
class QWidget;

namespace kt {

// A label showing the icon of the code point at the pixel size, in the colour.
QLabel* makeIconLabel(char16_t codePoint, int pixelSize, const QColor& color, QWidget* parent = nullptr);

// The icon of the code point drawn into an icon of the pixel size.
QIcon makeIcon(char16_t codePoint, int pixelSize, const QColor& color);

}  // namespace kt
