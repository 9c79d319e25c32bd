// The layout decisions of the PDF exports, as operations without state: the page format of a
// paper size and orientation, the usable width and height of a page, row heights, the days and
// time rows of an individual timetable, and the time columns of a school report, in which items
// on different time collections share one column axis. All lengths are points (1/72 inch), all
// times minutes since midnight. Used by the individual timetable page, the school report and the
// spreadsheet export; the results are plain values owned by the caller.
#pragma once

#include <optional>
#include <vector>

#include <QHash>
#include <QString>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/export/pdf/pdf_document.h"
#include "kt01/export/pdf/pdf_export_config.h"

namespace kt {

class ItemSessions;
class KTObject;
class School;
class Session;
class TimeCollection;

// A page that cannot hold the layout, or an item or school without a usable time grid. The
// export driver skips the item or reports the message as it stands.
class PDFLayoutError : public KTException {
    using KTException::KTException;
};

// One row of an individual timetable: a slot interval found in one of the item's collections.
struct TimeSlotInfo {
    int startMinute = 0;
    int durationMinutes = 0;
    // "08:00-08:50": start and end, each brought into one day.
    QString label;

    // True when the collection has the slot and it starts and lasts exactly as this row.
    bool matchesSlot(int day, int slot, const TimeCollection& collection) const;
    bool operator==(const TimeSlotInfo&) const = default;
};

// The grid of one individual timetable page. The extensive multi-sessions (those whose text is
// too long for a cell and is spelled out below the grid) are collected while the page is built.
struct IndividualTimetableLayout {
    PageFormat pageFormat;
    std::vector<int> days;  // day indexes, ascending
    std::vector<TimeSlotInfo> timeSlots;  // the rows, by start, longer first at equal starts
    double rowHeight = 0;

    const std::vector<const Session*>& extensiveMultiSessions() const { return m_extensiveMultiSessions; }
    // Appends the session unless it is listed already.
    void addExtensiveMultiSession(const Session& session);
    bool hasExtensiveMultiSessions() const { return !m_extensiveMultiSessions.empty(); }

private:
    std::vector<const Session*> m_extensiveMultiSessions;
};

// One column of a school report: one distinct interval of one day.
struct TimeColumn {
    int day = 0;
    // The day name, "\n" and the interval ("Mon\n08:00-09:00").
    QString label;
    int startMinute = 0;
    int durationMinutes = 0;

    bool operator==(const TimeColumn&) const = default;
};

struct SchoolReportLayout {
    PageFormat pageFormat;
    std::vector<TimeColumn> timeColumns;  // in axis order: day by day, by start, longer first
    double rowHeight = 0;
    // slotKey(collection id, day, slot) -> index into timeColumns, for every slot of every
    // collection of the report.
    QHash<QString, int> slotToColumn;
    // The id of the school's master time collection, none without one.
    std::optional<QString> masterTimeCollectionId;

    static QString slotKey(qint64 collectionId, int day, int slot);
};

class PDFLayoutCalculator {
public:
    // The space every page keeps free on each side, whatever its format's margins.
    static constexpr double kSideMargin = 36;
    static constexpr double kTimetableHeaderHeight = 60;
    static constexpr double kTimetableFooterHeight = 30;

    // A0 and A4 (2 cm margins) and Letter (1 inch margins), turned to the orientation.
    static PageFormat getPageFormat(PageSize size, PageOrientation orientation);
    // The width minus 36 points per side. Raises PDFLayoutError when nothing is left.
    static double calculateAvailableWidth(const PageFormat& format);
    // The height minus 36 points per side and the header and footer. Raises PDFLayoutError when
    // nothing is left.
    static double calculateAvailableHeight(
        const PageFormat& format, double headerHeight = 40, double footerHeight = 20);
    // available / rows; 0 for no rows.
    static double calculateRowHeight(int rowCount, double available);
    // (available - 1) / rows, keeping one point back so rounding never pushes the last row off
    // the space (available / rows when that is not positive); 0 for no rows or no usable height.
    static double fittingRowHeight(int rowCount, double available);

    // The page of one teacher, student group, room, stand-by duty or meeting. Raises
    // PDFLayoutError "Item has no time collection", "Time collection has no working days" or
    // one of the page size errors.
    // The item's sessions are looked up in `sessions` when given (an export's index).
    static IndividualTimetableLayout calculateIndividualTimetableLayout(
        const KTObject& item, PageSize size, PageOrientation orientation, const ItemSessions* sessions = nullptr);
    // The report of every teacher (teachers true) or every student group. Raises
    // PDFLayoutError "School has no time collection" or one of the page size errors.
    // The columns' day names are the labels'.
    static SchoolReportLayout calculateSchoolReportLayout(const School& school, PageSize size,
        PageOrientation orientation, bool teachers, const ItemSessions* sessions = nullptr,
        const PdfStrings& labels = PdfStrings());

    // The time collections of the item's sessions, one per id in order of first appearance;
    // without any, the item's own (or its school's). Unordered.
    static std::vector<const TimeCollection*> timeCollectionsForItem(
        const KTObject& item, const ItemSessions* sessions = nullptr);
    // An individual timetable takes its collections in the order of their ids as text ("10"
    // before "2"); a school report in numeric order. Only the order of equal rows or columns
    // found in several collections depends on it.
    static void sortCollectionsForTimetable(std::vector<const TimeCollection*>& collections);
    static void sortCollectionsForReport(std::vector<const TimeCollection*>& collections);
    // The days with at least one slot in any of the collections, ascending.
    static std::vector<int> workingDays(const std::vector<const TimeCollection*>& collections);
    // One row per distinct (start, duration) of the collections on the days, by start, the
    // longer first at equal starts.
    static std::vector<TimeSlotInfo> uniqueTimeSlots(
        const std::vector<const TimeCollection*>& collections, const std::vector<int>& days);
};

// "23:30-00:30": start and start + duration, each brought into 0 .. 23:59.
QString pdfTimeRangeLabel(int startMinute, int durationMinutes);

}  // namespace kt
