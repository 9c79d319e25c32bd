#include "kt01/import_export/xlsx/xlsx_writer.h"

#include <QLocale>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/import_export/xlsx/zip_package.h"

namespace kt {

namespace {

const QString kDeclaration = QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)");
const QString kMainNamespace = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
const QString kRelationshipsNamespace = QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships");
const QString kOfficeRelationships =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");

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
    QString escaped = xlsx::xmlSafeText(text);
    escaped.replace(u'&', QStringLiteral("&amp;"));
    escaped.replace(u'<', QStringLiteral("&lt;"));
    escaped.replace(u'>', QStringLiteral("&gt;"));
    return escaped;
}

QString escapeAttribute(const QString& text)
{
    return escapeText(text).replace(u'"', QStringLiteral("&quot;"));
}

QString argb(const QString& rgb)
{
    return QStringLiteral("FF") + rgb;
}

QString alignmentXml(const XlsxStyle& style)
{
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

QString fillXml(const QString& color)
{
    return QStringLiteral(
        R"(<fill><patternFill patternType="solid"><fgColor rgb="%1"/><bgColor indexed="64"/></patternFill></fill>)")
        .arg(argb(color));
}

QString borderXml()
{
    QString xml = QStringLiteral("<border>");
    for (const char* side : {"left", "right", "top", "bottom"})
        xml += QStringLiteral(R"(<%1 style="thin"><color rgb="FFBFBFBF"/></%1>)").arg(QLatin1String(side));
    return xml + QStringLiteral("<diagonal/></border>");
}

// The fill and border each style uses: its own entry when it has one, else the empty entry 0.
struct StyleParts {
    QString fonts, fills, borders, cellFormats;
    int fillCount = 2;
    int borderCount = 1;
};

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
    return qHashMulti(seed, style.fillColor.value_or(QString()), style.fillColor.has_value(),
        style.fontColor.value_or(QString()), style.fontColor.has_value(), style.bold, style.fontSize, style.wrapText,
        int(style.horizontal), int(style.vertical), style.border);
}

XlsxStyleRegistry::XlsxStyleRegistry()
{
    indexOf(XlsxStyle{});
}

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

XlsxSheet::XlsxSheet(QString name, XlsxStyleRegistry& styles)
    : m_name(std::move(name))
    , m_styles(&styles)
{
}

void XlsxSheet::include(int row, int column)
{
    requireIndex(row, "row");
    requireIndex(column, "column");
    m_lastRow = std::max(m_lastRow, row);
    m_lastColumn = std::max(m_lastColumn, column);
}

void XlsxSheet::setCell(int row, int column, const QString& text, const XlsxStyle& style)
{
    include(row, column);
    m_rows[row][column] = Cell{text, m_styles->indexOf(style)};
}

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

void XlsxSheet::setRowHeight(int row, double points)
{
    requireIndex(row, "row");
    m_rowHeights[row] = points;
}

QByteArray XlsxSheet::xml() const
{
    QString xml = kDeclaration + QStringLiteral(R"(<worksheet xmlns="%1">)").arg(kMainNamespace);
    const bool fitsToPages = m_pageSetup && (m_pageSetup->fitToWidth || m_pageSetup->fitToHeight);
    if (fitsToPages)
        xml += QStringLiteral(R"(<sheetPr><pageSetUpPr fitToPage="1"/></sheetPr>)");
    if (m_lastRow >= 0 && m_lastColumn >= 0)
        xml += QStringLiteral(R"(<dimension ref="A1:%1"/>)").arg(xlsx::cellReference(m_lastRow, m_lastColumn));
    xml += QStringLiteral(R"(<sheetViews><sheetView workbookViewId="0"/></sheetViews>)");
    if (!m_columnWidths.empty()) {
        xml += QStringLiteral("<cols>");
        for (const auto& [column, width] : m_columnWidths)
            xml += QStringLiteral(R"(<col min="%1" max="%1" width="%2" customWidth="1"/>)")
                       .arg(column + 1)
                       .arg(xlsx::numberText(width));
        xml += QStringLiteral("</cols>");
    }
    xml += QStringLiteral("<sheetData>");
    for (const auto& [row, cells] : m_rows) {
        xml += QStringLiteral(R"(<row r="%1")").arg(row + 1);
        if (const auto height = m_rowHeights.find(row); height != m_rowHeights.end())
            xml += QStringLiteral(R"( ht="%1" customHeight="1")").arg(xlsx::numberText(height->second));
        xml += QLatin1Char('>');
        for (const auto& [column, cell] : cells) {
            xml += QStringLiteral(R"(<c r="%1")").arg(xlsx::cellReference(row, column));
            if (cell.style != 0)
                xml += QStringLiteral(R"( s="%1")").arg(cell.style);
            if (cell.text.isEmpty())
                xml += QStringLiteral("/>");
            else
                xml += QStringLiteral(R"( t="inlineStr"><is><t xml:space="preserve">%1</t></is></c>)")
                           .arg(escapeText(cell.text));
        }
        xml += QStringLiteral("</row>");
    }
    xml += QStringLiteral("</sheetData>");
    if (!m_merges.isEmpty()) {
        xml += QStringLiteral(R"(<mergeCells count="%1">)").arg(m_merges.size());
        for (const Merge& m : m_merges)
            xml +=
                QStringLiteral(R"(<mergeCell ref="%1:%2"/>)")
                    .arg(xlsx::cellReference(m.firstRow, m.firstColumn), xlsx::cellReference(m.lastRow, m.lastColumn));
        xml += QStringLiteral("</mergeCells>");
    }
    if (m_pageSetup) {
        xml += QStringLiteral(R"(<pageSetup orientation="%1")")
                   .arg(m_pageSetup->landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
        if (fitsToPages) {
            xml += QStringLiteral(R"( fitToWidth="%1" fitToHeight="%2")")
                       .arg(m_pageSetup->fitToWidth.value_or(0))
                       .arg(m_pageSetup->fitToHeight.value_or(0));
        }
        xml += QStringLiteral("/>");
    }
    return (xml + QStringLiteral("</worksheet>")).toUtf8();
}

XlsxWorkbook::XlsxWorkbook()
    : m_styles(std::make_unique<XlsxStyleRegistry>())
{
}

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
    xml += relationship.arg(m_sheets.size() + 1)
               .arg(kOfficeRelationships, QStringLiteral("styles"), QStringLiteral("styles.xml"));
    return (xml + QStringLiteral("</Relationships>")).toUtf8();
}

QByteArray XlsxWorkbook::stylesXml() const
{
    StyleParts parts;
    const QList<XlsxStyle>& styles = m_styles->styles();
    for (int i = 0; i < styles.size(); ++i)
        appendStyle(parts, styles[i], i);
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
    for (std::size_t i = 1; i <= m_sheets.size(); ++i)
        package.add(QStringLiteral("xl/worksheets/sheet%1.xml").arg(i), m_sheets[i - 1]->xml());
    return package.encode();
}

namespace xlsx {

QString columnLetters(int column)
{
    requireIndex(column, "column");
    QString letters;
    for (qint64 n = qint64(column) + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + char16_t((n - 1) % 26)));
    return letters;
}

QString cellReference(int row, int column)
{
    requireIndex(row, "row");
    return columnLetters(column) + QString::number(qint64(row) + 1);
}

QString numberText(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString xmlSafeText(const QString& text)
{
    QString safe;
    safe.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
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
