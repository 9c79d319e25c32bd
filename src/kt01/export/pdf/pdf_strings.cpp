/*
 * Fills the label set of the PDF pages from the message catalogue once, then builds day names and
 * page numbers from it on request. Texts with a variable part are stored as Qt patterns, so the
 * catalogue is not needed again while painting.
 */
#include "kt01/export/pdf/pdf_strings.h"

#include "generated/messages.h"

namespace kt {

PdfStrings PdfStrings::fromCatalogue(const S& strings)
{
    // The catalogue's placeholders become Qt's, filled in when a page is painted.
    const QString first = QStringLiteral("%1");
    const QString second = QStringLiteral("%2");
    PdfStrings labels;
    // The position is the day index that dayName looks up, so Monday must stay at 0 and Sunday at
    // 6.
    labels.dayNames = {strings.pdfDayMon(), strings.pdfDayTue(), strings.pdfDayWed(), strings.pdfDayThu(),
        strings.pdfDayFri(), strings.pdfDaySat(), strings.pdfDaySun()};
    labels.dayNumber = strings.pdfDayNumber(first);
    labels.time = strings.excelTimeColumnHeader();
    labels.noTimeCollection = strings.pdfNoTimeCollection();
    labels.multiSessionDetails = strings.pdfMultiSessionDetails();
    labels.contentsHeading = strings.pdfContentsHeading();
    labels.pageOf = strings.pdfPageOf(first, second);
    labels.footerProduct = strings.pdfFooterProduct();
    labels.professorSubtitle = strings.pdfSubtitleProfessor();
    labels.roomSubtitle = strings.pdfSubtitleRoom();
    labels.studentGroupSubtitle = strings.pdfSubtitleStudentGroup();
    labels.meetingSubtitle = strings.pdfSubtitleMeeting();
    labels.standBySubtitle = strings.pdfSubtitleStandBy();
    labels.otherSubtitle = strings.pdfSubtitleOther();
    labels.professorReportTitle = strings.pdfReportProfessorsTitle();
    labels.studentGroupReportTitle = strings.pdfReportStudentGroupsTitle();
    labels.everyWeek = strings.pdfWeekPatternEvery();
    labels.evenWeeks = strings.pdfWeekPatternEven();
    labels.oddWeeks = strings.pdfWeekPatternOdd();
    labels.untitledSchool = strings.schoolTreeViewNewTimetable();
    labels.missingGlyphs = strings.pdfMissingGlyphs(first);
    return labels;
}

QString PdfStrings::dayName(int day) const
{
    // Days outside the named week fall through to the numbered pattern, counted from one: index 7
    // is shown as day 8.
    if (day >= 0 && day < dayNames.size())
        return dayNames.at(day);
    return dayNumber.arg(day + 1);
}

QString PdfStrings::pageText(int page, int pageCount) const
{
    // Each arg call fills the lowest marker left, so the page goes to %1 even where a translation
    // puts %2 first.
    return pageOf.arg(page).arg(pageCount);
}

}  // namespace kt
