/*
 * Feeds packages assembled from literal XML parts to the reader and compares the grids that come
 * back. One table covers how sheets are located, named and sized and how cell values turn into
 * text. The shared list of broken or oversized packages goes through a second parameterised test,
 * which checks both the message and the kind of exception. Two single tests read back a workbook
 * made by the writer and check how the bytes of a part are decoded. Expected grids are rectangles
 * that start at A1, so blank cells before a value appear as empty strings.
 */
#include "kt01/import_export/xlsx/xlsx_reader.h"

#include <functional>

#include <gtest/gtest.h>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/import_export/xlsx/xlsx_package.h"
#include "kt01/import_export/xlsx/xlsx_writer.h"
#include "support/error_message.h"

namespace kt {
namespace {

using test::oneSheet;
using test::relationshipsXml;
using test::sharedStringsXml;
using test::sheetPath;
using test::workbookXml;
using test::worksheetXml;
using test::XlsxParts;

const QString kWorkbook = QStringLiteral("xl/workbook.xml");
// A case may leave this part out; the sheets are then found by their position in the workbook.
const QString kRelationships = QStringLiteral("xl/_rels/workbook.xml.rels");
const QString kSharedStrings = QStringLiteral("xl/sharedStrings.xml");

// A sheet whose cell A1 holds the text.
QString sheetHolding(const QString& text)
{
    // The text goes in unescaped, so it must not hold markup characters. As an inline string it
    // needs no shared strings part in the package.
    return worksheetXml(QStringLiteral(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>%1</t></is></c></row>)").arg(text));
}

// Gives one row for each text with a single cell in it, which is the grid of a sheet that fills
// only column A. An empty text stands for a blank row: a lone cell A2 is written as "", "kept".
XlsxGrid column(const QStringList& texts)
{
    XlsxGrid grid;
    for (const QString& text : texts)
        grid.append(QStringList{text});
    return grid;
}

struct ReaderCase {
    const char* name;
    XlsxParts parts;
    QList<XlsxSheetGrid> expected;
};

void PrintTo(const ReaderCase& c, std::ostream* os)
{
    *os << c.name;
}

class XlsxReaderCaseTest : public ::testing::TestWithParam<ReaderCase> { };

TEST_P(XlsxReaderCaseTest, ReadsTheGrids)
{
    // Names, order and cells are compared in one go, so a sheet too many or in the wrong place
    // fails as well.
    EXPECT_EQ(XlsxReader::read(test::zipOf(GetParam().parts)).sheets, GetParam().expected);
}

// The same cell is also tested as c5 in a row element without a number and must give the same
// grid, so its place comes from the cell reference and not from the row element.
const QString kCellC5 = QStringLiteral(R"(<row r="5"><c r="C5"><v>x</v></c></row>)");
// C5 is the third column of the fifth row. The grid is therefore four rows of three empty strings,
// which is what QStringList(3) builds, and a fifth row with x in third place.
const XlsxGrid kGridC5{QStringList(3), QStringList(3), QStringList(3), QStringList(3), {QString(), QString(), "x"}};

// A sheet whose relationship is missing or unknown is looked for by position: the third sheet
// element reads sheet3.xml and, having no name, is called Sheet3. A sheet without a part is left
// out. With the names A, B, A the last overwrites the first in place, giving A with 3, then B with
// 2. Text runs are joined first and trimmed after, so " Ma" and "ths " become Maths. The shared
// string indexes 2, -1 and x point to nothing and read as empty, while the cell after them keeps
// its column.
INSTANTIATE_TEST_SUITE_P(Cases, XlsxReaderCaseTest,
    ::testing::Values(
        ReaderCase{"SheetsComeInWorkbookOrderWhateverTheirNumbers",
            {{kWorkbook,
                 workbookXml(QStringLiteral(R"(<sheet name="First" sheetId="1" r:id="rId2"/>)"
                                            R"(<sheet name="Second" sheetId="2" r:id="rId1"/>)"))},
                {kRelationships,
                    relationshipsXml(QStringLiteral(R"(<Relationship Id="rId1" Target="worksheets/sheet2.xml"/>)"
                                                    R"(<Relationship Id="rId2" Target="worksheets/sheet1.xml"/>)"))},
                {sheetPath(1), sheetHolding(QStringLiteral("one"))},
                {sheetPath(2), sheetHolding(QStringLiteral("two"))}},
            {{"First", column({"one"})}, {"Second", column({"two"})}}},
        ReaderCase{"AbsoluteTargetsAndEveryIdSpellingResolve",
            {{kWorkbook, workbookXml(QStringLiteral(R"(<sheet name="A" id="rA"/><sheet name="B" ns0:id="rB"/>)"))},
                {kRelationships,
                    relationshipsXml(QStringLiteral(R"(<Relationship Id="rA" Target="/xl/worksheets/a.xml"/>)"
                                                    R"(<Relationship Id="rB" Target="elsewhere/b.xml"/>)"))},
                {QStringLiteral("xl/worksheets/a.xml"), sheetHolding(QStringLiteral("a"))},
                {QStringLiteral("elsewhere/b.xml"), sheetHolding(QStringLiteral("b"))}},
            {{"A", column({"a"})}, {"B", column({"b"})}}},
        ReaderCase{"UnnamedThirdSheetWithoutRelationshipIsSheet3",
            {{kWorkbook,
                 workbookXml(QStringLiteral(R"(<sheet name="A"/><sheet name="Missing"/><sheet r:id="rNone"/>)"))},
                {sheetPath(1), sheetHolding(QStringLiteral("a"))}, {sheetPath(3), sheetHolding(QStringLiteral("c"))}},
            {{"A", column({"a"})}, {"Sheet3", column({"c"})}}},
        ReaderCase{"ALaterSheetOfTheSameNameReplacesTheEarlierInPlace",
            {{kWorkbook, workbookXml(QStringLiteral(R"(<sheet name="A"/><sheet name="B"/><sheet name="A"/>)"))},
                {sheetPath(1), sheetHolding(QStringLiteral("1"))}, {sheetPath(2), sheetHolding(QStringLiteral("2"))},
                {sheetPath(3), sheetHolding(QStringLiteral("3"))}},
            {{"A", column({"3"})}, {"B", column({"2"})}}},
        ReaderCase{"OnlyCellC5GivesFiveRowsOfThree", oneSheet(kCellC5), {{"S", kGridC5}}},
        ReaderCase{"LowerCaseReferencesRead", oneSheet(QStringLiteral(R"(<row><c r="c5"><v>x</v></c></row>)")),
            {{"S", kGridC5}}},
        ReaderCase{"SheetWithoutValuesIsEmpty",
            oneSheet(QStringLiteral(R"(<row r="1"><c r="A1"/><c r="B1"><v>  </v></c></row>)")), {{"S", {}}}},
        ReaderCase{"CellsWithoutUsableReferenceAreSkipped",
            oneSheet(QStringLiteral(R"(<row><c><v>no ref</v></c><c r="12"><v>no letters</v></c>)"
                                    R"(<c r="B"><v>no row</v></c><c r="A0"><v>row 0</v></c>)"
                                    R"(<c r="A1x"><v>junk</v></c><c r="A2"><v>kept</v></c></row>)")),
            {{"S", column({"", "kept"})}}},
        ReaderCase{"ValuesAreKeptAsWrittenAndTrimmed",
            oneSheet(QStringLiteral(R"(<row r="1"><c r="A1"><v> 2.5 </v></c><c r="B1" t="b"><v>1</v></c>)"
                                    R"(<c r="C1" t="str"><v>formula text</v></c><c r="D1" t="e"><v>#N/A</v></c>)"
                                    R"(<c r="E1" t="inlineStr"><is><r><t> Ma</t></r><r><rPr><b/></rPr>)"
                                    R"(<t xml:space="preserve">ths </t></r></is></c><c r="F1" t="inlineStr"/></row>)")),
            {{"S", {{"2.5", "1", "formula text", "#N/A", "Maths"}}}}},
        ReaderCase{"SharedStringsJoinTheirRunsAndAreTrimmed",
            {{kWorkbook, workbookXml(QStringLiteral(R"(<sheet name="S"/>)"))},
                {kSharedStrings,
                    sharedStringsXml(QStringLiteral(R"(<si><t>  padded  </t></si><si><r><t>Ri</t></r><r><t>ch</t>)"
                                                    R"(</r><rPh><t>!</t></rPh></si>)"))},
                {sheetPath(1),
                    worksheetXml(QStringLiteral(R"(<row><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c>)"
                                                R"(<c r="C1" t="s"><v>2</v></c><c r="D1" t="s"><v>-1</v></c>)"
                                                R"(<c r="E1" t="s"><v>x</v></c><c r="F1"><v>end</v></c></row>)"))}},
            {{"S", {{"padded", "Rich!", "", "", "", "end"}}}}},
        ReaderCase{"PrefixedPartsRead",
            {{kWorkbook,
                 QStringLiteral(R"(<x:workbook xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
                                R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
                                R"(<x:sheets><x:sheet name="P" r:id="rId1"/></x:sheets></x:workbook>)")},
                {kRelationships,
                    QStringLiteral(R"(<p:Relationships xmlns:p="http://schemas.openxmlformats.org/package/2006/)"
                                   R"(relationships"><p:Relationship Id="rId1" Target="worksheets/p.xml"/>)"
                                   R"(</p:Relationships>)")},
                {kSharedStrings,
                    QStringLiteral(R"(<x:sst xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
                                   R"(<x:si><x:t>shared</x:t></x:si></x:sst>)")},
                {QStringLiteral("xl/worksheets/p.xml"),
                    QStringLiteral(R"(<x:worksheet xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/)"
                                   R"(main"><x:sheetData><x:row><x:c r="A1" t="s"><x:v>0</x:v></x:c></x:row>)"
                                   R"(</x:sheetData></x:worksheet>)")}},
            {{"P", column({"shared"})}}}),
    [](const ::testing::TestParamInfo<ReaderCase>& info) { return std::string(info.param.name); });

class XlsxReaderHostileTest : public ::testing::TestWithParam<test::HostileWorkbook> { };

TEST_P(XlsxReaderHostileTest, EndsInAClearError)
{
    // Built once and read twice: the first read is for the message, the second for the type of the
    // exception.
    const QByteArray bytes = GetParam().bytes();
    // Cap cases pass through this line as well, with FormatException named as the type, and are
    // expected to give their own message.
    const QString message = test::errorMessageOf<FormatException>([&] { XlsxReader::read(bytes); });
    EXPECT_TRUE(message.contains(GetParam().message)) << message.toStdString();
    bool isCap = false;
    // Handlers are tried in order, so the one for LimitExceededException stands first; a handler
    // for a base class in front of it would take the exception and leave isCap false. An exception
    // of another type leaves the test body and fails the case.
    try {
        XlsxReader::read(bytes);
    } catch (const LimitExceededException&) {
        isCap = true;
    } catch (const FormatException&) {
    }
    EXPECT_EQ(isCap, GetParam().cap);
}

INSTANTIATE_TEST_SUITE_P(Cases, XlsxReaderHostileTest, ::testing::ValuesIn(test::hostileWorkbooks()),
    [](const ::testing::TestParamInfo<test::HostileWorkbook>& info) { return std::string(info.param.name); });

TEST(XlsxReaderTest, ReadsWhatTheWriterWrote)
{
    XlsxWorkbook workbook;
    XlsxSheet& first = workbook.addSheet(QStringLiteral("First & \"last\""));
    // The style must leave no trace in what is read back, since a grid holds only texts. This
    // sheet is filled completely before the next addSheet call, so the reference is not used after
    // the workbook has grown.
    first.setCell(0, 0, QStringLiteral("Name"), XlsxStyle{QStringLiteral("FF0000"), std::nullopt, true});
    // Indexes count from zero, so this is cell B3 and the grid becomes three rows of two. The
    // writer keeps the blanks around the text and the reader trims them.
    first.setCell(2, 1, QStringLiteral(" x < y "));
    workbook.addSheet(QStringLiteral("Empty"));
    const XlsxGrids grids = XlsxReader::read(workbook.encode());
    // ASSERT ends the test here if the count is wrong, because the lines below index both sheets.
    ASSERT_EQ(grids.sheets.size(), 2);
    EXPECT_EQ(grids.sheets[0].name, QStringLiteral("First & \"last\""));
    EXPECT_EQ(grids.sheets[0].grid,
        (XlsxGrid{{QStringLiteral("Name"), QString()}, {QString(), QString()}, {QString(), QStringLiteral("x < y")}}));
    // A sheet without cells is still listed, with an empty grid.
    EXPECT_EQ(grids.sheets[1], (XlsxSheetGrid{QStringLiteral("Empty"), {}}));
}

// A part of valid UTF-8 is read as it is, with or without a byte-order mark; a malformed one is
// still read, each bad byte standing as a replacement character.
TEST(XlsxReaderTest, PartsReadAsUtf8WithOrWithoutAMarkAndMalformedOnesLeniently)
{
    // head stands before the XML declaration, and word is the raw content of the cell. The
    // literals are split before the letter e because a hex escape takes in every hex digit that
    // follows it: written in one piece, 9F and e would be read as a single number too large for a
    // char.
    const struct {
        const char* label;
        QByteArray head;
        QByteArray word;
        QString expected;
    } cases[] = {
        {"plain", "",
            "Gr\xC3\xBC\xC3\x9F"
            "e",
            QStringLiteral(u"Grüße")},
        {"marked", "\xEF\xBB\xBF",
            "Gr\xC3\xBC\xC3\x9F"
            "e",
            QStringLiteral(u"Grüße")},
        {"malformed", "",
            "Gr\xFC\xDF"
            "e",
            QStringLiteral(u"Gr\uFFFD\uFFFDe")},
        {"marked and malformed", "\xEF\xBB\xBF",
            "Gr\xFC\xDF"
            "e",
            QStringLiteral(u"Gr\uFFFD\uFFFDe")},
    };
    for (const auto& c : cases) {
        // The word is swapped in after toUtf8(), as bytes, because converting a QString could not
        // yield the malformed sequence. In the malformed word FC never occurs in UTF-8 and DF
        // lacks its continuation byte, so each of the two turns into one U+FFFD and the e after
        // them survives.
        const QByteArray sheet =
            c.head + sheetHolding(QStringLiteral("@")).toUtf8().replace("<t>@</t>", "<t>" + c.word + "</t>");
        const XlsxGrids grids = XlsxReader::read(test::replacedPart(sheetPath(1), sheet));
        ASSERT_EQ(grids.sheets.size(), 1) << c.label;
        EXPECT_EQ(grids.sheets[0].grid, column({c.expected})) << c.label;
    }
}

}  // namespace
}  // namespace kt
