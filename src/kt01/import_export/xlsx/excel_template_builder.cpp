/*
 * Fills a five-tab workbook in memory and returns it as encoded bytes. build() adds each sheet and
 * passes it straight to a helper: one writes the instruction text, the other lays out a header row
 * above a single example row. Encoding comes last, once all the tabs are filled.
 * ExcelTemplateParser finds tabs and columns by words contained in their names, so a renamed tab
 * or header here has to keep matching its word lists.
 */
#include "kt01/import_export/xlsx/excel_template_builder.h"

#include "kt01/import_export/xlsx/xlsx_writer.h"

namespace kt {

namespace {

const XlsxStyle kTitle{std::nullopt, std::nullopt, true, 14};
const XlsxStyle kHeader{
    QStringLiteral("2E5AAC"), QStringLiteral("FFFFFF"), true, 11, false, XlsxHAlign::left, XlsxVAlign::top, true};
const XlsxStyle kExample{
    std::nullopt, QStringLiteral("999999"), false, 11, false, XlsxHAlign::left, XlsxVAlign::top, true};

// Lines 1 to 11 of the Instructions tab. Line 10 says what the validator does: a name a lesson
// uses must be listed on its own tab, or the import stops.
const char* const kInstructionLines[] = {
    "",
    "Fill in the Teachers, Rooms, Courses and Lectures tabs, then import this file into Kestrune (Import → "
    "Spreadsheet template).",
    "",
    "Teachers:  one row per teacher. Name (required), Code (a short mnemonic used in the Lectures tab), Email "
    "(optional).",
    "Rooms:     one row per room. Name (required), Capacity (optional number).",
    "Courses:   one row per class / cohort / year group (e.g. \"Year 7\", \"5A\").",
    "Lectures:  one row per subject taught. Course (a Course name), Group (the class/section — optional, defaults to "
    "the Course), Subject, Teacher (a Name or Code), Room, Hours per week (a number).",
    "",
    "The grey example rows show the expected shape — delete or overwrite them.",
    "Every teacher, room and course named in Lectures must be listed on its own tab; if one is missing, the import "
    "stops and lists the missing names.",
    "Lessons are imported unscheduled; run the solver in Kestrune to place them on the timetable.",
};

}  // namespace

QByteArray ExcelTemplateBuilder::build()
{
    XlsxWorkbook workbook;
    // This tab comes first, but its name contains none of the words the parser looks for, so it is
    // not mistaken for a data tab.
    instructions(workbook.addSheet(QStringLiteral("Instructions")));
    // The parser skips a row whose first cell starts with "e.g.", so the prefix goes on the first
    // cell only. Without it the example would be imported as a real teacher.
    table(workbook.addSheet(QStringLiteral("Teachers")),
        {QStringLiteral("Name"), QStringLiteral("Code"), QStringLiteral("Email")},
        {QStringLiteral("e.g. ") + kExampleTeacherName, kExampleTeacherCode, kExampleTeacherEmail}, {16, 8, 28});
    table(workbook.addSheet(QStringLiteral("Rooms")), {QStringLiteral("Name"), QStringLiteral("Capacity")},
        {QStringLiteral("e.g. Room 101"), QStringLiteral("30")}, {16, 10});
    table(
        workbook.addSheet(QStringLiteral("Courses")), {QStringLiteral("Name")}, {QStringLiteral("e.g. Year 7")}, {20});
    table(workbook.addSheet(QStringLiteral("Lectures")),
        {QStringLiteral("Course"), QStringLiteral("Group"), QStringLiteral("Subject"), QStringLiteral("Teacher"),
            QStringLiteral("Room"), QStringLiteral("Hours per week")},
        {QStringLiteral("e.g. Year 7"), QStringLiteral("7A"), QStringLiteral("Mathematics"), kExampleTeacherCode,
            QStringLiteral("Room 101"), QStringLiteral("4")},
        {14, 10, 18, 10, 14, 14});
    return workbook.encode();
}

void ExcelTemplateBuilder::instructions(XlsxSheet& sheet)
{
    sheet.setColWidth(0, 90);
    sheet.setCell(0, 0, QStringLiteral("Kestrune — import template"), kTitle);
    // Row 0 holds the title, so entry n of the array lands in row n + 1. An empty entry still uses
    // up a row and acts as a spacer.
    int row = 1;
    for (const char* line : kInstructionLines)
        sheet.setCell(row++, 0, QString::fromUtf8(line));
}

// The lists are matched by position: entry i of each belongs to column i. A column beyond the end
// of widths is written without setting a width.
void ExcelTemplateBuilder::table(
    XlsxSheet& sheet, const QStringList& headers, const QStringList& example, const QList<double>& widths)
{
    for (int column = 0; column < headers.size(); ++column) {
        sheet.setCell(0, column, headers[column], kHeader);
        if (column < widths.size())
            sheet.setColWidth(column, widths[column]);
    }
    for (int column = 0; column < example.size(); ++column)
        sheet.setCell(1, column, example[column], kExample);
}

}  // namespace kt
