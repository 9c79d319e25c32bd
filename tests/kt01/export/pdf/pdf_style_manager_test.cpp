/*
 * Checks the look of exported pages: the conversion of school colours, the text styles and their
 * fonts, the loading of the school logo, and the header and footer blocks built from them. A
 * PDFStyleManager is created with a logo store in a temporary folder, so no test depends on files
 * of the user. Styles are read after initFonts, while logos load without it. Blocks are either
 * measured on a small image or painted into a real PDF whose text is read back.
 */
#include "kt01/export/pdf/pdf_style_manager.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "kt01/export/pdf/pdf_branding.h"
#include "kt01/export/pdf/poppler_tools.h"
#include "kt01/objects/school.h"
#include "kt01/utils/id_generator.h"
#include "support/console_capture.h"

namespace kt::test {
namespace {

struct ColorCase {
    const char* hex;
    double red;
    double green;
    double blue;
};

class ConvertColorTable : public testing::TestWithParam<ColorCase> { };

TEST_P(ConvertColorTable, LiftsOnlyNearBlack)
{
    const ColorCase& c = GetParam();
    const QColor color = PDFStyleManager::convertColor(KTColor::fromHex(QString::fromLatin1(c.hex)));
    EXPECT_NEAR(color.redF(), c.red, 1e-3);
    EXPECT_NEAR(color.greenF(), c.green, 1e-3);
    EXPECT_NEAR(color.blueF(), c.blue, 1e-3);
}

// Black is lifted by 0.1 in each channel, and #0A0A0A goes from 10 / 255 = 0.0392 to 0.1392. In
// #0B0000 a single channel of 11 is enough to leave the colour alone, its zero channels included,
// so the rule looks at the whole colour and not at each channel separately.
INSTANTIATE_TEST_SUITE_P(Cases, ConvertColorTable,
    testing::Values(ColorCase{"#000000", 0.1, 0.1, 0.1}, ColorCase{"#0A0A0A", 0.1392, 0.1392, 0.1392},
        ColorCase{"#0B0000", 11 / 255.0, 0, 0}, ColorCase{"#3F51B5", 63 / 255.0, 81 / 255.0, 181 / 255.0},
        ColorCase{"#FFFFFF", 1, 1, 1}));

TEST(PDFStyleManager, NoColourIsWhiteAndTextFollowsTheContrastRule)
{
    EXPECT_EQ(PDFStyleManager::convertColor(std::nullopt), QColor(Qt::white));
    // The text colour is chosen for the colour as painted, so black goes through convertColor
    // first. Even lifted to 0.1 it is dark enough for white text.
    EXPECT_EQ(PDFStyleManager::textColorOn(PDFStyleManager::convertColor(KTColor::fromHex(QStringLiteral("#000000")))),
        QColor(Qt::white));
    EXPECT_EQ(PDFStyleManager::textColorOn(QColor(0xFF, 0xEB, 0x3B)), QColor(Qt::black));
    EXPECT_EQ(PDFStyleManager::textColorOn(QColor(0x3F, 0x51, 0xB5)), QColor(Qt::white));
}

TEST(PDFStyleManager, ExportDateIsIsoWithTwoDigitMonthAndDay)
{
    EXPECT_EQ(formatExportDate(QDate(2025, 3, 7)), QStringLiteral("2025-03-07"));
    EXPECT_EQ(formatExportDate(QDate(2026, 12, 14)), QStringLiteral("2026-12-14"));
}

TEST(PDFStyleManager, LoadsTheShippedRobotoFontsOnce)
{
    const QTemporaryDir logos;
    PDFStyleManager styles{LogoStore(logos.path())};
    EXPECT_FALSE(styles.fontsLoaded());
    styles.initFonts();
    EXPECT_TRUE(styles.fontsLoaded());
    EXPECT_FALSE(styles.usesFallbackFonts());
    EXPECT_EQ(styles.getHeaderStyle().font.family(), QStringLiteral("Roboto"));
    EXPECT_EQ(styles.getHeaderStyle().font.weight(), QFont::Bold);
    EXPECT_EQ(styles.getHeaderStyle().font.pointSizeF(), 12);
    EXPECT_EQ(styles.getFooterStyle().font.pointSizeF(), 8);
    EXPECT_EQ(styles.getFooterStyle().color, QColor(0x75, 0x75, 0x75));
    EXPECT_EQ(styles.getCellStyle().font.pointSizeF(), 10);
    EXPECT_EQ(styles.getCellStyle().color, QColor(Qt::black));
    // The cell's text colour is black unless the caller passes one, for instance white on a dark
    // fill.
    EXPECT_EQ(styles.getCellStyle(QColor(Qt::white)).color, QColor(Qt::white));
    EXPECT_EQ(styles.themeData().bold.weight(), QFont::Bold);
}

TEST(PDFStyleManager, AMissingFontResourceFallsBackWithAWarning)
{
    const QTemporaryDir logos;
    PDFStyleManager styles{LogoStore(logos.path()), PdfFontSources{QStringLiteral(":/missing/Regular.ttf")}};
    // The capture has to exist before initFonts runs, as the warning is written during that call.
    ConsoleCapture console;
    styles.initFonts();
    EXPECT_TRUE(console.contains(QStringLiteral("PDFStyleManager: Failed to load fonts")));
    // Falling back counts as loaded. That is what keeps the second initFonts from trying the
    // missing resource again, and the cleared console staying empty proves it.
    EXPECT_TRUE(styles.fontsLoaded());
    EXPECT_TRUE(styles.usesFallbackFonts());
    EXPECT_EQ(styles.getCellStyle().font.family(), QStringLiteral("sans-serif"));
    console.clear();
    styles.initFonts();
    EXPECT_TRUE(console.lines().isEmpty());
}

// A school whose logo sits in a store of its own.
struct LogoFixture {
    LogoFixture() { IDGenerator::instance().resetForTests(); }

    // Returns the bare name because logo paths are relative to the store's folder. The file is
    // closed by its destructor on return, so the bytes are on disk before a test loads them.
    QString writeFile(const QString& name, const QByteArray& bytes) const
    {
        QFile file(QDir(folder.path()).filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return name;
    }

    // Declared before the store, which takes its path: members are initialised in this order.
    QTemporaryDir folder;
    LogoStore store{folder.path()};
    School school{QStringLiteral("Kestrune High"), true};
};

TEST(PDFStyleManager, LoadsTheSchoolLogoThroughTheLogoStore)
{
    LogoFixture f;
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    image.save(QDir(f.folder.path()).filePath(QStringLiteral("school_1_ab.png")));
    f.school.setLogoPath(QStringLiteral("school_1_ab.png"));
    const PDFStyleManager styles(f.store);
    const std::optional<QImage> logo = styles.loadSchoolLogo(f.school);
    ASSERT_TRUE(logo.has_value());
    EXPECT_EQ(logo->size(), QSize(40, 20));
    f.school.setLogoPath(std::nullopt);
    EXPECT_FALSE(styles.loadSchoolLogo(f.school).has_value());
}

TEST(PDFStyleManager, AMissingOrUndecodableLogoGivesNoLogoAndAWarning)
{
    LogoFixture f;
    const PDFStyleManager styles(f.store);
    // One name has no file behind it, the other has a file that is no image. Both end the same way
    // for the caller, with no logo and no exception.
    for (const QString& name : {QStringLiteral("gone.png"), f.writeFile(QStringLiteral("broken.png"), "not a png")}) {
        f.school.setLogoPath(name);
        // A new capture in each pass, so the warning for the first name cannot satisfy the check
        // for the second.
        const ConsoleCapture console;
        EXPECT_FALSE(styles.loadSchoolLogo(f.school).has_value());
        EXPECT_TRUE(console.contains(QStringLiteral("No logo: "))) << name.toStdString();
    }
}

// Measures blocks on a 72-dpi canvas, as on a PDF page.
QSizeF sizeOf(const PdfBlock& block)
{
    QImage canvas(10, 10, QImage::Format_RGB32);
    // 2835 dots per metre are 2835 * 0.0254 = 72.009 dots per inch, so a pixel of the canvas is a
    // point of the page.
    canvas.setDotsPerMeterX(2835);
    canvas.setDotsPerMeterY(2835);
    QPainter painter(&canvas);
    return block.sizeFor(painter, 500);
}

TEST(PDFBranding, SchoolIdentityShowsWhatThereIs)
{
    const QTemporaryDir logos;
    PDFStyleManager styles{LogoStore(logos.path())};
    styles.initFonts();
    // A name of blanks counts as no name, and without a logo the block is empty.
    EXPECT_TRUE(buildSchoolIdentity(styles, QStringLiteral("  "), std::nullopt).isEmpty());
    const QImage wide(100, 50, QImage::Format_RGB32);
    const PdfBlock logoOnly = buildSchoolIdentity(styles, QStringLiteral(" "), wide);
    ASSERT_FALSE(logoOnly.isEmpty());
    // The 100 by 50 logo is scaled to a height of 28, which makes it 56 wide; 8 more points follow
    // as a gap. The same 64 points are what a logo adds to a name below.
    EXPECT_EQ(sizeOf(logoOnly), QSizeF(56 + 8, 28));
    const QSizeF named = sizeOf(buildSchoolIdentity(styles, QStringLiteral("Kestrune High"), std::nullopt));
    EXPECT_GT(named.width(), 50);
    EXPECT_LT(named.height(), 28);
    EXPECT_NEAR(
        sizeOf(buildSchoolIdentity(styles, QStringLiteral("Kestrune High"), wide)).width(), named.width() + 64, 1e-6);
}

TEST(PDFBranding, FooterNumbersThePageInTheWholeDocument)
{
    KT_REQUIRE_POPPLER();
    const QTemporaryDir logos;
    PDFStyleManager styles{LogoStore(logos.path())};
    styles.initFonts();
    PdfDocument document(styles.themeData());
    const PdfBlock footer = buildPageFooter(styles, QStringLiteral("2025-03-07"), PdfStrings());
    // Twelve pages are added with the same footer block. The page number and the total reach it
    // through the context when it is painted, so the fifth page must show 12 although only five
    // pages had been added by then.
    for (int page = 0; page < 12; ++page) {
        document.addPage({595, 842, 40, 40, 40, 40}, [footer](QPainter& painter, const PageContext& context) {
            footer.paint(painter, QRectF(40, 780, 515, footer.sizeFor(painter, 515).height()), context);
        });
    }
    const QString path = logos.filePath(QStringLiteral("twelve.pdf"));
    document.save(path);
    const QString fifth = runPoppler(QStringLiteral("pdftotext"),
        {QStringLiteral("-f"), QStringLiteral("5"), QStringLiteral("-l"), QStringLiteral("5"),
            QStringLiteral("-layout"), path, QStringLiteral("-")});
    EXPECT_TRUE(fifth.contains(QStringLiteral("Page 5 of 12"))) << fifth.toStdString();
    EXPECT_TRUE(fifth.contains(QStringLiteral("by Kestrune Timetable")));
    EXPECT_TRUE(fifth.contains(QStringLiteral("2025-03-07")));
}

}  // namespace
}  // namespace kt::test
