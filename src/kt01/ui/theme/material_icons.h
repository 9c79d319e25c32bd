// The icons of the Material Icons font. The screens name icons by code points of another edition
// of the icon set, which differ from the shipped font's; the font is drawn by ligature name, so one
// table turns each code point used here into the name the font knows.
#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

namespace kt {

namespace icons {
inline constexpr char16_t close = 0xE16A;
inline constexpr char16_t pushPin = 0xE4F4;
inline constexpr char16_t lock = 0xE3AE;
inline constexpr char16_t autoAwesome = 0xE0B7;
inline constexpr char16_t layers = 0xE380;
inline constexpr char16_t layersClear = 0xE381;
inline constexpr char16_t errorOutline = 0xE238;
inline constexpr char16_t expandLess = 0xE245;
inline constexpr char16_t expandMore = 0xE246;
inline constexpr char16_t construction = 0xE189;
inline constexpr char16_t infoOutline = 0xE33D;
inline constexpr char16_t check = 0xE156;
inline constexpr char16_t fullscreen = 0xE2CB;
inline constexpr char16_t fullscreenExit = 0xE2CC;
inline constexpr char16_t remove = 0xE516;
inline constexpr char16_t refresh = 0xE514;
inline constexpr char16_t arrowForwardIos = 57500;
inline constexpr char16_t checkCircle = 57689;
inline constexpr char16_t chevronRight = 57695;
inline constexpr char16_t clear = 57704;
inline constexpr char16_t error = 57911;
inline constexpr char16_t filterAltOff = 57978;
inline constexpr char16_t imageNotSupported = 58164;
inline constexpr char16_t info = 58172;
inline constexpr char16_t search = 58727;
inline constexpr char16_t warning = 59083;
inline constexpr char16_t undo = 0xE68C;
inline constexpr char16_t redo = 0xE512;
inline constexpr char16_t copyFrom = 0xEF7F;
}  // namespace icons

// The ligature name of a screens' code point ("push_pin"); empty for a code point not in the table.
QString materialIconName(char16_t codePoint);
// The icon font at the given pixel size.
QFont materialIconFont(int pixelSize);
// Draws the icon centred in the rectangle; nothing for an unknown code point.
void drawMaterialIcon(QPainter& painter, const QRectF& rect, char16_t codePoint, int pixelSize, const QColor& color);

}  // namespace kt
