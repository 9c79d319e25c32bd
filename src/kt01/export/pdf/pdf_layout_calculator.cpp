/*
 * Turns page sizes and time collections into the numbers that a timetable page or a school report
 * is drawn with. Both layouts take the page format first, then the usable space, which raises an
 * error when nothing is left, then the collections found through the items' sessions, and last the
 * row height. A timetable merges equal intervals of all days into shared rows, while a report
 * keeps a separate column per day and interval and maps each collection's slots onto them. Nothing
 * is kept between calls; the layout returned holds the whole result.
 */
#include "kt01/export/pdf/pdf_layout_calculator.h"

#include <algorithm>
#include <cmath>
#include <set>

#include <QLocale>

#include "kt01/export/timetable_item.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/objects/student_group.h"
#include "kt01/time/time_collection.h"

namespace kt {

namespace {

constexpr int kMinutesPerDay = 1440;

// A real in its shortest round-trip form with at least one decimal ("72.0").
QString realText(double value)
{
    // The shortest form drops a zero fraction, so 72.0 comes out as "72" and gets its ".0" back
    // below. Exponent forms, infinities and NaN stay as they are, since a suffix would garble
    // them.
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && std::isfinite(value))
        text += QStringLiteral(".0");
    return text;
}

QString clockText(int minutes)
{
    // The remainder of a negative number is negative in C++, hence the second step: -30 gives -30,
    // then 1410, shown as 23:30. A time past midnight wraps too: 1470 gives 30, shown as 00:30.
    const int inDay = ((minutes % kMinutesPerDay) + kMinutesPerDay) % kMinutesPerDay;
    return QStringLiteral("%1:%2").arg(inDay / 60, 2, 10, QLatin1Char('0')).arg(inDay % 60, 2, 10, QLatin1Char('0'));
}

// A distinct slot interval: start ascending, then the longer first.
struct Interval {
    int start = 0;
    int duration = 0;

    // At equal starts the larger duration sorts first: 480 for 100 minutes comes before 480 for
    // 50. Two intervals tie only when both values match, which agrees with the equality below.
    bool operator<(const Interval& other) const
    {
        return start != other.start ? start < other.start : duration > other.duration;
    }
    bool operator==(const Interval&) const = default;
};

// The distinct intervals of one day over the collections, sorted; the first of equal ones wins.
std::vector<Interval> dayIntervals(const std::vector<const TimeCollection*>& collections, int day)
{
    std::vector<Interval> intervals;
    for (const TimeCollection* collection : collections) {
        for (const KTInterval* slot : collection->getTimeSlotsForDay(day)) {
            const Interval interval{slot->getStartMinutes(), slot->getDurationMinutes()};
            // Sorting alone would leave repeats, so an interval is taken only once however many
            // collections share it. Overlapping intervals that differ in start or length all stay.
            if (std::find(intervals.begin(), intervals.end(), interval) == intervals.end())
                intervals.push_back(interval);
        }
    }
    std::stable_sort(intervals.begin(), intervals.end());
    return intervals;
}

void addOnce(std::vector<const TimeCollection*>& collections, const TimeCollection* collection)
{
    if (!collection)
        return;
    // Identity is the id, not the address: two objects with the same id count as one, and the one
    // met first stays.
    const bool known = std::any_of(
        collections.begin(), collections.end(), [&](const auto* listed) { return listed->id == collection->id; });
    if (!known)
        collections.push_back(collection);
}

std::vector<const KTObject*> reportItems(const School& school, bool teachers)
{
    std::vector<const KTObject*> items;
    if (teachers) {
        for (const Professor* professor : school.professors())
            items.push_back(professor);
    } else {
        for (const StudentGroup* group : school.studentGroups())
            items.push_back(group);
    }
    return items;
}

std::vector<const TimeCollection*> reportCollections(const School& school, bool teachers, const ItemSessions* sessions)
{
    std::vector<const TimeCollection*> collections;
    for (const KTObject* item : reportItems(school, teachers)) {
        for (const TimeCollection* collection : PDFLayoutCalculator::timeCollectionsForItem(*item, sessions))
            addOnce(collections, collection);
    }
    // The school's own collection stands in only when no item brings one. A null one is ignored by
    // addOnce, so the list can still be empty and the next check raises.
    if (collections.empty())
        addOnce(collections, school.getTimeCollection());
    if (collections.empty())
        throw PDFLayoutError(QStringLiteral("School has no time collection"));
    PDFLayoutCalculator::sortCollectionsForReport(collections);
    return collections;
}

// The report's column axis: every distinct interval of every day, day by day, and where each slot
// of each collection lands on it.
void buildUnionColumns(
    const std::vector<const TimeCollection*>& collections, SchoolReportLayout& layout, const PdfStrings& labels)
{
    // The axis runs as far as the collection with the most days: one of 5 days and one of 6 give
    // 6.
    int dayCount = 0;
    for (const TimeCollection* collection : collections)
        dayCount = std::max(dayCount, collection->getDays());
    for (int day = 0; day < dayCount; ++day) {
        // Made anew for each day, so the key can leave the day out; the same interval on two days
        // gets two columns.
        QHash<QString, int> columnOfInterval;
        for (const Interval& interval : dayIntervals(collections, day)) {
            // The size is read before the push below, so it is the index of the column about to be
            // added. Swapping the two statements would shift every slot one column to the right.
            columnOfInterval.insert(QStringLiteral("%1|%2").arg(interval.start).arg(interval.duration),
                static_cast<int>(layout.timeColumns.size()));
            layout.timeColumns.push_back(
                {day, labels.dayName(day) + QLatin1Char('\n') + pdfTimeRangeLabel(interval.start, interval.duration),
                    interval.start, interval.duration});
        }
        // A second pass, because the day's columns must be complete first. If collection 1 has 480
        // for 60 minutes and collection 2 has 480 for 120 on day 0, the longer becomes column 0,
        // so "1|0|0" maps to 1 and "2|0|0" to 0.
        for (const TimeCollection* collection : collections) {
            const std::vector<const KTInterval*> slots = collection->getTimeSlotsForDay(day);
            for (int slot = 0; slot < static_cast<int>(slots.size()); ++slot) {
                const KTInterval& interval = *slots[static_cast<std::size_t>(slot)];
                const QString key =
                    QStringLiteral("%1|%2").arg(interval.getStartMinutes()).arg(interval.getDurationMinutes());
                // The lookup finds its key because the columns were built from these same
                // collections; a missing key would silently yield column 0.
                layout.slotToColumn.insert(
                    SchoolReportLayout::slotKey(collection->id, day, slot), columnOfInterval.value(key));
            }
        }
    }
}

}  // namespace

QString pdfTimeRangeLabel(int startMinute, int durationMinutes)
{
    return clockText(startMinute) + QLatin1Char('-') + clockText(startMinute + durationMinutes);
}

bool TimeSlotInfo::matchesSlot(int day, int slot, const TimeCollection& collection) const
{
    // The day is tested before the slot because the slot count is asked for that day; the interval
    // is fetched only once both are in range.
    if (day < 0 || day >= collection.getDays() || slot < 0 || slot >= collection.getNumSlots(day))
        return false;
    const KTInterval& interval = collection.getInterval(day, slot);
    return interval.getStartMinutes() == startMinute && interval.getDurationMinutes() == durationMinutes;
}

void IndividualTimetableLayout::addExtensiveMultiSession(const Session& session)
{
    // Sessions are compared by address and kept as plain pointers, so they must outlive the
    // layout.
    if (std::find(m_extensiveMultiSessions.begin(), m_extensiveMultiSessions.end(), &session)
        == m_extensiveMultiSessions.end())
        m_extensiveMultiSessions.push_back(&session);
}

QString SchoolReportLayout::slotKey(qint64 collectionId, int day, int slot)
{
    // The separators keep keys apart that would otherwise run together, such as 1, 12, 3 and 11,
    // 2, 3.
    return QStringLiteral("%1|%2|%3").arg(collectionId).arg(day).arg(slot);
}

PageFormat PDFLayoutCalculator::getPageFormat(PageSize size, PageOrientation orientation)
{
    constexpr double kPointsPerMm = 72.0 / 25.4;
    // The ISO sizes keep 2 cm of paper around the content, the large A0 too: printers cut the
    // edge of every sheet.
    constexpr double kIsoMargin = 20 * kPointsPerMm;
    PageFormat format;
    switch (size) {
    case PageSize::a0:
        format = {841 * kPointsPerMm, 1189 * kPointsPerMm, kIsoMargin, kIsoMargin, kIsoMargin, kIsoMargin};
        break;
    case PageSize::a4:
        format = {210 * kPointsPerMm, 297 * kPointsPerMm, kIsoMargin, kIsoMargin, kIsoMargin, kIsoMargin};
        break;
    case PageSize::letter:
        format = {612, 792, 72, 72, 72, 72};
        break;
    }
    return orientation == PageOrientation::landscape ? format.landscape() : format.portrait();
}

double PDFLayoutCalculator::calculateAvailableWidth(const PageFormat& format)
{
    const double available = format.width - kSideMargin - kSideMargin;
    // Exactly zero counts as too small as well, so callers can rely on a positive result.
    if (available <= 0) {
        throw PDFLayoutError(QStringLiteral("Page width too small for margins: width=") + realText(format.width)
            + QStringLiteral(", margins=") + realText(2 * kSideMargin));
    }
    return available;
}

double PDFLayoutCalculator::calculateAvailableHeight(const PageFormat& format, double headerHeight, double footerHeight)
{
    // An A4 portrait page is about 841.89 points high; less 72 for the margins and 90 for a
    // timetable's header and footer, about 679.89 remain.
    const double available = format.height - kSideMargin - kSideMargin - headerHeight - footerHeight;
    if (available <= 0) {
        throw PDFLayoutError(QStringLiteral("Page height too small for margins and header/footer: height=")
            + realText(format.height) + QStringLiteral(", margins=") + realText(2 * kSideMargin)
            + QStringLiteral(", header/footer=") + realText(headerHeight + footerHeight));
    }
    return available;
}

double PDFLayoutCalculator::calculateRowHeight(int rowCount, double available)
{
    return rowCount <= 0 ? 0 : available / rowCount;
}

double PDFLayoutCalculator::fittingRowHeight(int rowCount, double available)
{
    // The finite test is needed besides the comparison, since NaN would pass "available <= 0" as
    // false.
    if (rowCount <= 0 || !std::isfinite(available) || available <= 0)
        return 0;
    // With 501 points and 10 rows each row gets 50, leaving one point spare. At one point or less
    // nothing would remain, so the plain quotient is used.
    const double kept = (available - 1) / rowCount;
    return kept > 0 ? kept : available / rowCount;
}

std::vector<const TimeCollection*> PDFLayoutCalculator::timeCollectionsForItem(
    const KTObject& item, const ItemSessions* sessions)
{
    std::vector<const TimeCollection*> collections;
    for (const Session* session : sessions ? sessions->of(item) : itemSessions(item)) {
        if (session)
            addOnce(collections, session->getTimeCollection());
    }
    // Reached when there are no sessions or none has a collection. The result may still be empty:
    // a timetable then raises, a report turns to the school's collection.
    if (collections.empty())
        addOnce(collections, itemTimeCollection(item));
    return collections;
}

void PDFLayoutCalculator::sortCollectionsForTimetable(std::vector<const TimeCollection*>& collections)
{
    std::stable_sort(collections.begin(), collections.end(),
        [](const auto* a, const auto* b) { return QString::number(a->id) < QString::number(b->id); });
}

void PDFLayoutCalculator::sortCollectionsForReport(std::vector<const TimeCollection*>& collections)
{
    std::stable_sort(
        collections.begin(), collections.end(), [](const auto* a, const auto* b) { return a->id < b->id; });
}

std::vector<int> PDFLayoutCalculator::workingDays(const std::vector<const TimeCollection*>& collections)
{
    // The set both merges days shared by several collections and returns them in ascending order.
    std::set<int> days;
    for (const TimeCollection* collection : collections) {
        for (int day = 0; day < collection->getDays(); ++day) {
            if (collection->getNumSlots(day) > 0)
                days.insert(day);
        }
    }
    return {days.begin(), days.end()};
}

std::vector<TimeSlotInfo> PDFLayoutCalculator::uniqueTimeSlots(
    const std::vector<const TimeCollection*>& collections, const std::vector<int>& days)
{
    std::vector<Interval> intervals;
    for (const TimeCollection* collection : collections) {
        for (const int day : days) {
            for (const Interval& interval : dayIntervals({collection}, day)) {
                if (std::find(intervals.begin(), intervals.end(), interval) == intervals.end())
                    intervals.push_back(interval);
            }
        }
    }
    // The intervals were gathered collection by collection and day by day, so the joined list
    // needs its own sort. A row belongs to no single day: 08:00-08:50 on two days is one row.
    std::stable_sort(intervals.begin(), intervals.end());
    std::vector<TimeSlotInfo> rows;
    for (const Interval& interval : intervals)
        rows.push_back({interval.start, interval.duration, pdfTimeRangeLabel(interval.start, interval.duration)});
    return rows;
}

IndividualTimetableLayout PDFLayoutCalculator::calculateIndividualTimetableLayout(
    const KTObject& item, PageSize size, PageOrientation orientation, const ItemSessions* sessions)
{
    IndividualTimetableLayout layout;
    layout.pageFormat = getPageFormat(size, orientation);
    // Called only for its check: it raises when the page is too narrow, and the width itself is
    // not kept.
    calculateAvailableWidth(layout.pageFormat);
    const double available =
        calculateAvailableHeight(layout.pageFormat, kTimetableHeaderHeight, kTimetableFooterHeight);
    std::vector<const TimeCollection*> collections = timeCollectionsForItem(item, sessions);
    if (collections.empty())
        throw PDFLayoutError(QStringLiteral("Item has no time collection"));
    sortCollectionsForTimetable(collections);
    layout.days = workingDays(collections);
    if (layout.days.empty())
        throw PDFLayoutError(QStringLiteral("Time collection has no working days"));
    layout.timeSlots = uniqueTimeSlots(collections, layout.days);
    // One more row for the grid's header row.
    layout.rowHeight = available / static_cast<double>(layout.timeSlots.size() + 1);
    return layout;
}

SchoolReportLayout PDFLayoutCalculator::calculateSchoolReportLayout(const School& school, PageSize size,
    PageOrientation orientation, bool teachers, const ItemSessions* sessions, const PdfStrings& labels)
{
    SchoolReportLayout layout;
    layout.pageFormat = getPageFormat(size, orientation);
    calculateAvailableWidth(layout.pageFormat);
    const double available = calculateAvailableHeight(layout.pageFormat);
    buildUnionColumns(reportCollections(school, teachers, sessions), layout, labels);
    // One row more than there are items, so the count is at least 1 even for a school without any,
    // and the height is never the 0 given for no rows.
    const int rows = static_cast<int>(reportItems(school, teachers).size()) + 1;
    layout.rowHeight = calculateRowHeight(rows, available);
    // Looked up apart from the columns: this collection need not be among those the items use.
    if (const TimeCollection* master = school.getTimeCollection())
        layout.masterTimeCollectionId = QString::number(master->id);
    return layout;
}

}  // namespace kt
