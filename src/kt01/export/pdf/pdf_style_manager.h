// The fonts, text styles and colours every page of one PDF export shares, the conversion of model
// colours into print colours, and the school logo of the page headers. The export driver creates
// one per export and hands it to every page builder, so the fonts are loaded once.
//
//     PDFStyleManager styles;
//     styles.initFonts();
//     PdfDocument document(styles.themeData());
//     paintText(painter, rect, title, styles.getHeaderStyle());
#pragma once

#include <optional>

#include <QColor>
#include <QImage>
#include <QString>

#include "kt01/export/pdf/pdf_blocks.h"
#include "kt01/export/pdf/pdf_document.h"
#include "kt01/import_export/logo_store.h"
#include "kt01/utils/kt_color.h"

namespace kt {

class School;
class Session;

// The fixed colours of the PDF pages.
namespace pdf_colors {
inline const QColor kText(0, 0, 0);
inline const QColor kFooterText(0x75, 0x75, 0x75);
inline const QColor kLine(0xBD, 0xBD, 0xBD);
inline const QColor kHeaderFill(0xEE, 0xEE, 0xEE);
inline const QColor kEmptyCell(0xF5, 0xF5, 0xF5);
inline const QColor kDetailsFill(0xFA, 0xFA, 0xFA);
inline const QColor kSubtitle(0x61, 0x61, 0x61);
inline const QColor kNoSessionColor(0xFF, 0xFF, 0xFF);
}  // namespace pdf_colors

// Where the PDF fonts are read from: the resources shipped in the application.
struct PdfFontSources {
    QString regular = QStringLiteral(":/assets/fonts/Roboto-Regular.ttf");
    QString bold = QStringLiteral(":/assets/fonts/Roboto-Bold.ttf");
};

class PDFStyleManager {
public:
    explicit PDFStyleManager(LogoStore logos = LogoStore::applicationStore(), PdfFontSources fonts = {});

    // Loads the fonts once. A font that cannot be read or used gives, with a warning, the
    // system's sans-serif font in its place (PDF writers embed every font, so a built-in
    // Helvetica is no option); it is not retried.
    void initFonts();
    bool fontsLoaded() const { return m_fontsLoaded; }
    bool usesFallbackFonts() const { return m_fallback; }

    // The document theme: regular base font, bold font. Needs initFonts.
    PdfTheme themeData() const;
    // Bold 12 black, regular 8 #757575, regular 10 in the given colour (black without one).
    PdfTextStyle getHeaderStyle() const;
    PdfTextStyle getFooterStyle() const;
    PdfTextStyle getCellStyle(const std::optional<QColor>& color = std::nullopt) const;

    // The print colour of a model colour: white for none, else its RGB made print safe.
    static QColor convertColor(const std::optional<KTColor>& color);
    // Lifts a colour whose channels are all below 0.04 by 0.1 each, so a session colour never
    // prints as solid black; any other colour is returned unchanged.
    static QColor makePrintSafe(const QColor& color);
    // Black or white, whichever the colour contrast rule picks for text on the fill.
    static QColor textColorOn(const QColor& fill);
    // The colour of the session's lecture, print safe; white without a lecture, a colour or a
    // readable one. Every page that fills a cell with a session uses it.
    static QColor sessionColor(const Session& session);

    // Whether the page fonts, or the system's fonts Qt falls back to for characters they lack,
    // have a glyph for every character of the text: a text they cannot show prints with empty
    // boxes. Needs initFonts.
    bool canShow(const QString& text) const;

    // The school's logo through the logo store: none when the school names none, and none with
    // the store's warning when the file is missing, too large or not an image.
    std::optional<QImage> loadSchoolLogo(const School& school) const;

private:
    QFont font(bool bold, double pointSize) const;

    LogoStore m_logos;
    PdfFontSources m_sources;
    QString m_regularFamily;
    QString m_boldFamily;
    bool m_fontsLoaded = false;
    bool m_fallback = false;
};

}  // namespace kt
