// The questions a heuristic search step asks about one candidate placement of one solver session:
// whether it is allowed (the ordered hard rules of isConsistent), how undesirable it is (the
// penalties), which block it occupies, which rooms are free and which placed sessions stand in
// its way. Every query reads a schedule and the school and changes neither; the only state is a
// cache of solver sessions by id (with what the rules read of each) and a check counter. The
// backtracking solver derives from it; the model objects reached through the school are never
// owned here.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include <QHash>
#include <QSet>
#include <QString>

#include <qcoro/qcorogenerator.h>

#include "kt01/solver_v2/solver_session.h"
#include "kt01/solver_v2/solver_types.h"

namespace kt {
class LectureProfile;
class LectureRelation;
enum class RelationKind;
class ProfessorProfile;
class TimeCollection;
}  // namespace kt

namespace kt::solver {

class OccupancyIndex;

// What the rules read of one solver session, gathered once when the session enters the cache:
// the search asks these for every candidate against every placed session.
struct SessionFacts {
    std::vector<Professor*> professors;
    std::vector<StudentGroup*> studentGroups;
    GroupLecture* groupLecture = nullptr;  // lecture kinds only
    std::optional<QString> courseLectureId;  // lecture kinds only
    // Two sessions of this group lecture may not share a day (false for main diversification
    // lectures, true when the course lecture cannot be found).
    bool oneSessionPerDay = true;
    // Every group lecture that lists the session and whose sessions never share a day, by id in
    // ascending order: a session several lectures share is one of each lecture's sessions on its
    // day.
    std::vector<qint64> spreadLectures;
    LectureProfile* lectureProfile = nullptr;
    // The model session's own collection, where blocks are measured; none: the master's.
    const TimeCollection* spanCollection = nullptr;
    int slotLength = 1;
    bool lectureKind = false;
};

// Whether the collection exists and has the day.
bool hasDay(const TimeCollection* collection, int day);

class ClusterSolver {
public:
    using SessionTest = std::function<bool(const Session&)>;

    ClusterSolver();
    virtual ~ClusterSolver();

    // ---- Session cache ----
    // Stores the pair, replacing any earlier entry.
    void cacheSession(const QString& id, SessionPtr session);
    // The cached value (none included); otherwise the school is searched and the result, even
    // none, is cached.
    SessionPtr findSession(const QString& id, const School& school);
    // Reads the school's ids, which the first search of the school needs, one lecture or meeting
    // per step: on 12,000 sessions reading them at once held the event loop 100-270 ms at the
    // start of every cluster, so a caller gives the event loop its turns between the steps.
    // A search of the school after the last step finds them read. They are read once for each
    // school, as the sessions are cached once: a solver handed the school again (the next cluster
    // of a run, where the run makes a new solver after an edit) has no step to take.
    QCoro::Generator<int> indexSchoolSteps(const School& school);
    // The cached session of a placed id, or none; never searches the school.
    const Session* cachedSession(const QString& id) const;
    // What the rules read of a session (gathered on first use).
    const SessionFacts& factsOf(const Session& session);

    // ---- Blocks, rooms, colliders ----
    // The slot the session's block occupies when it starts at the candidate, or none when the
    // block does not fit (a day end, a break, lunch or a hole inside it).
    std::optional<TimeSlot> spanOf(const Session& session, const TimeSlot& slot, const School& school);
    // The rooms, in school order, of a matching type that no other placed session holds while
    // the session's block would run (blocks compared by their spans). The session's own entry is
    // ignored, so a session keeps a room that is still free.
    std::vector<Room*> findAvailableRooms(
        const Session& session, const TimeSlot& slot, const Schedule& schedule, const School& school);
    // The placed sessions that block the session at the candidate; none when one of them is not
    // movable or cannot be identified.
    std::optional<std::vector<SessionPtr>> collidersAt(const Session& session, const TimeSlot& slot,
        const Schedule& schedule, const Room* room, const QSet<QString>& movableIds, const School& school);

    // ---- Placing ----
    // Places (or moves) the session in the schedule and keeps the conflict index of the schedule
    // current, so that the next check need not rebuild it.
    void place(Schedule& schedule, const Session& session, const TimeSlot& slot, std::optional<qint64> roomId);
    // Takes the session out of the schedule, keeping the conflict index current.
    void unplace(Schedule& schedule, const Session& session);
    // A state of the schedule to come back to: a copy of it, and from then on a record of what
    // place and unplace change in the conflict index, so that going back undoes those changes
    // instead of building the index anew (the swapper goes back after most of its double moves:
    // on a school of 226 sessions that was 1,500 index builds a second). Checkpoints are made
    // and dropped in nested order, and each is gone back to at most once.
    class Checkpoint {
    public:
        Checkpoint(ClusterSolver& solver, const Schedule& schedule);
        ~Checkpoint();
        Checkpoint(const Checkpoint&) = delete;
        Checkpoint& operator=(const Checkpoint&) = delete;
        // Puts the schedule back as it was when the checkpoint was made, and the index with it
        // where the record covers every change since (else the next check builds it).
        void rollBack(Schedule& schedule);
        // The record's length at which it is given up (about 6 MB): undoing is cheaper than
        // building the index anew even for records many times the schedule's placements, which a
        // limit of 32 changes a placement made 50 % slower on a school of 226 sessions.
        static constexpr std::size_t kRecordLimit = std::size_t{1} << 17;

    private:
        ClusterSolver& m_solver;
        Schedule m_schedule;
        std::size_t m_recordSize;
        std::uint64_t m_indexBuild;
        bool m_indexCurrent;
    };
    // Where the schedule's placed sessions hold their resources; rebuilt when the schedule (or the
    // school) is not the one it last described. Valid until the next call of a solver method.
    const OccupancyIndex& occupancyOf(const Schedule& schedule, const School& school);
    // Builds that index kPlacementsPerStep placements a step, unless it describes the schedule
    // already, so that a caller gives the event loop its turns between the steps: on a school of
    // 12,000 sessions the first check of a cluster, and of each of its greedy attempts, held the
    // window 50-140 ms otherwise. A schedule changed meanwhile is read anew at its next check.
    QCoro::Generator<int> indexOccupancySteps(const Schedule& schedule, const School& school);
    static constexpr int kPlacementsPerStep = 256;
    // The conflict index kept aside for copies of the schedule it describes, so that each attempt
    // that starts again from the same placements takes a copy of it instead of building one.
    struct SavedOccupancy {
        std::shared_ptr<const OccupancyIndex> index;
        std::uint64_t revision = 0;
        const School* school = nullptr;
    };
    // None while the index does not describe the schedule.
    std::optional<SavedOccupancy> saveOccupancy(const Schedule& schedule, const School& school) const;
    // Whether a copy of the saved index now describes the schedule: false for a schedule that is
    // not in the saved state (another revision).
    bool restoreOccupancy(const SavedOccupancy& saved, const Schedule& schedule, const School& school);

    // ---- Hard rules ----
    // True when all nineteen rules hold; the first failing rule decides. The schedule must not
    // hold the session itself.
    bool isConsistent(
        const Schedule& schedule, const Session& session, const TimeSlot& slot, const Room* room, const School& school);
    bool isForbiddenByWisher(const Session& session, const TimeSlot& slot, const School& school);
    bool checkConflicts(
        const Schedule& schedule, const Session& session, const TimeSlot& slot, const Room* room, const School& school);
    // The name of the first profile rule (5 to 19) that the placement violates, or none.
    std::optional<const char*> violatedProfileRule(
        const Schedule& schedule, const Session& session, const TimeSlot& slot, const School& school);
    int checkCount() const { return m_checkCount; }

    // ---- Penalties ----
    int getWishPenalty(const Session& session, const TimeSlot& slot, const School& school);
    int getDesigualPenalty(
        const Session& session, const TimeSlot& slot, const Schedule& schedule, const School& school);
    int getProfilePenalty(const Session& session, const TimeSlot& slot, const Schedule& schedule, const School& school);

    // ---- Accessors ----
    bool isProfessor(const Session& session, qint64 professorId);
    std::optional<QString> getCourseLectureId(const Session& session) { return factsOf(session).courseLectureId; }

    // ---- Schedule queries (placed ids resolve through the cache only) ----
    // The periods (slots) the passing sessions cover, on one day or (day none) in the week: a
    // double period counts two, as the validation of teacher profiles counts a day's load.
    int countPeriods(const Schedule& schedule, std::optional<int> day, const SessionTest& test) const;
    std::set<int> daysWithSessions(const Schedule& schedule, const SessionTest& test) const;
    std::optional<std::pair<int, int>> daySpan(const Schedule& schedule, int day, const SessionTest& test) const;
    int weeklyStayAfterPlacement(const Schedule& schedule, const TimeSlot& slot, const SessionTest& test) const;
    // Idle class slots on the slot's day once the slot is added: the class slots of the master
    // grid that lie wholly inside the idle time between the first and the last session. A break,
    // lunch or a pause between periods is no gap; two idle periods in a row are two, as the
    // profile's limit and the validation of profiles count them.
    int gapsAfterPlacement(
        const Schedule& schedule, const TimeSlot& slot, const SessionTest& test, const School& school) const;
    static int maxConsecutiveRun(const std::set<int>& days);

    // The school's enabled lecture relations that name both lectures, in list order.
    static std::vector<const LectureRelation*> activeRelations(const School& school);

protected:
    // Sessions by id; an id the school search could not resolve is kept with none.
    QHash<QString, SessionPtr> sessionCache;

private:
    bool schoolIndexed(const School& school) const;
    // The school's ids read at once, where they have not been read yet.
    void indexSchool(const School& school);
    // What an id of the school names, for _findSessionInSchool.
    struct SchoolEntry {
        enum class Kind { lectureSession, groupLecture, meetingSession };
        SchoolEntry(Kind kind, const kt::Session* session, qint64 meetingId)
            : kind(kind)
            , session(session)
            , meetingId(meetingId)
        {
        }
        Kind kind;
        const kt::Session* session;  // lecture sessions (non-owning)
        qint64 meetingId;  // meeting sessions
    };
    struct SchoolIds {
        const School* school = nullptr;
        QHash<QString, SchoolEntry> entries;
        // The group lectures that list each lecture session, by session id.
        QHash<QString, std::vector<const GroupLecture*>> listing;
    };
    // The spreading lectures of a lecture session from every lecture of the school that lists it.
    void addListingLectures(const V1SessionAdapter& session, SessionFacts& facts);
    // The first lesson session, then meeting session, then group lecture with the id. The
    // school's ids are indexed on the first call (again when another school is asked about).
    SessionPtr _findSessionInSchool(const QString& id, const School& school);

    bool _checkRelations(const Schedule& schedule, const Session& session, const TimeSlot& slot, const School& school);
    // One enabled lecture relation as one of its course lectures sees it.
    struct RelationSide {
        RelationKind kind;
        bool lectureIsFirst;
        QString partnerId;
    };
    // The school's enabled lecture relations by the course lectures they name, read on the first
    // check (again for another school): every check compared its lecture with both lectures of
    // every relation, a tenth of the search's time on a school of 12,000 sessions and 286
    // relations.
    const std::vector<RelationSide>& relationsOfLecture(const QString& courseLectureId, const School& school);
    int _countSessionsOnDay(const Schedule& schedule, int day, const SessionTest& test) const;

    // The block of a placed session (its own slot when the block does not fit).
    TimeSlot placedSpan(const Session& session, const TimeSlot& slot, const School& school);
    // The room of the session's own placement in the schedule when that placement overlaps the
    // span: the index counts it among the room's holders, though it takes the room from no one.
    std::optional<qint64> roomHeldByOwnPlacement(
        const Session& session, const TimeSlot& span, const Schedule& schedule, const School& school);
    bool occupancyDescribes(const Schedule& schedule, const School& school) const;
    bool wishReaches(const Session& session, const TimeSlot& slot, const School& school, int threshold);
    void reportFailure(const char* label, const Session& session, const TimeSlot& slot) const;

    struct FactsKey {
        char kind;
        QString id;
        friend bool operator==(const FactsKey&, const FactsKey&) = default;
    };
    struct FactsKeyHash {
        std::size_t operator()(const FactsKey& key) const { return qHash(key.id, static_cast<std::size_t>(key.kind)); }
    };
    // Node-based, so the facts one lookup returned stay put while the next one inserts.
    std::unordered_map<FactsKey, SessionFacts, FactsKeyHash> m_facts;
    int m_checkCount = 0;
    std::unique_ptr<SchoolIds> m_schoolIds;
    QHash<QString, std::vector<RelationSide>> m_relationsByLecture;
    const School* m_relationsSchool = nullptr;
    // The conflict index of the schedule revision and school the checks last read. Checking every
    // candidate against every placed session made a 6,000-session school quadratic.
    std::unique_ptr<OccupancyIndex> m_occupancy;
    std::uint64_t m_occupancyRevision = 0;
    const School* m_occupancySchool = nullptr;
    // Counts the indexes put in place: a checkpoint's record describes only the index it was
    // made with.
    std::uint64_t m_occupancyBuild = 0;
    void replaceOccupancy(std::unique_ptr<OccupancyIndex> index, std::uint64_t revision, const School& school);
    // A change that place or unplace made to the index while a checkpoint was open.
    struct IndexChange {
        const Session* session;
        TimeSlot slot;
        std::optional<qint64> roomId;
        bool added;
    };
    void recordIndexChange(const Session& session, const TimeSlot& slot, std::optional<qint64> roomId, bool added);
    std::vector<IndexChange> m_indexRecord;
    int m_openCheckpoints = 0;
};

}  // namespace kt::solver
