/*
 * Checks how a page format turns between portrait and landscape, and how a document collects pages
 * and writes them as a PDF. A page is added as a format plus a painter callback; the callback runs
 * when the document is written, which is when the page count is known. Writing goes to memory with
 * toPdf or to a path with save, and save throws when there is no page or the folder is missing.
 */
#include "kt01/export/pdf/pdf_document.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "kt01/export/pdf/pdf_layout_calculator.h"

namespace kt::test {
namespace {

TEST(PageFormat, TurnsWithItsMargins)
{
    // The fields are width, height, top, bottom, left, right: the content starts at (3, 1) and is
    // 100 - 3 - 4 = 93 wide. Turning is a quarter turn clockwise, so left 3 becomes top and bottom
    // 2 becomes left.
    const PageFormat portrait{100, 200, 1, 2, 3, 4};
    const PageFormat landscape = portrait.landscape();
    EXPECT_EQ(landscape, (PageFormat{200, 100, 3, 4, 2, 1}));
    EXPECT_TRUE(landscape.isLandscape());
    EXPECT_EQ(landscape.portrait(), portrait);
    EXPECT_EQ(portrait.portrait(), portrait);
    EXPECT_EQ(landscape.landscape(), landscape);
    EXPECT_EQ(portrait.contentRect(), QRectF(3, 1, 93, 197));
}

TEST(PdfDocument, PaintsEveryPageWithItsNumberAndTheCountWhenWritten)
{
    PdfDocument document({}, QStringLiteral("Two pages"));
    std::vector<PageContext> painted;
    const PdfDocument::PagePainter record = [&](QPainter& painter, const PageContext& page) {
        painted.push_back(page);
        painter.drawText(QPointF(100, 100), QStringLiteral("page"));
    };
    document.addPage(PDFLayoutCalculator::getPageFormat(PageSize::a4, PageOrientation::portrait), record);
    document.addPage(PDFLayoutCalculator::getPageFormat(PageSize::a4, PageOrientation::landscape), record);
    EXPECT_TRUE(painted.empty());
    const QByteArray pdf = document.toPdf();
    ASSERT_EQ(painted.size(), 2U);
    EXPECT_EQ(painted[0].pageNumber, 1);
    EXPECT_EQ(painted[1].pageNumber, 2);
    EXPECT_EQ(painted[1].pageCount, 2);
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
    // Qt rounds page sizes to whole points; the boxes carry the exact A4 size.
    EXPECT_TRUE(pdf.contains("/MediaBox [0 0.1102 595.2756 842]"));
    // The box is measured from the rounded page's top: 595 - 595.2756 = -0.2756 here, and 842 -
    // 841.8898 = 0.1102 for portrait.
    EXPECT_TRUE(pdf.contains("/MediaBox [0 -0.2756 841.8898 595]"));
}

TEST(PdfDocument, SavesAtomicallyAndRefusesADocumentWithoutPages)
{
    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.pdf"));
    EXPECT_THROW(PdfDocument().save(path), StateError);
    EXPECT_FALSE(QFile::exists(path));
    PdfDocument document;
    document.addPage({200, 100, 0, 0, 0, 0}, [](QPainter&, const PageContext&) {});
    document.save(path);
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().startsWith("%PDF-"));
    EXPECT_THROW(document.save(dir.filePath(QStringLiteral("missing/out.pdf"))), FileSystemException);
}

}  // namespace
}  // namespace kt::test
