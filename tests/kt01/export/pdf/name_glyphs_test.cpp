// Names in scripts the page fonts lack: with a font that has them installed, the PDF's text layer
// holds the name as written (a reader finds and copies 山田, not the radicals ⼭⽥ that share its
// glyphs in many CJK fonts); a name no installed font can show is told in the export's warnings.
#include <optional>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "kt01/export/pdf/pdf_document.h"
#include "kt01/export/pdf/pdf_generator.h"
#include "kt01/export/pdf/poppler_tools.h"
#include "kt01/export/pdf/timetable_school.h"
#include "kt01/solver_cpsat/wait_for_task.h"

namespace kt::test {
namespace {

// A ToUnicode map as Qt writes it: glyph 1 named by the Kangxi radical ⼭ (U+2F2D), glyphs 2 to
// 4 by a list holding the radical ⽥ (U+2F65), and a counting range of radicals left as it is.
const QByteArray kToUnicode = QByteArrayLiteral("3 beginbfrange\n"
                                                "<0000> <0000> <0000>\n"
                                                "<0001> <0001> <2F2D>\n"
                                                "<0002> <0004> [<0041> <2F65> <592A> ]\n"
                                                "<0005> <0006> <2F00>\n"
                                                "endbfrange\n");

TEST(NameGlyphs, RadicalsInTheTextLayerBecomeTheIdeographsWritten)
{
    QByteArray pdf = QByteArrayLiteral("%PDF-1.4\nstream\n") + kToUnicode + QByteArrayLiteral("endstream\n");
    const qsizetype size = pdf.size();
    restoreIdeographsInTextLayer(pdf);
    EXPECT_EQ(pdf.size(), size) << "offsets of the file moved";
    EXPECT_TRUE(pdf.contains("<0001> <0001> <5C71>\n")) << pdf.toStdString();
    EXPECT_TRUE(pdf.contains("<0002> <0004> [<0041> <7530> <592A> ]\n")) << pdf.toStdString();
    // A range counting up from a radical stands for several radicals: mending its first code
    // would misname the others.
    EXPECT_TRUE(pdf.contains("<0005> <0006> <2F00>\n")) << pdf.toStdString();
}

TEST(NameGlyphs, ACjkNameReadsBackFromThePdfAsWritten)
{
    KT_REQUIRE_POPPLER();
    PDFStyleManager styles;
    styles.initFonts();
    const QString name = QStringLiteral("山田 太郎");
    if (!styles.canShow(name))
        GTEST_SKIP() << "no CJK font is installed (fonts-wqy-microhei, scripts/install-test-deps.sh)";
    TimetableSchool s;
    s.ada->setName(name);
    const QTemporaryDir folder;
    PDFGenerator generator(s.school(), s.logos);
    PDFExportConfig config;
    config.exportType = ExportType::professors;
    config.saveLocation = folder.path();
    const QStringList files = waitForTask(generator.generatePDFs(config, {}, {}));
    ASSERT_EQ(files.size(), 1);
    const QString text = runPoppler(QStringLiteral("pdftotext"), {files.front(), QStringLiteral("-")});
    EXPECT_TRUE(text.contains(name)) << text.toStdString();
    EXPECT_TRUE(generator.takeWarnings().isEmpty());
}

// A character the fonts of this machine lack: a letter of a script few fonts cover, a musical
// sign; private-use codes are no choice (the icon font the application ships maps many).
std::optional<QString> characterNoFontHas()
{
    PDFStyleManager styles;
    styles.initFonts();
    for (const char32_t code : {U'\u0870', U'\U0001D11E', U'\U0001F8B0'}) {
        const QString character = QString::fromUcs4(&code, 1);
        if (!styles.canShow(character))
            return character;
    }
    return std::nullopt;
}

TEST(NameGlyphs, ANameNoFontCanShowIsToldInTheWarnings)
{
    const std::optional<QString> missing = characterNoFontHas();
    if (!missing)
        GTEST_SKIP() << "the fonts of this machine show every character the test tries";
    TimetableSchool s;
    const QString name = QStringLiteral("Ada ") + *missing;
    s.ada->setName(name);
    const QTemporaryDir folder;
    PDFGenerator generator(s.school(), s.logos);
    PDFExportConfig config;
    config.exportType = ExportType::professors;
    config.saveLocation = folder.path();
    config.labels.missingGlyphs = QStringLiteral("No font for %1");
    ASSERT_EQ(waitForTask(generator.generatePDFs(config, {}, {})).size(), 1);
    EXPECT_EQ(generator.takeWarnings(), QStringList{QStringLiteral("No font for ") + name});
    EXPECT_TRUE(generator.takeWarnings().isEmpty()) << "taking the warnings empties them";
    // The groups' names are all shown: no warning.
    config.exportType = ExportType::studentGroups;
    ASSERT_FALSE(waitForTask(generator.generatePDFs(config, {}, {})).isEmpty());
    EXPECT_TRUE(generator.takeWarnings().isEmpty());
}

}  // namespace
}  // namespace kt::test
