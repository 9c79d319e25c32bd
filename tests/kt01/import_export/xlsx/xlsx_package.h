// Spreadsheet packages built in the tests from literal XML parts, zipped with libzip.
#pragma once

#include <functional>
#include <ostream>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QList>
#include <QString>

#include "kt01/import_export/xlsx/zip_package.h"

namespace kt::test {

using XlsxParts = QList<std::pair<QString, QString>>;

// Encodes each part as UTF-8, whatever encoding its XML declares, and adds the parts in list
// order. They are a list of pairs and not a map, so a test decides their order in the package.
inline QByteArray zipOf(const XlsxParts& parts)
{
    ZipPackageWriter writer;
    for (const auto& [name, xml] : parts)
        writer.add(name, xml.toUtf8());
    return writer.encode();
}

// The sheet elements go in unescaped, so a test can pass any markup but has to escape names
// itself. The r prefix is declared here because r:id attributes on the sheets need it.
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
    // The package has no relationships part, so the reader has to find the sheet by its position:
    // the first sheet element belongs to sheet1.xml.
    return {{QStringLiteral("xl/workbook.xml"), workbookXml(QStringLiteral(R"(<sheet name="S" sheetId="1"/>)"))},
        {QStringLiteral("xl/worksheets/sheet1.xml"), worksheetXml(rows)}};
}

inline QString sheetPath(int number)
{
    return QStringLiteral("xl/worksheets/sheet%1.xml").arg(number);
}

// A workbook of one sheet "S" whose part `name` holds the bytes.
inline QByteArray replacedPart(const QString& name, const QByteArray& bytes)
{
    ZipPackageWriter writer;
    // A sound workbook part goes in first, so that reading gets as far as the part under test.
    writer.add(QStringLiteral("xl/workbook.xml"), workbookXml(QStringLiteral(R"(<sheet name="S"/>)")).toUtf8());
    writer.add(name, bytes);
    return writer.encode();
}

// A file that must end in a clear error: how it is made and a piece of the reader's message.
struct HostileWorkbook {
    const char* name;
    // A function and not the bytes themselves, so that a big package, such as the one with 33 MB
    // of blanks, is built when its case runs and not when the cases are listed.
    std::function<QByteArray()> bytes;
    QString message;
    // A cap's refusal (LimitExceededException), which keeps its own message everywhere.
    bool cap = false;
};

inline void PrintTo(const HostileWorkbook& c, std::ostream* os)
{
    *os << c.name;
}

inline std::vector<HostileWorkbook> hostileWorkbooks()
{
    const QString kNotZip = QStringLiteral("Not a valid .xlsx (ZIP) file");
    // Cutting off 30 bytes removes the end-of-central-directory record, which takes 22 bytes when
    // it has no comment and without which a ZIP cannot be opened. The 33 MB of blanks further down
    // compress to very little, so it is the inflated size that breaks the 32 MB cap.
    return {HostileWorkbook{"NotZipBytes", [] { return QByteArray("name,code\nAda,AL\n"); }, kNotZip},
        HostileWorkbook{"EmptyBytes", [] { return QByteArray(); }, kNotZip},
        HostileWorkbook{"TruncatedZip", [] { return zipOf(oneSheet(QStringLiteral("<row/>"))).chopped(30); }, kNotZip},
        HostileWorkbook{"NoWorkbookPart",
            [] {
                return zipOf({{sheetPath(1), worksheetXml(QString())}});
            },
            QStringLiteral("Missing xl/workbook.xml — not a workbook")},
        HostileWorkbook{"InflationBomb", [] { return replacedPart(sheetPath(1), QByteArray(33 * 1024 * 1024, ' ')); },
            QStringLiteral("inflates beyond 32 MB"), true},
        HostileWorkbook{"LastCellOfTheFormat",
            [] { return zipOf(oneSheet(QStringLiteral(R"(<row><c r="XFD1048576"><v>1</v></c></row>)"))); },
            QStringLiteral("uses cell XFD1048576, beyond the 100000 rows and 1024 columns"), true},
        HostileWorkbook{"FortyLetterReference",
            [] {
                return zipOf(oneSheet(QStringLiteral(R"(<row><c r="%11"><v>1</v></c></row>)").arg(QString(40, u'Q'))));
            },
            QStringLiteral("beyond the 100000 rows"), true},
        HostileWorkbook{"GridsBeyondTheCellCap",
            [] {
                // Each cell alone is within the limits: AMJ is column 1×676 + 13×26 + 10 = 1024,
                // and row 100000 is the last one allowed. Together they would span 1024 × 100000 =
                // 102400000 cells, far over the cap of 4000000.
                return zipOf(
                    oneSheet(QStringLiteral(R"(<row><c r="AMJ1"><v>1</v></c><c r="A100000"><v>1</v></c></row>)")));
            },
            QStringLiteral("span more than 4000000 cells"), true},
        HostileWorkbook{"PartThatIsItselfAZip", [] { return replacedPart(sheetPath(1), zipOf(oneSheet(QString()))); },
            QStringLiteral("XML error")},
        HostileWorkbook{"Utf16Sheet",
            [] {
                // The declaration is changed to agree with the bytes, so the part is consistent
                // UTF-16 and is still expected to fail.
                const QString xml = worksheetXml(QStringLiteral(R"(<row><c r="A1"><v>1</v></c></row>)"))
                                        .replace(QStringLiteral("UTF-8"), QStringLiteral("UTF-16"));
                QByteArray bytes("\xFF\xFE");
                // utf16() gives the units in the host's byte order, which agrees with the
                // little-endian mark FF FE on a little-endian machine. size() counts 16-bit units,
                // hence two bytes for each.
                bytes.append(reinterpret_cast<const char*>(xml.utf16()), xml.size() * 2);
                return replacedPart(sheetPath(1), bytes);
            },
            QStringLiteral("XML error")},
        HostileWorkbook{"EntityBombInSharedStrings",
            [] {
                // The entities expand to little: a is 10 characters, b is 100, c is 800 and the
                // text 6 × 800 = 4800. The refusal therefore has to come from the document type
                // declaration itself and not from a size limit.
                return replacedPart(QStringLiteral("xl/sharedStrings.xml"),
                    QByteArray(R"(<?xml version="1.0"?><!DOCTYPE sst [<!ENTITY a "aaaaaaaaaa">)"
                               R"(<!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;"><!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;">)"
                               R"(]><sst><si><t>&c;&c;&c;&c;&c;&c;</t></si></sst>)"));
            },
            QStringLiteral("document type declaration")},
        HostileWorkbook{"TooManyEntries",
            [] {
                ZipPackageWriter writer;
                // Runs to 10000 inclusive and so adds 10001 entries, one over the cap. None of
                // them is a workbook part, yet the expected message is about the count, so the
                // count has to be checked before the workbook is looked for.
                for (int i = 0; i <= 10'000; ++i)
                    writer.add(QStringLiteral("x/%1").arg(i), QByteArray());
                return writer.encode();
            },
            QStringLiteral("holds 10001 entries; a workbook may hold at most 10000"), true}};
}

}  // namespace kt::test
