#include "kt01/import_export/xlsx/xlsx_reader.h"

#include <map>
#include <optional>

#include <QHash>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/import_export/safe_xml_reader.h"
#include "kt01/import_export/text_decoding.h"
#include "kt01/import_export/xlsx/zip_package.h"

namespace kt {

namespace {

const QString kWorkbookPart = QStringLiteral("xl/workbook.xml");

struct CellPosition {
    int row = 0;
    int column = 0;
};

// Calls visit(reader, localName) at the start of every element below the current one, in
// document order; visit reads the element or returns false to have its children visited too.
// The safe reader caps the nesting, so the recursion is shallow.
template <typename Visit>
void forEachElement(SafeXmlReader& reader, Visit& visit)
{
    reader.forEachChildElement([&](const QString& name) {
        if (!visit(reader, name))
            forEachElement(reader, visit);
    });
}

template <typename Visit>
void walkReader(SafeXmlReader& reader, Visit& visit)
{
    if (!visit(reader, reader.enterRoot()))
        forEachElement(reader, visit);
    reader.readToEnd();
}

// Walks a whole part; visit as for forEachElement, the root element included. A part of valid
// UTF-8, as parts almost always are, is read as it is: decoded first, it would be held three
// times over again (as text, then as the bytes the XML reader makes of a text) before the XML
// reader decodes it for itself. Anything else is decoded leniently first.
template <typename Visit>
void walkPart(const QByteArray& part, const CancellationToken& cancellation, Visit visit)
{
    if (part.isValidUtf8()) {
        SafeXmlReader reader(part, {}, cancellation);
        walkReader(reader, visit);
    } else {
        SafeXmlReader reader(text_import::decodeUtf8Lenient(part), {}, cancellation);
        walkReader(reader, visit);
    }
}

// The texts of every "t" element below the element, in document order, joined.
QString joinedRuns(const XmlElement& element)
{
    QString text;
    for (const XmlElement& child : element.children)
        text += child.name == u"t" ? child.rawText : joinedRuns(child);
    return text;
}

QStringList readSharedStrings(const QByteArray& part, const CancellationToken& cancellation)
{
    QStringList strings;
    walkPart(part, cancellation, [&](SafeXmlReader& reader, const QString& name) {
        if (name != u"si")
            return false;
        // Trimmed once here: every cell that refers to it shares the trimmed text.
        strings.append(joinedRuns(reader.readElement()).trimmed());
        return true;
    });
    return strings;
}

QHash<QString, QString> readRelationships(const QByteArray& part, const CancellationToken& cancellation)
{
    QHash<QString, QString> targets;
    walkPart(part, cancellation, [&](SafeXmlReader& reader, const QString& name) {
        if (name != u"Relationship")
            return false;
        targets.insert(reader.attribute(u"Id"), reader.attribute(u"Target"));
        return true;
    });
    return targets;
}

[[noreturn]] void raiseBeyondCaps(QStringView reference)
{
    throw LimitExceededException(
        QStringLiteral("The workbook uses cell %1, beyond the %2 rows and %3 columns it may use.")
            .arg(reference.left(24).toString())
            .arg(XlsxReader::kMaxRows)
            .arg(XlsxReader::kMaxColumns));
}

// Leading letters give the column, the rest the row number; none when either is missing or the
// rest is not a number. Raises before a number can grow past its cap.
std::optional<CellPosition> refToRowCol(QStringView reference)
{
    qsizetype i = 0;
    int column = 0;
    for (; i < reference.size() && reference[i].isLetter() && reference[i].unicode() < 128; ++i) {
        column = column * 26 + (reference[i].toUpper().unicode() - u'A' + 1);
        if (column > XlsxReader::kMaxColumns)
            raiseBeyondCaps(reference);
    }
    if (i == 0 || i == reference.size())
        return std::nullopt;
    int row = 0;
    for (; i < reference.size(); ++i) {
        if (!reference[i].isDigit() || reference[i].unicode() >= 128)
            return std::nullopt;
        row = row * 10 + (reference[i].unicode() - u'0');
        if (row > XlsxReader::kMaxRows)
            raiseBeyondCaps(reference);
    }
    if (row == 0)
        return std::nullopt;
    return CellPosition{row - 1, column - 1};
}

QString cellValue(const XmlElement& cell, const QStringList& sharedStrings)
{
    const QString type = cell.attribute(u"t");
    if (type == u"inlineStr") {
        const XmlElement* inlineString = cell.child(u"is");
        return inlineString ? joinedRuns(*inlineString).trimmed() : QString();
    }
    const QString value = cell.childText(u"v");
    if (type != u"s")
        return value;
    bool isNumber = false;
    const qlonglong index = value.toLongLong(&isNumber);
    if (!isNumber || index < 0 || index >= sharedStrings.size())
        return QString();
    return sharedStrings[qsizetype(index)];
}

// Counts a grid's cells, empty ones included, against what is left for all grids.
void takeCells(const XlsxGrid& grid, qint64& cellBudget)
{
    const qint64 cells = grid.isEmpty() ? 0 : qint64(grid.size()) * grid.first().size();
    if (cells > cellBudget) {
        throw LimitExceededException(QStringLiteral("The workbook's sheets span more than %1 cells; it is refused.")
                                         .arg(XlsxReader::kMaxGridCells));
    }
    cellBudget -= cells;
}

// Parses one sheet into a grid.
class SheetParser {
public:
    SheetParser(const QStringList& sharedStrings, const CancellationToken& cancellation)
        : m_sharedStrings(sharedStrings)
        , m_cancellation(cancellation)
    {
    }

    XlsxGrid parse(const QByteArray& part)
    {
        walkPart(part, m_cancellation, [&](SafeXmlReader& reader, const QString& name) {
            if (name != u"row")
                return false;
            reader.forEachChildElement([&](const QString& child) {
                if (child == u"c")
                    store(reader.readElement());
            });
            return true;
        });
        return grid();
    }

private:
    void store(const XmlElement& cell)
    {
        if (!cell.hasAttribute(u"r"))
            return;
        const std::optional<CellPosition> position = refToRowCol(cell.attribute(u"r"));
        if (!position)
            return;
        QString text = cellValue(cell, m_sharedStrings);
        if (text.isEmpty())
            return;
        m_cells[position->row][position->column] = std::move(text);
        m_lastRow = std::max(m_lastRow, position->row);
        m_lastColumn = std::max(m_lastColumn, position->column);
    }

    XlsxGrid grid() const
    {
        // A single sheet may use every cell its references reach; the cap on all grids together
        // is checked before the grid is made.
        const qint64 cells = qint64(m_lastRow + 1) * (m_lastColumn + 1);
        if (cells > XlsxReader::kMaxGridCells) {
            throw LimitExceededException(QStringLiteral("The workbook's sheets span more than %1 cells; it is refused.")
                                             .arg(XlsxReader::kMaxGridCells));
        }
        XlsxGrid grid(m_lastRow + 1, QStringList(m_lastColumn + 1));
        for (const auto& [row, columns] : m_cells) {
            for (const auto& [column, text] : columns)
                grid[row][column] = text;
        }
        return grid;
    }

    const QStringList& m_sharedStrings;
    const CancellationToken& m_cancellation;
    std::map<int, std::map<int, QString>> m_cells;
    int m_lastRow = -1;
    int m_lastColumn = -1;
};

// The entry of a sheet's part: the target as a part name, else the target as written.
std::optional<QString> sheetEntry(const ZipPackageReader& package, const QString& target)
{
    const QString partName = target.startsWith(u'/') ? target.mid(1) : QStringLiteral("xl/") + target;
    if (package.contains(partName))
        return partName;
    if (package.contains(target))
        return target;
    return std::nullopt;
}

}  // namespace

const XlsxGrid* XlsxGrids::find(const QString& name) const
{
    for (const XlsxSheetGrid& sheet : sheets) {
        if (sheet.name == name)
            return &sheet.grid;
    }
    return nullptr;
}

XlsxGrids XlsxReader::read(const QByteArray& bytes, const CancellationToken& cancellation)
{
    ZipPackageReader package(bytes);
    if (!package.contains(kWorkbookPart))
        throw FormatException(QStringLiteral("Missing xl/workbook.xml — not a workbook"));
    const QString stringsPart = QStringLiteral("xl/sharedStrings.xml");
    const QStringList sharedStrings =
        package.contains(stringsPart) ? readSharedStrings(package.read(stringsPart), cancellation) : QStringList();
    const QString relationshipsPart = QStringLiteral("xl/_rels/workbook.xml.rels");
    const QHash<QString, QString> targets = package.contains(relationshipsPart)
        ? readRelationships(package.read(relationshipsPart), cancellation)
        : QHash<QString, QString>();

    // The sheets are listed first and read after, so that only one part is parsed at a time.
    QList<std::pair<QString, QString>> listed;
    walkPart(package.read(kWorkbookPart), cancellation, [&](SafeXmlReader& reader, const QString& name) {
        if (name != u"sheet")
            return false;
        const XmlElement sheet = reader.readElement();
        const QString number = QString::number(listed.size() + 1);
        const QString sheetName =
            sheet.hasAttribute(u"name") ? sheet.attribute(u"name") : QStringLiteral("Sheet") + number;
        QString target = targets.value(sheet.attribute(u"id"));
        if (target.isEmpty())
            target = QStringLiteral("worksheets/sheet") + number + QStringLiteral(".xml");
        listed.append({sheetName, target});
        return true;
    });

    // A part is parsed once however many sheets name it, and a sheet's name found by hash: a
    // workbook may list a hundred thousand sheets.
    XlsxGrids grids;
    QHash<QString, qsizetype> positions;
    QHash<QString, XlsxGrid> parsedParts;
    qint64 cellBudget = kMaxGridCells;
    for (const auto& [name, target] : listed) {
        const std::optional<QString> entry = sheetEntry(package, target);
        if (!entry)
            continue;
        auto parsed = parsedParts.constFind(*entry);
        if (parsed == parsedParts.constEnd())
            parsed = parsedParts.insert(*entry, SheetParser(sharedStrings, cancellation).parse(package.read(*entry)));
        takeCells(*parsed, cellBudget);
        const auto position = positions.constFind(name);
        if (position != positions.constEnd()) {
            grids.sheets[*position].grid = *parsed;
        } else {
            positions.insert(name, grids.sheets.size());
            grids.sheets.append(XlsxSheetGrid{name, *parsed});
        }
    }
    return grids;
}

}  // namespace kt
