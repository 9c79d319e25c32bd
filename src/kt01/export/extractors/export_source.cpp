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

template <typename T>
bool listsSource(const std::vector<T*>& objects, const KTObject& source)
{
    return std::any_of(objects.begin(), objects.end(),
        [&](const T* object) { return static_cast<const KTObject*>(object) == &source; });
}

bool usesSource(const Session& session, const KTObject& source)
{
    const std::shared_ptr<SessionResources> resources = session.getResources();
    return resources
        && (listsSource(resources->rooms(), source) || listsSource(resources->professors(), source)
            || listsSource(resources->groups(), source));
}

std::vector<Session*> schoolSessionsUsing(const KTObject& source)
{
    const School* school = itemSchool(source);
    std::vector<Session*> found;
    for (Session* session : school ? school->sessions() : std::vector<Session*>()) {
        if (session && usesSource(*session, source))
            found.push_back(session);
    }
    return found;
}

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
std::vector<TimeCollection*> listedTimeCollections(const KTObject& source)
{
    if (const auto* professor = dynamic_cast<const Professor*>(&source))
        return professor->getTimeCollections();
    if (const auto* room = dynamic_cast<const Room*>(&source))
        return room->getTimeCollections();
    return {};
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

std::vector<Session*> exportedSessions(const KTObject& source)
{
    std::vector<Session*> sessions = placedOnly(itemSessions(source));
    if (sessions.empty())
        sessions = placedOnly(schoolSessionsUsing(source));
    return withoutRepeatedIds(sessions);
}

std::vector<TimeCollection*> sourceTimeCollections(const KTObject& source)
{
    std::vector<TimeCollection*> found;
    QSet<qint64> seen;
    const auto add = [&](TimeCollection* collection) {
        if (collection && !seen.contains(collection->id)) {
            seen.insert(collection->id);
            found.push_back(collection);
        }
    };
    add(source.getTimeCollection());
    for (TimeCollection* collection : listedTimeCollections(source))
        add(collection);
    for (const Session* session : itemSessions(source)) {
        if (session)
            add(session->getTimeCollection());
    }
    if (found.empty())
        add(schoolCollection(source));
    return found;
}

QStringList sourceTimeCollectionIds(const KTObject& source)
{
    if (const auto* group = dynamic_cast<const StudentGroup*>(&source)) {
        if (const TimeCollection* own = group->getTimeCollection())
            return {idOf(*own)};
    }
    QStringList ids;
    for (const TimeCollection* collection : listedTimeCollections(source)) {
        if (collection)
            ids << idOf(*collection);
    }
    if (!ids.isEmpty())
        return ids;
    for (const Session* session : itemSessions(source)) {
        if (const TimeCollection* collection = session ? session->getTimeCollection() : nullptr)
            return {idOf(*collection)};
    }
    if (const TimeCollection* school = schoolCollection(source))
        return {idOf(*school)};
    return {};
}

}  // namespace kt
