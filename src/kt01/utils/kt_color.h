// The colour of a lecture or course as documents store it: "#RRGGBB" in upper case. Also the
// fixed timetable palette of 36 colours, the stable mapping of a name to a palette colour, and
// the one contrast rule that decides between dark and light text on a colour.
#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

namespace kt {

// An opaque display colour; the widget layer turns it into a QColor (kt_core has no QtGui).
struct RgbaColor {
    int red = 0;
    int green = 0;
    int blue = 0;
    int alpha = 255;

    // 0xAARRGGBB, the layout of QRgb.
    quint32 toArgb() const;
    bool operator==(const RgbaColor&) const = default;
};

class KTColor {
public:
    // The palette's first colour, "#3F51B5".
    KTColor();

    // Reads "#RRGGBB", "RRGGBB", "#RGB" or "RGB" (blanks around it allowed, any case);
    // raises FormatException for anything else.
    static KTColor fromHex(const QString& text);
    // The palette colour of a name: 31-bit FNV-1a over the trimmed, lower-cased UTF-16 code
    // units, modulo 36; an empty name gives "#3F51B5".
    static KTColor forName(const QString& name);
    static KTColor randomTimetableColor();
    // The 36 palette colours in palette order.
    static QList<KTColor> getTimetablePalette();

    // "#" followed by six upper-case hexadecimal digits.
    const QString& hex() const { return m_hex; }
    RgbaColor displayColor() const;
    // "KTColor(#3F51B5)"
    QString toString() const;

    bool operator==(const KTColor&) const = default;

    // The perceived brightness of a colour from 0 (black) to 1 (white):
    // (0.299 red + 0.587 green + 0.114 blue) / 255. Alpha is ignored.
    static double relativeLuminance(const RgbaColor& color);
    // True when text on the colour is drawn dark (black), at a relative luminance of 0.5 or more;
    // light (white) text otherwise. Every text or mark drawn on a lecture colour follows it: the
    // colour picker, the timetables, the PDF, spreadsheet and web exports.
    static bool useDarkText(const RgbaColor& color);

private:
    explicit KTColor(QString normalisedHex);

    QString m_hex;
};

inline size_t qHash(const KTColor& color, size_t seed = 0)
{
    return qHash(color.hex(), seed);
}

}  // namespace kt
