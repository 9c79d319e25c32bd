#include "kt01/export/extractors/timetable_extractor.h"

#include <algorithm>
#include <optional>

#include "kt01/export/extractors/export_source.h"
#include "kt01/export/timetable_item.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/time/time_collection.h"
#include "kt01/utils/event_loop_yield.h"

namespace kt {

namespace {

// Where the session starts on its day: the start of its slot in its collection, or, for a place
// the collection lacks, the slot counted as an hour from 08:00. None without a collection.
std::optional<int> startMinute(const Session& session)
{
    const TimeCollection* collection = session.getTimeCollection();
    if (!collection)
        return std::nullopt;
    const int day = session.getDay();
    const int slot = session.getHour();
    if (day < 0 || slot < 0 || slot >= collection->getNumSlots(day))
        return slot * 60 + 480;
    return collection->getInterval(day, slot).getStartMinutes();
}

int endMinute(const Session& session, int start)
{
    return start + session.getDuration(session.getDay(), session.getHour());
}

// Every start and end of the sessions, ascending, each once: the row edges of the timetable.
std::vector<int> timeBoundaries(const std::vector<Session*>& sessions)
{
    std::vector<int> boundaries;
    for (const Session* session : sessions) {
        const std::optional<int> start = startMinute(*session);
        if (!start)
            continue;
        boundaries.push_back(*start);
        boundaries.push_back(endMinute(*session, *start));
    }
    std::sort(boundaries.begin(), boundaries.end());
    boundaries.erase(std::unique(boundaries.begin(), boundaries.end()), boundaries.end());
    return boundaries;
}

// The number of rows between consecutive boundaries the session covers; 1 when its start or end
// is not a boundary.
int rowSpan(const Session& session, const std::vector<int>& boundaries)
{
    const std::optional<int> start = startMinute(session);
    if (!start)
        return 1;
    const auto first = std::find(boundaries.begin(), boundaries.end(), *start);
    const auto last = std::find(boundaries.begin(), boundaries.end(), endMinute(session, *start));
    if (first == boundaries.end() || last == boundaries.end() || last <= first)
        return 1;
    return static_cast<int>(last - first);
}

}  // namespace

QCoro::Task<std::vector<TimetableData>> TimetableExtractor::extractTimetables(
    std::vector<ExportItem> items, CancellationToken token, const ItemSessions* shared) const
{
    std::vector<TimetableData> timetables;
    timetables.reserve(items.size());
    std::optional<ItemSessions> own;
    if (!shared)
        own.emplace(schoolOf(items));
    const ItemSessions& sessions = shared ? *shared : *own;
    PeriodicYield yield;
    for (const ExportItem& item : items) {
        token.throwIfCancelled();
        timetables.push_back(extractTimetable(item, sessions));
        if (yield.due()) {
            QCoro::Task<> turn = yield();
            co_await std::move(turn);
        }
    }
    co_return timetables;
}

TimetableData TimetableExtractor::extractTimetable(const ExportItem& item) const
{
    return extractTimetable(item, ItemSessions(schoolOf({item})));
}

TimetableData TimetableExtractor::extractTimetable(const ExportItem& item, const ItemSessions& itemSessions) const
{
    TimetableData timetable{item.id, item.name, exportTypeText(item.type), {}, {}, std::nullopt};
    if (!item.source)
        return timetable;
    timetable.timeCollectionIds = sourceTimeCollectionIds(*item.source, itemSessions);
    const std::vector<Session*> sessions = exportedSessions(*item.source, itemSessions);
    const std::vector<int> boundaries = timeBoundaries(sessions);
    std::vector<MultiSessionDetail> details;
    for (const Session* session : sessions) {
        const LessonTexts& texts = itemSessions.textsOf(*session);
        SessionData data =
            m_sessionExtractor.extractSession(*session, texts, itemSessions.colorsOf(*session), item.source);
        data.duration = rowSpan(*session, boundaries);
        // Only a session whose text is too long for its cell carries a reference; its text is
        // then read for the detail it refers to.
        if (data.multiSessionRef)
            details.push_back({*data.multiSessionRef, SessionExtractor::extractSessionText(texts, item.source)});
        timetable.sessions.push_back(std::move(data));
    }
    if (!details.empty())
        timetable.multiSessionDetails = std::move(details);
    return timetable;
}

}  // namespace kt
