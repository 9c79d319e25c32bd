/*
 * Links a meeting to its teachers, rooms and sessions through lists of id texts, which are turned
 * into objects by asking the school at each call. Without a school these lookups return nothing,
 * while the lists can still be edited and saved. The methods that add, assign or remove one entry
 * notify listeners only when a list changes; deleteRoom() and retainSessionIDs() trim the lists
 * without notifying.
 */
#include "kt01/objects/meeting.h"

#include "kt01/objects/id_lists.h"
#include "kt01/objects/model_json.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/resource_wishes.h"
#include "kt01/objects/room.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/session.h"

namespace kt {

using model_json::idFromText;
using model_json::idText;

Meeting::Meeting(QString name)
    : KTObject(std::move(name))
{
}

Meeting::~Meeting() = default;

void Meeting::setWisher(std::unique_ptr<Wisher> wisher)
{
    m_wisher = std::move(wisher);
    // Binding works on the stored wisher, so it must follow the move, which leaves the argument
    // empty.
    resource_wishes::bindNewGrid(m_wisher.get(), m_school);
    notifyListeners();
}

TimeCollection* Meeting::getTimeCollection() const
{
    // The school's answer stands in for the collection the base class stores, so
    // setTimeCollection() does not alter this result.
    return m_school ? m_school->getTimeCollection() : nullptr;
}

// ---- Teachers ----

std::vector<Professor*> Meeting::participants() const
{
    // The result follows the school's order, not the list's: ids "9", "4" with a school holding 4
    // before 9 give 4, then 9. Assigned rooms and sessions keep list order instead.
    return m_school ? id_lists::selectListed(m_school->professors(), professorIDs) : std::vector<Professor*>{};
}

bool Meeting::addProfessor(const Professor& professor)
{
    if (!id_lists::appendOnce(professorIDs, idText(professor.id)))
        return false;
    notifyListeners();
    return true;
}

void Meeting::removeProfessor(const Professor& professor)
{
    if (professorIDs.removeAll(idText(professor.id)) > 0)
        notifyListeners();
}

// ---- Rooms ----

void Meeting::assignRoom(Room& room)
{
    if (id_lists::appendOnce(roomIDs, idText(room.id)))
        notifyListeners();
}

void Meeting::removeRoom(Room& room)
{
    if (roomIDs.removeAll(idText(room.id)) > 0)
        notifyListeners();
}

void Meeting::deleteRoom(const Room& room)
{
    // A requirement may give the room's name or its id text, so both forms are dropped.
    // removeRoom() leaves requirements alone.
    const QString roomId = idText(room.id);
    roomRequirements.removeIf(
        [&](const QString& requirement) { return requirement == room.name() || requirement == roomId; });
    roomIDs.removeAll(roomId);
}

std::vector<Room*> Meeting::getAssignedRooms() const
{
    if (!m_school)
        return {};
    return id_lists::resolve<Room>(
        roomIDs, [this](const QString& roomId) { return m_school->findRoomById(idFromText(roomId)); });
}

std::vector<RoomAssignment> Meeting::getEnhancedRoomAssignments() const
{
    return ownRoomAssignments(getAssignedRooms(), RoomAssignmentSource::none);
}

// ---- Sessions ----

std::vector<Session*> Meeting::getSessions() const
{
    if (!m_school)
        return {};
    return id_lists::resolve<Session>(
        sessionIDs, [this](const QString& sessionId) { return m_school->findSessionById(sessionId); });
}

void Meeting::free()
{
    // The sessions stay listed in sessionIDs; ids for which the school finds no session are passed
    // over.
    for (Session* session : getSessions()) {
        session->setLocation(-1, -1);
        session->setStatus(SessionStatus::free);
    }
}

int Meeting::retainSessionIDs(const QSet<QString>& validIDs)
{
    // With ids 4, 7 and 9 and only 7 valid, two entries go and 2 is returned. An empty set clears
    // the list.
    return static_cast<int>(
        sessionIDs.removeIf([&](const QString& sessionId) { return !validIDs.contains(sessionId); }));
}

// ---- Document form ----

Json Meeting::toJson() const
{
    // Starts from an empty object instead of KTObject::toJson(), so the common keys appear only as
    // far as they are written here or by writeRecordTail().
    Json json = Json::object();
    json["id"] = id;
    json["name"] = name();
    model_json::writeRecordTail(json, *this);
    json["roomRequirements"] = json::textArray(roomRequirements);
    json["roomIDs"] = json::textArray(roomIDs);
    json["professorIDs"] = json::textArray(professorIDs);
    json["sessionIDs"] = json::textArray(sessionIDs);
    json["wisher"] = m_wisher ? m_wisher->toJson() : Json(nullptr);
    return json;
}

std::unique_ptr<Meeting> Meeting::fromJson(const Json& json)
{
    auto meeting = std::make_unique<Meeting>(json::readString(json, "name"));
    meeting->id = json::readId(json, "id");
    model_json::readRecordTail(*meeting, json, model_json::ImportParameters::lenient);
    meeting->roomRequirements = model_json::readAnyTextList(json, "roomRequirements");
    meeting->roomIDs = model_json::readAnyTextList(json, "roomIDs");
    meeting->professorIDs = model_json::readAnyTextList(json, "professorIDs");
    meeting->sessionIDs = model_json::readAnyTextList(json, "sessionIDs");
    // Stored directly and not through setWisher(), so no grid is bound and no listener is notified
    // at this point.
    if (const Json* wisher = json::member(json, "wisher"))
        meeting->m_wisher = Wisher::fromJson(json::asObject(*wisher, QStringLiteral("wisher")));
    return meeting;
}

}  // namespace kt
