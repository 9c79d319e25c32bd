/*
 * Turns the message catalogue and the system's region into the plain label value, and answers
 * lookups that must give a result for odd input too, such as a day index outside the names.
 */
#include "kt01/export/excel/excel_strings.h"

#include "generated/messages.h"

namespace kt {

ExcelStrings ExcelStrings::fromCatalogue(const S& strings)
{
    ExcelStrings labels;
    labels.dayNames = {strings.monday(), strings.tuesday(), strings.wednesday(), strings.thursday(), strings.friday(),
        strings.saturday(), strings.sunday()};
    labels.timeColumnHeader = strings.excelTimeColumnHeader();
    labels.multiSessionLabel = strings.excelMultiLabel();
    labels.studentPosterTitle = strings.excelStudentsPosterTitle();
    labels.teacherPosterTitle = strings.excelTeachersPosterTitle();
    labels.studentGroupsLabel = strings.studentGroups();
    labels.professorsLabel = strings.professors();
    // The paper follows the system's region, not the catalogue's language, so an English catalogue
    // on a German system still gives A4.
    labels.paper = paperOf(QLocale::system());
    return labels;
}

XlsxPaper ExcelStrings::paperOf(const QLocale& region)
{
    switch (region.territory()) {
    case QLocale::UnitedStates:
    case QLocale::Canada:
    case QLocale::Mexico:
        return XlsxPaper::letter;
    default:
        return XlsxPaper::a4;
    }
}

QString ExcelStrings::dayName(int day) const
{
    if (day >= 0 && day < dayNames.size())
        return dayNames.at(day);
    return QStringLiteral("Day ") + QString::number(day + 1);
}

}  // namespace kt
