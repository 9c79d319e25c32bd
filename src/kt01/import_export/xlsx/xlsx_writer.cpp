/*
 * Collects cells, styles and layout in memory and turns them into the bytes of an ".xlsx" package.
 * A workbook owns one style registry and its sheets; a sheet stores each cell's text with an index
 * into that registry, so equal styles are written once. No XML is made until encode(), which
 * renders the parts and hands them to the zip writer. The parts refer to each other by number
 * alone: a sheet's position gives its file name and relationship id, and a style's registry index
 * is also its font id and its cell format index.
 */
#include "kt01/import_export/xlsx/xlsx_writer.h"

#include <algorithm>
#include <future>
#include <thread>

#include <QLocale>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/import_export/xlsx/zip_package.h"

namespace kt {

namespace {

const QString kDeclaration = QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)");
const QString kMainNamespace = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
const QString kRelationshipsNamespace = QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships");
// Serves both as the namespace of the "r" prefix in the workbook part and as the stem of the
// relationship types.
const QString kOfficeRelationships =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");

// A negative index stops a build with assertions on the spot; where assertions are compiled out,
// the throw keeps it from reaching the sheet's data.
void requireIndex(int index, const char* what)
{
    Q_ASSERT_X(index >= 0, "XlsxSheet", what);
    if (index < 0)
        throw ArgumentError(
            QStringLiteral("A spreadsheet %1 index must not be negative (%2).").arg(QLatin1String(what)).arg(index));
}

// Escapes what element content needs; "]]>" cannot arise because ">" is always escaped.
QString escapeText(const QString& text)
{
    // The ampersand has to go first. Replaced last, it would escape the entities just made, and
    // "<" would end as "&amp;lt;".
    QString escaped = xlsx::xmlSafeText(text);
    escaped.replace(u'&', QStringLiteral("&amp;"));
    escaped.replace(u'<', QStringLiteral("&lt;"));
    escaped.replace(u'>', QStringLiteral("&gt;"));
    return escaped;
}

// The cell reference ("B3") in the buffer.
void appendReference(QByteArray& xml, int row, int column)
{
    // The loop yields the last letter first, so the letters are buffered and then added backwards.
    // Column 27 gives n = 28: 27 % 26 = 1 is "B", then n = 1 gives "A", read back as "AB". Seven
    // letters cover the whole int range, so eight places suffice, and the 64-bit sum keeps the
    // largest int from overflowing.
    char letters[8];
    int count = 0;
    for (qint64 n = qint64(column) + 1; n > 0 && count < 8; n = (n - 1) / 26)
        letters[count++] = char('A' + (n - 1) % 26);
    while (count > 0)
        xml += letters[--count];
    xml += QByteArray::number(qint64(row) + 1);
}

// The text as element content in UTF-8: what XML 1.0 cannot carry dropped, & < > escaped.
void appendEscapedText(QByteArray& xml, const QString& text)
{
    // Unpaired surrogates must be dropped before the conversion, which would put a replacement
    // character in their place. As in escapeText, the ampersand is replaced before the other two.
    QByteArray utf8 = xlsx::xmlSafeText(text).toUtf8();
    // The markup characters are ASCII, so they are found and escaped in the UTF-8 bytes.
    if (utf8.contains('&'))
        utf8.replace('&', "&amp;");
    if (utf8.contains('<'))
        utf8.replace('<', "&lt;");
    if (utf8.contains('>'))
        utf8.replace('>', "&gt;");
    xml += utf8;
}

// For values written between double quotes. The quote is replaced after escapeText, which would
// otherwise escape the ampersand of "&quot;" again.
QString escapeAttribute(const QString& text)
{
    return escapeText(text).replace(u'"', QStringLiteral("&quot;"));
}

// Puts a fully opaque alpha in front of six hex digits without "#": "000000" becomes "FF000000".
QString argb(const QString& rgb)
{
    return QStringLiteral("FF") + rgb;
}

QString alignmentXml(const XlsxStyle& style)
{
    // Indexed by the integer values of the style's alignment enums, so the order of the names must
    // follow the order of the enumerators.
    static const char* const horizontal[] = {"left", "center", "right"};
    static const char* const vertical[] = {"top", "center", "bottom"};
    QString xml =
        QStringLiteral(R"(<alignment horizontal="%1" vertical="%2")")
            .arg(QLatin1String(horizontal[int(style.horizontal)]), QLatin1String(vertical[int(style.vertical)]));
    if (style.wrapText)
        xml += QStringLiteral(R"( wrapText="1")");
    return xml + QStringLiteral("/>");
}

QString fontXml(const XlsxStyle& style)
{
    QString xml = QStringLiteral(R"(<font><sz val="%1"/>)").arg(xlsx::numberText(style.fontSize));
    if (style.bold)
        xml += QStringLiteral("<b/>");
    xml += QStringLiteral(R"(<color rgb="%1"/><name val="Calibri"/></font>)")
               .arg(argb(style.fontColor.value_or(QStringLiteral("000000"))));
    return xml;
}

// In a solid pattern the foreground colour is the one that fills the cell, which is why the
// style's colour goes into fgColor and bgColor stays at a system index.
QString fillXml(const QString& color)
{
    return QStringLiteral(
        R"(<fill><patternFill patternType="solid"><fgColor rgb="%1"/><bgColor indexed="64"/></patternFill></fill>)")
        .arg(argb(color));
}

QString borderXml()
{
    QString xml = QStringLiteral("<border>");
    // Each side's name fills both places of %1, the opening and the closing tag. The sides, then
    // the diagonal, follow the order the format prescribes.
    for (const char* side : {"left", "right", "top", "bottom"})
        xml += QStringLiteral(R"(<%1 style="thin"><color rgb="FFBFBFBF"/></%1>)").arg(QLatin1String(side));
    return xml + QStringLiteral("<diagonal/></border>");
}

// The fill and border each style uses: its own entry when it has one, else the empty entry 0.
struct StyleParts {
    QString fonts, fills, borders, cellFormats;
    // The counts start past the entries stylesXml() writes itself: two fixed fills and one empty
    // border. The first fill of a style thus gets id 2 and the first border id 1. Adding a fixed
    // entry there means raising the start value here.
    int fillCount = 2;
    int borderCount = 1;
};

// Must be called once per style in registry order, because a cell refers to its format by position
// and fontId must equal the number of fonts added before. Three styles, one plain, one filled, one
// filled and bordered, get fill ids 0, 2, 3 and border ids 0, 0, 1.
void appendStyle(StyleParts& parts, const XlsxStyle& style, int fontId)
{
    parts.fonts += fontXml(style);
    int fillId = 0;
    if (style.fillColor) {
        parts.fills += fillXml(*style.fillColor);
        fillId = parts.fillCount++;
    }
    int borderId = 0;
    if (style.border) {
        parts.borders += borderXml();
        borderId = parts.borderCount++;
    }
    parts.cellFormats += QStringLiteral(
        R"(<xf numFmtId="0" fontId="%1" fillId="%2" borderId="%3" xfId="0" applyFont="1" applyAlignment="1")")
                             .arg(fontId)
                             .arg(fillId)
                             .arg(borderId);
    if (fillId != 0)
        parts.cellFormats += QStringLiteral(R"( applyFill="1")");
    if (borderId != 0)
        parts.cellFormats += QStringLiteral(R"( applyBorder="1")");
    parts.cellFormats += QStringLiteral(">") + alignmentXml(style) + QStringLiteral("</xf>");
}

}  // namespace

size_t qHash(const XlsxStyle& style, size_t seed)
{
    // An unset colour and an empty one give the same text here, so whether it is set is hashed
    // too. Styles that compare equal must hash equal, or indexOf() would register them twice; keep
    // this list in step with the comparison when a field is added.
    return qHashMulti(seed, style.fillColor.value_or(QString()), style.fillColor.has_value(),
        style.fontColor.value_or(QString()), style.fontColor.has_value(), style.bold, style.fontSize, style.wrapText,
        int(style.horizontal), int(style.vertical), style.border);
}

XlsxStyleRegistry::XlsxStyleRegistry()
{
    // The default style takes index 0, the format a cell has when it names none; XlsxSheet::xml()
    // relies on this when it leaves the style out.
    indexOf(XlsxStyle{});
}

// Gives equal styles the same index. Styles are appended and not reordered here, so an index
// already stored in a cell keeps its meaning as more are added.
int XlsxStyleRegistry::indexOf(const XlsxStyle& style)
{
    const auto found = m_indexes.constFind(style);
    if (found != m_indexes.constEnd())
        return *found;
    const int index = int(m_styles.size());
    m_styles.append(style);
    m_indexes.insert(style, index);
    return index;
}

// The sheet keeps a pointer to the registry without owning it, so the registry must outlive the
// sheet.
XlsxSheet::XlsxSheet(QString name, XlsxStyleRegistry& styles)
    : m_name(std::move(name))
    , m_styles(&styles)
{
}

// Widens the used range, which ends up in the sheet's dimension element; it does not shrink. Both
// indexes are checked before either bound changes.
void XlsxSheet::include(int row, int column)
{
    requireIndex(row, "row");
    requireIndex(column, "column");
    m_lastRow = std::max(m_lastRow, row);
    m_lastColumn = std::max(m_lastColumn, column);
}

void XlsxSheet::setCell(int row, int column, const QString& text, const XlsxStyle& style)
{
    setCell(row, column, text, m_styles->indexOf(style));
}

void XlsxSheet::setCell(int row, int column, const QString& text, int styleIndex)
{
    // Comes first so that a negative index throws before m_rows gets an entry for it.
    include(row, column);
    Q_ASSERT(styleIndex >= 0 && styleIndex < m_styles->styles().size());
    // Writing to a cell again replaces its text and style, and only a new cell raises the count,
    // from which xml() sizes its buffer. A text filter, if set, is applied now, so the stored text
    // is already filtered. The style index must come from this sheet's registry.
    auto [cell, added] =
        m_rows[row].insert_or_assign(column, Cell{m_textFilter ? m_textFilter(text) : text, styleIndex});
    if (added)
        ++m_cellCount;
}

// Lets a caller look a style up once and pass the index to setCell for many cells, saving a hash
// lookup per cell.
int XlsxSheet::styleIndex(const XlsxStyle& style)
{
    return m_styles->indexOf(style);
}

// Both corners belong to the merged area and are written as given, so the first must be the top
// left one. Passing the last corner to include() checks it and stretches the used range over
// merged cells that hold no text.
void XlsxSheet::merge(int firstRow, int firstColumn, int lastRow, int lastColumn)
{
    requireIndex(firstRow, "row");
    requireIndex(firstColumn, "column");
    include(lastRow, lastColumn);
    m_merges.append(Merge{firstRow, firstColumn, lastRow, lastColumn});
}

void XlsxSheet::setColWidth(int column, double width)
{
    requireIndex(column, "column");
    m_columnWidths[column] = width;
}

// Takes counts, not positions: 1 and 0 freeze the top row only, and 0 and 0 freeze nothing.
void XlsxSheet::freezePanes(int rows, int columns)
{
    requireIndex(rows, "row");
    requireIndex(columns, "column");
    m_frozenRows = rows;
    m_frozenColumns = columns;
}

// The height shows on a row that holds at least one cell, since xml() writes heights while going
// through m_rows. It may be set before or after the cells.
void XlsxSheet::setRowHeight(int row, double points)
{
    requireIndex(row, "row");
    m_rowHeights[row] = points;
}

// The format fixes the order of the elements: sheetPr, dimension, sheetViews, cols, sheetData,
// mergeCells, pageSetup. A new element has to go in its proper place. The method must go on
// changing nothing, as sheetParts() runs it for several sheets at once.
QByteArray XlsxSheet::xml() const
{
    // Built as UTF-8 in one growing buffer: a workbook of thousands of sheets spends its time here.
    QByteArray xml;
    // An estimate that saves regrowing, not a limit: 100 cells reserve 4096 + 9600 = 13,696 bytes,
    // and longer texts simply make the buffer grow.
    xml.reserve(4096 + 96 * m_cellCount);
    xml += kDeclaration.toUtf8();
    xml += R"(<worksheet xmlns=")" + kMainNamespace.toUtf8() + R"(">)";
    // Worked out ahead because the switch for fitting to pages stands at the start of the sheet,
    // while the page numbers it governs stand at its end.
    const bool fitsToPages = m_pageSetup && (m_pageSetup->fitToWidth || m_pageSetup->fitToHeight);
    if (fitsToPages)
        xml += R"(<sheetPr><pageSetUpPr fitToPage="1"/></sheetPr>)";
    if (m_lastRow >= 0 && m_lastColumn >= 0) {
        xml += R"(<dimension ref="A1:)";
        appendReference(xml, m_lastRow, m_lastColumn);
        xml += R"("/>)";
    }
    appendSheetView(xml);
    // Left out when there are no widths, because the format does not allow an empty cols element;
    // mergeCells is treated likewise. Columns count from 1 here, so index 0 is written as min and
    // max 1.
    if (!m_columnWidths.empty()) {
        xml += "<cols>";
        for (const auto& [column, width] : m_columnWidths) {
            const QByteArray number = QByteArray::number(column + 1);
            xml += R"(<col min=")" + number + R"(" max=")" + number + R"(" width=")"
                + xlsx::numberText(width).toLatin1() + R"(" customWidth="1"/>)";
        }
        xml += "</cols>";
    }
    xml += "<sheetData>";
    // Rows, and the cells within a row, are written in the containers' order, which has to be
    // ascending in the file.
    for (const auto& [row, cells] : m_rows) {
        xml += R"(<row r=")" + QByteArray::number(row + 1) + '"';
        if (const auto height = m_rowHeights.find(row); height != m_rowHeights.end())
            xml += R"( ht=")" + xlsx::numberText(height->second).toLatin1() + R"(" customHeight="1")";
        xml += '>';
        for (const auto& [column, cell] : cells) {
            xml += R"(<c r=")";
            appendReference(xml, row, column);
            xml += '"';
            if (cell.style != 0)
                xml += R"( s=")" + QByteArray::number(cell.style) + '"';
            // A cell without text is still written, so that its fill or border shows.
            if (cell.text.isEmpty()) {
                xml += "/>";
                continue;
            }
            // The text sits in the cell itself, so the package needs no shared strings part.
            // Without xml:space, spaces at either end of the text could be lost.
            xml += R"( t="inlineStr"><is><t xml:space="preserve">)";
            appendEscapedText(xml, cell.text);
            xml += "</t></is></c>";
        }
        xml += "</row>";
    }
    xml += "</sheetData>";
    if (!m_merges.isEmpty()) {
        xml += R"(<mergeCells count=")" + QByteArray::number(m_merges.size()) + R"(">)";
        for (const Merge& m : m_merges) {
            xml += R"(<mergeCell ref=")";
            appendReference(xml, m.firstRow, m.firstColumn);
            xml += ':';
            appendReference(xml, m.lastRow, m.lastColumn);
            xml += R"("/>)";
        }
        xml += "</mergeCells>";
    }
    if (m_pageSetup) {
        xml += "<pageSetup";
        if (m_pageSetup->paper)
            xml += R"( paperSize=")" + QByteArray::number(int(*m_pageSetup->paper)) + '"';
        xml += R"( orientation=")";
        xml += m_pageSetup->landscape ? "landscape" : "portrait";
        xml += '"';
        // A side left unset is written as 0, meaning as many pages as needed; left out, it would
        // count as 1. A width of 1 with no height therefore prints one page wide and any number
        // tall.
        if (fitsToPages) {
            xml += R"( fitToWidth=")" + QByteArray::number(m_pageSetup->fitToWidth.value_or(0)) + R"(" fitToHeight=")"
                + QByteArray::number(m_pageSetup->fitToHeight.value_or(0)) + '"';
        }
        xml += "/>";
    }
    xml += "</worksheet>";
    return xml;
}

void XlsxSheet::appendSheetView(QByteArray& xml) const
{
    if (m_frozenRows == 0 && m_frozenColumns == 0) {
        xml += R"(<sheetViews><sheetView workbookViewId="0"/></sheetViews>)";
        return;
    }
    // The pane that scrolls is the one right of and below the frozen cells.
    const char* pane = m_frozenRows == 0 ? "topRight" : m_frozenColumns == 0 ? "bottomLeft" : "bottomRight";
    xml += R"(<sheetViews><sheetView workbookViewId="0"><pane)";
    if (m_frozenColumns > 0)
        xml += R"( xSplit=")" + QByteArray::number(m_frozenColumns) + '"';
    if (m_frozenRows > 0)
        xml += R"( ySplit=")" + QByteArray::number(m_frozenRows) + '"';
    xml += R"( topLeftCell=")";
    // The frozen counts, taken as zero-based indexes, name the first cell that scrolls: 1 row and
    // 2 columns give "C2", with "bottomRight" as the active pane.
    appendReference(xml, m_frozenRows, m_frozenColumns);
    xml += R"(" activePane=")" + QByteArray(pane) + R"(" state="frozen"/><selection pane=")" + QByteArray(pane)
        + R"("/></sheetView></sheetViews>)";
}

// The registry lives on the heap, so the address that the sheets keep stays the same even if the
// workbook object is moved.
XlsxWorkbook::XlsxWorkbook()
    : m_styles(std::make_unique<XlsxStyleRegistry>())
{
}

// Each sheet is held by pointer, so a returned reference stays valid when later calls make the
// list grow.
XlsxSheet& XlsxWorkbook::addSheet(const QString& name)
{
    m_sheets.push_back(std::make_unique<XlsxSheet>(name, *m_styles));
    return *m_sheets.back();
}

QByteArray XlsxWorkbook::contentTypesXml() const
{
    QString xml = kDeclaration
        + QStringLiteral(
            R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
            R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
            R"(<Default Extension="xml" ContentType="application/xml"/>)"
            R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
            R"(<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>)");
    // These part names must match those encode() gives the sheets; without its override a sheet
    // would count as plain XML.
    for (std::size_t i = 1; i <= m_sheets.size(); ++i)
        xml += QStringLiteral(
            R"(<Override PartName="/xl/worksheets/sheet%1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)")
                   .arg(i);
    return (xml + QStringLiteral("</Types>")).toUtf8();
}

QByteArray XlsxWorkbook::workbookXml() const
{
    QString xml = kDeclaration
        + QStringLiteral(R"(<workbook xmlns="%1" xmlns:r="%2"><sheets>)").arg(kMainNamespace, kOfficeRelationships);
    // The number fills both the sheet id and "rId", and must pair with the same number in
    // workbookRelationshipsXml().
    for (std::size_t i = 1; i <= m_sheets.size(); ++i)
        xml += QStringLiteral(R"(<sheet name="%1" sheetId="%2" r:id="rId%2"/>)")
                   .arg(escapeAttribute(m_sheets[i - 1]->name()))
                   .arg(i);
    return (xml + QStringLiteral("</sheets></workbook>")).toUtf8();
}

QByteArray XlsxWorkbook::workbookRelationshipsXml() const
{
    QString xml = kDeclaration + QStringLiteral(R"(<Relationships xmlns="%1">)").arg(kRelationshipsNamespace);
    const QString relationship = QStringLiteral(R"(<Relationship Id="rId%1" Type="%2/%3" Target="%4"/>)");
    for (std::size_t i = 1; i <= m_sheets.size(); ++i)
        xml += relationship.arg(i).arg(
            kOfficeRelationships, QStringLiteral("worksheet"), QStringLiteral("worksheets/sheet%1.xml").arg(i));
    // The styles take the id after the last sheet: with three sheets, rId1 to rId3 are sheets and
    // rId4 the styles. Targets are relative to the "xl" folder.
    xml += relationship.arg(m_sheets.size() + 1)
               .arg(kOfficeRelationships, QStringLiteral("styles"), QStringLiteral("styles.xml"));
    return (xml + QStringLiteral("</Relationships>")).toUtf8();
}

QByteArray XlsxWorkbook::stylesXml() const
{
    StyleParts parts;
    const QList<XlsxStyle>& styles = m_styles->styles();
    // The loop index serves as font id and as position in cellXfs, so the number stored in a cell
    // finds its style directly.
    for (int i = 0; i < styles.size(); ++i)
        appendStyle(parts, styles[i], i);
    // Spreadsheet programs reserve the first two fills for "none" and "gray125", so both are
    // written before any fill of a style.
    const QString xml = kDeclaration + QStringLiteral(R"(<styleSheet xmlns="%1">)").arg(kMainNamespace)
        + QStringLiteral(R"(<fonts count="%1">%2</fonts>)").arg(styles.size()).arg(parts.fonts)
        + QStringLiteral(R"(<fills count="%1"><fill><patternFill patternType="none"/></fill>)"
                         R"(<fill><patternFill patternType="gray125"/></fill>%2</fills>)")
              .arg(parts.fillCount)
              .arg(parts.fills)
        + QStringLiteral(
            R"(<borders count="%1"><border><left/><right/><top/><bottom/><diagonal/></border>%2</borders>)")
              .arg(parts.borderCount)
              .arg(parts.borders)
        + QStringLiteral(
            R"(<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>)")
        + QStringLiteral(R"(<cellXfs count="%1">%2</cellXfs>)").arg(styles.size()).arg(parts.cellFormats)
        + QStringLiteral(R"(<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>)")
        + QStringLiteral("</styleSheet>");
    return xml.toUtf8();
}

std::vector<QByteArray> XlsxWorkbook::sheetParts() const
{
    // The sheets only read what they hold, so a workbook of many sheets writes them on a few
    // threads at once.
    std::vector<QByteArray> parts(m_sheets.size());
    // Half the hardware threads, at most four, and at most one more than the number of full groups
    // of 64 sheets. With 8 hardware threads, 10 sheets use 1 thread and 100 sheets use min(4, 100
    // / 64 + 1) = 2. An unknown thread count is reported as 0 and raised to 1.
    const std::size_t threads = std::clamp<std::size_t>(
        std::thread::hardware_concurrency() / 2, 1, std::min<std::size_t>(4, parts.size() / 64 + 1));
    const auto writeEvery = [&](std::size_t first) {
        // Each thread starts at its own number and steps by the thread count; with two threads,
        // one takes the even and one the odd sheets. No slot is written twice and the vector is
        // not resized, so no lock is needed.
        for (std::size_t index = first; index < parts.size(); index += threads)
            parts[index] = m_sheets[index]->xml();
    };
    // Declared after the parts and the lambda, so it is destroyed first. Futures from std::async
    // wait for their task when destroyed, so an exception here cannot leave a helper writing into
    // a vector that is gone.
    std::vector<std::future<void>> helpers;
    for (std::size_t first = 1; first < threads; ++first)
        helpers.push_back(std::async(std::launch::async, writeEvery, first));
    writeEvery(0);
    // get() waits for the helper and throws again here whatever it threw.
    for (std::future<void>& helper : helpers)
        helper.get();
    return parts;
}

QByteArray XlsxWorkbook::encode() const
{
    ZipPackageWriter package;
    package.add(QStringLiteral("[Content_Types].xml"), contentTypesXml());
    package.add(QStringLiteral("_rels/.rels"),
        (kDeclaration + QStringLiteral(R"(<Relationships xmlns="%1">)").arg(kRelationshipsNamespace)
            + QStringLiteral(R"(<Relationship Id="rId1" Type="%1/officeDocument" Target="xl/workbook.xml"/>)")
                  .arg(kOfficeRelationships)
            + QStringLiteral("</Relationships>"))
            .toUtf8());
    package.add(QStringLiteral("xl/workbook.xml"), workbookXml());
    package.add(QStringLiteral("xl/_rels/workbook.xml.rels"), workbookRelationshipsXml());
    package.add(QStringLiteral("xl/styles.xml"), stylesXml());
    // Rendered in sheet order whatever the threading, so part i - 1 belongs to the sheet that the
    // other parts call number i.
    const std::vector<QByteArray> sheets = sheetParts();
    for (std::size_t i = 1; i <= sheets.size(); ++i)
        package.add(QStringLiteral("xl/worksheets/sheet%1.xml").arg(i), sheets[i - 1]);
    return package.encode();
}

namespace xlsx {

// Counts in base 26 without a zero digit, hence the n - 1 in each step: 25 is "Z", 26 is "AA", 701
// is "ZZ" and 702 is "AAA".
QString columnLetters(int column)
{
    requireIndex(column, "column");
    QString letters;
    for (qint64 n = qint64(column) + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + char16_t((n - 1) % 26)));
    return letters;
}

QString numberText(double value)
{
    // The shortest digits that read back as the same double, with a point as decimal separator
    // whatever the user's locale, as XML needs.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString xmlSafeText(const QString& text)
{
    // Most texts hold nothing to drop: they are handed back as they are.
    const auto unsafe = std::find_if(text.begin(), text.end(), [](QChar c) {
        // Flags every surrogate, even one of a valid pair, to keep this scan simple. Such a text
        // goes through the loop below, which keeps the pairs.
        const char16_t u = c.unicode();
        return (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || c.isSurrogate() || u == 0xFFFE || u == 0xFFFF;
    });
    if (unsafe == text.end())
        return text;
    QString safe;
    safe.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A whole pair is copied and its second half skipped. A half on its own falls through to
        // the test below and is dropped, as are control characters other than tab, line feed and
        // carriage return.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            safe += c;
            safe += text[++i];
            continue;
        }
        const char16_t u = c.unicode();
        const bool control = u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r';
        if (!control && !c.isSurrogate() && u != 0xFFFE && u != 0xFFFF)
            safe += c;
    }
    return safe;
}

}  // namespace xlsx
}  // namespace kt
