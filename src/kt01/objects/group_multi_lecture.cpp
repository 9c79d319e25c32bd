/*
 * Runs a lecture that a student group takes as several parallel options, with one parent holding
 * the sessions and one sub-lecture per option holding its own teacher and room ids. A sub-lecture
 * reaches the school, course, group and sessions through its parent pointer, so the parent has to
 * be set before ids can be turned into objects. Assignments go the other way: a sub-lecture asks
 * the parent whether a sibling already has the teacher or room, then updates its own list and the
 * teacher, or the room and the sessions. Changes to the list of options are announced as events,
 * and those events also keep the list sorted by name once loading is over.
 */
#include "kt01/objects/group_multi_lecture.h"

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/objects/course.h"
#include "kt01/objects/id_lists.h"
#include "kt01/objects/model_json.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/room.h"
#include "kt01/objects/sessions/multi_lecture_session.h"
#include "kt01/objects/student_group.h"
#include "kt01/utils/logging_system.h"

namespace kt {

using model_json::idFromText;
using model_json::idText;

namespace {

// Keeps the order of the input. Sessions of another kind and null entries both make the cast yield
// null, so they are left out and callers can use the result without checks.
std::vector<MultiLectureSession*> multiLectureSessions(const std::vector<Session*>& sessions)
{
    std::vector<MultiLectureSession*> found;
    for (Session* session : sessions) {
        if (auto* multi = dynamic_cast<MultiLectureSession*>(session))
            found.push_back(multi);
    }
    return found;
}

}  // namespace

// ---- GroupSubLecture ----

GroupSubLecture::GroupSubLecture(QString name)
    : GroupLecture(std::move(name))
{
}

GroupSubLecture::~GroupSubLecture() = default;

MultiLectureLink* GroupSubLecture::getGroupMultiLecture() const
{
    return m_parent;
}

void GroupSubLecture::setGroupMultiLecture(GroupMultiLecture* parent)
{
    m_parent = parent;
}

StudentGroup* GroupSubLecture::getMultiLectureGroup() const
{
    return m_parent ? m_parent->getGroup() : nullptr;
}

Course* GroupSubLecture::getCourse() const
{
    return m_parent ? m_parent->getCourse() : nullptr;
}

// Without a parent there is no school, and professors() and rooms() then return empty lists even
// when ids are stored.
School* GroupSubLecture::getSchool() const
{
    return m_parent ? m_parent->getSchool() : nullptr;
}

KTObject* GroupSubLecture::getParentKTObject() const
{
    return m_parent;
}

CourseSubLecture* GroupSubLecture::getCourseSubLecture() const
{
    // A link found once is cached and returned from then on. A failed lookup leaves the cache
    // null, so the next call tries again, for example after the parent has been set.
    if (m_courseSubLecture || !m_parent)
        return m_courseSubLecture;
    if (auto* multi = dynamic_cast<CourseMultiLecture*>(m_parent->courseLecture()))
        m_courseSubLecture = multi->getSubLecture(id);
    return m_courseSubLecture;
}

void GroupSubLecture::setCourseSubLecture(CourseSubLecture* subLecture)
{
    m_courseSubLecture = subLecture;
    // Passing null clears only the link; the stored course sub-lecture id and the name stay as
    // they were.
    if (subLecture) {
        courseSubLectureID = idText(subLecture->id);
        storeName(subLecture->name());
    }
}

std::vector<Session*> GroupSubLecture::getSessions() const
{
    return m_parent ? m_parent->sessions() : std::vector<Session*>{};
}

int GroupSubLecture::getNumSessions() const
{
    return m_parent ? m_parent->numSessions : 0;
}

std::vector<Professor*> GroupSubLecture::professors() const
{
    const School* school = getSchool();
    if (!school)
        return {};
    return id_lists::resolve<Professor>(m_professorIDs,
        [school](const QString& professorId) { return school->findProfessorById(idFromText(professorId)); });
}

bool GroupSubLecture::hasProfessor(const QString& professorId) const
{
    return m_professorIDs.contains(professorId);
}

bool GroupSubLecture::setProfessor(Professor& professor)
{
    // An option that is not performed takes no teachers; setDoOptional(false) keeps the same rule
    // by dropping those already assigned.
    if (!isDoOptional())
        return false;
    // One teacher teaches one option of a multi-lecture.
    const GroupSubLecture* other = m_parent ? m_parent->getSubLecture(professor) : nullptr;
    if (other && other != this) {
        LoggingSystem::logError(QStringLiteral("Cannot assign professor \"%1\" to sub-lecture \"%2\": Professor may "
                                               "already be assigned to a different sub-lecture in this multi-lecture")
                                    .arg(professor.name(), name()));
        return false;
    }
    professor.addLecture(*this);
    m_professorIDs.append(idText(professor.id));
    notifyListeners();
    return true;
}

void GroupSubLecture::addProfessorOrRaise(Professor& professor)
{
    // Checked here as well as in setProfessor so that the caller gets a distinct message. The
    // second exception then covers the teacher who already teaches a sibling, with the details in
    // the log.
    if (!isDoOptional())
        throw ArgumentError(QStringLiteral("Cannot assign professor: Sub-lecture is not being performed"));
    if (!setProfessor(professor))
        throw ArgumentError(QStringLiteral("Failed to assign professor to sub-lecture"));
}

// Removes the link on both sides: the teacher forgets this sub-lecture and every occurrence of the
// id leaves the list. The parent then notifies its listeners.
void GroupSubLecture::deleteProfessor(const Professor& professor)
{
    const_cast<Professor&>(professor).removeLectureDirectly(*this);
    m_professorIDs.removeAll(idText(professor.id));
    if (m_parent)
        m_parent->professorDeleted();
}

void GroupSubLecture::deleteAllProfessors()
{
    // The teachers have to be resolved before the id list is cleared, because professors() reads
    // that list. Ids that cannot be resolved are still dropped by the clear.
    for (Professor* professor : professors())
        professor->removeLectureDirectly(*this);
    m_professorIDs.clear();
    if (m_parent)
        m_parent->professorDeleted();
}

// Returns false and leaves the list alone when the text is not a number, no school is reachable or
// the school does not know the id.
bool GroupSubLecture::removeProfessorID(const QString& professorId)
{
    bool numeric = false;
    const qint64 number = professorId.toLongLong(&numeric);
    const School* school = getSchool();
    Professor* professor = numeric && school ? school->findProfessorById(number) : nullptr;
    if (!professor)
        return false;
    deleteProfessor(*professor);
    return true;
}

std::vector<Room*> GroupSubLecture::rooms() const
{
    const School* school = getSchool();
    if (!school)
        return {};
    return id_lists::resolve<Room>(
        m_roomIDs, [school](const QString& roomId) { return school->findRoomById(idFromText(roomId)); });
}

std::vector<Room*> GroupSubLecture::getRooms() const
{
    // The own list wins as soon as it holds one real room. If it is empty or holds only the
    // placeholder, the first multi-lecture session that gives this sub-lecture any room decides,
    // and rooms from later sessions are not merged in.
    std::vector<Room*> own;
    for (Room* room : rooms()) {
        if (room->id != Room::kAnyRoomId)
            own.push_back(room);
    }
    if (!own.empty() || !m_parent)
        return own;
    for (MultiLectureSession* session : multiLectureSessions(m_parent->sessions())) {
        const std::vector<Room*> given = session->getRooms(*this);
        if (!given.empty())
            return given;
    }
    return {};
}

Room* GroupSubLecture::getRoom() const
{
    const std::vector<Room*> found = getRooms();
    return found.empty() ? nullptr : found.front();
}

// Looks at the own id list only. Rooms that come from a session are not found here, which is why
// getSubLectureByRoom searches the sessions as a second step.
bool GroupSubLecture::hasRoom(const Room& room) const
{
    return m_roomIDs.contains(room.idString());
}

std::vector<RoomAssignment> GroupSubLecture::getEnhancedRoomAssignments() const
{
    // Uses rooms() and not getRooms(), so rooms given by sessions are not reported as the
    // sub-lecture's own.
    return ownRoomAssignments(rooms(), RoomAssignmentSource::groupLecture);
}

bool GroupSubLecture::setRoom(Room& room)
{
    // Both rule checks run before the try block, so their ArgumentError reaches the caller, while
    // exceptions from the assignment itself are logged and turned into false.
    if (room.id == Room::kAnyRoomId && !m_roomIDs.isEmpty())
        throw ArgumentError(
            QStringLiteral("\"Any Room\" cannot be chosen for %1: the sub-lecture already has a room.").arg(name()));
    if (room.id != Room::kAnyRoomId && m_parent) {
        // The search covers the siblings' own lists and the rooms given by sessions. Finding this
        // sub-lecture itself is no conflict, so a room it already has from a session can become
        // its own.
        const GroupSubLecture* user = m_parent->getSubLectureByRoom(room);
        if (user && user != this && user->id != id)
            throw ArgumentError(QStringLiteral("Room %1 is already used by the sub-lecture %2 (%3).")
                                    .arg(room.name(), QString::number(user->id), user->name()));
    }
    try {
        // A real room pushes out the placeholder: a list holding only "Any Room" becomes a list
        // holding only the new room, while a list with room 12 becomes 12 and the new one.
        m_roomIDs.removeAll(idText(Room::kAnyRoomId));
        m_roomIDs.append(idText(room.id));
        room.use(*this);
        if (m_parent) {
            for (Session* session : m_parent->sessions()) {
                session->getResources();
                if (auto* multi = dynamic_cast<MultiLectureSession*>(session))
                    multi->assignRoomToSubLecture(*this, room);
            }
        }
        notifyListeners();
        return true;
    } catch (const std::exception& error) {
        LoggingSystem::logError(QStringLiteral("Error in setRoom: ") + errorText(error));
        return false;
    }
}

void GroupSubLecture::deleteRoom(Room& room)
{
    const QString roomId = idText(room.id);
    // A room that is not in the own list is ignored, so rooms known only through a session are not
    // released here.
    if (!m_roomIDs.contains(roomId))
        return;
    room.liberate(*this);
    if (m_parent)
        m_parent->notifyListeners();
    m_roomIDs.removeOne(roomId);
}

void GroupSubLecture::setDoOptional(bool performed)
{
    // An unchanged flag ends the call, so repeating it causes no clean-up and no notification.
    if (performed == isDoOptional())
        return;
    storeDoOptional(performed);
    // Synchronisations are dissolved when the flag goes either way, but not while loading.
    if (!isLoading() && m_parent)
        m_parent->deSynchSessions();
    if (!performed) {
        // deleteAllProfessors notifies the parent even for an empty list, so it is called only
        // when there is something to drop.
        if (!m_professorIDs.isEmpty())
            deleteAllProfessors();
        // rooms() returns a separate list, which lets deleteRoom shorten m_roomIDs during the
        // loop. The clear that follows removes ids that did not resolve to a room.
        for (Room* room : rooms())
            deleteRoom(*room);
        m_roomIDs.clear();
        for (MultiLectureSession* session : multiLectureSessions(getSessions())) {
            for (Room* room : session->getRooms(*this)) {
                // Only rooms chosen for the session itself are taken away; rooms the session holds
                // at another priority stay.
                if (session->getRoomPriority(*room) == RoomPriority::session)
                    session->deleteRoomForSubLecture(*this, *room);
            }
        }
    }
    // Sent after the clean-up, so receivers see the new flag together with the emptied lists.
    processKTObjectEvent(KTObjectEvent{KTObjectEventType::change, this});
    notifyListeners();
}

QString GroupSubLecture::getDescription() const
{
    const QString ownName = name();
    const QString base = m_parent ? m_parent->descriptionBase() : QString();
    // A missing parent also gives an empty base, so m_parent can be used without a check below
    // this point.
    if (base.isEmpty())
        return ownName.isEmpty() ? QStringLiteral("Unnamed Lecture") : ownName;
    const QString parentName = m_parent->name();
    // With base "Languages", parent "Electives" and own name "French" the result is "Languages:
    // Electives-French". If the parent has no name it is "Languages: French", and an own name
    // equal to the class name is left out.
    if (!parentName.isEmpty())
        return ownName.isEmpty() ? base : base + QStringLiteral(": ") + parentName + QLatin1Char('-') + ownName;
    return ownName.isEmpty() || ownName == QLatin1String("GroupSubLecture") ? base
                                                                            : base + QStringLiteral(": ") + ownName;
}

void GroupSubLecture::releaseResources()
{
    // The parent must still be set when this runs, because rooms and teachers are resolved through
    // its school before they are released.
    KTObject::releaseResources();
    for (Room* room : rooms())
        deleteRoom(*room);
    deleteAllProfessors();
}

Json GroupSubLecture::toJson() const
{
    Json json = Json::object();
    json["type"] = "sub";
    json["id"] = id;
    json["name"] = name();
    json["professorIDs"] = json::textArray(m_professorIDs);
    json["roomIDs"] = json::textArray(m_roomIDs);
    json["doOptional"] = isDoOptional();
    json["courseLectureID"] = m_parent ? json::optionalText(m_parent->getCourseLectureID()) : Json();
    json["groupMultiLectureID"] = m_parent ? Json(idText(m_parent->id)) : Json();
    const CourseSubLecture* resolved = getCourseSubLecture();
    json["courseSubLectureID"] = resolved ? Json(idText(resolved->id)) : Json();
    return json;
}

std::unique_ptr<GroupSubLecture> GroupSubLecture::fromJson(const Json& json)
{
    auto sub = std::make_unique<GroupSubLecture>(json::readString(json, "name"));
    sub->id = json::readId(json, "id");
    // Stores the flag directly, because setDoOptional would clear the lists and send events for an
    // object still being built. A missing key counts as performed. The parent is not read here;
    // GroupMultiLecture::fromJson sets it.
    sub->storeDoOptional(json::readBool(json, "doOptional", true));
    sub->m_professorIDs = model_json::readTextList(json, "professorIDs");
    sub->m_roomIDs = model_json::readTextList(json, "roomIDs");
    sub->courseSubLectureID = json::readOptionalString(json, "courseSubLectureID");
    return sub;
}

// ---- GroupMultiLecture ----

GroupMultiLecture::GroupMultiLecture(QString name)
    : GroupLecture(std::move(name))
{
}

GroupMultiLecture::~GroupMultiLecture() = default;

std::vector<GroupSubLecture*> GroupMultiLecture::subLectures() const
{
    return pointersOf(m_subLectures);
}

std::vector<SubLectureLink*> GroupMultiLecture::getSubLectures() const
{
    std::vector<SubLectureLink*> links;
    for (const auto& sub : m_subLectures)
        links.push_back(sub.get());
    return links;
}

void GroupMultiLecture::sortSubLectures()
{
    if (isLoading())
        return;
    // Sorting moves the owning pointers, not the objects, so raw GroupSubLecture pointers stay
    // valid while references to list elements may then show a different sub-lecture. Equal names
    // keep their order. The comparison goes by character code, so "Zoology" comes before "art".
    std::stable_sort(
        m_subLectures.begin(), m_subLectures.end(), [](const auto& a, const auto& b) { return a->name() < b->name(); });
}

// Appends to the list without clearing it, so a second call adds a second set of sub-lectures.
void GroupMultiLecture::setCourseLecture(CourseMultiLecture& lecture)
{
    setCourseLectureID(idText(lecture.id));
    for (CourseSubLecture* courseSub : lecture.subLectures()) {
        auto sub = std::make_unique<GroupSubLecture>(courseSub->name());
        // The new sub-lecture takes over the loading state by hand, since setLoading reaches only
        // those already in the list.
        sub->KTObject::setLoading(isLoading());
        sub->setCourseSubLecture(courseSub);
        sub->setGroupMultiLecture(this);
        // Each option gets an id of its own, so teachers and sessions can name it.
        if (School* school = getSchool())
            sub->id = school->generateSubLectureId();
        // The raw pointer is taken before the move empties sub. The event follows the insertion so
        // that the sort it triggers includes the new entry.
        GroupSubLecture* stored = sub.get();
        m_subLectures.push_back(std::move(sub));
        processKTObjectEvent(KTObjectEvent{KTObjectEventType::create, stored});
    }
}

// Takes ownership in any case: when it returns false the sub-lecture is destroyed, so the caller
// must not go on using a pointer to it. The argument must not be null.
bool GroupMultiLecture::addSubLecture(std::unique_ptr<GroupSubLecture> subLecture)
{
    if (subLecture->id == 0) {
        if (School* school = getSchool())
            subLecture->id = school->generateSubLectureId();
    }
    // Id 0 means no id yet. It can remain when no school is reachable, and several such
    // sub-lectures may then stand side by side.
    if (subLecture->id != 0) {
        for (const auto& held : m_subLectures) {
            if (held->id == subLecture->id)
                return false;
        }
    }
    subLecture->setGroupMultiLecture(this);
    GroupSubLecture* stored = subLecture.get();
    m_subLectures.push_back(std::move(subLecture));
    processKTObjectEvent(KTObjectEvent{KTObjectEventType::create, stored});
    return true;
}

void GroupMultiLecture::updateSubLecture(const CourseSubLecture& subLecture)
{
    const QString subId = idText(subLecture.id);
    for (const auto& held : m_subLectures) {
        if (held->courseSubLectureID == subId) {
            held->storeOwnName(subLecture.name());
            // The event may reorder the list, after which held can refer to another sub-lecture,
            // so the method returns without touching it again.
            processKTObjectEvent(KTObjectEvent{KTObjectEventType::change, held.get()});
            return;
        }
    }
}

void GroupMultiLecture::deleteSubLecture(const CourseSubLecture& subLecture)
{
    const QString subId = idText(subLecture.id);
    // Searches from the back, so if two sub-lectures share the course sub-lecture, the one later
    // in the sorted list goes and the other stays.
    for (auto it = m_subLectures.rbegin(); it != m_subLectures.rend(); ++it) {
        if ((*it)->courseSubLectureID != subId)
            continue;
        GroupSubLecture* removed = it->get();
        // The order matters: session rooms and own resources are released while the sub-lecture is
        // still linked and listed. Only then is it taken out, and taken keeps it alive while the
        // delete event carries its raw pointer. Ownership passes on last, to the school if there
        // is one, otherwise to this object.
        freeSubLecture(*removed);
        removed->releaseResources();
        removed->setDeleted();
        std::unique_ptr<GroupSubLecture> taken = takeOut(m_subLectures, removed);
        processKTObjectEvent(KTObjectEvent{KTObjectEventType::del, removed});
        if (School* school = getSchool())
            school->retire(std::move(taken));
        else
            m_retired.retire(std::move(taken));
        return;
    }
}

GroupSubLecture* GroupMultiLecture::getSubLecture(const KTObject& professor) const
{
    for (const auto& sub : m_subLectures) {
        if (sub->hasProfessor(idText(professor.id)))
            return sub.get();
    }
    return nullptr;
}

// The own lists of all sub-lectures come first, and the sessions are asked only if none of them
// has the room. A session that names no sub-lecture gives null, and the search moves on.
GroupSubLecture* GroupMultiLecture::getSubLectureByRoom(const Room& room) const
{
    for (const auto& sub : m_subLectures) {
        if (sub->hasRoom(room))
            return sub.get();
    }
    for (MultiLectureSession* session : multiLectureSessions(sessions())) {
        if (auto* sub = dynamic_cast<GroupSubLecture*>(session->getSubLecture(room)))
            return sub;
    }
    return nullptr;
}

std::vector<Professor*> GroupMultiLecture::professors() const
{
    std::vector<Professor*> all;
    const School* school = getSchool();
    if (!school)
        return all;
    for (const auto& sub : m_subLectures) {
        const QStringList ids = sub->professorIDs();
        if (ids.isEmpty() || !school->findProfessorById(idFromText(ids.first())))
            continue;
        const std::vector<Professor*> own = sub->professors();
        all.insert(all.end(), own.begin(), own.end());
    }
    return all;
}

bool GroupMultiLecture::hasProfessor(const KTObject& professor) const
{
    return hasProfessor(idText(professor.id));
}

bool GroupMultiLecture::hasProfessor(const QString& professorId) const
{
    // Compares ids as text and needs no school, so it also works before the ids can be resolved.
    return std::any_of(
        m_subLectures.begin(), m_subLectures.end(), [&](const auto& sub) { return sub->hasProfessor(professorId); });
}

std::vector<Room*> GroupMultiLecture::rooms() const
{
    std::vector<Room*> all;
    for (MultiLectureSession* session : multiLectureSessions(sessions())) {
        for (Room* room : session->getAllRooms()) {
            // Sessions often share rooms, so each is listed once, in the order first met: sessions
            // with A, B and B, C give A, B, C.
            if (std::find(all.begin(), all.end(), room) == all.end())
                all.push_back(room);
        }
    }
    return all;
}

bool GroupMultiLecture::hasRoom(const Room& room) const
{
    return getSubLectureByRoom(room) != nullptr;
}

bool GroupMultiLecture::isDoOptional() const
{
    // Derived from the sub-lectures alone: one performed option is enough, an empty list gives
    // false, and the lecture's own stored flag is not consulted.
    return std::any_of(m_subLectures.begin(), m_subLectures.end(), [](const auto& sub) { return sub->isDoOptional(); });
}

void GroupMultiLecture::setPerforms(bool performed)
{
    storeDoOptional(performed);
    // Goes through each sub-lecture's setDoOptional, not just its stored flag, so switching off
    // also drops teachers and rooms.
    for (const auto& sub : m_subLectures)
        sub->setDoOptional(performed);
    notifyListeners();
}

void GroupMultiLecture::freeSubLecture(GroupSubLecture& subLecture)
{
    for (MultiLectureSession* session : multiLectureSessions(sessions())) {
        for (Room* room : session->getRooms(subLecture)) {
            // Rooms held at another priority were not chosen for this session and keep it.
            if (session->getRoomPriority(*room) == RoomPriority::session)
                room->deleteSession(*session);
        }
    }
}

void GroupMultiLecture::setLoading(bool loading)
{
    // Switching loading off does not sort the list; it keeps its loaded order until the next event
    // other than a deletion.
    KTObject::setLoading(loading);
    for (const auto& sub : m_subLectures)
        sub->KTObject::setLoading(loading);
}

void GroupMultiLecture::releaseResources()
{
    KTObject::releaseResources();
    desyncAllSessions();
    for (const auto& sub : m_subLectures)
        freeSubLecture(*sub);
}

void GroupMultiLecture::processKTObjectEvent(const KTObjectEvent& event)
{
    GroupLecture::processKTObjectEvent(event);
    // Taking an element out cannot disturb the order, so a deletion needs no sort.
    if (event.type != KTObjectEventType::del)
        sortSubLectures();
}

Json GroupMultiLecture::toJson() const
{
    Json json = GroupLecture::toJson();
    json["type"] = "multi";
    QStringList ids;
    Json subs = Json::array();
    for (const auto& sub : m_subLectures) {
        ids.append(idText(sub->id));
        subs.push_back(sub->toJson());
    }
    json["subLectureIDs"] = json::textArray(ids);
    json["subLectures"] = subs;
    return json;
}

std::unique_ptr<GroupMultiLecture> GroupMultiLecture::fromJson(const Json& json)
{
    auto lecture = std::make_unique<GroupMultiLecture>(json::readString(json, "name"));
    lecture->id = json::readId(json, "id");
    lecture->readCommonFields(json);
    lecture->storeDoOptional(json::readBool(json, "doOptional", true));
    lecture->readIdLists(json, true);
    lecture->readTailFields(json);
    for (auto& sub : model_json::readRecords<std::unique_ptr<GroupSubLecture>>(
             json, "subLectures", [](const Json& element) { return GroupSubLecture::fromJson(element); })) {
        // Inserted directly and not through addSubLecture, so stored ids and order are kept and no
        // events are sent. The parent pointer stays valid after the return, because moving the
        // unique_ptr does not move the lecture.
        sub->setGroupMultiLecture(lecture.get());
        lecture->m_subLectures.push_back(std::move(sub));
    }
    return lecture;
}

}  // namespace kt
