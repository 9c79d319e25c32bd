/*
 * Writes one item's week into a sheet. The slots of the time grids become sorted rows, and
 * sessions are placed against those rows in one map per day column before their cells are written,
 * since a later session can still join or lengthen an earlier cell. Labels and empty cells go in
 * first, the session cells over them, and the row heights last, from the same maps. Row numbers
 * count from the first grid row until a cell is written, where kFirstGridRow is added.
 */
#include "kt01/export/excel/individual_sheet_builder.h"

#include <algorithm>
#include <map>
#include <set>

#include <QStringList>

#include "kt01/export/excel/excel_format_utils.h"
#include "kt01/export/excel/excel_strings.h"
#include "kt01/export/excel/sheet_styles.h"
#include "kt01/import_export/xlsx/xlsx_writer.h"

namespace kt {

namespace {

constexpr double kTimeColumnWidth = 14;
// Also the width setRowHeights wraps texts at: 22 * 11 / (10 * 1.1) gives about 22 characters a
// line, so row heights follow a change made here.
constexpr double kDayColumnWidth = 22;
constexpr double kSessionFontSize = 10;
constexpr double kTitleFontSize = 14;
// The sheet's rows: the item's name, the day headers, then the grid.
constexpr int kTitleRow = 0;
constexpr int kHeaderRow = 1;
constexpr int kFirstGridRow = 2;
// A row grows for at most this many lines of its cells: a longer text (a lesson of many groups)
// stays whole in its cell, but does not stretch the printed week over many pages.
constexpr int kMostLinesARowShows = 6;

// One cell of a day column: the rows from `row` to row + span - 1.
struct ItemCell {
    QString text;
    XlsxStyle style;
    int span = 1;
};

using DayColumn = std::map<int, ItemCell>;

XlsxStyle sessionStyle(const SessionData& session)
{
    // A colour that normalizeHex rejects leaves its field without a value, so unreadable colour
    // text does not reach the sheet.
    XlsxStyle style = sheet_styles::session(kSessionFontSize);
    style.fillColor = normalizeHex(session.backgroundColor);
    style.fontColor = normalizeHex(session.fontColor);
    return style;
}

std::vector<int> shownDays(const TimetableData& timetable, const std::vector<TimeCollectionData>& timeGrids)
{
    // The set keeps days sorted and distinct. A five-day grid and a session on day 6 give 0 to 4
    // and 6, so a day's position (here 5) can differ from its number.
    std::set<int> days;
    int dayCount = 0;
    for (const TimeCollectionData& grid : timeGrids)
        dayCount = std::max(dayCount, grid.numberOfDays);
    for (int day = 0; day < dayCount; ++day)
        days.insert(day);
    for (const SessionData& session : timetable.sessions) {
        if (session.dayOfWeek >= 0)
            days.insert(session.dayOfWeek);
    }
    // Without grids and placed sessions one day remains, so the sheet still has a day column.
    if (days.empty())
        days.insert(0);
    return {days.begin(), days.end()};
}

void joinText(QString& text, const QString& added)
{
    if (added.isEmpty() || text.contains(added))
        return;
    text = text.isEmpty() ? added : text + QLatin1Char('\n') + added;
}

// Adds the session at `row` over `span` rows; a session starting inside a cell joins that cell.
void place(DayColumn& column, int row, int span, const QString& text, const XlsxStyle& style)
{
    // upper_bound finds the first cell starting below this row, so the one before it is the
    // nearest that starts at or above it and may cover it.
    if (auto next = column.upper_bound(row); next != column.begin()) {
        auto& [start, cell] = *std::prev(next);
        if (start + cell.span > row) {
            joinText(cell.text, text);
            // The cell grows to the later of both ends: a cell at row 2 with span 2, joined at row
            // 3 by a session of span 3, gets max(2, 3 + 3 - 2) = 4 rows.
            cell.span = std::max(cell.span, row + span - start);
            return;
        }
    }
    // The row is free here, because a cell starting in it spans at least one row and would have
    // been joined above.
    column.emplace(row, ItemCell{text, style, span});
}

// How many rows each cell of the column covers: its span, cut before the next cell.
std::map<int, int> coveredRows(const DayColumn& column)
{
    // Stored spans may overlap, for instance when a session read later starts higher up. A cell at
    // row 1 with span 4 and a next cell at row 3 gives min(4, 3 - 1) = 2 rows, which keeps merges
    // apart.
    std::map<int, int> rows;
    for (auto it = column.begin(); it != column.end(); ++it) {
        const auto next = std::next(it);
        rows[it->first] = next == column.end() ? it->second.span : std::min(it->second.span, next->first - it->first);
    }
    return rows;
}

void writeColumn(XlsxSheet& sheet, int sheetColumn, const DayColumn& column)
{
    for (const auto& [row, limit] : coveredRows(column)) {
        const ItemCell& cell = column.at(row);
        sheet.setCell(row + kFirstGridRow, sheetColumn, cell.text, cell.style);
        // The covered cells carry the style as well, so that the fill and borders hold over the
        // whole merged range.
        for (int covered = row + 1; covered < row + limit; ++covered)
            sheet.setCell(covered + kFirstGridRow, sheetColumn, QString(), cell.style);
        if (limit > 1)
            sheet.merge(row + kFirstGridRow, sheetColumn, row + limit - 1 + kFirstGridRow, sheetColumn);
    }
}

// Every grid row as high as the lines of the cells over it need, up to kMostLinesARowShows: a
// cell over several rows shares its height among them.
void setRowHeights(XlsxSheet& sheet, int rowCount, const std::map<int, DayColumn>& columns)
{
    std::vector<double> heights(static_cast<std::size_t>(rowCount), rowHeightForLines(1, kSessionFontSize));
    for (const auto& [sheetColumn, column] : columns) {
        for (const auto& [row, limit] : coveredRows(column)) {
            // The limit grows with the rows covered, so a cell over two rows may show twelve
            // lines. Four lines over two rows need 4 * 10 * 1.3 + 3 = 55 points, which is 27.5 for
            // each row.
            const int lines = std::min(
                kMostLinesARowShows * limit, wrappedLineCount(column.at(row).text, kDayColumnWidth, kSessionFontSize));
            const double share = rowHeightForLines(lines, kSessionFontSize) / limit;
            for (int covered = row; covered < row + limit; ++covered)
                heights[static_cast<std::size_t>(covered)] =
                    std::max(heights[static_cast<std::size_t>(covered)], share);
        }
    }
    for (int row = 0; row < rowCount; ++row)
        sheet.setRowHeight(row + kFirstGridRow, heights[static_cast<std::size_t>(row)]);
}

// The item's name above the week, so that a printed sheet says whose it is. Its text runs on
// over the empty cells beside it.
void writeTitle(XlsxSheet& sheet, const QString& name)
{
    XlsxStyle style;
    style.bold = true;
    style.fontSize = kTitleFontSize;
    style.vertical = XlsxVAlign::center;
    sheet.setCell(kTitleRow, 0, name, style);
    sheet.setRowHeight(kTitleRow, rowHeightForLines(1, kTitleFontSize));
}

}  // namespace

ItemSheetRows::ItemSheetRows(const std::vector<TimeCollectionData>& timeGrids)
{
    // Start and duration together identify a row, so equal slots of several grids share one, while
    // 08:00 for 45 and for 90 minutes stay two.
    std::set<std::pair<int, int>> seen;
    for (const TimeCollectionData& grid : timeGrids) {
        for (const TimeSlotData& slot : grid.timeSlots) {
            if (seen.insert({slot.startMinutes, slot.durationMinutes}).second)
                m_timeRows.push_back(slot);
        }
    }
    // The longer slot comes first at equal starts so that spanOf, which looks only downwards, can
    // take in the shorter slots inside it.
    std::stable_sort(m_timeRows.begin(), m_timeRows.end(), [](const TimeSlotData& a, const TimeSlotData& b) {
        return a.startMinutes != b.startMinutes ? a.startMinutes < b.startMinutes
                                                : a.durationMinutes > b.durationMinutes;
    });
}

int ItemSheetRows::rowOf(const SessionData& session) const
{
    // Without a start time the slot index is taken as the row directly, unchecked;
    // buildIndividualSheet clamps it.
    if (!session.startMinutes)
        return session.timeSlot;
    const auto startsThere = [&](const TimeSlotData& row) { return row.startMinutes == *session.startMinutes; };
    const auto exact = std::find_if(m_timeRows.begin(), m_timeRows.end(), [&](const TimeSlotData& row) {
        return startsThere(row) && session.slotDurationMinutes == row.durationMinutes;
    });
    // The exact match goes first because two rows can share a start; the start alone then finds
    // the longest of them.
    const auto found =
        exact != m_timeRows.end() ? exact : std::find_if(m_timeRows.begin(), m_timeRows.end(), startsThere);
    return found != m_timeRows.end() ? static_cast<int>(found - m_timeRows.begin()) : session.timeSlot;
}

int ItemSheetRows::spanOf(const SessionData& session, int row) const
{
    const int count = static_cast<int>(m_timeRows.size());
    if (!session.startMinutes || !session.durationMinutes || row < 0 || row >= count)
        return std::max(1, session.duration);
    const int start = *session.startMinutes;
    const int end = start + *session.durationMinutes;
    int span = 1;
    // A session from 480 to 570 in rows 480, 525 and 570 of 45 minutes takes the second, which
    // ends at 570, and stops at the third. The start test matters when rowOf fell back to a slot
    // index and the row begins before the session.
    for (int next = row + 1; next < count; ++next) {
        const TimeSlotData& slot = m_timeRows[static_cast<std::size_t>(next)];
        if (slot.startMinutes < start || slot.startMinutes + slot.durationMinutes > end)
            break;
        ++span;
    }
    return span;
}

int ItemSheetRows::gridRowCount(const std::vector<SessionData>& sessions) const
{
    int count = static_cast<int>(m_timeRows.size());
    for (const SessionData& session : sessions) {
        const int row = rowOf(session);
        count = std::max(count, row + spanOf(session, row));
    }
    // At least one row keeps the upper bound rowCount - 1 of the later clamps from falling below
    // 0.
    return std::max(count, 1);
}

void buildIndividualSheet(XlsxSheet& sheet, const TimetableData& timetable,
    const std::vector<TimeCollectionData>& timeGrids, const ExcelStrings& strings)
{
    const ItemSheetRows rows(timeGrids);
    const int rowCount = rows.gridRowCount(timetable.sessions);
    const std::vector<int> days = shownDays(timetable, timeGrids);

    writeTitle(sheet, timetable.name);
    sheet.setCell(kHeaderRow, 0, strings.timeColumnHeader, sheet_styles::header());
    sheet.setColWidth(0, kTimeColumnWidth);
    for (std::size_t index = 0; index < days.size(); ++index) {
        const int column = static_cast<int>(index) + 1;
        sheet.setCell(kHeaderRow, column, strings.dayName(days[index]), sheet_styles::header());
        sheet.setColWidth(column, kDayColumnWidth);
    }
    const int timeRowCount = static_cast<int>(rows.timeRows().size());
    const int labelStyle = sheet.styleIndex(sheet_styles::itemRowLabel());
    const int emptyStyle = sheet.styleIndex(sheet_styles::emptyCell());
    for (int row = 0; row < rowCount; ++row) {
        // Rows below the time rows belong to sessions without a matching time and show their
        // number counted from 1.
        const QString label = row < timeRowCount
            ? timeRangeLabel(rows.timeRows()[static_cast<std::size_t>(row)].startTime,
                rows.timeRows()[static_cast<std::size_t>(row)].endTime)
            : QString::number(row + 1);
        sheet.setCell(row + kFirstGridRow, 0, label, labelStyle);
        for (std::size_t index = 0; index < days.size(); ++index)
            sheet.setCell(row + kFirstGridRow, static_cast<int>(index) + 1, QString(), emptyStyle);
    }

    std::map<int, DayColumn> columns;
    for (const SessionData& session : timetable.sessions) {
        const auto day = std::find(days.begin(), days.end(), session.dayOfWeek);
        if (session.dayOfWeek < 0 || day == days.end())
            continue;
        // gridRowCount has already made room for the sessions, so this mainly lifts a negative
        // slot index to row 0. The span is worked out again from the clamped row and cut at the
        // last one, which also keeps setRowHeights inside its vector.
        const int row = std::clamp(rows.rowOf(session), 0, rowCount - 1);
        const int last = std::clamp(row + rows.spanOf(session, row) - 1, row, rowCount - 1);
        place(columns[static_cast<int>(day - days.begin()) + 1], row, last - row + 1, _composeCell(session),
            sessionStyle(session));
    }
    for (const auto& [column, cells] : columns)
        writeColumn(sheet, column, cells);
    setRowHeights(sheet, rowCount, columns);
    // The title and the day headers stay in view, and the times beside them.
    sheet.freezePanes(kFirstGridRow, 1);
    sheet.setPageSetup(sheet_styles::printedSheet(strings.paper));
}

QString _composeCell(const SessionData& session)
{
    QStringList lines;
    for (const std::optional<QString>& text :
        {session.lectureName, session.studentGroupName, session.professorName, session.roomName}) {
        // Lines are compared whole after trimming, and the first occurrence keeps its place.
        const QString line = text ? text->trimmed() : QString();
        if (!line.isEmpty() && !lines.contains(line))
            lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace kt
