// The sheet of one exported item (student group, teacher, room or meeting) in the spreadsheet
// export: the item's name as a title, then an ordinary week with a column per day and a row per
// distinct time interval of the item's time grids, each session a cell merged over the rows it
// covers. The title and day headers are frozen, and the sheet prints on the paper the strings
// name. Built from the same
// extracted timetable as the item's web timetable. The export service owns the workbook; the
// builder fills one empty sheet of it.
//
// Merged ranges never overlap, since spreadsheet programs reject or repair such files: a session
// that starts in a cell already taken (by a session starting there or one covering it) joins that
// cell, which keeps the first session's style and gains the new lines; a merge stops before the
// next cell where a session starts.
#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "kt01/export/export_json_models.h"
#include "kt01/export/export_models.h"

namespace kt {

struct ExcelStrings;
class XlsxSheet;

// Where the sessions of an item sheet go: its time rows, sorted by start, the longer first.
class ItemSheetRows {
public:
    // The distinct (start, duration) slots of the grids, the first of each kept.
    explicit ItemSheetRows(const std::vector<TimeCollectionData>& timeGrids);

    const std::vector<TimeSlotData>& timeRows() const { return m_timeRows; }
    // The time row the session starts in (same start and slot length, else same start), else its
    // time slot index; may lie outside the grid.
    int rowOf(const SessionData& session) const;
    // The rows the session covers from `row` on: that row plus each following time row that lies
    // within the session's minutes; its duration (at least 1) when its minutes are unknown or the
    // row is not a time row.
    int spanOf(const SessionData& session, int row) const;
    // The time rows, followed by numbered rows down to the lowest session; at least 1.
    int gridRowCount(const std::vector<SessionData>& sessions) const;

private:
    std::vector<TimeSlotData> m_timeRows;
};

void buildIndividualSheet(XlsxSheet& sheet, const TimetableData& timetable,
    const std::vector<TimeCollectionData>& timeGrids, const ExcelStrings& strings);

// The lines of a session cell: lecture, then groups, teachers and rooms, leaving out empty lines
// and repeats. The extracted texts already leave out the item itself (a teacher's own name on her
// sheet), so co-teachers and a whole course sharing the lesson still show.
QString _composeCell(const SessionData& session);

}  // namespace kt
