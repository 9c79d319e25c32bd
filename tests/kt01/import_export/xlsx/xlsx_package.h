// Spreadsheet packages built in the tests from literal XML parts, zipped with libzip.
#pragma once

#include <utility>

#include <QByteArray>
#include <QList>
#include <QString>

#include "kt01/import_export/xlsx/zip_package.h"

namespace kt::test {

using XlsxParts = QList<std::pair<QString, QString>>;

inline QByteArray zipOf(const XlsxParts& parts)
{
    ZipPackageWriter writer;
    for (const auto& [name, xml] : parts)
        writer.add(name, xml.toUtf8());
    return writer.encode();
}

inline QString workbookXml(const QString& sheets)
{
    return QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?><workbook )"
                          R"(xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
                          R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
                          R"(<sheets>%1</sheets></workbook>)")
        .arg(sheets);
}

inline QString relationshipsXml(const QString& relationships)
{
    return QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?><Relationships )"
                          R"(xmlns="http://schemas.openxmlformats.org/package/2006/relationships">%1</Relationships>)")
        .arg(relationships);
}

inline QString worksheetXml(const QString& rows)
{
    return QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?><worksheet )"
                          R"(xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
                          R"(<sheetData>%1</sheetData></worksheet>)")
        .arg(rows);
}

inline QString sharedStringsXml(const QString& items)
{
    return QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?><sst )"
                          R"(xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">%1</sst>)")
        .arg(items);
}

// One sheet "S" at xl/worksheets/sheet1.xml holding the rows.
inline XlsxParts oneSheet(const QString& rows)
{
    return {{QStringLiteral("xl/workbook.xml"), workbookXml(QStringLiteral(R"(<sheet name="S" sheetId="1"/>)"))},
        {QStringLiteral("xl/worksheets/sheet1.xml"), worksheetXml(rows)}};
}

}  // namespace kt::test
