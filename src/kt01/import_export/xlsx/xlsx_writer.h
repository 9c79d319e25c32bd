// The system's own writer of spreadsheet workbooks (Office Open XML, transitional SpreadsheetML):
// the blank import template and the Excel export build their files with it. A caller owns one
// `XlsxWorkbook`, adds named sheets (owned by the workbook), sets cells of text with a style,
// merges ranges, sets column widths, row heights and how a sheet prints, then asks `encode` for
// the bytes of the ZIP package.
//
// Every cell holds text (an inline string): no numbers, formulas, shared strings or number
// formats. Styles are compared by value and registered once per workbook in order of first use;
// a cell's style index is its position in the styles part, the default style always 0. Sheet
// names and cell texts lose the characters XML 1.0 cannot carry (control characters but tab and
// line breaks, U+FFFE, U+FFFF and lone surrogates); nothing else is changed or validated, so a
// caller supplies sheet names spreadsheet programs accept. Indexes count from 0 and must not be
// negative: a negative one asserts in debug builds and raises ArgumentError otherwise.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

namespace kt {

enum class XlsxHAlign { left, center, right };
enum class XlsxVAlign { top, center, bottom };

// The look of a cell. Colours are six hexadecimal digits RRGGBB without "#".
struct XlsxStyle {
    std::optional<QString> fillColor;
    // None is black.
    std::optional<QString> fontColor;
    bool bold = false;
    double fontSize = 11;
    bool wrapText = false;
    XlsxHAlign horizontal = XlsxHAlign::left;
    XlsxVAlign vertical = XlsxVAlign::top;
    // A thin grey line on all four sides.
    bool border = false;

    bool operator==(const XlsxStyle&) const = default;
};

size_t qHash(const XlsxStyle& style, size_t seed = 0);

// The paper sizes a sheet may ask for; none leaves the choice to the printing program.
enum class XlsxPaper { letter = 1, a4 = 9 };

// How a sheet prints: its orientation, its paper and, when given, the number of pages wide and
// high it is scaled to fit (0 for as many as its content needs).
struct XlsxPageSetup {
    bool landscape = false;
    std::optional<int> fitToWidth;
    std::optional<int> fitToHeight;
    std::optional<XlsxPaper> paper;

    bool operator==(const XlsxPageSetup&) const = default;
};

// The distinct styles of one workbook in order of first use, the default style first.
class XlsxStyleRegistry {
public:
    XlsxStyleRegistry();
    // The style's index, registering it at the end when no equal style is registered yet.
    int indexOf(const XlsxStyle& style);
    const QList<XlsxStyle>& styles() const { return m_styles; }

private:
    QList<XlsxStyle> m_styles;
    QHash<XlsxStyle, int> m_indexes;
};

class XlsxSheet {
public:
    XlsxSheet(QString name, XlsxStyleRegistry& styles);

    const QString& name() const { return m_name; }
    // The highest row index a cell or merge reaches, -1 on an empty sheet.
    int lastRow() const { return m_lastRow; }
    // Replaces any cell at that position.
    void setCell(int row, int column, const QString& text, const XlsxStyle& style = {});
    // The same with the index of a style of the workbook (from styleIndex): a builder that sets
    // many cells of one look finds its style once.
    void setCell(int row, int column, const QString& text, int styleIndex);
    int styleIndex(const XlsxStyle& style);
    // Neither checked nor merged with earlier ranges; cells inside keep what was set.
    void merge(int firstRow, int firstColumn, int lastRow, int lastColumn);
    // A width in the spreadsheet's character units.
    void setColWidth(int column, double width);
    // A height in points for a row that holds cells; spreadsheet programs keep it as it is
    // rather than fitting the row to its first line.
    void setRowHeight(int row, double points);
    void setPageSetup(const XlsxPageSetup& setup) { m_pageSetup = setup; }
    // Keeps the first rows and columns in view while the rest scrolls (0 of either: none).
    void freezePanes(int rows, int columns);
    // A rule every text set afterwards passes through (an export's cleaning of what it prints).
    using TextFilter = QString (*)(const QString&);
    void setTextFilter(TextFilter filter) { m_textFilter = filter; }

    // The worksheet part.
    QByteArray xml() const;

private:
    struct Cell {
        QString text;
        int style = 0;
    };
    struct Merge {
        int firstRow, firstColumn, lastRow, lastColumn;
    };
    void include(int row, int column);
    void appendSheetView(QByteArray& xml) const;

    QString m_name;
    XlsxStyleRegistry* m_styles;
    std::map<int, std::map<int, Cell>> m_rows;
    QList<Merge> m_merges;
    std::map<int, double> m_columnWidths;
    std::map<int, double> m_rowHeights;
    std::optional<XlsxPageSetup> m_pageSetup;
    int m_frozenRows = 0;
    int m_frozenColumns = 0;
    TextFilter m_textFilter = nullptr;
    qsizetype m_cellCount = 0;
    int m_lastRow = -1;
    int m_lastColumn = -1;
};

class XlsxWorkbook {
public:
    XlsxWorkbook();
    XlsxWorkbook(XlsxWorkbook&&) = default;
    XlsxWorkbook& operator=(XlsxWorkbook&&) = default;

    // The new sheet, after the others; it lives as long as the workbook.
    XlsxSheet& addSheet(const QString& name);
    const XlsxStyleRegistry& styles() const { return *m_styles; }

    // The bytes of the package; the workbook is unchanged and may be encoded again. Raises
    // FileSystemException when the archive cannot be built.
    QByteArray encode() const;

private:
    QByteArray contentTypesXml() const;
    QByteArray workbookXml() const;
    QByteArray workbookRelationshipsXml() const;
    QByteArray stylesXml() const;
    // Every sheet's part, in order.
    std::vector<QByteArray> sheetParts() const;

    std::unique_ptr<XlsxStyleRegistry> m_styles;
    std::vector<std::unique_ptr<XlsxSheet>> m_sheets;
};

namespace xlsx {

// The bijective base-26 letters of a column index: 0 is "A", 25 "Z", 26 "AA", 702 "AAA".
QString columnLetters(int column);
// A whole number without fraction ("12"), else the shortest text that reads back the same.
QString numberText(double value);
// The text without the characters XML 1.0 forbids.
QString xmlSafeText(const QString& text);

}  // namespace xlsx
}  // namespace kt
