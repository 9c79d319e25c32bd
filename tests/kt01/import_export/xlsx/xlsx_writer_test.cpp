/*
 * Checks the XML that the writer puts into a package, by encoding a workbook, unzipping one named
 * part and searching its text. Each case of the table has a function that fills a fresh workbook
 * and fragments that the part must or must not contain. The single tests after it cover column
 * letters, number texts, the order of parts, repeatable output and refused indexes. Fragments are
 * compared as plain text, so a change of attribute order or spacing in the writer fails here even
 * where a spreadsheet program would see no difference.
 */
#include "kt01/import_export/xlsx/xlsx_writer.h"

#include <functional>

#include <gtest/gtest.h>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/import_export/xlsx/zip_package.h"

namespace kt {
namespace {

// The first case joins this directly to the worksheet element, so nothing may stand between the
// two, not even a line break.
const QString kDeclaration = QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)");

// Callers pass workbook.encode() directly; that temporary lives until the whole calling expression
// is done, so the reader can work on it here. The bytes are decoded from UTF-8, which lets
// fragments hold characters outside ASCII.
QString part(const QByteArray& package, const QString& name)
{
    ZipPackageReader reader(package);
    return QString::fromUtf8(reader.read(name));
}

// The number counts sheets from 1 in the order they were added, while the row and column indexes
// given to a sheet count from 0.
QString sheetPart(const XlsxWorkbook& workbook, int number = 1)
{
    return part(workbook.encode(), QStringLiteral("xl/worksheets/sheet%1.xml").arg(number));
}

// The colour given first is the fill; the text colour comes second, followed by bold, size,
// border, horizontal and vertical alignment and wrapping. Colours are six hex digits, and the
// writer puts the alpha value FF in front, so 999999 appears as FF999999.
const XlsxStyle kBoldRed{QStringLiteral("FF0000"), std::nullopt, true};

struct WriterCase {
    const char* name;
    // Runs on an empty workbook inside the test, so nothing carries over from one case to the
    // next.
    std::function<void(XlsxWorkbook&)> build;
    // The part the fragments are looked for in, and what it must and must not hold.
    QString partName;
    // Each fragment is searched for on its own. Where the order of elements matters it has to lie
    // inside a single fragment, as in the page setup cases, which join the end of one element to
    // the start of the next.
    QStringList present;
    QStringList absent;
};

void PrintTo(const WriterCase& c, std::ostream* os)
{
    *os << c.name;
}

class XlsxWriterCaseTest : public ::testing::TestWithParam<WriterCase> { };

TEST_P(XlsxWriterCaseTest, WritesThePart)
{
    XlsxWorkbook workbook;
    GetParam().build(workbook);
    // A case looks into one part only, so styles are covered by separate cases: the index of a
    // cell's style in the sheet part, the fonts, fills and borders behind it in the styles part.
    const QString xml = part(workbook.encode(), GetParam().partName);
    for (const QString& fragment : GetParam().present)
        EXPECT_TRUE(xml.contains(fragment)) << fragment.toStdString() << "\nin " << xml.toStdString();
    for (const QString& fragment : GetParam().absent)
        EXPECT_FALSE(xml.contains(fragment)) << fragment.toStdString() << "\nin " << xml.toStdString();
}

const QString kSheet1 = QStringLiteral("xl/worksheets/sheet1.xml");
const QString kStyles = QStringLiteral("xl/styles.xml");
const QString kWorkbookPart = QStringLiteral("xl/workbook.xml");

// Calls count from 0 and references in the XML from 1: setCell(0, 26) gives AA1, and merge(1, 1,
// 3, 4), in the order row, column, row, column, gives B2:E4. The dimension starts at A1 even if
// the content does not, and a merge alone extends it. freezePanes takes rows before columns, so
// freezePanes(2, 1) gives ySplit 2, xSplit 1 and B3 as the first cell that scrolls. The styles
// part of an empty workbook already has one font, two fills, one border and one cell format; added
// ones are numbered after these.
INSTANTIATE_TEST_SUITE_P(Cases, XlsxWriterCaseTest,
    ::testing::Values(
        WriterCase{"EmptySheetHasNoDimensionColumnsOrMerges",
            [](XlsxWorkbook& w) { w.addSheet(QStringLiteral("Empty")); }, kSheet1,
            {kDeclaration
                + QStringLiteral(R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/)"
                                 R"(main"><sheetViews><sheetView workbookViewId="0"/></sheetViews>)"
                                 R"(<sheetData></sheetData></worksheet>)")},
            {}},
        WriterCase{"EmptyWorkbookHasOneOfEachStylePart", [](XlsxWorkbook& w) { w.addSheet(QStringLiteral("Empty")); },
            kStyles,
            {QStringLiteral(R"(<fonts count="1">)"), QStringLiteral(R"(<fills count="2">)"),
                QStringLiteral(R"(<borders count="1">)"), QStringLiteral(R"(<cellXfs count="1">)"),
                QStringLiteral(R"(<font><sz val="11"/><color rgb="FF000000"/><name val="Calibri"/></font>)")},
            {}},
        WriterCase{"CellSetTwiceKeepsTheSecond",
            [](XlsxWorkbook& w) {
                XlsxSheet& s = w.addSheet(QStringLiteral("S"));
                s.setCell(0, 0, QStringLiteral("first"), kBoldRed);
                // Set without a style, and the expected cell has no s attribute: the second call
                // replaces the style as well as the text.
                s.setCell(0, 0, QStringLiteral("second"));
            },
            kSheet1, {QStringLiteral(R"(<c r="A1" t="inlineStr"><is><t xml:space="preserve">second</t></is></c>)")},
            {QStringLiteral("first")}},
        WriterCase{"EmptyTextsWriteClosedCells",
            [](XlsxWorkbook& w) {
                XlsxSheet& s = w.addSheet(QStringLiteral("S"));
                // A cell with an empty text is still written, because it may carry a style. The
                // first style added gets index 1, and B1, which has none, is written without an s
                // attribute.
                s.setCell(0, 0, QString(), kBoldRed);
                s.setCell(0, 1, QString());
            },
            kSheet1, {QStringLiteral(R"(<row r="1"><c r="A1" s="1"/><c r="B1"/></row>)")}, {}},
        WriterCase{"TextIsEscapedAndKeepsItsBlanks",
            [](XlsxWorkbook& w) { w.addSheet(QStringLiteral("S")).setCell(0, 0, QStringLiteral("  a < b & c > d  ")); },
            kSheet1, {QStringLiteral(R"(<t xml:space="preserve">  a &lt; b &amp; c &gt; d  </t>)")}, {}},
        WriterCase{"CharactersXmlForbidsAreDropped",
            [](XlsxWorkbook& w) {
                // XML 1.0 forbids U+0001, U+FFFE and a surrogate without its partner, so these
                // three must vanish. Tab and line feed are allowed and stay, and so does U+1F600,
                // although a QString stores it as two surrogates: a filter that looks at single
                // units would lose it.
                const QString text = QStringLiteral("a") + QChar(0x01) + QStringLiteral("b\tc\nd") + QChar(0xFFFE)
                    + QChar(0xD800) + QStringLiteral("e") + QString::fromUcs4(U"\U0001F600");
                w.addSheet(QStringLiteral("S") + QChar(0x1F)).setCell(0, 0, text);
            },
            kSheet1, {QStringLiteral(">ab\tc\nde") + QString::fromUcs4(U"\U0001F600") + QStringLiteral("<")}, {}},
        WriterCase{"SheetNamesAreEscaped", [](XlsxWorkbook& w) { w.addSheet(QStringLiteral(R"(Tom & "Jerry")")); },
            kWorkbookPart, {QStringLiteral(R"(<sheet name="Tom &amp; &quot;Jerry&quot;" sheetId="1" r:id="rId1"/>)")},
            {}},
        WriterCase{"ColumnWidthsAreNumberTexts",
            [](XlsxWorkbook& w) {
                XlsxSheet& s = w.addSheet(QStringLiteral("S"));
                // The widths are set for index 2 and then 0 but expected in column order, with
                // index 2 written as column 3. Widths alone give the sheet no dimension.
                s.setColWidth(2, 8.43);
                s.setColWidth(0, 20.0);
            },
            kSheet1,
            {QStringLiteral(R"(<cols><col min="1" max="1" width="20" customWidth="1"/>)"
                            R"(<col min="3" max="3" width="8.43" customWidth="1"/></cols>)")},
            {QStringLiteral("<dimension")}},
        WriterCase{"ReferencesCountFromOne",
            [](XlsxWorkbook& w) { w.addSheet(QStringLiteral("S")).setCell(0, 26, QStringLiteral("x")); }, kSheet1,
            {QStringLiteral(R"(<dimension ref="A1:AA1"/>)"), QStringLiteral(R"(<row r="1"><c r="AA1")")}, {}},
        WriterCase{"AMergeAloneReachesTheDimension",
            [](XlsxWorkbook& w) { w.addSheet(QStringLiteral("S")).merge(1, 1, 3, 4); }, kSheet1,
            {QStringLiteral(R"(<dimension ref="A1:E4"/>)"),
                QStringLiteral(R"(<mergeCells count="1"><mergeCell ref="B2:E4"/></mergeCells>)")},
            {}},
        WriterCase{"EqualStylesShareOneIndex",
            [](XlsxWorkbook& w) {
                XlsxSheet& s = w.addSheet(QStringLiteral("S"));
                // A1 and B1 get equal styles built separately, so the writer has to match them by
                // value. The size 12.5 makes the style of C1 a new one with index 2.
                s.setCell(0, 0, QStringLiteral("a"), XlsxStyle{std::nullopt, std::nullopt, true});
                s.setCell(0, 1, QStringLiteral("b"), XlsxStyle{std::nullopt, std::nullopt, true});
                s.setCell(0, 2, QStringLiteral("c"), XlsxStyle{std::nullopt, std::nullopt, true, 12.5});
            },
            kSheet1,
            {QStringLiteral(R"(<c r="A1" s="1")"), QStringLiteral(R"(<c r="B1" s="1")"),
                QStringLiteral(R"(<c r="C1" s="2")")},
            {}},
        WriterCase{"StylesDifferingInSizeHaveTheirOwnFonts",
            [](XlsxWorkbook& w) {
                XlsxSheet& s = w.addSheet(QStringLiteral("S"));
                // The two styles differ in size alone. Each adds a font to the default one, which
                // makes three, and the style that names no size is written with 11.
                s.setCell(0, 0, QStringLiteral("a"), XlsxStyle{std::nullopt, std::nullopt, true});
                s.setCell(0, 1, QStringLiteral("b"), XlsxStyle{std::nullopt, std::nullopt, true, 12.5});
            },
            kStyles,
            {QStringLiteral(R"(<fonts count="3">)"), QStringLiteral(R"(<font><sz val="11"/><b/>)"),
                QStringLiteral(R"(<font><sz val="12.5"/><b/>)"), QStringLiteral(R"(<cellXfs count="3">)")},
            {}},
        WriterCase{"EqualFillColoursGetTheirOwnFills",
            [](XlsxWorkbook& w) {
                XlsxSheet& s = w.addSheet(QStringLiteral("S"));
                s.setCell(0, 0, QStringLiteral("a"), XlsxStyle{QStringLiteral("2E5AAC"), std::nullopt, true});
                // Same fill colour but not bold, so this is a second style. Fills are not shared
                // between styles: this one gets fillId 3 beside the fillId 2 of the first, and the
                // count is the two fills of an empty workbook plus these two.
                s.setCell(0, 1, QStringLiteral("b"), XlsxStyle{QStringLiteral("2E5AAC")});
            },
            kStyles,
            {QStringLiteral(R"(<fills count="4">)"),
                QStringLiteral(R"(<xf numFmtId="0" fontId="1" fillId="2" borderId="0" xfId="0" applyFont="1" )"
                               R"(applyAlignment="1" applyFill="1">)"),
                QStringLiteral(R"(<xf numFmtId="0" fontId="2" fillId="3" borderId="0")")},
            {}},
        WriterCase{"BordersAndAlignment",
            [](XlsxWorkbook& w) {
                // The colour 999999 is for the text. The border does not take it over: its lines
                // are expected in BFBFBF.
                w.addSheet(QStringLiteral("S"))
                    .setCell(0, 0, QStringLiteral("a"),
                        XlsxStyle{std::nullopt, QStringLiteral("999999"), false, 11, true, XlsxHAlign::center,
                            XlsxVAlign::bottom, true});
            },
            kStyles,
            {QStringLiteral(R"(<borders count="2">)"),
                QStringLiteral(R"(<border><left style="thin"><color rgb="FFBFBFBF"/></left>)"),
                QStringLiteral(R"(applyBorder="1"><alignment horizontal="center" vertical="bottom" wrapText="1"/>)"),
                QStringLiteral(R"(<color rgb="FF999999"/>)")},
            {}},
        WriterCase{"ARowHeightIsKeptAsGiven",
            [](XlsxWorkbook& w) {
                XlsxSheet& s = w.addSheet(QStringLiteral("S"));
                s.setCell(0, 0, QStringLiteral("one"));
                s.setCell(1, 0, QStringLiteral("two\nlines"));
                // Index 1 is the second row, written with r="2". The first row has no height set
                // and shows that ht and customHeight are then left out.
                s.setRowHeight(1, 29.5);
            },
            kSheet1,
            {QStringLiteral(R"(<row r="1"><c r="A1")"), QStringLiteral(R"(<row r="2" ht="29.5" customHeight="1"><c)")},
            {QStringLiteral("<sheetPr>"), QStringLiteral("<pageSetup")}},
        WriterCase{"APageSetupFitsTheSheetToOnePageWide",
            [](XlsxWorkbook& w) {
                XlsxSheet& s = w.addSheet(QStringLiteral("S"));
                s.setCell(0, 0, QStringLiteral("x"));
                // The merge is here to put a mergeCells element into the sheet, so that the place
                // of pageSetup after it can be checked.
                s.merge(0, 0, 0, 1);
                // Landscape, one page wide and 0 pages high, where 0 leaves the number of pages
                // downwards open. The format fixes the order of a worksheet's children, so sheetPr
                // has to come before dimension and pageSetup after mergeCells.
                s.setPageSetup(XlsxPageSetup{true, 1, 0});
            },
            kSheet1,
            {QStringLiteral(R"(main"><sheetPr><pageSetUpPr fitToPage="1"/></sheetPr><dimension )"),
                QStringLiteral(R"(</mergeCells><pageSetup orientation="landscape" fitToWidth="1" fitToHeight="0"/>)"
                               R"(</worksheet>)")},
            {}},
        WriterCase{"APageSetupWithoutFittingPrintsAtFullSize",
            [](XlsxWorkbook& w) { w.addSheet(QStringLiteral("S")).setPageSetup(XlsxPageSetup{}); }, kSheet1,
            {QStringLiteral(R"(</sheetData><pageSetup orientation="portrait"/></worksheet>)")},
            {QStringLiteral("<sheetPr>"), QStringLiteral("fitTo")}},
        WriterCase{"APageSetupNamesItsPaper",
            [](XlsxWorkbook& w) {
                // The fourth field names the paper, and A4 has the number 9 in the format. Setups
                // that name no paper leave the attribute out, as the two cases before show.
                w.addSheet(QStringLiteral("A4")).setPageSetup(XlsxPageSetup{true, 1, 0, XlsxPaper::a4});
            },
            kSheet1, {QStringLiteral(R"(<pageSetup paperSize="9" orientation="landscape" fitToWidth="1")")}, {}},
        WriterCase{"LetterIsPaperSizeOne",
            [](XlsxWorkbook& w) {
                // Empty fit values differ from 0: they leave out both fitTo attributes, while a 0
                // is written as it is.
                w.addSheet(QStringLiteral("Letter")).setPageSetup(XlsxPageSetup{false, {}, {}, XlsxPaper::letter});
            },
            kSheet1, {QStringLiteral(R"(<pageSetup paperSize="1" orientation="portrait"/>)")}, {}},
        WriterCase{"FrozenRowsAndColumnsMakeAFrozenPane",
            [](XlsxWorkbook& w) { w.addSheet(QStringLiteral("S")).freezePanes(2, 1); }, kSheet1,
            {QStringLiteral(R"(<sheetViews><sheetView workbookViewId="0"><pane xSplit="1" ySplit="2" )"
                            R"(topLeftCell="B3" activePane="bottomRight" state="frozen"/>)"
                            R"(<selection pane="bottomRight"/></sheetView></sheetViews><sheetData>)")},
            {}},
        WriterCase{"FrozenRowsAloneScrollTheBottomPane",
            [](XlsxWorkbook& w) { w.addSheet(QStringLiteral("S")).freezePanes(1, 0); }, kSheet1,
            {QStringLiteral(R"(<pane ySplit="1" topLeftCell="A2" activePane="bottomLeft" state="frozen"/>)")},
            {QStringLiteral("xSplit")}},
        WriterCase{"NothingFrozenMakesNoPane",
            [](XlsxWorkbook& w) { w.addSheet(QStringLiteral("S")).freezePanes(0, 0); }, kSheet1,
            {QStringLiteral(R"(<sheetViews><sheetView workbookViewId="0"/></sheetViews>)")}, {QStringLiteral("<pane")}},
        WriterCase{"RelationshipsNameEverySheetAndTheStyles",
            [](XlsxWorkbook& w) {
                // The sheets take rId1 and rId2 in the order they are added and the styles take
                // the next id, rId3, so the id of the styles depends on the number of sheets.
                w.addSheet(QStringLiteral("A"));
                w.addSheet(QStringLiteral("B"));
            },
            QStringLiteral("xl/_rels/workbook.xml.rels"),
            {QStringLiteral(R"(Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/)"
                            R"(worksheet" Target="worksheets/sheet2.xml"/>)"),
                QStringLiteral(R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/)"
                               R"(2006/relationships/styles" Target="styles.xml"/>)")},
            {}}),
    [](const ::testing::TestParamInfo<WriterCase>& info) { return std::string(info.param.name); });

TEST(XlsxWriterTest, ColumnLettersAreBijectiveBase26)
{
    // There is no digit for zero, so the letters encode column + 1: 27 gives 28 = 1×26 + 2, which
    // is AB, and 702 gives 703 = 676 + 26 + 1, which is AAA. The text grows by a letter from 25 to
    // 26 and from 701 to 702, and 16383 is the last column of the format.
    const std::pair<int, const char*> cases[] = {
        {0, "A"}, {25, "Z"}, {26, "AA"}, {27, "AB"}, {701, "ZZ"}, {702, "AAA"}, {16383, "XFD"}};
    for (const auto& [column, letters] : cases)
        EXPECT_EQ(xlsx::columnLetters(column), QLatin1String(letters)) << column;
}

TEST(XlsxWriterTest, NumberTextsAreShortest)
{
    EXPECT_EQ(xlsx::numberText(12.0), QStringLiteral("12"));
    EXPECT_EQ(xlsx::numberText(12.5), QStringLiteral("12.5"));
    EXPECT_EQ(xlsx::numberText(8.43), QStringLiteral("8.43"));
    // The sum of these two doubles is not the double nearest to 0.3, and it takes 17 digits to
    // read back as the same number. A text with fewer digits would change the value, while 8.43
    // above needs only three.
    EXPECT_EQ(xlsx::numberText(0.1 + 0.2), QStringLiteral("0.30000000000000004"));
}

TEST(XlsxWriterTest, PartsComeInTheirOrder)
{
    XlsxWorkbook workbook;
    workbook.addSheet(QStringLiteral("A"));
    workbook.addSheet(QStringLiteral("B"));
    const QString types = part(workbook.encode(), QStringLiteral("[Content_Types].xml"));
    EXPECT_TRUE(types.startsWith(kDeclaration + QStringLiteral("<Types ")));
    // Positions in the text stand for the order: the styles are listed before the sheets, and the
    // sheets by number.
    EXPECT_LT(types.indexOf(QStringLiteral("/xl/styles.xml")), types.indexOf(QStringLiteral("/xl/worksheets/sheet1")));
    EXPECT_LT(types.indexOf(QStringLiteral("sheet1.xml")), types.indexOf(QStringLiteral("sheet2.xml")));
    EXPECT_TRUE(
        part(workbook.encode(), QStringLiteral("_rels/.rels")).contains(QStringLiteral(R"(Target="xl/workbook.xml")")));
}

TEST(XlsxWriterTest, EncodingTwiceGivesTheSameBytes)
{
    XlsxWorkbook workbook;
    workbook.addSheet(QStringLiteral("S")).setCell(2, 3, QStringLiteral("x"));
    // Holds only if encode() leaves the workbook as it was and writes nothing that varies between
    // calls, such as the current time, into the ZIP entries.
    EXPECT_EQ(workbook.encode(), workbook.encode());
    EXPECT_TRUE(sheetPart(workbook).contains(QStringLiteral(R"(<c r="D3" t="inlineStr">)")));
}

#ifdef QT_NO_DEBUG
// Compiled only when QT_NO_DEBUG is defined, as in Qt release builds, so a run of a debug build
// does not include this test.
TEST(XlsxWriterTest, NegativeIndexesAreRefused)
{
    XlsxWorkbook workbook;
    XlsxSheet& sheet = workbook.addSheet(QStringLiteral("S"));
    EXPECT_THROW(sheet.setCell(-1, 0, QStringLiteral("x")), ArgumentError);
    EXPECT_THROW(sheet.setCell(0, -1, QStringLiteral("x")), ArgumentError);
    // The start 0, 0 is valid and only the last row is negative, so a merge has to check its end
    // as well as its start.
    EXPECT_THROW(sheet.merge(0, 0, -2, 1), ArgumentError);
    EXPECT_THROW(sheet.setColWidth(-1, 10), ArgumentError);
    // A refused call must leave nothing behind, so setCell has to check its indexes before it
    // creates a row.
    EXPECT_FALSE(sheetPart(workbook).contains(QStringLiteral("<row")));
}
#endif

}  // namespace
}  // namespace kt
