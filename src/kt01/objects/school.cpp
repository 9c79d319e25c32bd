/*
 * Owns the school's objects and keeps their ids, name order, cross references and notifications in
 * step while they are added, edited and removed. An added object gets its id from the shared
 * IDGenerator, is refused if that id is already held, and is then stored and announced. Most
 * removals run inside a Cascade: nested steps take sessions out of m_sessionIndex at once and note
 * them in m_leavingSessions, and the end of the outermost step sweeps m_sessions, drops dead
 * session ids and refreshes the professors concerned. References to time collections exist as id
 * texts and as pointers, so removing a collection has to repair both.
 */
#include "kt01/objects/school.h"

#include "kt01/objects/group_multi_lecture.h"

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/objects/course.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/lecture_session_factory.h"
#include "kt01/objects/meeting.h"
#include "kt01/objects/model_json.h"
#include "kt01/objects/name_order.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/profiles/lecture_profile.h"
#include "kt01/objects/profiles/professor_profile.h"
#include "kt01/objects/relations/lecture_relation.h"
#include "kt01/objects/room_category.h"
#include "kt01/objects/room_instance.h"
#include "kt01/objects/sessions/meeting_session.h"
#include "kt01/objects/sessions/multi_session.h"
#include "kt01/objects/stand_by.h"
#include "kt01/objects/student_group.h"
#include "kt01/utils/console.h"
#include "kt01/utils/id_generator.h"
#include "kt01/utils/logging_system.h"

namespace kt {

using model_json::idFromText;
using model_json::idText;

namespace {

// The object whose id written as text is the text. The text is read once and the ids compared
// as numbers: documents resolve thousands of references this way while they load.
template <typename T>
T* findByIdText(const std::vector<T*>& objects, const QString& text)
{
    bool numeric = false;
    const qint64 id = text.toLongLong(&numeric);
    // Only an id's own decimal form names it ("07" and "+7" do not name 7).
    if (!numeric || idText(id) != text)
        return nullptr;
    const auto it = std::find_if(objects.begin(), objects.end(), [&](const T* object) { return object->id == id; });
    return it == objects.end() ? nullptr : *it;
}

// Callers that store an object write the result back into its id, so the generator has the last
// word on the number. Callers that merely reserve a number a file brought along ignore the result.
qint64 registerId(IdKind kind, qint64 id)
{
    return IDGenerator::instance().registerId(kind, id);
}

// Two course names count as equal when they differ in case or spacing alone: "  Algebra   I " and
// "algebra i" both give "algebra i". A blank name gives an empty key, which hasCourseNamed treats
// as no name.
QString courseNameKey(const QString& name)
{
    return name.simplified().toLower();
}

}  // namespace

// With skipDefaults the school starts without a time collection, and getTimeCollection returns
// null until one is added. The any-room is held apart from m_rooms, so rooms() does not list it.
School::School(QString name, bool skipDefaults)
    : KTObject(std::move(name))
    , m_anyRoom(Room::any())
{
    // The monitor can give its collections new ids, and courses, lectures and groups refer to them
    // by id text. The callback is set before the first collection is added, so that no renumbering
    // goes by unnoticed.
    m_timeMonitor->setRenumberCallback(
        [this](const TimeMonitor::IdMap& oldToNew) { renameCollectionReferences(oldToNew); });
    if (!skipDefaults)
        createDefaultTimeCollection();
}

School::~School()
{
    // Collections go after the lists their reaction walks; none may reach a half-destroyed school.
    for (const auto& [collection, token] : m_collectionTokens)
        collection->removeListener(token);
}

QString School::toString() const
{
    return QStringLiteral("School: ") + name();
}

// Goes through addTimeCollection so that the default week gets its id, its monitor entry and its
// listener like a later one. Being first in the list, it is what getTimeCollection returns.
void School::createDefaultTimeCollection()
{
    auto collection = std::make_unique<TimeCollection>(QStringLiteral("Standard Week"));
    collection->initialize(5);
    addTimeCollection(std::move(collection));
}

void School::setLogoPath(const std::optional<QString>& path)
{
    m_logoPath = path;
    notifyListeners();
}

void School::setComments(const std::optional<QString>& comments)
{
    m_comments = comments;
    notifyListeners();
}

// ---- Lists ----

std::vector<Professor*> School::professors() const
{
    // Builds a new vector of borrowed pointers while the school keeps ownership. A vector taken
    // earlier does not follow later additions or removals; the same goes for the list getters
    // below.
    return pointersOf(m_professors);
}
std::vector<Course*> School::courses() const
{
    return pointersOf(m_courses);
}
std::vector<Room*> School::rooms() const
{
    return pointersOf(m_rooms);
}
std::vector<Session*> School::sessions() const
{
    // While a cascade is running this still includes sessions that have been retired but not yet
    // swept out. Compare with m_leavingSessions, or look the id up, where that matters.
    return pointersOf(m_sessions);
}
std::vector<Meeting*> School::meetings() const
{
    return pointersOf(m_meetings);
}
std::vector<TimeCollection*> School::timeCollections() const
{
    return pointersOf(m_timeCollections);
}
std::vector<RoomCategory*> School::roomCategories() const
{
    return pointersOf(m_roomCategories);
}
std::vector<StandBy*> School::standBys() const
{
    return pointersOf(m_standBys);
}

std::vector<ProfessorProfile*> School::professorProfiles() const
{
    return pointersOf(m_professorProfiles);
}

std::vector<LectureProfile*> School::lectureProfiles() const
{
    return pointersOf(m_lectureProfiles);
}

namespace {

// The parts of every owner, owner by owner, each owner's parts in their own order.
template <typename Owners, typename Parts>
auto partsOf(const Owners& owners, Parts parts)
{
    // The call stands inside decltype and is never run, so an empty list of owners is fine and
    // gives an empty result. Both raw and owning pointers work as owners.
    decltype(parts(*owners.front())) all;
    for (const auto& owner : owners) {
        // Held in a local because the parts come back by value: begin and end must belong to the
        // same vector.
        const auto own = parts(*owner);
        all.insert(all.end(), own.begin(), own.end());
    }
    return all;
}

}  // namespace

std::vector<CourseLecture*> School::courseLectures() const
{
    // Follows the order of the courses. Lunch and Break occur once per course under a shared id,
    // so ids in the result need not be unique.
    return partsOf(m_courses, [](const Course& course) { return course.courseLectures(); });
}

std::vector<StudentGroup*> School::studentGroups() const
{
    return partsOf(m_courses, [](const Course& course) { return course.studentGroups(); });
}

std::vector<GroupLecture*> School::getGroupLectures() const
{
    return partsOf(studentGroups(), [](const StudentGroup& group) { return group.getLectures(); });
}

int School::getNumLectures() const
{
    int count = 0;
    for (const auto& course : m_courses)
        count += course->getNumLectures();
    return count;
}

int School::getNumGroups() const
{
    return static_cast<int>(studentGroups().size());
}

TimeCollection* School::getTimeCollection() const
{
    // The first collection serves as the school's default, which is why removeTimeCollection
    // refuses to remove it.
    return m_timeCollections.empty() ? nullptr : m_timeCollections.front().get();
}

// ---- Lookups ----

Professor* School::findProfessorById(qint64 id) const
{
    return findOwnedById(m_professors, id);
}
Course* School::findCourseById(qint64 id) const
{
    return findOwnedById(m_courses, id);
}
Meeting* School::findMeetingById(qint64 id) const
{
    return findOwnedById(m_meetings, id);
}
TimeCollection* School::findTimeCollectionById(qint64 id) const
{
    return findOwnedById(m_timeCollections, id);
}
RoomCategory* School::findRoomCategoryById(qint64 id) const
{
    return findOwnedById(m_roomCategories, id);
}
StandBy* School::findStandByById(qint64 id) const
{
    return findOwnedById(m_standBys, id);
}

ProfessorProfile* School::findProfessorProfileById(qint64 id) const
{
    return findOwnedById(m_professorProfiles, id);
}

LectureProfile* School::findLectureProfileById(qint64 id) const
{
    return findOwnedById(m_lectureProfiles, id);
}

Room* School::findRoomById(qint64 id) const
{
    // The any-room does not sit in m_rooms, so its id has to be tested before the list is
    // searched.
    return id == Room::kAnyRoomId ? m_anyRoom.get() : findOwnedById(m_rooms, id);
}

StudentGroup* School::findStudentGroupById(qint64 id) const
{
    for (StudentGroup* group : studentGroups()) {
        if (group->id == id)
            return group;
    }
    return nullptr;
}

Session* School::findSessionById(const QString& id) const
{
    bool numeric = false;
    const qint64 number = id.toLongLong(&numeric);
    // Retiring a session takes it out of the index at once, so a retired session is not found here
    // even while m_sessions still owns it.
    if (numeric)
        return m_sessionIndex.value(number, nullptr);
    // A text that is no plain number ("007", " 7") still names the session whose id reads so.
    for (const auto& session : m_sessions) {
        if (!m_leavingSessions.contains(session.get()) && idText(session->id) == id)
            return session.get();
    }
    return nullptr;
}

Lecture* School::findLectureById(const QString& id) const
{
    // Group lectures are asked first: should a group lecture and a course lecture carry the same
    // id, the group lecture is returned.
    if (GroupLecture* lecture = findGroupLectureById(id))
        return lecture;
    return findCourseLectureById(id);
}

GroupLecture* School::findGroupLectureById(const QString& id) const
{
    // Asked once per reference while a document loads: each group is searched where it stands,
    // without a list of every lecture of the school.
    bool numeric = false;
    const qint64 number = id.toLongLong(&numeric);
    // Same rule as findByIdText: the text must be exactly what idText writes, so "07" finds
    // nothing although it parses as 7.
    if (!numeric || idText(number) != id)
        return nullptr;
    for (const auto& course : m_courses) {
        for (const StudentGroup* group : course->studentGroups()) {
            if (GroupLecture* lecture = group->getLecture(number))
                return lecture;
        }
    }
    return nullptr;
}

CourseLecture* School::findCourseLectureById(const QString& id) const
{
    // For an id shared by several courses, such as that of Lunch, the lecture of the first course
    // in the list is returned.
    return findByIdText(courseLectures(), id);
}

KTObject* School::findObjectById(const QString& id) const
{
    bool numeric = false;
    const qint64 number = id.toLongLong(&numeric);
    if (numeric) {
        // The order decides when objects of different kinds share a number: with a professor 7 and
        // a course 7, the text "7" gives the professor. Sessions and lectures come after these,
        // and the two kinds of profile are not searched.
        const std::function<KTObject*(qint64)> lookups[] = {
            [this](qint64 n) { return findProfessorById(n); },
            [this](qint64 n) { return findCourseById(n); },
            [this](qint64 n) { return findRoomById(n); },
            [this](qint64 n) { return findStudentGroupById(n); },
            [this](qint64 n) { return findMeetingById(n); },
            [this](qint64 n) { return findTimeCollectionById(n); },
            [this](qint64 n) { return findRoomCategoryById(n); },
            [this](qint64 n) { return findStandByById(n); },
        };
        for (const auto& lookup : lookups) {
            if (KTObject* found = lookup(number))
                return found;
        }
    }
    if (Session* session = findSessionById(id))
        return session;
    return findLectureById(id);
}

// ---- Adding ----

template <typename T>
T* School::addNamed(std::vector<std::unique_ptr<T>>& list, std::unique_ptr<T> object, IdKind kind)
{
    // A name already in the list is no error: the caller gets the object that holds it, and the
    // one passed in is destroyed on return. Callers who need to know whether theirs was stored
    // must compare pointers. No id is used up and no event fires.
    if (T* existing = findByNameKey(list, object->name()))
        return existing;
    // The id is settled before the duplicate test, because registration may assign a different
    // number from the one the object came with.
    object->id = registerId(kind, object->id);
    if (findOwnedById(list, object->id))
        return nullptr;
    // Taken before the move, after which the owning pointer is empty.
    T* stored = object.get();
    list.push_back(std::move(object));
    // The object is attached to the school before the create event, so a listener can already
    // reach the school through it.
    stored->setSchool(this);
    // _fireEvent sorts too, but it returns early while the school is loading. Without this call,
    // objects read from a file would stay in file order.
    sortByNameKey(list);
    _fireEvent(SchoolEventType::create, stored);
    notifyListeners();
    return stored;
}

Professor* School::addProfessor(std::unique_ptr<Professor> professor)
{
    return addNamed(m_professors, std::move(professor), IdKind::professor);
}

Room* School::addRoom(std::unique_ptr<Room> room)
{
    return addNamed(m_rooms, std::move(room), IdKind::room);
}

Meeting* School::addMeeting(std::unique_ptr<Meeting> meeting)
{
    return addNamed(m_meetings, std::move(meeting), IdKind::meeting);
}

namespace {

// Gives null, and destroys the object, when its id is already in the list. Attaching the object to
// the school and notifying are left to the caller, since the kinds differ in what they need.
template <typename T>
T* appendWithId(std::vector<std::unique_ptr<T>>& list, std::unique_ptr<T> object, IdKind kind)
{
    object->id = registerId(kind, object->id);
    if (findOwnedById(list, object->id))
        return nullptr;
    T* stored = object.get();
    list.push_back(std::move(object));
    return stored;
}

}  // namespace

// Stand-bys and room categories stay in the order they were added, and adding one notifies the
// school's listeners without a create event.
StandBy* School::addStandBy(std::unique_ptr<StandBy> standBy)
{
    StandBy* stored = appendWithId(m_standBys, std::move(standBy), IdKind::standBy);
    if (stored)
        notifyListeners();
    return stored;
}

RoomCategory* School::addRoomCategory(std::unique_ptr<RoomCategory> category)
{
    RoomCategory* stored = appendWithId(m_roomCategories, std::move(category), IdKind::roomCategory);
    if (stored)
        notifyListeners();
    return stored;
}

ProfessorProfile* School::addProfessorProfile(std::unique_ptr<ProfessorProfile> profile)
{
    ProfessorProfile* stored = appendWithId(m_professorProfiles, std::move(profile), IdKind::profile);
    if (stored) {
        // Profiles need the school set on them, unlike stand-bys and room categories; it is done
        // before listeners are told, so they never meet an unattached profile.
        stored->setSchool(this);
        notifyListeners();
    }
    return stored;
}

LectureProfile* School::addLectureProfile(std::unique_ptr<LectureProfile> profile)
{
    LectureProfile* stored = appendWithId(m_lectureProfiles, std::move(profile), IdKind::profile);
    if (stored) {
        stored->setSchool(this);
        notifyListeners();
    }
    return stored;
}

Session* School::addSession(std::unique_ptr<Session> session)
{
    session->id = registerId(IdKind::session, session->id);
    // The index is asked, not the list, so the id of a session retired earlier in a running
    // cascade counts as free again.
    if (m_sessionIndex.contains(session->id))
        return nullptr;
    Session* stored = session.get();
    m_sessions.push_back(std::move(session));
    // List and index must change together: lookups by number, retireSession and the cleaning of
    // references rely on the index alone, and a session missing from it could not be removed.
    m_sessionIndex.insert(stored->id, stored);
    notifyListeners();
    return stored;
}

bool School::hasCourseNamed(const QString& name, const Course* except) const
{
    const QString key = courseNameKey(name);
    // Blank names never clash, so several unnamed courses can exist side by side.
    if (key.isEmpty())
        return false;
    return std::any_of(m_courses.begin(), m_courses.end(), [&](const auto& course) {
        // The course named by except is left out by its id, so a course being edited does not
        // clash with its own name.
        return !(except && course->id == except->id) && courseNameKey(course->name()) == key;
    });
}

namespace {

[[noreturn]] void raiseCourseNameTaken(const QString& name)
{
    throw ArgumentError(QStringLiteral("A course named \"%1\" already exists.").arg(name));
}

}  // namespace

Course* School::addCourse(std::unique_ptr<Course> course)
{
    // Unlike addNamed, a taken name raises an error here instead of returning the existing course.
    // The test comes before appendWithId, so a refused course uses up no id.
    if (hasCourseNamed(course->name()))
        raiseCourseNameTaken(course->name());
    Course* stored = appendWithId(m_courses, std::move(course), IdKind::course);
    if (!stored)
        return nullptr;
    stored->setSchool(this);
    sortCourses();
    _fireEvent(SchoolEventType::create, stored);
    notifyListeners();
    return stored;
}

StudentGroup* School::addStudentGroup(std::unique_ptr<StudentGroup> group, Course* course)
{
    // A course passed in takes precedence over the one the group already points to. With neither,
    // the group is destroyed on return and the caller gets null.
    Course* target = course ? course : group->getCourse();
    if (!target) {
        Console::print(QStringLiteral("Warning: StudentGroup %1 has no parent Course").arg(group->name()));
        return nullptr;
    }
    return target->addGroup(std::move(group));
}

// Gives an id to a group whose storage is the course's business; the school keeps no list of
// groups and gathers them from the courses when asked.
void School::registerStudentGroup(StudentGroup& group)
{
    group.id = registerId(IdKind::studentGroup, group.id);
    notifyListeners();
}

// Registers a lecture that its group already holds; ownership does not move. Returns false,
// leaving the id untouched, when the lecture has no group or the group does not list this very
// object.
bool School::addGroupLecture(GroupLecture& lecture)
{
    const StudentGroup* group = lecture.getGroup();
    // Held by the object, not by the id: lectures made before the group had a school all have 0.
    const std::vector<GroupLecture*> held = group ? group->getLectures() : std::vector<GroupLecture*>{};
    if (std::find(held.begin(), held.end(), &lecture) == held.end())
        return false;
    lecture.id = registerId(IdKind::groupLecture, lecture.id);
    // Options named by a file keep their ids, which no later draw may hand out again.
    if (auto* multi = dynamic_cast<GroupMultiLecture*>(&lecture)) {
        for (GroupSubLecture* sub : multi->subLectures()) {
            if (sub->id == 0) {
                // An option without an id draws one that is free in both number ranges. The other
                // branch reserves a given id in both for the same reason: an option and a group
                // lecture must not end up with one number.
                sub->id = generateSubLectureId();
            } else {
                registerId(IdKind::subLecture, sub->id);
                registerId(IdKind::groupLecture, sub->id);
            }
        }
    }
    notifyListeners();
    return true;
}

qint64 School::generateLectureId()
{
    return IDGenerator::instance().getNextLectureId();
}

qint64 School::registerLectureId(qint64 id)
{
    return registerId(IdKind::lecture, id);
}

qint64 School::generateSubLectureId()
{
    IDGenerator& ids = IDGenerator::instance();
    // The higher of the two next numbers is free in both ranges. With 12 next for options and 30
    // next for group lectures the result is 30, which is then reserved under both kinds.
    const qint64 subLectureId = std::max(ids.peek(IdKind::subLecture), ids.peek(IdKind::groupLecture));
    ids.registerId(IdKind::subLecture, subLectureId);
    ids.registerId(IdKind::groupLecture, subLectureId);
    return subLectureId;
}

// ---- Updating ----

template <typename T>
bool School::editInPlace(T* object, const std::function<void(T&)>& edit)
{
    // The lookups of the update methods hand their result straight in, so an unknown id arrives as
    // null and ends as false.
    if (!object)
        return false;
    // The edit runs before either notification. If it throws, the error goes to the caller and
    // neither the object's listeners nor the school's are told.
    edit(*object);
    object->notifyListeners();
    notifyListeners();
    return true;
}

bool School::updateProfessor(qint64 id, const std::function<void(Professor&)>& edit)
{
    return editInPlace(findProfessorById(id), edit);
}
bool School::updateRoom(qint64 id, const std::function<void(Room&)>& edit)
{
    // Searches m_rooms instead of calling findRoomById, which would hand out the shared any-room
    // for editing.
    return editInPlace(findOwnedById(m_rooms, id), edit);
}
bool School::updateMeeting(qint64 id, const std::function<void(Meeting&)>& edit)
{
    return editInPlace(findMeetingById(id), edit);
}

bool School::updateCourse(qint64 id, const std::function<void(Course&)>& edit)
{
    Course* course = findCourseById(id);
    if (!course)
        return false;
    // Kept for the way back: the edit is free code, so whether it picks a taken name is known only
    // after it has run.
    const QString oldName = course->name();
    return editInPlace<Course>(course, [&](Course& edited) {
        edit(edited);
        if (!hasCourseNamed(edited.name(), &edited))
            return;
        // Copied before the old name is restored, because the error message has to show the
        // refused one. Only the name is put back; other changes made by the edit stay. The throw
        // leaves editInPlace before it notifies.
        const QString taken = edited.name();
        edited.setName(oldName);
        raiseCourseNameTaken(taken);
    });
}

// ---- Removing ----

School::Cascade::Cascade(School& school)
    : m_school(school)
{
    // Counts nested steps. removeCourse calling removeStudentGroup calling discardGroupLecture
    // reaches depth 3, and each inner step merely counts back down.
    ++m_school.m_cascadeDepth;
}

School::Cascade::~Cascade()
{
    // Cleaning up walks every lecture, room, professor and meeting, so it runs once, when the
    // depth returns to 0, and not after each nested step.
    if (--m_school.m_cascadeDepth == 0)
        m_school.finishCascade();
}

// The order matters. Emptied multi-sessions are retired first because they add to the leaving
// sessions, the sweep follows, then ids are checked against the final index, and professors
// rebuild last from cleaned data.
void School::finishCascade()
{
    // Retiring an emptied multi-session is a cascade step of its own.
    ++m_cascadeDepth;
    // retireSession opens a Cascade of its own. Without the raised depth, its end would bring the
    // count to 0 and start finishCascade again from inside.
    retireEmptiedMultiSessions();
    // Lowered by hand, not through a Cascade object, so reaching 0 here does not trigger another
    // clean-up.
    --m_cascadeDepth;
    compactSessions();
    reconcileSessionReferences();
    // The set is emptied before the walk, so a professor touched by a listener during it lands in
    // a fresh set and does not disturb the loop.
    for (Professor* professor : std::exchange(m_touchedProfessors, {})) {
        // A professor removed in the same cascade can still be in the set and needs no refresh.
        if (!professor->isDeleted()) {
            professor->refreshSessions();
            professor->notifyListeners();
        }
    }
}

void School::retireEmptiedMultiSessions()
{
    while (!m_touchedMultiSessions.empty()) {
        // Swapping the list out lets the walk survive additions made meanwhile; the outer loop
        // then picks those up.
        const std::vector<MultiSession*> touched = std::exchange(m_touchedMultiSessions, {});
        for (MultiSession* multi : touched) {
            const bool empty =
                multi->childSessions().empty() && (!multi->childSessions2() || multi->childSessions2()->empty());
            // One multi-session can be noted several times, once per child that left, or may
            // already be retired. Comparing the index entry with the pointer lets such repeats
            // pass without effect.
            if (empty && m_sessionIndex.value(multi->id) == multi)
                retireSession(*multi);
        }
    }
}

void School::compactSessions()
{
    if (m_leavingSessions.isEmpty())
        return;
    std::vector<std::unique_ptr<Session>> kept;
    // Leaving sessions are still in m_sessions at this point, so the subtraction cannot go below
    // zero: 10 sessions with 3 leaving reserve 7.
    kept.reserve(m_sessions.size() - static_cast<std::size_t>(m_leavingSessions.size()));
    // One pass moves each session to one side or the other and keeps the order of those that stay.
    // Taking them out singly would search the list again for each.
    for (std::unique_ptr<Session>& session : m_sessions) {
        if (m_leavingSessions.contains(session.get()))
            retire(std::move(session));
        else
            kept.push_back(std::move(session));
    }
    m_sessions = std::move(kept);
    m_leavingSessions.clear();
}

// Called before a session is retired. A multi-session lets go of its children, which remain
// sessions of the school; a child is taken out of its multi-session.
void School::releaseSynchronisation(Session& session)
{
    if (auto* multi = dynamic_cast<MultiSession*>(&session)) {
        for (Session* child : multi->getChildSessions(MultiSession::kEveryWeek))
            multi->deleteSessionInstance(*child);
        return;
    }
    if (MultiSession* multi = session.getMultiSession()) {
        multi->deleteSessionInstance(session);
        // The loss of this child may have emptied the multi-session. That is judged at the end of
        // the cascade, when its other children may have left as well.
        m_touchedMultiSessions.push_back(multi);
    }
}

// Shared removal for named objects and profiles. The release step does what is particular to the
// kind, such as dropping references, and runs while the object is still in its list.
template <typename T, typename Release>
bool School::removeById(std::vector<std::unique_ptr<T>>& list, qint64 id, bool fireDelete, Release release)
{
    T* object = findOwnedById(list, id);
    if (!object)
        return false;
    const Cascade cascade(*this);
    // The delete event goes out first, so listeners still see the object unreleased and listed.
    if (fireDelete)
        _fireEvent(SchoolEventType::del, object);
    object->setDeleted();
    release(*object);
    // retire takes over ownership once the object has left the list, so the pointer is no longer
    // looked up through the school.
    retire(takeOut(list, object));
    notifyListeners();
    return true;
}

bool School::removeProfessor(qint64 id)
{
    return removeById(m_professors, id, true, [](Professor& professor) { professor.releaseResources(); });
}

bool School::removeRoom(qint64 id)
{
    return removeById(m_rooms, id, true, [](Room& room) { room.releaseResources(); });
}

bool School::removeMeeting(qint64 id)
{
    return removeById(m_meetings, id, true, [this](Meeting& meeting) {
        // Its sessions leave with it: nothing would ever list them again.
        for (Session* session : meeting.getSessions())
            retireSession(*session);
        meeting.releaseResources();
    });
}

// Needs no cascade, as a stand-by has no sessions to clean up here. The school's listeners are
// notified, but no delete event fires.
bool School::removeStandBy(qint64 id)
{
    StandBy* standBy = findStandByById(id);
    if (!standBy)
        return false;
    retire(takeOut(m_standBys, standBy));
    notifyListeners();
    return true;
}

bool School::removeProfessorProfile(qint64 id)
{
    return removeById(m_professorProfiles, id, true, [this, id](ProfessorProfile&) {
        for (Professor* professor : professors()) {
            const ProfessorProfile* used = professor->getProfile();
            // Compared by id, and a match is reset to no profile, so no professor keeps pointing
            // at the one being removed.
            if (used && used->id == id)
                professor->setProfileID(std::nullopt);
        }
    });
}

bool School::removeLectureProfile(qint64 id)
{
    LectureProfile* profile = findLectureProfileById(id);
    if (!profile)
        return false;
    deleteLectureProfile(*profile);
    return true;
}

void School::deleteLectureProfile(LectureProfile& profile)
{
    // Lectures store their profile as id text, so the number is turned into text once before the
    // walk. This local hides the function of the same name within the method.
    const QString idText = QString::number(profile.id);
    removeById(m_lectureProfiles, profile.id, true, [this, &idText](LectureProfile&) {
        for (GroupLecture* lecture : getGroupLectures()) {
            if (lecture->lectureProfileID == idText)
                lecture->lectureProfileID.reset();
        }
    });
}

bool School::removeCourse(qint64 id)
{
    Course* course = findCourseById(id);
    if (!course)
        return false;
    const Cascade cascade(*this);
    // The course's own lectures, never a lecture of another course that has the same id. Lunch
    // and Break share their ids with every other course: they leave with the groups.
    for (CourseLecture* lecture : course->courseLectures()) {
        if (lecture->isLective())
            removeCourseLecture(*course, *lecture);
    }
    // Removing a group discards its remaining lectures too, which is how those of Lunch and Break
    // go.
    for (const StudentGroup* group : course->studentGroups())
        removeStudentGroup(group->id);
    // Listeners hear of the course after its groups are gone, unlike in removeById, where the
    // event comes before anything is released.
    _fireEvent(SchoolEventType::del, course);
    course->setDeleted();
    course->releaseResources();
    retire(takeOut(m_courses, course));
    notifyListeners();
    return true;
}

bool School::removeStudentGroup(qint64 id)
{
    StudentGroup* group = findStudentGroupById(id);
    if (!group)
        return false;
    const Cascade cascade(*this);
    // Lectures go before the group: discarding one retires its sessions and clears the links held
    // by professors and the course lecture, which the course's own removal of the group is not
    // relied on to do.
    for (GroupLecture* lecture : group->getLectures())
        discardGroupLecture(*lecture);
    group->getCourse()->removeStudentGroup(*group);
    notifyListeners();
    return true;
}

bool School::removeCourseLecture(qint64 id)
{
    Course* owner = nullptr;
    CourseLecture* lecture = nullptr;
    for (const auto& course : m_courses) {
        // The first course that knows the id is taken as the owner. For an id shared between
        // courses, the lectures of the others are left alone.
        if ((lecture = course->getLecture(id))) {
            owner = course.get();
            break;
        }
    }
    if (!lecture)
        return false;
    removeCourseLecture(*owner, *lecture);
    return true;
}

void School::removeCourseLecture(Course& owner, CourseLecture& lecture)
{
    const Cascade cascade(*this);
    // A lecture's group lectures live in the groups of its own course only. A special lecture's
    // id is shared by every course, and an id may repeat in a damaged document: another course's
    // groups are never searched.
    const QString lectureId = idText(lecture.id);
    for (StudentGroup* group : owner.studentGroups()) {
        for (GroupLecture* groupLecture : group->getLectures()) {
            if (groupLecture->getCourseLectureID() == lectureId)
                discardGroupLecture(*groupLecture);
        }
    }
    // The course lecture goes last, because discardGroupLecture still reaches it through each
    // group lecture to remove the back reference.
    owner.deleteLecture(lecture);
    notifyListeners();
}

bool School::retireSession(Session& session)
{
    const auto it = m_sessionIndex.constFind(session.id);
    // A session that is unknown here, or already retired, gives false. The pointer is compared as
    // well as the id, so a foreign session with the same number cannot push out the one the school
    // holds.
    if (it == m_sessionIndex.constEnd() || it.value() != &session)
        return false;
    const Cascade cascade(*this);
    // Works on links while the session is still indexed. The iterator is held across this call, so
    // nothing reached from it may change m_sessionIndex.
    releaseSynchronisation(session);
    m_sessionIndex.erase(it);
    // The object stays alive in m_sessions until the sweep, so callers further up the cascade can
    // go on using pointers to it.
    m_leavingSessions.insert(&session);
    session.setDeleted();
    return true;
}

bool School::removeSession(const QString& id)
{
    Session* session = findSessionById(id);
    if (!session)
        return false;
    if (isLunchOrBreakSession(*session)) {
        LoggingSystem::logWarning(
            QStringLiteral("School: session %1 is a Lunch or Break session; it stays while its slot does").arg(id));
        return false;
    }
    {
        // The inner block ends the cascade before the notification, so when this is the outermost
        // step listeners find the session already swept out and its id gone from the references.
        const Cascade cascade(*this);
        retireSession(*session);
    }
    notifyListeners();
    return true;
}

bool School::moveToMultiSession(MultiSession& target, Session& session)
{
    // Read before addSession, which changes the session's multi-session. The old one may be left
    // empty and is then checked when the cascade ends.
    MultiSession* previous = session.getMultiSession();
    const Cascade cascade(*this);
    if (!target.addSession(session))
        return false;
    if (previous && previous != &target)
        m_touchedMultiSessions.push_back(previous);
    // Given a multi-session, the target took its children over and left it without any.
    if (auto* absorbed = dynamic_cast<MultiSession*>(&session); absorbed && absorbed != &target)
        m_touchedMultiSessions.push_back(absorbed);
    notifyListeners();
    return true;
}

bool School::releaseFromMultiSession(MultiSession& multi, Session& child)
{
    if (!multi.deleteSessionInstance(child))
        return false;
    // A multi-session needs at least two children to mean anything. With three, releasing one
    // leaves two and it stays; with two, the one left over is let go as well and continues as an
    // ordinary session.
    if (multi.getNumChildSessions() <= 1)
        removeSession(QString::number(multi.id));
    return true;
}

void School::discardGroupLecture(GroupLecture& lecture)
{
    const Cascade cascade(*this);
    // The multi-sessions this lecture's sessions sit in may be left empty by it.
    for (Session* session : lecture.sessions()) {
        if (auto* multi = dynamic_cast<MultiSession*>(session))
            m_touchedMultiSessions.push_back(multi);
    }
    lecture.desyncAllSessions();
    // Teachers keep a cache of their lectures; they forget this one now, not at their next read,
    // and rebuild their session ids once when the cascade ends.
    for (Professor* professor : lecture.professors()) {
        professor->forgetLecture(lecture);
        // Professors are gathered in a set, so one who teaches many discarded lectures is
        // refreshed once.
        m_touchedProfessors.insert(professor);
    }
    for (Session* session : lecture.sessions())
        retireSession(*session);
    if (CourseLecture* courseLecture = lecture.courseLecture())
        courseLecture->removeGroupLectureID(idText(lecture.id));
    // The group lets go of the lecture last, since the steps above still read its sessions,
    // professors and id.
    if (StudentGroup* group = lecture.getGroup())
        group->deleteLecture(lecture);
    notifyListeners();
}

// Taken from the index and not from m_sessions, so sessions that are leaving do not count as
// valid.
QSet<QString> School::sessionIdTexts() const
{
    QSet<QString> ids;
    ids.reserve(m_sessionIndex.size());
    for (auto it = m_sessionIndex.constBegin(); it != m_sessionIndex.constEnd(); ++it)
        ids.insert(idText(it.key()));
    return ids;
}

// Drops session ids that name no current session from lectures, rooms, professors and meetings,
// and returns how many were dropped. A further kind of object that stores session ids has to be
// added here, or it will keep dead ones.
int School::reconcileSessionReferences()
{
    const QSet<QString> valid = sessionIdTexts();
    int removed = 0;
    for (GroupLecture* lecture : getGroupLectures())
        removed += lecture->retainSessionIDs(valid);
    for (const auto& room : m_rooms)
        removed += room->retainSessionIDs(valid);
    for (const auto& professor : m_professors)
        removed += professor->retainSessionIDs(valid);
    for (const auto& meeting : m_meetings)
        removed += meeting->retainSessionIDs(valid);
    return removed;
}

// ---- Time collections ----

TimeCollection* School::addTimeCollection(std::unique_ptr<TimeCollection> collection)
{
    collection->id = registerId(IdKind::timeCollection, collection->id);
    if (findOwnedById(m_timeCollections, collection->id))
        return nullptr;
    // The monitor numbers what it holds; a collection it refuses must not be stored either, or
    // the next renumbering gives two collections one id.
    if (!m_timeMonitor->addCollection(collection.get()))
        return nullptr;
    // From here the monitor and the list refer to the same object, but only the list owns it. That
    // is why removal has to tell the monitor before the collection is given up.
    TimeCollection* stored = collection.get();
    m_timeCollections.push_back(std::move(collection));
    stored->setSchool(this);
    watchTimeCollection(*stored);
    notifyListeners();
    return stored;
}

bool School::removeTimeCollection(qint64 id)
{
    // The last collection cannot be removed, and the next test protects the first, so there is
    // always a replacement for whatever pointed at the removed one.
    if (m_timeCollections.size() <= 1)
        return false;
    TimeCollection* collection = findTimeCollectionById(id);
    if (!collection || collection == getTimeCollection())
        return false;
    // Id texts are redirected before the monitor lets go, because that may renumber the rest. Say
    // 1 is removed and 2 becomes 1: redirecting afterwards would mistake references to the
    // renumbered collection for references to the removed one.
    redirectCollectionReferences(*collection, *getTimeCollection());
    repointCollectionUsers(*collection, *getTimeCollection());
    // Listening stops before the monitor is touched, so changes made during the removal cause no
    // reaction to a collection that is on its way out.
    unwatchTimeCollection(*collection);
    m_timeMonitor->removeCollection(collection);
    std::unique_ptr<TimeCollection> removed = takeOut(m_timeCollections, collection);
    removed->setDeleted();
    retire(std::move(removed));
    notifyListeners();
    return true;
}

// The one place that knows where collection ids are kept as text: courses, course lectures and
// groups. Renumbering and redirecting both go through it, so a new holder of such an id must be
// visited here.
void School::forEachCollectionReference(const std::function<void(std::optional<QString>&)>& visit)
{
    for (const auto& course : m_courses) {
        visit(course->timeCollectionID);
        for (CourseLecture* lecture : course->courseLectures())
            visit(lecture->timeCollectionID);
        for (StudentGroup* group : course->studentGroups())
            visit(group->timeCollectionID);
    }
}

void School::repointCollectionUsers(const TimeCollection& removed, TimeCollection& replacement)
{
    const auto repoint = [&](KTObject& object) {
        // The qualified call skips an override and reads what the base class itself gives, so the
        // test is about the object's own collection and not one a subclass would work out.
        if (object.KTObject::getTimeCollection() == &removed)
            object.setTimeCollection(&replacement);
    };
    for (const auto& session : m_sessions)
        repoint(*session);
    for (const auto& course : m_courses) {
        repoint(*course);
        for (CourseLecture* lecture : course->courseLectures())
            repoint(*lecture);
        for (StudentGroup* group : course->studentGroups()) {
            repoint(*group);
            for (GroupLecture* lecture : group->getLectures())
                repoint(*lecture);
        }
    }
    // A wish grid bound to the removed collection takes the replacement's shape, keeping the
    // wishes of the cells both grids have.
    const auto rebind = [&](Wisher* wisher) {
        // Wishers may be missing. The new collection is set before timeChanged, so the grid is
        // reshaped to the replacement and not to the collection that is leaving.
        if (wisher && wisher->getTimeCollection() == &removed) {
            wisher->setTimeCollection(&replacement);
            wisher->timeChanged();
        }
    };
    for (CourseLecture* lecture : courseLectures())
        rebind(lecture->getWisher());
    for (StudentGroup* group : studentGroups())
        rebind(group->getWisher());
    for (const auto& professor : m_professors)
        rebind(professor->getWisher());
    for (const auto& room : m_rooms)
        rebind(room->getWisher());
    for (const auto& meeting : m_meetings)
        rebind(meeting->getWisher());
}

void School::renameCollectionReferences(const TimeMonitor::IdMap& oldToNew)
{
    forEachCollectionReference([&](std::optional<QString>& reference) {
        if (!reference)
            return;
        bool numeric = false;
        const qint64 oldId = reference->toLongLong(&numeric);
        // One look-up per reference: the map may chain (5 -> 0 and 0 -> 1).
        const auto it = oldToNew.find(oldId);
        // A text that is no number parses as 0, and 0 can be a key of the map, so finding an entry
        // is not enough to replace the reference.
        if (numeric && it != oldToNew.end())
            reference = idText(it->second);
    });
}

void School::redirectCollectionReferences(const TimeCollection& removed, TimeCollection& replacement)
{
    const QString removedId = idText(removed.id);
    forEachCollectionReference([&](std::optional<QString>& reference) {
        // An unset reference never equals a text, so objects without a collection of their own
        // stay that way.
        if (reference == removedId)
            reference = idText(replacement.id);
    });
}

// ---- Sessions ----

std::unique_ptr<Session> School::createSimpleLectureSession() const
{
    // Uses the registered factory if there is one; otherwise a StandBySession stands in, so
    // callers always get an object.
    if (const LectureSessionFactory& factory = lectureSessionFactory())
        return factory();
    return std::make_unique<StandBySession>();
}

namespace {

// Log text for a distribution: lengths 2, 2 and 1 read "[2, 2, 1]", and an empty list reads "[]".
QString lengthsText(const std::vector<int>& lengths)
{
    QStringList texts;
    for (int length : lengths)
        texts.append(QString::number(length));
    return QStringLiteral("[%1]").arg(texts.join(QStringLiteral(", ")));
}

// The weekly session count of a group lecture; Lunch and Break fall back to 5 and 40.
int weeklySessionsOf(const GroupLecture& lecture, const CourseLecture* courseLecture)
{
    int sessions = lecture.getSessionsPerWeek();
    LoggingSystem::logInfo(QStringLiteral("  sessionsPerWeek from getSessionsPerWeek(): %1").arg(sessions));
    // Regular lectures, and special ones other than Lunch and Break, keep the count read above.
    if (!courseLecture || courseLecture->isLective())
        return sessions;
    const bool lunch = courseLecture->id == CourseLecture::kLunchId;
    if (!lunch && courseLecture->id != CourseLecture::kBreakId)
        return sessions;
    // A positive count on the course lecture wins; the fixed numbers apply when it is zero or
    // negative.
    sessions = courseLecture->sessionsPerWeek() > 0 ? courseLecture->sessionsPerWeek() : (lunch ? 5 : 40);
    LoggingSystem::logInfo(QStringLiteral("  Special lecture (%1): adjusted sessionsPerWeek to %2")
                               .arg(lunch ? QStringLiteral("lunch") : QStringLiteral("break"))
                               .arg(sessions));
    return sessions;
}

// The distribution of a regular lecture when it is usable, else one-slot sessions.
std::vector<int> sessionLengthsOf(const CourseLecture* courseLecture, int weeklySessions)
{
    if (courseLecture && courseLecture->isLective()) {
        const std::vector<int>& distribution = courseLecture->getDistribution();
        // One zero or negative length rejects the whole distribution. {2, 2, 1} gives three
        // sessions whatever the weekly count says, while {2, 0} with a weekly count of 3 falls
        // through to {1, 1, 1}.
        const bool usable = !distribution.empty()
            && std::all_of(distribution.begin(), distribution.end(), [](int length) { return length > 0; });
        if (usable)
            return distribution;
    }
    // The clamp keeps a negative count from turning into a huge unsigned size; it gives no
    // sessions instead.
    return std::vector<int>(static_cast<std::size_t>(std::max(weeklySessions, 0)), 1);
}

}  // namespace

// Adds to the sessions the lecture already has and removes none, so calling it twice gives a
// second set. The lecture needs its final id and the school must outlive the sessions' use of it.
int School::generateSessionsForGroupLecture(GroupLecture& lecture)
{
    const QString lectureId = idText(lecture.id);
    LoggingSystem::logInfo(QStringLiteral("=== generateSessionsForGroupLecture START ==="));
    LoggingSystem::logInfo(QStringLiteral("  GroupLecture: %1 (ID: %2)").arg(lecture.name(), lectureId));
    LoggingSystem::logInfo(
        QStringLiteral("  Current sessions in GroupLecture BEFORE generation: %1").arg(lecture.sessions().size()));
    const CourseLecture* courseLecture = lecture.courseLecture();
    const std::vector<int> lengths = sessionLengthsOf(courseLecture, weeklySessionsOf(lecture, courseLecture));
    const int count = static_cast<int>(lengths.size());
    LoggingSystem::logInfo(QStringLiteral("  Generating %1 sessions for GroupLecture %2 (lengths %3)")
                               .arg(QString::number(count), lectureId, lengthsText(lengths)));
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<Session> session = createSimpleLectureSession();
        session->setLecture(&lecture);
        session->setStatus(SessionStatus::free);
        session->setLength(lengths[static_cast<std::size_t>(i)]);
        // The id logged here is the one before addSession registers the session, so it can differ
        // from the one the lecture ends up listing.
        LoggingSystem::logInfo(
            QStringLiteral("    Creating session %1/%2 length %3 (ID: %4)")
                .arg(QString::number(i + 1), QString::number(count),
                    QString::number(lengths[static_cast<std::size_t>(i)]), QString::number(session->id)));
        // The id is read from the stored session, since registration may have changed it. A
        // session refused for its id is gone by now and is not listed.
        if (Session* stored = addSession(std::move(session)))
            lecture.addSessionID(idText(stored->id));
    }
    LoggingSystem::logInfo(QStringLiteral("  Sessions created: %1").arg(count));
    LoggingSystem::logInfo(
        QStringLiteral("  Current sessions in GroupLecture AFTER generation: %1").arg(lecture.sessions().size()));
    LoggingSystem::logInfo(QStringLiteral("=== generateSessionsForGroupLecture END ==="));
    return count;
}

// ---- Events and loading ----

void School::addSchoolEventListener(SchoolEventListener* listener)
{
    // Null is ignored and a repeated listener is kept once. The pointer is captured as it is, so a
    // listener must be removed before it is destroyed.
    if (listener && !m_listenerTokens.contains(listener))
        m_listenerTokens[listener] =
            m_listeners.add([listener](const SchoolEvent& event) { listener->onSchoolEvent(event); });
}

void School::removeSchoolEventListener(SchoolEventListener* listener)
{
    if (const auto found = m_listenerTokens.find(listener); found != m_listenerTokens.end()) {
        m_listeners.remove(found->second);
        m_listenerTokens.erase(found);
    }
}

void School::sortProfessors()
{
    sortByNameKey(m_professors);
}
void School::sortCourses()
{
    sortByNameKey(m_courses);
}
void School::sortRooms()
{
    sortByNameKey(m_rooms);
}
void School::sortMeetings()
{
    sortByNameKey(m_meetings);
}

// Re-sorts the list that matches the entity's type. Kinds without a sorted list, such as profiles,
// fall through and keep their order.
void School::sortListOf(KTObject* entity)
{
    if (dynamic_cast<Course*>(entity))
        sortCourses();
    else if (dynamic_cast<Professor*>(entity))
        sortProfessors();
    else if (dynamic_cast<Room*>(entity))
        sortRooms();
    else if (dynamic_cast<Meeting*>(entity))
        sortMeetings();
}

void School::_fireEvent(SchoolEventType type, KTObject* entity)
{
    // While loading, neither events nor the sorting below happen, so code that adds objects must
    // sort by itself.
    if (isLoading())
        return;
    // Sorting comes before delivery, so listeners read the list in its new order. A removal leaves
    // the order of the others intact and needs none.
    if (type != SchoolEventType::del)
        sortListOf(entity);
    const SchoolEvent event{type, entity};
    // Errors caught from a listener arrive at the first argument and are logged.
    m_listeners.deliver(
        [](const std::exception_ptr& error) {
            LoggingSystem::logError(QStringLiteral("Error in event listener ") + errorText(error));
        },
        event);
}

void School::setLoading(bool loading)
{
    KTObject::setLoading(loading);
    m_timeMonitor->setLoading(loading);
    const auto setFlag = [loading](auto& list) {
        // The qualified call sets the flag of the base class and bypasses an override. Courses are
        // handled separately below through their own setLoading.
        for (const auto& object : list)
            object->KTObject::setLoading(loading);
    };
    setFlag(m_sessions);
    setFlag(m_professors);
    setFlag(m_rooms);
    setFlag(m_roomCategories);
    setFlag(m_meetings);
    for (const auto& course : m_courses)
        course->setLoading(loading);
}

}  // namespace kt
