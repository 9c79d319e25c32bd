// Builds the timetable of each exported item: its placed sessions as cells, each spanning the
// rows between the item's time boundaries that it covers, with the full text of sessions too long
// for their cell. Used by the web bundle and the spreadsheet export; reads the model only.
#pragma once

#include <vector>

#include <qcoro/qcorotask.h>

#include "kt01/export/export_json_models.h"
#include "kt01/export/export_models.h"
#include "kt01/export/extractors/session_extractor.h"
#include "kt01/utils/cancellation_token.h"

namespace kt {

class ItemSessions;

class TimetableExtractor {
public:
    // One timetable per item, in item order. Yields to the event loop now and then, so a large
    // school keeps the window responsive, and raises CancelledException between items once the
    // token is cancelled. The items' sessions are looked up in `sessions` when given (the run's
    // index, which must outlive the task), else in an index of their own. The extractor must
    // outlive the task.
    QCoro::Task<std::vector<TimetableData>> extractTimetables(std::vector<ExportItem> items,
        CancellationToken token = CancellationToken(), const ItemSessions* sessions = nullptr) const;
    TimetableData extractTimetable(const ExportItem& item) const;
    // The same with the sessions of the run's items looked up in one index.
    TimetableData extractTimetable(const ExportItem& item, const ItemSessions& sessions) const;

private:
    SessionExtractor m_sessionExtractor;
};

}  // namespace kt
