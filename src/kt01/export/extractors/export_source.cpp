/*
 * Reads sessions and time collections for one exported source out of the ItemSessions index, with
 * the school as the last resort for collections. Sessions are filtered by placement and then freed
 * of repeated ids, while the collection lookups read the unfiltered list, so an unplaced session
 * still contributes its collection. Nothing is kept between calls, and the results hold the
 * pointers that were read, not copies.
 */
#include "kt01/export/extractors/export_source.h"

#include <QSet>

#include "kt01/export/timetable_item.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/room.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/objects/student_group.h"
#include "kt01/time/time_collection.h"

namespace kt {

namespace {

// Day 0 and hour 0 are real places; a negative value in either one, or a null session, counts as
// not placed.
bool isPlaced(const Session* session)
{
    return session && session->getDay() >= 0 && session->getHour() >= 0;
}

std::vector<Session*> placedOnly(const std::vector<Session*>& sessions)
{
    std::vector<Session*> placed;
    std::copy_if(sessions.begin(), sessions.end(), std::back_inserter(placed), isPlaced);
    return placed;
}

// Ids 4, 7, 4 give 4, 7. Each entry is dereferenced, so the list must hold no nulls; placedOnly
// has already dropped them.
std::vector<Session*> withoutRepeatedIds(const std::vector<Session*>& sessions)
{
    std::vector<Session*> unique;
    QSet<qint64> seen;
    for (Session* session : sessions) {
        if (!seen.contains(session->id)) {
            seen.insert(session->id);
            unique.push_back(session);
        }
    }
    return unique;
}

// The list of collections the kinds that keep one offer (teachers and rooms: those of their
// sessions); empty for the others.
std::vector<TimeCollection*> listedTimeCollections(const KTObject& source, const ItemSessions& sessions)
{
    if (!dynamic_cast<const Professor*>(&source) && !dynamic_cast<const Room*>(&source))
        return {};
    return timeCollectionsOf(sessions.of(source));
}

TimeCollection* schoolCollection(const KTObject& source)
{
    const School* school = itemSchool(source);
    return school ? school->getTimeCollection() : nullptr;
}

QString idOf(const TimeCollection& collection)
{
    return QString::number(collection.id);
}

}  // namespace

std::vector<Session*> exportedSessions(const KTObject& source, const ItemSessions& sessions)
{
    std::vector<Session*> placed = placedOnly(sessions.of(source));
    // The fallback depends on placed sessions, not on sessions as such: a source whose sessions
    // are all unplaced also takes this path.
    if (placed.empty())
        placed = placedOnly(sessions.usersOf(source));
    return withoutRepeatedIds(placed);
}

std::vector<TimeCollection*> sourceTimeCollections(const KTObject& source, const ItemSessions& sessions)
{
    std::vector<TimeCollection*> found;
    QSet<qint64> seen;
    // Accepts null, so the calls below pass on whatever a getter returns; the shared set of ids
    // keeps a collection found in several ways at its first position.
    const auto add = [&](TimeCollection* collection) {
        if (collection && !seen.contains(collection->id)) {
            seen.insert(collection->id);
            found.push_back(collection);
        }
    };
    add(source.getTimeCollection());
    for (TimeCollection* collection : listedTimeCollections(source, sessions))
        add(collection);
    for (const Session* session : sessions.of(source)) {
        if (session)
            add(session->getTimeCollection());
    }
    if (found.empty())
        add(schoolCollection(source));
    return found;
}

QStringList sourceTimeCollectionIds(const KTObject& source, const ItemSessions& sessions)
{
    // A group without its own collection falls through; its list is empty too, so its sessions
    // decide next.
    if (const auto* group = dynamic_cast<const StudentGroup*>(&source)) {
        if (const TimeCollection* own = group->getTimeCollection())
            return {idOf(*own)};
    }
    QStringList ids;
    for (const TimeCollection* collection : listedTimeCollections(source, sessions)) {
        if (collection)
            ids << idOf(*collection);
    }
    if (!ids.isEmpty())
        return ids;
    for (const Session* session : sessions.of(source)) {
        // Stops at the first hit, so this way names one id even when the sessions use several
        // collections.
        if (const TimeCollection* collection = session ? session->getTimeCollection() : nullptr)
            return {idOf(*collection)};
    }
    if (const TimeCollection* school = schoolCollection(source))
        return {idOf(*school)};
    return {};
}

}  // namespace kt
