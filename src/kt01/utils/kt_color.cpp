/*
 * Builds colours from text, names or chance as one normalised string, then derives channel numbers
 * and text contrast from it. The private constructor stores its argument unchecked, so each
 * factory must pass it '#' and six upper-case digits: fromHex validates and upper-cases, the
 * others copy palette literals. displayColor relies on that form and parses without checking for
 * errors.
 */
#include "kt01/utils/kt_color.h"

#include <algorithm>
#include <array>

#include <QRandomGenerator>

#include "kt01/exceptions/kt_exceptions.h"

namespace kt {

namespace {

// forName indexes by hash modulo the size, so moving, adding or removing an entry changes the
// colours names map to.
constexpr std::array<const char*, 36> kPalette = {
    "#3F51B5",
    "#E91E63",
    "#009688",
    "#FF9800",
    "#9C27B0",
    "#4CAF50",
    "#F44336",
    "#2196F3",
    "#FF5722",
    "#00BCD4",
    "#8BC34A",
    "#FFC107",
    "#673AB7",
    "#03A9F4",
    "#CDDC39",
    "#FF6F00",
    "#D32F2F",
    "#7B1FA2",
    "#1976D2",
    "#388E3C",
    "#F57C00",
    "#0097A7",
    "#C2185B",
    "#5D4037",
    "#455A64",
    "#E64A19",
    "#00796B",
    "#AFB42B",
    "#512DA8",
    "#0288D1",
    "#689F38",
    "#FBC02D",
    "#F06292",
    "#BA68C8",
    "#4DD0E1",
    "#AED581",
};

bool allHexDigits(QStringView digits)
{
    return std::all_of(digits.begin(), digits.end(),
        [](QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); });
}

// "#RGB" -> "#RRGGBB"
QString expandShorthand(const QString& shorthand)
{
    QString expanded(QLatin1Char('#'));
    for (const QChar digit : QStringView(shorthand).mid(1))
        expanded.append(digit).append(digit);
    return expanded;
}

quint32 fnv1a31(const QString& text)
{
    quint32 hash = 2166136261u;
    for (const QChar unit : text) {
        // Takes whole UTF-16 units rather than bytes, so non-ASCII names hash differently from
        // FNV-1a over UTF-8.
        hash = (hash ^ unit.unicode()) * 16777619u;  // wraps modulo 2^32
        hash &= 0x7FFFFFFFu;
    }
    return hash;
}

}  // namespace

quint32 RgbaColor::toArgb() const
{
    // The masks keep an out-of-range channel from spilling into its neighbour; 256 becomes 0, not
    // 255.
    return (quint32(alpha & 0xFF) << 24) | (quint32(red & 0xFF) << 16) | (quint32(green & 0xFF) << 8)
        | quint32(blue & 0xFF);
}

KTColor::KTColor()
    : m_hex(QString::fromLatin1(kPalette[0]))
{
}

KTColor::KTColor(QString normalisedHex)
    : m_hex(std::move(normalisedHex))
{
}

KTColor KTColor::fromHex(const QString& text)
{
    QString hex = text.trimmed();
    // The '#' comes first because the length tests count it: "f80" becomes "#f80", then "#ff8800"
    // and finally "#FF8800".
    if (!hex.startsWith(u'#'))
        hex.prepend(u'#');
    if (hex.size() == 4)
        hex = expandShorthand(hex);
    if (hex.size() != 7)
        throw FormatException(QStringLiteral("Invalid hex color format: %1 (expected #RRGGBB or #RGB)").arg(text));
    if (!allHexDigits(QStringView(hex).mid(1)))
        throw FormatException(QStringLiteral("Invalid hex color format: %1 (contains non-hex characters)").arg(text));
    return KTColor(hex.toUpper());
}

KTColor KTColor::forName(const QString& name)
{
    const QString key = name.trimmed().toLower();
    // Without this, the untouched start value modulo 36 would pick index 25 for a blank name.
    if (key.isEmpty())
        return KTColor();
    return KTColor(QString::fromLatin1(kPalette[fnv1a31(key) % kPalette.size()]));
}

KTColor KTColor::randomTimetableColor()
{
    const auto index = QRandomGenerator::global()->bounded(static_cast<quint32>(kPalette.size()));
    return KTColor(QString::fromLatin1(kPalette[index]));
}

QList<KTColor> KTColor::getTimetablePalette()
{
    QList<KTColor> palette;
    palette.reserve(kPalette.size());
    for (const char* hex : kPalette)
        palette.append(KTColor(QString::fromLatin1(hex)));
    return palette;
}

RgbaColor KTColor::displayColor() const
{
    // The offsets skip the '#': "#3F51B5" gives 63, 81 and 181.
    const auto channel = [this](int position) { return QStringView(m_hex).mid(position, 2).toInt(nullptr, 16); };
    return RgbaColor{channel(1), channel(3), channel(5), 255};
}

double KTColor::relativeLuminance(const RgbaColor& color)
{
    return (0.299 * color.red + 0.587 * color.green + 0.114 * color.blue) / 255.0;
}

bool KTColor::useDarkText(const RgbaColor& color)
{
    // "#3F51B5" scores about 0.34 and gets light text.
    return relativeLuminance(color) >= 0.5;
}

QString KTColor::toString() const
{
    return QStringLiteral("KTColor(%1)").arg(m_hex);
}

}  // namespace kt
