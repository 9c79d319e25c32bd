/*
 * Lays out a sheet with a row per item and a column per distinct time interval of a day.
 * PosterAxis gathers the time grids and the times in use, and buildAxis turns them into columns
 * and a map from grid slot to column. PosterData then reads the items row by row against that
 * axis, and write puts out the rows read so far, so the readRow calls have to come first. Axis
 * columns count from 0, sheet columns one higher, because the first holds the labels. PosterData
 * keeps a pointer to the ItemSessions, which must outlive it.
 */
#include "kt01/export/excel/poster_sheet_builder.h"

#include <algorithm>
#include <map>
#include <optional>

#include "kt01/export/excel/excel_format_utils.h"
#include "kt01/export/excel/excel_strings.h"
#include "kt01/export/excel/sheet_styles.h"
#include "kt01/export/extractors/session_extractor.h"
#include "kt01/export/lesson_texts.h"
#include "kt01/export/timetable_item.h"
#include "kt01/objects/sessions/multi_session.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/time/time_collection.h"
#include "kt01/utils/kt_color.h"

namespace kt {

namespace {

constexpr double kLabelColumnWidth = 26;
// Also the width writeItemRow wraps at: one column holds int(12 * 11 / (9 * 1.1)) = 13 characters,
// two merged ones 26.
constexpr double kTimeColumnWidth = 12;
constexpr double kSessionFontSize = 9;
// Taken when a session's background is missing or not readable as a colour.
constexpr const char* kDefaultBackground = "E3F2FD";

QString intervalKey(int start, int duration)
{
    // Holds no grid id, so slots of different grids with the same times get the same key
    // ("480|45") and share a column.
    return QStringLiteral("%1|%2").arg(start).arg(duration);
}

QString slotKey(const QString& gridId, int day, int slot)
{
    // Holds the grid id, unlike intervalKey, because the same day and slot number can mean
    // different times in different grids.
    return QStringLiteral("%1|%2|%3").arg(gridId, QString::number(day), QString::number(slot));
}

const TimeCollection* timeCollectionOf(const KTObject& object)
{
    return object.getTimeCollection();
}

// The id of the session's time grid as text; none without one.
std::optional<QString> _sessionTcId(const Session& session)
{
    const TimeCollection* grid = timeCollectionOf(session);
    return grid ? std::optional<QString>(QString::number(grid->id)) : std::nullopt;
}

int _sessionLength(const Session& session)
{
    // A length of 0 still counts as the slot the session starts in.
    return std::max(1, session.getLength());
}

bool hasSlot(const TimeCollection& grid, int day, int slot)
{
    // The day is tested first, so getNumSlots is asked only about days the grid has. buildAxis
    // also uses this as its loop condition.
    return day >= 0 && day < grid.getDays() && slot >= 0 && slot < grid.getNumSlots(day);
}

void addOnce(std::vector<const TimeCollection*>& grids, const TimeCollection* grid)
{
    // Grids are the same when their ids are, even as different objects; a null grid is passed
    // over.
    if (grid && std::none_of(grids.begin(), grids.end(), [&](const auto* known) { return known->id == grid->id; }))
        grids.push_back(grid);
}

// The columns a session covers from the one it starts in: the axis cells within its time range,
// or, when its times cannot be worked out, its following slots that land on the next columns.
int sessionSpan(const Session& session, const QString& gridId, int column, const PosterAxis& axis)
{
    if (const std::optional<TimeRange> range = sessionTimeRange(session))
        return axisSpan(axis.axisCells(), column, range);
    // The following slots must land on adjacent columns. Starting in column 4 with length 3, slots
    // in columns 5 and 7 give span 2, since column 6 belongs to another interval.
    int span = 1;
    for (int k = 1; k < _sessionLength(session); ++k) {
        if (axis.columnOf(gridId, session.getDay(), session.getHour() + k) != column + k)
            break;
        ++span;
    }
    return span;
}

std::map<int, PosterCell> rowCells(const KTObject& item, const PosterAxis& axis, const ItemSessions& sessions,
    const ExcelStrings& strings, bool teacherPoster)
{
    std::map<int, PosterCell> cells;
    for (const Session* session : _placedSessions(item, sessions)) {
        const std::optional<QString> gridId = _sessionTcId(*session);
        // Without a grid, or with a slot that has no column, the session cannot be placed and is
        // left out of the row.
        const int column = gridId ? axis.columnOf(*gridId, session->getDay(), session->getHour()) : -1;
        if (column < 0)
            continue;
        const int span = sessionSpan(*session, *gridId, column, axis);
        const QString text = _cellText(*session, sessions.textsOf(*session), &item, teacherPoster, strings);
        // Cells are keyed by their first column. When it is taken, the earlier session's colours
        // stay, and the later one adds its text and may lengthen the span.
        auto [found, added] =
            cells.try_emplace(column, PosterCell{text, _cellColors(sessions.colorsOf(*session)), span});
        if (added)
            continue;
        PosterCell& cell = found->second;
        if (!text.isEmpty() && !cell.text.contains(text))
            cell.text = cell.text.isEmpty() ? text : cell.text + QLatin1Char('\n') + text;
        cell.span = std::max(cell.span, span);
    }
    return cells;
}

void writeItemRow(
    XlsxSheet& sheet, int row, const QString& label, const std::map<int, PosterCell>& cells, int columnCount)
{
    sheet.setCell(row, 0, label, sheet_styles::posterRowLabel());
    // The label's line sets the least height; the tallest cell can raise it.
    double height = rowHeightForLines(1, sheet_styles::posterRowLabel().fontSize);
    const int empty = sheet.styleIndex(sheet_styles::emptyCell());
    for (int column = 0; column < columnCount; ++column)
        sheet.setCell(row, column + 1, QString(), empty);
    for (auto it = cells.begin(); it != cells.end(); ++it) {
        const auto& [column, cell] = *it;
        const auto next = std::next(it);
        // Spans may reach over a cell that starts further right, so they are cut before it: a cell
        // in column 3 with span 4 and a next one in column 5 has room for 2. This keeps the merges
        // of a row from overlapping.
        const int room = (next == cells.end() ? columnCount : next->first) - column;
        const int span = std::clamp(cell.span, 1, room);
        // The text wraps over the merged width, so a longer session needs fewer lines.
        const int lines = wrappedLineCount(cell.text, span * kTimeColumnWidth, kSessionFontSize);
        height = std::max(height, rowHeightForLines(lines, kSessionFontSize));
        XlsxStyle style = sheet_styles::session(kSessionFontSize);
        style.fillColor = cell.colors.background;
        style.fontColor = cell.colors.font;
        sheet.setCell(row, column + 1, cell.text, style);
        for (int covered = 1; covered < span; ++covered)
            sheet.setCell(row, column + 1 + covered, QString(), style);
        // The last sheet column is column + 1 + span - 1, hence column + span.
        if (span > 1)
            sheet.merge(row, column + 1, row, column + span);
    }
    sheet.setRowHeight(row, height);
}

void writeHeader(XlsxSheet& sheet, const PosterAxis& axis, const QString& cornerTitle, const ExcelStrings& strings)
{
    sheet.setCell(0, 0, cornerTitle, sheet_styles::header());
    sheet.setCell(1, 0, QString(), sheet_styles::header());
    // The corner cell spans both header rows, the days above and the times below.
    sheet.merge(0, 0, 1, 0);
    sheet.setColWidth(0, kLabelColumnWidth);
    for (const PosterAxis::DayGroup& group : axis.dayGroups()) {
        sheet.setCell(0, group.firstColumn + 1, strings.dayName(group.day), sheet_styles::posterDayHeader());
        for (int column = group.firstColumn + 1; column <= group.lastColumn; ++column)
            sheet.setCell(0, column + 1, QString(), sheet_styles::posterDayHeader());
        // A day with a single column is left unmerged, as there is nothing to join.
        if (group.lastColumn > group.firstColumn)
            sheet.merge(0, group.firstColumn + 1, 0, group.lastColumn + 1);
    }
    for (std::size_t column = 0; column < axis.columns().size(); ++column) {
        const int sheetColumn = static_cast<int>(column) + 1;
        sheet.setCell(1, sheetColumn, axis.columns()[column].label, sheet_styles::posterTimeLabel());
        sheet.setColWidth(sheetColumn, kTimeColumnWidth);
    }
}

}  // namespace

// Collects the grids and the used times but makes no columns; buildAxis has to run before columnOf
// can find any. The grids come from the sessions as well as the items, so a session on another
// grid than its item's still gets a column.
PosterAxis::PosterAxis(const std::vector<const KTObject*>& items, const ItemSessions& sessions)
    : m_grids(_collectTimeCollections(items, sessions))
{
    for (const TimeCollection* grid : m_grids)
        m_dayCount = std::max(m_dayCount, grid->getDays());
    for (const KTObject* item : items) {
        for (const Session* session : _placedSessions(*item, sessions)) {
            const TimeCollection* grid = timeCollectionOf(*session);
            const int day = session->getDay();
            // A session whose slot lies outside its grid marks no time as used, and getInterval is
            // not asked for a slot that does not exist.
            if (!grid || !hasSlot(*grid, day, session->getHour()))
                continue;
            const KTInterval& interval = grid->getInterval(day, session->getHour());
            m_usedKeys[day].insert(intervalKey(interval.getStartMinutes(), interval.getDurationMinutes()));
            // The key above covers just the starting slot; the range lets isUsed keep the further
            // slots of a long session too.
            if (const std::optional<TimeRange> range = sessionTimeRange(*session))
                m_usedRanges[day].push_back(*range);
        }
    }
}

bool PosterAxis::isUsed(int day, int start, int duration) const
{
    if (m_usedKeys.value(day).contains(intervalKey(start, duration)))
        return true;
    // A slot also counts when it lies wholly within a session's range: 480 to 570 takes in the
    // 45-minute slots at 480 and 525, but not one at 540, which ends at 585.
    const auto ranges = m_usedRanges.constFind(day);
    return ranges != m_usedRanges.constEnd()
        && std::any_of(ranges->begin(), ranges->end(),
            [&](const TimeRange& range) { return start >= range.start && start + duration <= range.end; });
}

void PosterAxis::buildAxis(bool onlyUsedTimes)
{
    // Cleared first, because PosterData may build the axis a second time with other columns.
    m_columns.clear();
    m_dayGroups.clear();
    m_axisCells.clear();
    m_slotColumns.clear();
    for (int day = 0; day < m_dayCount; ++day) {
        std::vector<Column> kept;
        QSet<QString> keys;
        for (const TimeCollection* grid : m_grids) {
            for (int slot = 0; hasSlot(*grid, day, slot); ++slot) {
                const KTInterval& interval = grid->getInterval(day, slot);
                const int start = interval.getStartMinutes();
                const int duration = interval.getDurationMinutes();
                // The first slot with given times makes the column; equal ones, from this grid or
                // another, are skipped here and mapped to it further down.
                if ((onlyUsedTimes && !isUsed(day, start, duration)) || keys.contains(intervalKey(start, duration)))
                    continue;
                keys.insert(intervalKey(start, duration));
                kept.push_back({day, timeRangeLabel(interval.getStart().toString(), interval.getEnd().toString()),
                    start, duration});
            }
        }
        // A day without columns gets no day group either, so its header is left out.
        if (kept.empty())
            continue;
        // Sorting has to come before the column numbers are given out. Since no two entries share
        // start and duration, the order is fully determined.
        std::stable_sort(kept.begin(), kept.end(), [](const Column& a, const Column& b) {
            return a.start != b.start ? a.start < b.start : a.duration > b.duration;
        });
        const int first = static_cast<int>(m_columns.size());
        QHash<QString, int> columnOfKey;
        for (const Column& column : kept) {
            columnOfKey.insert(intervalKey(column.start, column.duration), static_cast<int>(m_columns.size()));
            m_columns.push_back(column);
            m_axisCells.push_back({day, column.start, column.start + column.duration});
        }
        // lastColumn is inclusive: three columns from 5 on give 5 and 7.
        m_dayGroups.push_back({first, static_cast<int>(m_columns.size()) - 1, day});
        // A second pass over the slots is needed, as their columns are known only after sorting.
        // Slots left off the axis get no entry, and columnOf then returns -1.
        for (const TimeCollection* grid : m_grids) {
            for (int slot = 0; hasSlot(*grid, day, slot); ++slot) {
                const KTInterval& interval = grid->getInterval(day, slot);
                const auto found =
                    columnOfKey.constFind(intervalKey(interval.getStartMinutes(), interval.getDurationMinutes()));
                if (found != columnOfKey.constEnd())
                    m_slotColumns.insert(slotKey(QString::number(grid->id), day, slot), *found);
            }
        }
    }
}

int PosterAxis::columnOf(const QString& gridId, int day, int slot) const
{
    return m_slotColumns.value(slotKey(gridId, day, slot), -1);
}

// m_axis is built from m_items, as items has been moved from by then, so m_items must stay
// declared before m_axis.
PosterData::PosterData(std::vector<const KTObject*> items, PosterRowLabel rowLabel, const ExcelStrings& strings,
    bool teacherPoster, const ItemSessions& sessions)
    : m_items(std::move(items))
    , m_rowLabel(std::move(rowLabel))
    , m_strings(strings)
    , m_teacherPoster(teacherPoster)
    , m_sessions(&sessions)
    , m_axis(m_items, sessions)
{
    // The first try keeps the times in use; when there are none, as with items without placed
    // sessions, the full grids give the columns instead.
    m_axis.buildAxis(true);
    if (m_axis.columns().empty())
        m_axis.buildAxis(false);
}

bool PosterData::readRow()
{
    // The number of rows read doubles as the index of the next item, so rows keep the items' order
    // and a call after the last one changes nothing.
    if (m_rows.size() == m_items.size())
        return false;
    const KTObject& item = *m_items[m_rows.size()];
    m_rows.push_back({m_rowLabel(item), rowCells(item, m_axis, *m_sessions, m_strings, m_teacherPoster)});
    return true;
}

void PosterData::write(XlsxSheet& sheet, const QString& cornerTitle) const
{
    writeHeader(sheet, m_axis, cornerTitle, m_strings);
    const int columnCount = static_cast<int>(m_axis.columns().size());
    // The two header rows come first, so item 0 lands in sheet row 2.
    for (std::size_t index = 0; index < m_rows.size(); ++index)
        writeItemRow(sheet, static_cast<int>(index) + 2, m_rows[index].label, m_rows[index].cells, columnCount);
    // The day and time headers stay in view, and the names beside them.
    sheet.freezePanes(2, 1);
    sheet.setPageSetup(sheet_styles::printedSheet(m_strings.paper));
}

void buildPosterSheet(XlsxSheet& sheet, const std::vector<const KTObject*>& items, const PosterRowLabel& rowLabel,
    const QString& cornerTitle, const ExcelStrings& strings, bool teacherPoster)
{
    // Declared before the poster, which points to it, so that it is destroyed after it. Without
    // items there is no school to take, and the sheet gets its headers but no rows.
    const ItemSessions sessions(items.empty() ? nullptr : itemSchool(*items.front()));
    PosterData poster(items, rowLabel, strings, teacherPoster, sessions);
    while (poster.readRow()) { }
    poster.write(sheet, cornerTitle);
}

std::vector<const TimeCollection*> _collectTimeCollections(
    const std::vector<const KTObject*>& items, const ItemSessions& sessions)
{
    std::vector<const TimeCollection*> grids;
    for (const KTObject* item : items) {
        addOnce(grids, timeCollectionOf(*item));
        for (const Session* session : _placedSessions(*item, sessions))
            addOnce(grids, timeCollectionOf(*session));
    }
    // Ordering by id makes the grid order independent of the order of the items.
    std::sort(grids.begin(), grids.end(), [](const auto* a, const auto* b) { return a->id < b->id; });
    return grids;
}

std::vector<const Session*> _placedSessions(const KTObject& item, const ItemSessions& sessions)
{
    std::vector<const Session*> placed;
    QSet<qint64> seen;
    for (const Session* session : sessions.of(item)) {
        // Null sessions, those without a day or hour, and repeats of an id are dropped. The order
        // stays that of sessions.of, which decides whose colours a shared cell shows.
        if (session && session->getDay() >= 0 && session->getHour() >= 0 && !seen.contains(session->id)) {
            seen.insert(session->id);
            placed.push_back(session);
        }
    }
    return placed;
}

QString _cellText(const Session& session, const LessonTexts& texts, const KTObject* item, bool teacherPoster,
    const ExcelStrings& strings)
{
    // On the student poster an ordinary session shows its subject alone, since its row already
    // names the group.
    QStringList lines{texts.subject};
    if (teacherPoster) {
        lines.append(texts.groupsFor(item));
    } else if (dynamic_cast<const MultiSession*>(&session)) {
        // A shared lesson says whom the row's group shares it with: the other groups, or the
        // whole course; the catalogue's word for a shared lesson when it names none.
        const QString groups = texts.groupsFor(item);
        lines.append(groups.isEmpty() ? strings.multiSessionLabel : groups);
    }
    // A null QString equals an empty one, so this removes empty lines of both kinds.
    lines.removeAll(QString());
    lines.removeDuplicates();
    return lines.join(QLatin1Char('\n'));
}

PosterColors _cellColors(const Session& session)
{
    return _cellColors(SessionExtractor().extractColors(session));
}

PosterColors _cellColors(const ColorData& colors)
{
    const QString background = normalizeHex(colors.backgroundColor).value_or(QString::fromLatin1(kDefaultBackground));
    // The font colour is worked out from the background; the session's own font colour is not used
    // here.
    return {background, _contrastFont(background)};
}

QString _contrastFont(const QString& background)
{
    const std::optional<QString> digits = normalizeHex(background);
    // Text that is not a colour gets black.
    if (!digits)
        return QStringLiteral("000000");
    // Reads two hexadecimal digits as one channel: "E3F2FD" gives 227, 242 and 253. normalizeHex
    // has checked the digits, so the conversion cannot fail.
    const auto channel = [&](int position) { return digits->mid(position, 2).toInt(nullptr, 16); };
    return KTColor::useDarkText({channel(0), channel(2), channel(4)}) ? QStringLiteral("000000")
                                                                      : QStringLiteral("FFFFFF");
}

}  // namespace kt
