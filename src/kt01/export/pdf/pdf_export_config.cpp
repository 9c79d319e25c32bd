/*
 * Turns export settings into text, such as the generator's starting log line. The enumerators'
 * names are looked up by position, and the settings' own text form joins them with the remaining
 * fields.
 */
#include "kt01/export/pdf/pdf_export_config.h"

#include <array>

namespace kt {

namespace {

// The value itself is the index, so the names must stand in the order of the enumerators:
// PageSize::letter is 2 and reads "letter". A value past the end gives an empty string.
template <typename Enum, std::size_t N>
QString nameOf(Enum value, const std::array<const char*, N>& names)
{
    const auto index = static_cast<std::size_t>(value);
    return index < N ? QString::fromLatin1(names[index]) : QString();
}

QString truth(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

}  // namespace

QString toString(ReportType type)
{
    return nameOf(type, std::array{"individualTimetables", "schoolProfessorReport", "schoolStudentGroupReport"});
}

QString toString(PageSize size)
{
    return nameOf(size, std::array{"a0", "a4", "letter"});
}

QString toString(PageOrientation orientation)
{
    return nameOf(orientation, std::array{"landscape", "portrait"});
}

QString PDFExportConfig::toString() const
{
    // The kt:: is needed: inside this member the plain name would find the member itself, which
    // takes no argument, and not the functions for the enums.
    return QStringLiteral("PDFExportConfig(exportType: ") + kt::toString(exportType) + QStringLiteral(", reportType: ")
        + kt::toString(reportType) + QStringLiteral(", pageSize: ") + kt::toString(pageSize)
        + QStringLiteral(", orientation: ") + kt::toString(orientation) + QStringLiteral(", includeSchoolLogo: ")
        + truth(includeSchoolLogo) + QStringLiteral(", saveLocation: ") + saveLocation.value_or(QStringLiteral("null"))
        + QStringLiteral(", combinePdfs: ") + truth(combinePdfs) + QStringLiteral(", includeTableOfContents: ")
        + truth(includeTableOfContents) + QStringLiteral(")");
}

}  // namespace kt
