// A poster of the spreadsheet export: the whole school on one sheet, one row per student group
// (or per teacher) and one column per distinct time interval of each day over all time grids in
// use, every placed session a coloured cell merged across the columns it covers. Unlike the item
// sheets it reads the model directly. The export service builds two, for the student groups and
// for the teachers, each into an empty sheet of its workbook.
//
// Columns: only the intervals in use. An interval is used when a shown session starts in it, or
// when it lies inside the time range of a placed session of that day, so a double period spans
// all its columns. When nothing is placed, every interval of every grid is a column. Intervals of
// different grids with the same start and length share one column.
//
// Merged ranges never overlap: sessions of one row starting in the same column make one cell
// (the first session's colours, the texts joined without repeats), and a cell's span is cut
// before the next cell of its row.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include <QHash>
#include <QString>

#include "kt01/export/excel/excel_strings.h"
#include "kt01/export/session_time_span.h"

namespace kt {

struct ColorData;
class ItemSessions;
class KTObject;
class LessonTexts;
class Session;
class TimeCollection;
class XlsxSheet;

using PosterRowLabel = std::function<QString(const KTObject& item)>;

// Reads the poster of the items from the model and writes it into the empty sheet.
void buildPosterSheet(XlsxSheet& sheet, const std::vector<const KTObject*>& items, const PosterRowLabel& rowLabel,
    const QString& cornerTitle, const ExcelStrings& strings, bool teacherPoster);

// The time axis of a poster: its columns day by day, and where each slot of each grid lands.
class PosterAxis {
public:
    struct Column {
        int day = 0;
        QString label;
        int start = 0;
        int duration = 0;
    };
    struct DayGroup {
        int firstColumn = 0;
        int lastColumn = 0;
        int day = 0;
    };

    // The items' time grids and what their placed sessions use of them.
    PosterAxis(const std::vector<const KTObject*>& items, const ItemSessions& sessions);

    // Rebuilds the columns, the day groups and the slot map from the used intervals only, or from
    // every interval of every grid.
    void buildAxis(bool onlyUsedTimes);

    const std::vector<Column>& columns() const { return m_columns; }
    const std::vector<DayGroup>& dayGroups() const { return m_dayGroups; }
    const std::vector<AxisCell>& axisCells() const { return m_axisCells; }
    // The column of a grid's slot, or -1 when the slot's interval is not a column.
    int columnOf(const QString& gridId, int day, int slot) const;

private:
    bool isUsed(int day, int start, int duration) const;

    std::vector<const TimeCollection*> m_grids;
    int m_dayCount = 0;
    // Per day: the "start|duration" keys sessions start in, and the ranges placed sessions cover.
    QHash<int, QSet<QString>> m_usedKeys;
    QHash<int, std::vector<TimeRange>> m_usedRanges;
    std::vector<Column> m_columns;
    std::vector<DayGroup> m_dayGroups;
    std::vector<AxisCell> m_axisCells;
    QHash<QString, int> m_slotColumns;
};

struct PosterColors {
    QString background;
    QString font;
};

// One session cell of an item row.
struct PosterCell {
    QString text;
    PosterColors colors;
    int span = 1;
};

// A poster read from the model a row at a time (so that the reading may yield to the event loop
// between rows) and written into its sheet afterwards. Reading needs the model; writing reads only
// what was read, so it may run on a worker thread. The items and the index of their sessions must
// outlive the reading.
class PosterData {
public:
    PosterData(std::vector<const KTObject*> items, PosterRowLabel rowLabel, const ExcelStrings& strings,
        bool teacherPoster, const ItemSessions& sessions);

    // Reads the next item's row; false once every row is read.
    bool readRow();
    // Writes the header, the rows read so far, their heights and the page setup into the sheet.
    void write(XlsxSheet& sheet, const QString& cornerTitle) const;

private:
    struct Row {
        QString label;
        std::map<int, PosterCell> cells;
    };

    std::vector<const KTObject*> m_items;
    PosterRowLabel m_rowLabel;
    ExcelStrings m_strings;
    bool m_teacherPoster;
    const ItemSessions* m_sessions;
    PosterAxis m_axis;
    std::vector<Row> m_rows;
};

// The time grids of the items and of their placed sessions, each once, sorted by id.
std::vector<const TimeCollection*> _collectTimeCollections(
    const std::vector<const KTObject*>& items, const ItemSessions& sessions);
// The item's sessions that are placed, each once, the first kept; empty when they cannot be read.
std::vector<const Session*> _placedSessions(const KTObject& item, const ItemSessions& sessions);
// The lesson's subject; on the teacher poster also the student groups it teaches, when they differ
// from it; on the student poster a multi-session also names the groups the row's group shares it
// with (or the whole course), or gives the multi-session label when it names none.
QString _cellText(const Session& session, const LessonTexts& texts, const KTObject* item, bool teacherPoster,
    const ExcelStrings& strings);

// The lecture's colour (E3F2FD when it has none usable) and the text colour that contrasts with it.
PosterColors _cellColors(const Session& session);
// The same from the colours the session's timetable cells take.
PosterColors _cellColors(const ColorData& colors);
// "000000" on a light RRGGBB background (or one that cannot be read), "FFFFFF" on a dark one.
QString _contrastFont(const QString& background);

}  // namespace kt
