/*
 * Turns font files, model colours and a school's logo path into the fonts, text styles, print
 * colours and image that PDF pages are drawn with. initFonts settles the two family names first;
 * the theme, the text styles and canShow build their fonts from those names and so must come after
 * it. The colour functions are static and keep no state: sessionColor reads a lecture's hex colour
 * and passes it through convertColor and makePrintSafe, and textColorOn then finds a text colour
 * for that fill. Font families sit in a table for the whole process, so a second manager does not
 * register the same file again.
 */
#include "kt01/export/pdf/pdf_style_manager.h"

#include <algorithm>

#include <QFile>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QHash>
#include <QTextLayout>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/utils/logging_system.h"

namespace kt {

namespace {

constexpr double kHeaderSize = 12;
constexpr double kFooterSize = 8;
constexpr double kCellSize = 10;
constexpr double kNearBlack = 0.04;
constexpr double kBlackLift = 0.1;
const QString kFallbackFamily = QStringLiteral("sans-serif");

// The family of a font file, registered with the font database once per process (a registered
// font stays until the application ends); empty when the file cannot be read or is no font.
QString registeredFamily(const QString& path)
{
    static QHash<QString, QString> families;
    if (const auto known = families.constFind(path); known != families.constEnd())
        return *known;
    QFile file(path);
    QString family;
    if (file.open(QIODevice::ReadOnly)) {
        const int id = QFontDatabase::addApplicationFontFromData(file.readAll());
        // Qt answers -1 for data it cannot use as a font. value(0) on the empty list then gives an
        // empty family, where an index would read past the end.
        const QStringList names = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        family = names.value(0);
    }
    // An empty family is stored as well, so a path that failed once is not opened again in this
    // process.
    families.insert(path, family);
    return family;
}

}  // namespace

PDFStyleManager::PDFStyleManager(LogoStore logos, PdfFontSources fonts)
    : m_logos(std::move(logos))
    , m_sources(std::move(fonts))
{
}

void PDFStyleManager::initFonts()
{
    if (m_fontsLoaded)
        return;
    m_regularFamily = registeredFamily(m_sources.regular);
    m_boldFamily = registeredFamily(m_sources.bold);
    // One missing face replaces both, so regular and bold text come from the same family instead
    // of mixing a shipped face with a system one.
    m_fallback = m_regularFamily.isEmpty() || m_boldFamily.isEmpty();
    if (m_fallback) {
        LoggingSystem::logWarning(QStringLiteral("PDFStyleManager: Failed to load fonts (%1, %2), using %3")
                                      .arg(m_sources.regular, m_sources.bold, kFallbackFamily));
        m_regularFamily = kFallbackFamily;
        m_boldFamily = kFallbackFamily;
    }
    // Set after a fallback too, which keeps the warning to one per manager.
    m_fontsLoaded = true;
}

QFont PDFStyleManager::font(bool bold, double pointSize) const
{
    QFont result(bold ? m_boldFamily : m_regularFamily);
    result.setStyleHint(QFont::SansSerif);
    // The weight is needed beside the family: after a fallback both family names are equal and
    // only the weight tells bold from regular.
    result.setWeight(bold ? QFont::Bold : QFont::Normal);
    result.setPointSizeF(pointSize);
    // Metrics at 72 dpi would otherwise be snapped to whole points.
    result.setHintingPreference(QFont::PreferNoHinting);
    return result;
}

bool PDFStyleManager::canShow(const QString& text) const
{
    if (text.trimmed().isEmpty())
        return true;
    // Qt's layout picks a fallback font for each character the first font lacks; a character no
    // font has keeps glyph 0, the empty box.
    QTextLayout layout(text, font(false, kCellSize));
    // Glyph runs can be read only after a finished layout. No width is set, so the one line takes
    // in the whole text.
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const QList<quint32> glyphs = run.glyphIndexes();
        if (std::find(glyphs.begin(), glyphs.end(), 0U) != glyphs.end())
            return false;
    }
    return true;
}

PdfTheme PDFStyleManager::themeData() const
{
    return {font(false, kCellSize), font(true, kCellSize)};
}

PdfTextStyle PDFStyleManager::getHeaderStyle() const
{
    return {font(true, kHeaderSize), pdf_colors::kText};
}

PdfTextStyle PDFStyleManager::getFooterStyle() const
{
    return {font(false, kFooterSize), pdf_colors::kFooterText};
}

PdfTextStyle PDFStyleManager::getCellStyle(const std::optional<QColor>& color) const
{
    return {font(false, kCellSize), color.value_or(pdf_colors::kText)};
}

QColor PDFStyleManager::convertColor(const std::optional<KTColor>& color)
{
    if (!color)
        return pdf_colors::kNoSessionColor;
    const RgbaColor rgb = color->displayColor();
    return makePrintSafe(QColor(rgb.red, rgb.green, rgb.blue));
}

QColor PDFStyleManager::makePrintSafe(const QColor& color)
{
    // One channel at 11 of 255 (0.043) leaves the colour as it is, while (10, 10, 10), at 0.039
    // each, is lifted to about 0.139. The sums stay below 0.14, so no clamping is needed.
    if (color.redF() >= kNearBlack || color.greenF() >= kNearBlack || color.blueF() >= kNearBlack)
        return color;
    return QColor::fromRgbF(static_cast<float>(color.redF() + kBlackLift),
        static_cast<float>(color.greenF() + kBlackLift), static_cast<float>(color.blueF() + kBlackLift));
}

QColor PDFStyleManager::textColorOn(const QColor& fill)
{
    const RgbaColor rgb{fill.red(), fill.green(), fill.blue()};
    return KTColor::useDarkText(rgb) ? QColor(Qt::black) : QColor(Qt::white);
}

QColor PDFStyleManager::sessionColor(const Session& session)
{
    // The cast gives null both for a session without a lecture and for a lecture of another type,
    // so either prints in the no-session colour.
    const auto* lecture = dynamic_cast<const GroupLecture*>(session.getLecture());
    if (!lecture)
        return pdf_colors::kNoSessionColor;
    try {
        return convertColor(KTColor::fromHex(lecture->getColor()));
    } catch (const FormatException& error) {
        // A colour the document spells wrongly prints white.
        LoggingSystem::logWarning(QStringLiteral("PDFStyleManager: ") + error.toString());
        return pdf_colors::kNoSessionColor;
    }
}

std::optional<QImage> PDFStyleManager::loadSchoolLogo(const School& school) const
{
    const std::optional<ResolvedLogo> logo = m_logos.resolve(school.logoPath());
    if (!logo)
        return std::nullopt;
    return logo->image;
}

}  // namespace kt
