// Generated inputs of the kinds that once took the importers minutes or gigabytes from a small
// file, each at a size the caller chooses: the import tests use sizes that show the growth, the
// import benchmark the sizes that were reported. Every function returns the bytes of one file
// (an Untis export: the text of one of its files).
#pragma once

#include <functional>

#include <QByteArray>
#include <QString>

#include "kt01/import_export/safe_xml_reader.h"
#include "kt01/import_export/xlsx/zip_package.h"

namespace kt::test::hostile {

inline QByteArray repeated(int count, const std::function<QByteArray(int)>& piece)
{
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text += piece(i);
    return text;
}

// ` a0="0" a1="1" ...`: the attributes of one element.
inline QByteArray attributes(int count)
{
    return repeated(count, [](int i) { return " a" + QByteArray::number(i) + "=\"" + QByteArray::number(i) + "\""; });
}

// A FET file of about `bytes` bytes of elements of as many attributes as the XML reader allows:
// the most work its pairwise comparison of attributes may still be asked for.
inline QByteArray fetCrowdedElements(int bytes)
{
    const QByteArray element = "<Comment" + attributes(XmlLimits::kDefaultMaxAttributes) + "/>";
    return "<fet version=\"6\"><Days_List><Day><Name>D</Name></Day></Days_List><Hours_List><Hour><Name>H</Name>"
           "</Hour></Hours_List><Activities_List/>"
        + element.repeated(bytes / element.size()) + "</fet>";
}

// One element of `count` attributes in a file each XML format recognises as its own.
inline QByteArray fetAttributes(int count)
{
    return "<fet version=\"6\"><Days_List><Day><Name>D</Name></Day></Days_List><Hours_List><Hour><Name>H</Name>"
           "</Hour></Hours_List><Activities_List><Activity"
        + attributes(count) + "/></Activities_List></fet>";
}
inline QByteArray ascAttributes(int count)
{
    return "<timetable ascttversion=\"2012\"><lessons><lesson" + attributes(count) + "/></lessons></timetable>";
}
inline QByteArray ghcAttributes(int count)
{
    return "<horarioGHC><grupos><grupo" + attributes(count) + "/></grupos></horarioGHC>";
}
inline QByteArray brevantAttributes(int count)
{
    return "<horario><room" + attributes(count) + "/></horario>";
}

// Brevant: professors under the largest time collection a file may define (31 days of 96
// slots), each of which asks for a wish grid of that shape.
inline QByteArray brevantProfessors(int professors)
{
    return "<horario><timeCollection id=\"1\"><days>31</days><matrix><slotsPerDay>" + QByteArray("96,").repeated(30)
        + "96</slotsPerDay></matrix></timeCollection>" + QByteArray("<professor id=\"1\"/>").repeated(professors)
        + "</horario>";
}

// aSc: one lesson naming `count` classes.
inline QByteArray ascClassesOfOneLesson(int count)
{
    const QByteArray ids =
        repeated(count, [](int i) { return (i ? "," : "") + QByteArray("c") + QByteArray::number(i); });
    return "<timetable ascttversion=\"2012\"><periods><period period=\"1\"/></periods><subjects><subject id=\"m\" "
           "name=\"M\"/></subjects><classes>"
        + repeated(count,
            [](int i) {
                return "<class id=\"c" + QByteArray::number(i) + "\" name=\"" + QByteArray::number(i % 9 + 1) + "A"
                    + QByteArray::number(i) + "\"/>";
            })
        + "</classes><lessons><lesson id=\"l\" subjectid=\"m\" classids=\"" + ids
        + "\" periodsperweek=\"1\"/></lessons></timetable>";
}

// aSc: one lesson naming `count` class ids that have no class record (each stands for itself).
inline QByteArray ascClassIdsOfOneLesson(int count)
{
    const QByteArray ids =
        repeated(count, [](int i) { return (i ? "," : "") + QByteArray("c") + QByteArray::number(i); });
    return "<timetable ascttversion=\"2012\"><periods><period period=\"1\"/></periods><subjects><subject id=\"m\" "
           "name=\"M\"/></subjects><lessons><lesson id=\"l\" subjectid=\"m\" classids=\""
        + ids + "\" periodsperweek=\"1\"/></lessons></timetable>";
}

// GHC: `count` lessons of one subject, each for a group of its own, one session a week.
inline QByteArray ghcLessons(int count)
{
    return "<horarioGHC><sesionesLectivas>" + repeated(count, [](int i) {
        return "<sesion id=\"" + QByteArray::number(i) + "\"><materia>MAT</materia><grupo>1A" + QByteArray::number(i)
            + "</grupo></sesion>";
    }) + "</sesionesLectivas></horarioGHC>";
}

// GHC: one group whose name has `length` characters, beside a course of a short code.
inline QByteArray ghcLongGroupName(int length)
{
    return "<horarioGHC><cursos><curso><nombre>1ESO</nombre></curso></cursos><grupos><grupo><nombre>"
        + QByteArray(length, 'x') + "</nombre></grupo></grupos></horarioGHC>";
}

// The spreadsheet template: a workbook of the given sheets (name, worksheet XML), every sheet its
// own part, and the shared strings.
inline QByteArray workbook(const QList<std::pair<QByteArray, QByteArray>>& sheets, const QByteArray& sharedStrings = {})
{
    ZipPackageWriter package;
    QByteArray listed;
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        listed += "<sheet name=\"" + sheets[i].first + "\" sheetId=\"" + QByteArray::number(i + 1) + "\"/>";
        package.add(QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1),
            "<worksheet><sheetData>" + sheets[i].second + "</sheetData></worksheet>");
    }
    package.add(QStringLiteral("xl/workbook.xml"), "<workbook><sheets>" + listed + "</sheets></workbook>");
    if (!sharedStrings.isEmpty())
        package.add(QStringLiteral("xl/sharedStrings.xml"), "<sst>" + sharedStrings + "</sst>");
    return package.encode();
}

// A row of inline-string cells from column A.
inline QByteArray sheetRow(int row, const QList<QByteArray>& cells)
{
    QByteArray xml = "<row r=\"" + QByteArray::number(row) + "\">";
    for (qsizetype column = 0; column < cells.size(); ++column) {
        xml += "<c r=\"" + QByteArray(1, char('A' + column)) + QByteArray::number(row) + "\" t=\"inlineStr\"><is><t>"
            + cells[column] + "</t></is></c>";
    }
    return xml + "</row>";
}

// The template: `count` sheet entries of one workbook that all name the part of one lectures tab.
inline QByteArray templateSheets(int count)
{
    QByteArray listed;
    for (int i = 0; i < count; ++i)
        listed += "<sheet name=\"Lectures " + QByteArray::number(i) + "\" sheetId=\"1\" r:id=\"rId1\"/>";
    ZipPackageWriter package;
    package.add(QStringLiteral("xl/workbook.xml"), "<workbook><sheets>" + listed + "</sheets></workbook>");
    package.add(QStringLiteral("xl/_rels/workbook.xml.rels"),
        "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>");
    package.add(QStringLiteral("xl/worksheets/sheet1.xml"),
        "<worksheet><sheetData>" + sheetRow(1, {"Subject", "Hours"}) + sheetRow(2, {"Maths", "2"})
            + "</sheetData></worksheet>");
    return package.encode();
}

// The template: one shared string of `length` characters in `cells` cells: the course of the
// courses tab and of `cells` - 1 lesson rows.
inline QByteArray templateSharedString(int cells, int length)
{
    const QByteArray course = QByteArray(length, 'y');
    QByteArray rows = sheetRow(1, {"Course", "Subject"});
    for (int row = 2; row <= cells; ++row) {
        rows += "<row r=\"" + QByteArray::number(row) + "\"><c r=\"A" + QByteArray::number(row)
            + "\" t=\"s\"><v>0</v></c><c r=\"B" + QByteArray::number(row)
            + "\" t=\"inlineStr\"><is><t>S</t></is></c></row>";
    }
    return workbook({{"Courses", sheetRow(1, {"Name"}) + "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>0</v></c></row>"},
                        {"Lectures", rows}},
        "<si><t>" + course + "</t></si>");
}

// The template: `count` lesson rows of one course that differ in one column (a subject of one
// group, a group of one course, or a teacher of one lecture).
enum class Varying { subject, group, teacher };
inline QByteArray templateLessons(int count, Varying varying)
{
    QByteArray teachers = sheetRow(1, {"Name"});
    QByteArray lessons = sheetRow(1, {"Course", "Group", "Subject", "Teacher"});
    for (int i = 0; i < count; ++i) {
        const QByteArray n = QByteArray::number(i);
        const QByteArray teacher = varying == Varying::teacher ? "T" + n : QByteArray("T");
        lessons += sheetRow(i + 2,
            {"C", varying == Varying::group ? "G" + n : QByteArray("G"),
                varying == Varying::subject ? "S" + n : QByteArray("S"), teacher});
        if (varying == Varying::teacher || i == 0)
            teachers += sheetRow(i + 2, {teacher});
    }
    return workbook(
        {{"Teachers", teachers}, {"Courses", sheetRow(1, {"Name"}) + sheetRow(2, {"C"})}, {"Lectures", lessons}});
}

// The template: one cell of a lectures tab with `count` attributes.
inline QByteArray templateAttributes(int count)
{
    return workbook({{"Lectures", "<row r=\"1\"><c r=\"A1\"" + attributes(count) + "/></row>"}});
}

// The template: a lectures tab whose second row lies one past the rows a sheet may use.
inline QByteArray templateRowPastTheCap()
{
    return workbook({{"Lectures", sheetRow(1, {"Subject", "Hours"}) + sheetRow(100'001, {"Maths", "2"})}});
}

// Delimited formats: a header that passes detection, then `bytes` bytes of field separators.
inline QByteArray additioSeparators(int bytes)
{
    return "Group;4B\nName;Surname\nAda;Lovelace\n" + QByteArray(bytes, ';') + "\n";
}
inline QByteArray timetablerSeparators(int bytes)
{
    return "TC,T,Tess\nMon,1,1,C,9A,,T,MA,,R1,,\n" + QByteArray(bytes, ',') + "\n";
}
// An Untis lessons file (GPU002).
inline QByteArray untisSeparators(int bytes)
{
    return "1;1;;;7a;T;MA\n" + QByteArray(bytes, ';') + "\n";
}

// Additio: `count` roster sections, each of a subject of its own, of one student.
inline QByteArray additioSubjects(int count)
{
    return repeated(count, [](int i) {
        const QByteArray n = QByteArray::number(i);
        return "Group;4B" + n + "\nSubject;Subject " + n + "\nName;Surname\nAda;Lovelace\n\n";
    });
}

// Untis: a lessons file (GPU002) of `count` lessons of one period a week, spread over as many as
// 50,000 classes of one grade.
inline QByteArray untisLessons(int count)
{
    return repeated(count,
        [](int i) { return QByteArray::number(i + 1) + ";1;;;7a" + QByteArray::number(i % 50'000) + ";T;MA\n"; });
}

// TimeTabler: `rows` identical lesson rows.
inline QByteArray timetablerIdenticalRows(int rows)
{
    return QByteArray("Mon,1,1,C,9A,,T,MA,,R1,,\n").repeated(rows);
}

}  // namespace kt::test::hostile
