/*
 * Records which rooms and which teacher each sub-lecture of one shared block uses. The choices are
 * kept as id texts, so they can be written and read without the objects themselves. A non-empty
 * room mapping replaces a sub-lecture's own rooms, while an absent or empty one falls back to
 * them. Ids turn back into rooms and teachers through the school, which is reached through the
 * group multi-lecture; without that link the room lists and the teachers of the resource set are
 * empty.
 */
#include "kt01/objects/sessions/multi_lecture_session.h"

#include <cmath>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/objects/room.h"
#include "kt01/objects/sessions/session_json.h"
#include "kt01/objects/sessions/session_links.h"
#include "kt01/utils/logging_system.h"

namespace kt {

RoomPriority room_priority::fromInt(qint64 value)
{
    // The range is checked before the cast, so a stored -1 or 4 becomes session instead of an enum
    // value without a name.
    if (value < 0 || value > static_cast<qint64>(RoomPriority::global))
        return RoomPriority::session;
    return static_cast<RoomPriority>(value);
}

namespace {
QString subLectureKey(const SubLectureLink& subLecture)
{
    // The id belongs to the model object behind the interface; when there is none, the key is an
    // empty text.
    const KTObject* object = modelObject(&subLecture);
    return object ? idText(*object) : QString();
}
}  // namespace

// ---- Stored choices ----

void MultiLectureSession::setSubLectureProfessor(const KTObject& subLecture, const KTObject& professor)
{
    m_professorMappings.insert(idText(subLecture), idText(professor));
    notifyListeners();
}

void MultiLectureSession::setRoomPriority(const KTObject& room, RoomPriority priority)
{
    m_roomPriorities.insert(idText(room), priority);
    notifyListeners();
}

// ---- Length ----

void MultiLectureSession::setLength(int slotCount)
{
    if (slotCount <= 0)
        return;
    m_length = slotCount;
    // setDuration works the length out again from the minutes and arrives at the same value: 3
    // slots give 180 minutes, which give 3 slots. It also notifies, so listeners are called twice.
    setDuration(slotCount * 60);
    notifyListeners();
}

void MultiLectureSession::setDuration(int minutes)
{
    if (minutes <= 0)
        return;
    // 90 minutes are 1.5 slots and become 2; 20 minutes round to 0 and are raised to 1, so the
    // length never drops below one slot.
    m_length = std::max(1, static_cast<int>(std::lround(minutes / 60.0)));
    notifyListeners();
}

// ---- Group multi-lecture ----

void MultiLectureSession::setParentLecture(KTObject* parent)
{
    // A parent that is not a lecture leaves the earlier group multi-lecture in place, and
    // getLecture keeps preferring that one over the new parent.
    if (!parent || dynamic_cast<LectureLink*>(parent))
        m_groupMultiLecture = parent;
    Session::setParentLecture(parent);
}

void MultiLectureSession::setLecture(KTObject* lecture)
{
    // Unlike in LectureSession::setLecture, null is accepted here and clears both the group
    // multi-lecture and the parent.
    if (lecture && !dynamic_cast<LectureLink*>(lecture)) {
        LoggingSystem::logWarning(QStringLiteral("MultiLectureSession.setLecture called with non-Lecture object"));
        return;
    }
    m_groupMultiLecture = lecture;
    setParentLecture(lecture);
}

KTObject* MultiLectureSession::getLecture() const
{
    KTObject* lecture = m_groupMultiLecture ? m_groupMultiLecture : getParentLecture();
    // The field only ever receives lectures or null, but the fallback parent can be another kind
    // of object, so the result is filtered.
    return dynamic_cast<LectureLink*>(lecture) ? lecture : nullptr;
}

const MultiLectureLink* MultiLectureSession::multiLecture() const
{
    // An ordinary lecture passes getLecture but fails this cast; the session then has no
    // sub-lectures and no school.
    return dynamic_cast<const MultiLectureLink*>(m_groupMultiLecture ? m_groupMultiLecture : getParentLecture());
}

SchoolLink* MultiLectureSession::school() const
{
    const MultiLectureLink* lecture = multiLecture();
    return lecture ? lecture->getSchool() : nullptr;
}

std::vector<SubLectureLink*> MultiLectureSession::getSubLectures() const
{
    const MultiLectureLink* lecture = multiLecture();
    return lecture ? lecture->getSubLectures() : std::vector<SubLectureLink*>{};
}

// ---- Rooms and teachers ----

const QStringList* MultiLectureSession::roomMappingOf(const SubLectureLink& subLecture) const
{
    return m_roomMappings.find(subLectureKey(subLecture));
}

SubLectureLink* MultiLectureSession::getSubLecture(const Room& room) const
{
    for (SubLectureLink* subLecture : getSubLectures()) {
        const QStringList* mapping = roomMappingOf(*subLecture);
        const bool mapped = mapping && !mapping->isEmpty();
        // With a mapping to room 5 and own room 7, a sub-lecture is found for room 5 but not for
        // room 7; once the mapping is empty, it is the other way round.
        if (mapped ? mapping->contains(idText(room)) : subLecture->hasRoom(room))
            return subLecture;
    }
    return nullptr;
}

SubLectureLink* MultiLectureSession::getSubLectureForProfessor(const KTObject& professor) const
{
    for (SubLectureLink* subLecture : getSubLectures()) {
        // Only the stored mapping counts: a sub-lecture without one is not found through its own
        // teachers.
        if (m_professorMappings.value(subLectureKey(*subLecture)) == idText(professor))
            return subLecture;
    }
    return nullptr;
}

RoomPriority MultiLectureSession::getRoomPriority(const KTObject& room) const
{
    const RoomPriority* priority = m_roomPriorities.find(idText(room));
    return priority ? *priority : RoomPriority::session;
}

bool MultiLectureSession::hasProfessor(const KTObject* professor) const
{
    if (!professor)
        return false;
    const auto* lecture = dynamic_cast<const MultiLectureLink*>(m_groupMultiLecture);
    if (lecture && lecture->hasProfessor(*professor))
        return true;
    const QString wanted = idText(*professor);
    // A teacher chosen for some sub-lecture counts even when the multi-lecture itself does not
    // list them.
    return std::any_of(m_professorMappings.begin(), m_professorMappings.end(),
        [&](const StringMap::Entry& entry) { return entry.second == wanted; });
}

void MultiLectureSession::assignRoomToSubLecture(const SubLectureLink& subLecture, const Room& room)
{
    // A newly created mapping is empty, so the id is always appended to it. From that first room
    // on, the mapping hides the sub-lecture's own rooms.
    QStringList& mapping = m_roomMappings[subLectureKey(subLecture)];
    if (mapping.contains(idText(room)))
        return;
    mapping.append(idText(room));
    notifyListeners();
}

void MultiLectureSession::deleteRoomForSubLecture(const SubLectureLink& subLecture, const Room& room)
{
    QStringList* mapping = m_roomMappings.find(subLectureKey(subLecture));
    if (!mapping)
        return;
    // Removing the last id leaves an empty list behind, which the readers treat like no mapping,
    // so the sub-lecture returns to its own rooms.
    mapping->removeAll(idText(room));
    notifyListeners();
}

std::vector<Room*> MultiLectureSession::schoolRoomsWithIds(const SchoolLink& school, const QSet<QString>& ids)
{
    std::vector<Room*> rooms;
    // Going through the school's rooms instead of the ids gives the school's order and drops ids
    // that match no room.
    for (Room* room : school.getRooms()) {
        if (ids.contains(idText(*room)))
            rooms.push_back(room);
    }
    return rooms;
}

std::vector<Room*> MultiLectureSession::getAllRooms() const
{
    const SchoolLink* schoolLink = school();
    if (!schoolLink)
        return {};
    // The set joins rooms shared between sub-lectures: one mapped to 3 and 4 and an unmapped one
    // with own rooms 4 and 9 give 3, 4 and 9.
    QSet<QString> ids;
    for (const auto& [subLectureId, roomIds] : m_roomMappings)
        ids.unite(QSet<QString>(roomIds.begin(), roomIds.end()));
    for (const SubLectureLink* subLecture : getSubLectures()) {
        const QStringList* mapping = roomMappingOf(*subLecture);
        if (mapping && !mapping->isEmpty())
            continue;
        for (const Room* room : subLecture->getRooms())
            ids.insert(idText(*room));
    }
    return schoolRoomsWithIds(*schoolLink, ids);
}

std::vector<Room*> MultiLectureSession::getRooms(const SubLectureLink& subLecture) const
{
    const SchoolLink* schoolLink = school();
    if (!schoolLink)
        return {};
    const QStringList* mapping = roomMappingOf(subLecture);
    if (mapping && !mapping->isEmpty())
        return schoolRoomsWithIds(*schoolLink, QSet<QString>(mapping->begin(), mapping->end()));
    // Own rooms are returned in the sub-lecture's order, without the school filter applied to
    // mapped ones.
    return subLecture.getRooms();
}

void MultiLectureSession::releaseResources()
{
    m_roomMappings.clear();
    m_professorMappings.clear();
    m_roomPriorities.clear();
    MultiSession::releaseResources();
}

// ---- Resources ----

void MultiLectureSession::addMappedProfessors(SessionResources& resources, const SchoolLink& schoolLink) const
{
    // One mapping is enough to switch to mapped teachers for the whole session; sub-lectures
    // without a mapping then add none of their own.
    if (!m_professorMappings.isEmpty()) {
        for (const auto& [subLectureId, professorId] : m_professorMappings) {
            bool isNumber = false;
            const qint64 numericId = professorId.toLongLong(&isNumber);
            resources.addProfessor(schoolLink.findProfessorById(isNumber ? numericId : 0));
        }
        return;
    }
    for (const SubLectureLink* subLecture : getSubLectures()) {
        for (Professor* professor : subLecture->getProfessors())
            resources.addProfessor(professor);
    }
}

std::shared_ptr<SessionResources> MultiLectureSession::buildResources(int depth, QSet<QString> visited) const
{
    auto resources = std::make_shared<SessionResources>();
    // A refused walk returns the empty set, so a loop or too deep a nesting adds nothing to the
    // caller's result.
    if (!enterNestedWalk(QStringLiteral("resource aggregation"), depth, visited))
        return resources;
    const MultiLectureLink* lecture = multiLecture();
    // Set before the school is asked for, so the lecture is present even when rooms and teachers
    // cannot be resolved.
    resources->setLecture(getLecture());
    if (const SchoolLink* schoolLink = school()) {
        addMappedProfessors(*resources, *schoolLink);
        for (Room* room : getAllRooms())
            resources->addRoom(room);
    }
    if (lecture)
        resources->addGroup(lecture->getGroup());
    return resources;
}

// ---- Document form ----

Json MultiLectureSession::toJson() const
{
    Json json = MultiSession::toJson();
    Json roomMappings = Json::object();
    for (const auto& [subLectureId, roomIds] : m_roomMappings)
        roomMappings[toUtf8(subLectureId)] = json::textArray(roomIds);
    Json professorMappings = Json::object();
    for (const auto& [subLectureId, professorId] : m_professorMappings)
        professorMappings[toUtf8(subLectureId)] = professorId;
    Json priorities = Json::object();
    for (const auto& [roomId, priority] : m_roomPriorities)
        priorities[toUtf8(roomId)] = room_priority::toInt(priority);
    json["subLectureRoomMappings"] = std::move(roomMappings);
    json["subLectureProfessorMappings"] = std::move(professorMappings);
    json["roomPriorities"] = std::move(priorities);
    // Written after the base form, so this kind's own length is what stays under the key.
    json["length"] = m_length;
    json["allowRoomSharing"] = allowRoomSharing;
    json["requireSameBuilding"] = requireSameBuilding;
    json["dataEnvironmentRef"] = json::optionalText(dataEnvironmentRef);
    return json;
}

namespace {
// The entries of an object-valued key; none for a missing or null key.
const Json* objectMember(const Json& json, std::string_view key)
{
    const Json* value = json::member(json, key);
    // A string_view need not end in a zero byte, so the key's length is passed along with its
    // data.
    return value ? &json::asObject(*value, QString::fromLatin1(key.data(), static_cast<qsizetype>(key.size())))
                 : nullptr;
}
}  // namespace

void MultiLectureSession::fromJson(const Json& json)
{
    MultiSession::fromJson(json);
    // Emptied before reading, so choices from an earlier load do not mix with the new ones, even
    // when a key is missing.
    m_roomMappings.clear();
    m_professorMappings.clear();
    m_roomPriorities.clear();
    if (const Json* mappings = objectMember(json, "subLectureRoomMappings")) {
        for (const auto& [subLectureId, roomIds] : mappings->items())
            m_roomMappings.insert(
                fromUtf8(subLectureId), session_json::readIdList(*mappings, subLectureId).value_or(QStringList()));
    }
    if (const Json* mappings = objectMember(json, "subLectureProfessorMappings")) {
        for (const auto& [subLectureId, professorId] : mappings->items()) {
            // A null teacher must not leave an entry: a non-empty map would make
            // addMappedProfessors ignore the sub-lectures' own teachers.
            if (!professorId.is_null())
                m_professorMappings.insert(
                    fromUtf8(subLectureId), session_json::scalarText(professorId, fromUtf8(subLectureId)));
        }
    }
    if (const Json* priorities = objectMember(json, "roomPriorities")) {
        for (const auto& [roomId, priority] : priorities->items())
            m_roomPriorities.insert(fromUtf8(roomId), room_priority::fromInt(json::asInt(priority, fromUtf8(roomId))));
    }
    m_length = session_json::readLength(json);
    allowRoomSharing = json::readBool(json, "allowRoomSharing", false);
    requireSameBuilding = json::readBool(json, "requireSameBuilding", false);
    dataEnvironmentRef = json::readOptionalString(json, "dataEnvironmentRef");
}

void MultiLectureSession::renameSubLectureKey(const QString& oldKey, const QString& newKey)
{
    // The value is copied out, then the old entry removed, then the new one inserted. In this
    // order the choice survives even when both keys are equal. Room priorities are keyed by room
    // and need no change.
    if (const std::optional<QStringList> rooms = m_roomMappings.value(oldKey)) {
        m_roomMappings.remove(oldKey);
        m_roomMappings.insert(newKey, *rooms);
    }
    if (const std::optional<QString> professor = m_professorMappings.value(oldKey)) {
        m_professorMappings.remove(oldKey);
        m_professorMappings.insert(newKey, *professor);
    }
}

}  // namespace kt
