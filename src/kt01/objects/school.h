// The root of one timetable document: the school's settings and every list of its model
// objects, the lookups by id, and the adding and removing of objects.
//
// Ownership: whoever owns a heap object holds a std::unique_ptr; every raw pointer is
// non-owning. The School owns every model object of its document: its teachers, courses, rooms,
// room categories, meetings, stand-by duties, time collections, constraint profiles and sessions
// directly, and
// through its courses their lectures, student groups and group lectures. An object removed from
// the school is marked deleted and moved to the school's retired list, where it stays alive until
// the School is destroyed with its document, so no panel or cache ever holds a dangling pointer.
// Everyone else holds ids or non-owning pointers.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QHash>
#include <QSet>
#include <QStringList>

#include "kt01/events/school_event.h"
// Complete types for the covariant lookups of SchoolLink.
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/kt_object.h"
#include "kt01/objects/lecture.h"
#include "kt01/objects/owned_lists.h"
#include "kt01/objects/sessions/session_links.h"
#include "kt01/time/time_collection.h"
#include "kt01/time/time_monitor.h"
#include "kt01/utils/callback_list.h"
#include "kt01/utils/timestamp.h"

namespace kt {

class Course;
class CourseLecture;
class LectureProfile;
class LectureRelation;
class Meeting;
class MultiSession;
class Professor;
class ProfessorProfile;
class Room;
class RoomCategory;
class Session;
class StandBy;
class StudentGroup;
enum class IdKind;

class School : public KTObject, public TimeCollectionOwner, public SchoolLink {
public:
    // Unless skipDefaults, the school starts with the "Standard Week" collection: five days of
    // the default pattern. The document reader skips it.
    explicit School(QString name = {}, bool skipDefaults = false);
    ~School() override;
    QString className() const override { return QStringLiteral("School"); }
    // "School: " + name
    QString toString() const;

    // ---- Settings (their meaning lies with the parts that read them) ----
    Timestamp createdDate = Timestamp::now();
    bool isUseRooms = true;
    qint64 backupFrequency = 60;
    qint64 maxSolutionCount = 10;
    double satisfactionLevel = 0.8;
    QString difficultyDistribution = QStringLiteral("balanced");
    QString ludicDistribution = QStringLiteral("even");
    qint64 workingDays = 5;
    qint64 sessionsPerDay = 8;
    QString morningAfternoonBoundary = QStringLiteral("13:00");
    bool generateLunchSessions = true;
    bool generateBreakSessions = true;
    QStringList timeLabels;
    bool logable = true;
    bool extended = false;
    qint64 morning = 0;
    qint64 afternoon = 7;
    qint64 lunchPause = 45;
    QStringList cycles;  // sorted by lower-cased text
    QStringList seminars;  // sorted by lower-cased text

    const std::optional<QString>& logoPath() const { return m_logoPath; }
    const std::optional<QString>& comments() const { return m_comments; }
    // Each stores the value and notifies.
    void setLogoPath(const std::optional<QString>& path);
    void setComments(const std::optional<QString>& comments);

    // ---- Lists: non-owning copies taken at the time of the call ----
    std::vector<Professor*> professors() const;
    std::vector<Course*> courses() const;
    std::vector<Room*> rooms() const;
    std::vector<Room*> getRooms() const override { return rooms(); }
    std::vector<Session*> sessions() const;
    std::vector<Meeting*> meetings() const;
    std::vector<TimeCollection*> timeCollections() const;
    std::vector<RoomCategory*> roomCategories() const;
    std::vector<StandBy*> standBys() const;
    std::vector<ProfessorProfile*> professorProfiles() const;
    std::vector<LectureProfile*> lectureProfiles() const;
    std::vector<LectureRelation*> lectureRelations() const;
    // Every course's lectures, course by course.
    std::vector<CourseLecture*> courseLectures() const;
    // Every course's student groups, course by course.
    std::vector<StudentGroup*> studentGroups() const;
    // Every group lecture: course order, then group order, then lecture order.
    std::vector<GroupLecture*> getGroupLectures() const;
    // Course lectures with an id of 0 or more (Lunch and Break are not counted).
    int getNumLectures() const;
    int getNumGroups() const;
    // The first (master) collection, or none.
    TimeCollection* getTimeCollection() const override;
    const TimeCollection* getMasterTimeCollection() const override { return getTimeCollection(); }
    TimeMonitor& getTimeMonitor() { return *m_timeMonitor; }

    // ---- Lookups: the first object with the id in list order, or none; they never raise ----
    Professor* findProfessorById(qint64 id) const override;
    Course* findCourseById(qint64 id) const;
    // The id -10 always gives the "Any Room" placeholder, even without rooms: one per school,
    // owned by it and never in the room list.
    Room* findRoomById(qint64 id) const;
    StudentGroup* findStudentGroupById(qint64 id) const;
    Meeting* findMeetingById(qint64 id) const;
    TimeCollection* findTimeCollectionById(qint64 id) const;
    RoomCategory* findRoomCategoryById(qint64 id) const;
    StandBy* findStandByById(qint64 id) const;
    ProfessorProfile* findProfessorProfileById(qint64 id) const;
    LectureProfile* findLectureProfileById(qint64 id) const;
    // The first relation whose id reads as the text or, for a numeric text, equals the number.
    LectureRelation* findRelationById(const QString& id) const;
    // A numeric text matches the number; any other text the id written as text.
    Session* findSessionById(const QString& id) const override;
    // The group lectures first (a group multi-lecture's sub-lectures right after it), then
    // the course lectures, course by course.
    Lecture* findLectureById(const QString& id) const override;
    GroupLecture* findGroupLectureById(const QString& id) const override;
    CourseLecture* findCourseLectureById(const QString& id) const;
    // A numeric text is asked of teachers, courses, rooms, student groups, meetings, time
    // collections, room categories and stand-by duties in this order; then any text of the
    // sessions and then the lectures.
    KTObject* findObjectById(const QString& id) const;

    // ---- Adding ----
    // Every add registers the object's id with its counter first: id 0 draws the next id, an id
    // at or above the counter moves the counter past it. An add takes ownership of what it is
    // given and returns the object that the school holds afterwards:
    //  - the given object when it was stored;
    //  - the existing object of the same name (teachers, rooms, meetings: names compared trimmed
    //    and case-blind), the given one being dropped;
    //  - nullptr when an object with the same id is already in the list (the given one is
    //    dropped) or the add refuses for another reason given below.
    // Stored objects are linked to the school, the name-sorted lists are sorted again, a create
    // event is fired where the comment says so, and the school notifies.
    Professor* addProfessor(std::unique_ptr<Professor> professor);  // create event
    Room* addRoom(std::unique_ptr<Room> room);  // create event
    Meeting* addMeeting(std::unique_ptr<Meeting> meeting);  // create event
    StandBy* addStandBy(std::unique_ptr<StandBy> standBy);  // no name check, no event
    RoomCategory* addRoomCategory(std::unique_ptr<RoomCategory> category);  // no name check, no event
    // Raises ArgumentError "A course named "X" already exists." for a taken name (hasCourseNamed);
    // create event.
    Course* addCourse(std::unique_ptr<Course> course);
    // No name check, no event.
    Session* addSession(std::unique_ptr<Session> session);
    // Both kinds draw from the one profile counter; the stored profile is attached to the school
    // (its time boundaries follow the school's grid). No name check, no event.
    ProfessorProfile* addProfessorProfile(std::unique_ptr<ProfessorProfile> profile);
    LectureProfile* addLectureProfile(std::unique_ptr<LectureProfile> profile);
    // A group joins the given course, else the course it already names (Course::addGroup, which
    // creates its group lectures and sessions; a group of a taken name gives the existing one).
    // Without a course a console warning is written and nullptr returned.
    StudentGroup* addStudentGroup(std::unique_ptr<StudentGroup> group, Course* course = nullptr);
    // Registers the id of a group lecture that its student group already holds and notifies;
    // a group lecture that no group holds is refused with false (nothing would store it).
    bool addGroupLecture(GroupLecture& lecture);
    // Called by Course::addGroup: gives a group joining a course its id and notifies.
    void registerStudentGroup(StudentGroup& group);
    // The next course-lecture id.
    qint64 generateLectureId();
    // The id a course lecture added with an explicit id keeps, registered with the lecture
    // counter (id 0 draws the next one, like generateLectureId).
    qint64 registerLectureId(qint64 id);
    // The next group sub-lecture id, drawn from the sub-lecture counter. Sub-lectures are named
    // beside group lectures (a teacher's lecture ids hold both), so the id is above both
    // counters and both move past it.
    qint64 generateSubLectureId();

    // A name taken by another course than `except` (compared by id): names are trimmed, runs of
    // blanks become one, case is ignored. An empty name is never taken.
    bool hasCourseNamed(const QString& name, const Course* except = nullptr) const;

    // ---- Updating: the object of the id is edited in place ----
    // The edit runs on the held object (its children, sessions and every reference to it stay
    // as they are); then the object and the school notify once. False, without calling the
    // edit, when no object has the id. No sorting, no event. An object is never replaced by a
    // copy: that would drop its children and leave references on the retired one.
    bool updateProfessor(qint64 id, const std::function<void(Professor&)>& edit);
    bool updateRoom(qint64 id, const std::function<void(Room&)>& edit);
    bool updateMeeting(qint64 id, const std::function<void(Meeting&)>& edit);
    // When the edit gives the course a name another course has, the old name comes back and the
    // duplicate-name ArgumentError is raised.
    bool updateCourse(qint64 id, const std::function<void(Course&)>& edit);

    // ---- Removing: false when the school does not hold the id ----
    // Each marks the object deleted, releases it and retires it; a delete event is fired first
    // for teachers, rooms, meetings and courses. A removal is one cascade: the sessions it
    // retires leave the multi-sessions that hold them (a multi-session left empty leaves the
    // school too), and the id lists are reconciled once when the outermost removal ends.
    bool removeProfessor(qint64 id);
    bool removeRoom(qint64 id);
    bool removeMeeting(qint64 id);
    bool removeStandBy(qint64 id);
    // The teachers that use the profile lose it (their profileID is cleared and they notify);
    // a delete event is fired.
    bool removeProfessorProfile(qint64 id);
    // deleteLectureProfile of the profile with that id.
    bool removeLectureProfile(qint64 id);
    // The group lectures that name the profile forget it (lectureProfileID cleared); a delete
    // event is fired. A profile the school does not hold changes nothing.
    void deleteLectureProfile(LectureProfile& profile);
    // Removes the course's own lectures and groups (the group lectures of Lunch and Break leave
    // with the groups; other courses are not touched), then the course.
    bool removeCourse(qint64 id);
    // Removes the group's group lectures with their sessions, then the group. No event.
    bool removeStudentGroup(qint64 id);
    // Removes the group lectures of the lecture with their sessions from the groups of the
    // owning course, then lets the course delete the lecture, which it refuses for Lunch and
    // Break. No event.
    bool removeCourseLecture(qint64 id);
    // Removes the session and drops its id from every list that names it. A synchronised child
    // first leaves its multi-session; a multi-session first gives its children back to their
    // lectures (the synchronisation counters go down). A Lunch or Break session is refused with
    // a warning and false: the grid places it again whenever the document is read, as it keeps
    // its lecture; it leaves with its group or when the grid drops its slots.
    bool removeSession(const QString& id);
    // Absorbs the session into the multi-session (MultiSession::addSession); a multi-session the
    // session left, or whose children it took over, and that is empty now leaves the school.
    // False when the target refuses.
    bool moveToMultiSession(MultiSession& target, Session& session);
    // Releases the child from the multi-session (MultiSession::deleteSessionInstance). A
    // multi-session left with one child synchronises nothing: it gives that child back too and
    // leaves the school, as one left empty does. False when the session was no child of it.
    bool releaseFromMultiSession(MultiSession& multi, Session& child);
    // Removes the group lecture's sessions from the school (after releasing it from the
    // multi-sessions that hold it) and drops their ids everywhere; its teachers and its course
    // lecture forget it; then the group deletes it.
    void discardGroupLecture(GroupLecture& lecture);
    // Drops from every list of session ids (group lectures, rooms, teachers, meetings) the ids
    // that no session of the school has; returns how many went.
    int reconcileSessionReferences();

    // ---- Time collections ----
    // Registers the id (id 0 draws the next one); a collection whose id is already listed, or
    // that the time monitor refuses (an invalid grid, say without days), is not added (nullptr),
    // so the school's list and the monitor's stay the same. Otherwise it is appended, owned by
    // the school and registered with the time monitor; the school notifies.
    TimeCollection* addTimeCollection(std::unique_ptr<TimeCollection> collection);
    // Never the first or the only collection. References to the removed collection (ids held
    // by courses, lectures and groups, the collection of sessions and lectures, wish grids) are
    // moved to the master collection before it leaves the monitor, so the renumbering that
    // follows cannot make them name another collection. The collection is retired.
    bool removeTimeCollection(qint64 id);

    // ---- Sessions ----
    // A new lecture session from the lecture-session factory (a SimpleLectureSession), or a
    // StandBySession when no factory is installed.
    std::unique_ptr<Session> createSimpleLectureSession() const;
    // Creates, adds and lists the sessions of a group lecture from its course lecture's
    // distribution (Lunch and Break: one-slot sessions); returns how many.
    int generateSessionsForGroupLecture(GroupLecture& lecture);
    // Removes the sessions in one step: each id leaves every list with a single reconciliation.
    // Returns how many the school held.
    int removeSessions(const QStringList& ids);

    // ---- Lunch and Break sessions ----
    // Whether the session is one of a Lunch or Break group lecture.
    static bool isLunchOrBreakSession(const Session& session);
    // Every run of lunch (break) slots of a day in the group's grid carries one locked session of
    // the group's Lunch (Break) group lecture at the run's first slot, covering the run; spare
    // sessions are reused before new ones are made. Special sessions anywhere else are freed and
    // then removed; other sessions that start at a run and are not free are freed.
    void applyLunchBreakConstraintsForGroup(StudentGroup& group);
    // applyLunchBreakConstraintsForGroup for every group of the school.
    void applyLunchBreakConstraints();
    // The step of reading a document: a group that holds no Lunch (Break) session at all, as in
    // a document written without them (an import), gets them as applyLunchBreakConstraintsForGroup
    // places them. The Lunch and Break sessions a document holds stay as it holds them, placed
    // away from their runs or not: a document read and written back keeps every placement.
    void placeMissingLunchBreakSessions();

    // ---- Time changes ----
    // The edit of one collection that changed its grid's shape: the collection and where its
    // slots lay before. The wish grids bound to it keep every wish at its time of day.
    struct GridEdit {
        const TimeCollection& collection;
        const SlotLayout& before;
    };
    // The reaction to a change of any of the school's collections (nothing while loading): a
    // change of a grid's shape (days, or slots of a day) frees every placed session of the
    // groups, takes off the grid what no longer fits and reshapes the wish grids (after the
    // edit's times when it is given, else cell by cell); any change re-places Lunch and Break and
    // refreshes courses, teachers, profiles and rooms.
    void timeChanged(const std::optional<GridEdit>& edit = std::nullopt);
    // The course takes the collection; every session of its groups leaves the grid, then Lunch
    // and Break are placed on the new grid.
    void changeCourseTimeCollection(Course& course, TimeCollection* collection);

    // ---- Catalogues of names ----
    // Names are stored trimmed; a name equal to an entry after trimming and ignoring case is
    // taken. Adding or changing to a taken name returns false (a change of letter case only is
    // refused too). References (teachers' and course lectures' seminars, courses' cycles) follow
    // a change exactly: a deleted seminar becomes none, a deleted cycle the empty text.
    bool addSeminar(const QString& name);
    bool addCycle(const QString& name);
    bool changeSeminar(const QString& oldName, const QString& newName);
    bool changeCycle(const QString& oldName, const QString& newName);
    void deleteSeminar(const QString& name);
    void deleteCycle(const QString& name);

    // ---- Lecture relations ----
    // A relation equal in both lecture ids (same order) and type to a listed one is dropped;
    // otherwise it is appended and linked to the school. A relation with id 0 gets the largest
    // relation id + 1 (relations have no id counter of their own, and a counter would be a new
    // document key); any other id is kept. The stored relation, or nullptr when none was given or
    // it was dropped.
    LectureRelation* addLectureRelation(std::unique_ptr<LectureRelation> relation);
    // Removes that relation when it is listed, else the first relation of the same id; true when
    // one went (it is retired).
    bool removeLectureRelation(const LectureRelation& relation);

    // ---- Document form ----
    // The school object: its settings, every list in the document's key order, the identifier
    // counters after "comments" and the sessions last, each with its "type". Changes nothing.
    Json toJson() const override;
    // A new school read from its object. The document limits are checked first
    // (DocumentValidationException); a value of the wrong kind raises TypeError, a date that is
    // not ISO-8601 FormatException. After reading, references are repaired: duplicate group
    // lecture ids are renumbered, simple sessions of multi-lectures converted, session ids no
    // session has dropped (group lecture ids no group lecture has too), a session two owners
    // list left to the one its record names, a session nobody lists given back to the lecture
    // or meeting its record names, and every identifier counter raised above the document's
    // ids. What has no such answer raises FormatException naming the object: two objects of
    // one kind with one id, a session two owners list or nobody lists while its record names
    // none, a session that two multi-sessions hold.
    static std::unique_ptr<School> fromJson(const Json& json);
    // The same from a tree handed over: each record is released as soon as it has been read
    // (a course's groups, a session, a room, a teacher), so that the model reuses the tree's
    // memory and the two never peak together. The tree is left with nulls where records were.
    static std::unique_ptr<School> fromJson(Json&& json);
    // A session read from its map; a fixed session without a place is read as free.
    static std::unique_ptr<Session> sessionFromJson(const Json& json);

    // ---- Events and loading ----
    // Listeners are not owned; a listener must leave before it is destroyed. One that leaves while
    // an event is being told is not told it (if its turn had not come).
    void addSchoolEventListener(SchoolEventListener* listener);
    void removeSchoolEventListener(SchoolEventListener* listener);
    // The school's flag and the time monitor's, then every session, teacher, room, category,
    // meeting and course (which passes it on). Collections and stand-by duties keep theirs.
    void setLoading(bool loading);

    // Keeps a removed object alive until the document closes.
    void retire(std::unique_ptr<KTObject> object) { m_retired.retire(std::move(object)); }
    bool isRetired(const KTObject* object) const { return m_retired.holds(object); }

    // Keeps the school in one removal cascade while it lives: retired sessions are taken out of
    // the list, emptied multi-sessions retired and id lists reconciled when the outermost ends.
    // Every removal of the school holds one; a course that removes many lectures or groups holds
    // one around them, so the reconciliation runs once.
    class Cascade {
    public:
        explicit Cascade(School& school);
        ~Cascade();
        Cascade(const Cascade&) = delete;
        Cascade& operator=(const Cascade&) = delete;

    private:
        School& m_school;
    };

private:
    // Which of the two kinds of special session an enforcement handles.
    struct SpecialKinds {
        bool lunch = true;
        bool pause = true;
        // A special id (-10 Lunch, -11 Break) or a slot type (2 lunch, 1 break) of a kind handled.
        bool coversId(qint64 specialId) const;
        bool coversSlotType(int slotType) const;
    };
    void enforceLunchBreak(StudentGroup& group, SpecialKinds kinds);
    // One run: its special session locked and sized, the others that start there (`atStart`, the
    // group's sessions at the run's first slot) freed. True on a change.
    bool _enforceSpecialSession(
        StudentGroup& group, int day, int slot, int length, int slotType, const std::vector<Session*>& atStart);
    // Frees the special sessions of the kinds among `at` (the group's sessions that start at one
    // position); true when there was one.
    static bool _clearSpecialSessions(const std::vector<Session*>& at, SpecialKinds kinds);
    // Frees the placed sessions of the group (Lunch and Break aside); those that no longer fit
    // the collection leave the grid.
    void _freeSessionsForTimeChange(StudentGroup& group, const TimeCollection* collection);
    // Takes the meeting's sessions that no longer fit its collection off the grid, freed.
    void _freeInvalidMeetingPlacements(Meeting& meeting);
    // The session's map with its class name under "type".
    static Json _sessionToJson(const Session& session);
    // A relation of the kind "relationType" names, or none for a missing or unknown kind.
    static std::unique_ptr<LectureRelation> _lectureRelationFromJson(const Json& json);
    void finishCascade();
    // The session leaves its multi-session, or a multi-session lets its children go.
    void releaseSynchronisation(Session& session);
    // Retires every touched multi-session that holds no child any more.
    void retireEmptiedMultiSessions();
    // Moves the retired sessions out of the session list, all in one pass.
    void compactSessions();
    // Removes the course lecture of that course with its group lectures.
    void removeCourseLecture(Course& owner, CourseLecture& lecture);
    template <typename T>
    bool editInPlace(T* object, const std::function<void(T&)>& edit);

    void createDefaultTimeCollection();
    void _fireEvent(SchoolEventType type, KTObject* entity);
    void sortProfessors();
    void sortCourses();
    void sortRooms();
    void sortMeetings();
    void sortListOf(KTObject* entity);
    // The largest relation id + 1 (1 without relations).
    qint64 nextRelationId() const;
    // The time monitor's renumbering reaches every collection id the school's objects hold.
    void renameCollectionReferences(const TimeMonitor::IdMap& oldToNew);
    void redirectCollectionReferences(const TimeCollection& removed, TimeCollection& replacement);
    // Every collection id text held by a course, course lecture or student group.
    void forEachCollectionReference(const std::function<void(std::optional<QString>&)>& visit);
    // The ids of all sessions of the school, as text.
    QSet<QString> sessionIdTexts() const;
    // Marks a session deleted and takes it out of the index (out of the list when the cascade
    // ends); false when it is not listed.
    bool retireSession(Session& session);
    // Every object whose time data named the removed collection now uses the replacement.
    void repointCollectionUsers(const TimeCollection& removed, TimeCollection& replacement);

    // Steps of the document reader, in the order fromJson runs them. `handedOver` is the same
    // tree as `json` when the reader may release what it has read, else null.
    static std::unique_ptr<School> read(const Json& json, Json* handedOver);
    void readSettings(const Json& json);
    void readTimeCollections(const Json& json);
    void readObjectLists(const Json& json, Json* handedOver);
    int repairGroupLectureIds();
    void readSessionsAndDuties(const Json& json, Json* handedOver);
    void readLectureRelations(const Json& json);
    void linkOwners();
    int repairMultiLectureSessions();
    // The checks of the reading pass (school_read_checks.cpp): two objects of one kind with one
    // id refuse the document; course lectures forget group lectures that do not exist; every
    // lecture and meeting session ends up listed by exactly one owner of its kind, or the
    // document is refused naming the session.
    void refuseSharedIds() const;
    int dropMissingGroupLectureIds();
    int repairSessionOwners();
    // Before the courses are linked: a course forgets a time collection the school does not
    // hold, so it takes the school's first, as a course without one does.
    int dropMissingCourseTimeCollections();
    // After the courses are linked: a student group's stored collection that the school does
    // not hold becomes its course's; a group lecture forgets rooms the school does not hold. A
    // group left without a time collection (the school holds none) or a group lecture whose
    // course lecture the school does not hold refuses the document, naming it.
    int repairCourseReferences();
    void bindRoomUsers();
    void linkMeetings();
    void linkSessionParents();
    void raiseCountersAboveDocumentIds();
    // Puts a session in place of the one at the index, which is retired.
    void replaceSession(std::size_t index, std::unique_ptr<Session> replacement);

    // The add of teachers, rooms and meetings: name check, id, link, sort, create event, notify.
    template <typename T>
    T* addNamed(std::vector<std::unique_ptr<T>>& list, std::unique_ptr<T> object, IdKind kind);
    template <typename T, typename Release>
    bool removeById(std::vector<std::unique_ptr<T>>& list, qint64 id, bool fireDelete, Release release);

    // Declared first, so it outlives every collection that calls back into it when destroyed.
    std::unique_ptr<TimeMonitor> m_timeMonitor = std::make_unique<TimeMonitor>();
    std::vector<std::unique_ptr<TimeCollection>> m_timeCollections;
    std::vector<std::unique_ptr<Professor>> m_professors;
    std::vector<std::unique_ptr<Course>> m_courses;
    std::vector<std::unique_ptr<Room>> m_rooms;
    std::vector<std::unique_ptr<Session>> m_sessions;
    // Where each collection's slots lay when it was last seen, to tell a change of the grid from
    // one that leaves every slot in place, and to keep wishes at their times across the former.
    void watchTimeCollection(TimeCollection& collection);
    void unwatchTimeCollection(TimeCollection& collection);
    void onTimeCollectionChanged(const TimeCollection& collection);
    // The first step of timeChanged: placed sessions freed or taken off the grid, wish grids
    // reshaped. Lunch and Break are left where they were for refreshAfterTimeChange to place.
    void structuralTimeChange(const std::optional<GridEdit>& edit);
    void refreshAfterTimeChange();
    std::map<const TimeCollection*, SlotLayout> m_collectionLayouts;
    std::map<TimeCollection*, Notifier::Token> m_collectionTokens;
    bool m_inTimeChange = false;
    // Every listed session by id: lookups and removals never scan the list.
    QHash<qint64, Session*> m_sessionIndex;
    int m_cascadeDepth = 0;
    // Sessions retired in the running cascade, still owned by m_sessions.
    QSet<const Session*> m_leavingSessions;
    // Multi-sessions that lost children in the running cascade.
    std::vector<MultiSession*> m_touchedMultiSessions;
    // Teachers that forgot lectures in the running cascade; they refresh once at its end.
    QSet<Professor*> m_touchedProfessors;
    std::vector<std::unique_ptr<Meeting>> m_meetings;
    std::vector<std::unique_ptr<RoomCategory>> m_roomCategories;
    std::vector<std::unique_ptr<StandBy>> m_standBys;
    std::vector<std::unique_ptr<ProfessorProfile>> m_professorProfiles;
    std::vector<std::unique_ptr<LectureProfile>> m_lectureProfiles;
    std::vector<std::unique_ptr<LectureRelation>> m_lectureRelations;
    std::unique_ptr<Room> m_anyRoom;
    // The listeners, each registered once, and their callbacks, delivered by the one rule.
    std::map<SchoolEventListener*, CallbackList<const SchoolEvent&>::Token> m_listenerTokens;
    CallbackList<const SchoolEvent&> m_listeners;
    std::optional<QString> m_logoPath;
    std::optional<QString> m_comments;
    Retirement m_retired;
};

}  // namespace kt
