// Turns the open lecture sessions of a school into one CP-SAT model: a Boolean variable per
// legal placement of each session, exactly one of them true, and the hard and soft rules of
// the timetable (resource conflicts, day spread, diversification, relations, wishes, profiles)
// over those variables. Fixed and locked sessions and scheduled meetings are not variables:
// they are occupancy that removes candidates before any variable exists, and given terms of every
// rule that counts a teacher's or a lecture's sessions. Rooms are not decided.
// One compiler serves one compile call; the model it returns points into the school.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <QSet>
#include <QString>

#include <qcoro/qcorogenerator.h>

#include "kt01/solver_cpsat/compiled_model.h"

namespace kt {

class LectureProfile;
class LectureRelation;
class Session;
class Profile;
class ProfessorProfile;
class School;
class TimeCollection;
class Wisher;

class ModelCompiler {
public:
    // The cost of a session left unplaced in a get-best run: above every other objective term.
    static constexpr std::int64_t kNotPlacedWeight = 1'000'000;
    static constexpr std::int64_t kPossibleWishWeight = 1;
    static constexpr std::int64_t kTimeOfDayWeight = 3;
    static constexpr std::int64_t kGapWeight = 2;
    static constexpr std::int64_t kPeakWeight = 2;

    // allowUnplaced: every session may stay unplaced at kNotPlacedWeight (the get-best run).
    explicit ModelCompiler(bool allowUnplaced = false)
        : m_allowUnplaced(allowUnplaced)
    {
    }

    bool allowUnplaced() const { return m_allowUnplaced; }

    // Units of work (candidates examined, literals written) between two turns of the event loop
    // in a paced compile: a few milliseconds of work.
    static constexpr long long kUnitsPerTurn = 20000;

    // Raises StateError "Session <id> has no legal slot (...)" when a session has no candidate
    // in a normal run.
    CompiledModel compile(const School& school);
    // The same compile as a sequence of steps, each yielding the units of work it did, so that a
    // caller on the event loop can give the loop a turn between two steps; the school must not
    // change meanwhile. The model is in `out` once the sequence ends; the error of compile is
    // raised from the iteration.
    QCoro::Generator<long long> compileSteps(const School& school, CompiledModel& out);

    // How a relation between two lectures forbids pairs of their placements: by comparing a key
    // of each (the day, or the place in the week). `swapped` compares lecture 2's key first.
    struct PairRule {
        enum class Order { same, firstBefore, firstNotAfter };
        int (*key)(const CandidateSlot&);
        Order order;
        bool swapped;
        bool forbids(const CandidateSlot& a, const CandidateSlot& b) const;
    };
    using SessionRefs = std::vector<const CompiledSession*>;
    // A session that stays where it is (fixed, locked, or a scheduled meeting), as the rules that
    // count a teacher's or a lecture's sessions take it: a given term beside the placements the
    // model decides. Its span and the periods it fills.
    struct GivenSession {
        CandidateSlot span;
        std::int64_t periods = 1;
    };
    using GivenSessions = std::vector<GivenSession>;

private:
    using SpanMap = std::map<qint64, std::vector<CandidateSlot>>;
    struct Occupancy {
        SpanMap groups;
        SpanMap professors;
        SpanMap rooms;
        // The fixed and locked spans of each course lecture's sessions, for its relations.
        std::map<QString, std::vector<CandidateSlot>> courseLectures;
        // The sessions that stay where they are, each once: per teacher (lecture sessions and
        // meetings) and per group lecture (by id).
        std::map<qint64, GivenSessions> professorGiven;
        std::map<qint64, GivenSessions> lectureGiven;
    };
    struct CollectedSession {
        std::shared_ptr<const solver::V1SessionAdapter> adapter;
        QString id;
        std::vector<GroupLecture*> lectures;
    };
    using Sessions = std::vector<CompiledSession>;
    // (key, literal) pairs in key order.
    using KeyedLiterals = std::vector<std::pair<int, int>>;
    using DayVars = std::vector<std::pair<int, int>>;  // (day, variable) in order of first day
    // A family of constraints added in steps; each step yields the work it did (takeWork).
    using Steps = QCoro::Generator<long long>;

    // ---- Core: sessions, occupancy, candidates, variables ----
    std::vector<CollectedSession> _collectSessions(const School& school) const;
    Occupancy _collectOccupancy(const School& school) const;
    // A fixed or locked session of a group lecture: busy time of its groups (and, for a lective
    // lecture, of its teachers and rooms), and a given term of its teachers and its lecture.
    static void _addFixedSession(const School& school, const Session& session, GroupLecture& lecture,
        Occupancy& occupancy, QSet<QString>& givenOnce);
    static void _addMeetingSessions(const School& school, Occupancy& occupancy);
    // The given sessions of the teacher or lecture with that id (none when it has none), and the
    // days they hold (those whose span the filter takes, when one is given).
    static const GivenSessions& givenOf(const std::map<qint64, GivenSessions>& given, qint64 id);
    static std::set<int> givenDaysOf(
        const GivenSessions& given, const std::function<bool(const CandidateSlot&)>& take = {});
    std::vector<CandidateSlot> _candidateSlots(const CollectedSession& collected, const School& school,
        const Occupancy& occupancy, const std::set<qint64>& groupIds, const std::set<qint64>& professorIds,
        const std::set<qint64>& roomIds);
    static std::optional<CandidateSlot> _spanAt(const TimeCollection& tc, int day, int slot, int length);
    // Every span of that many class slots on the grid, by day and start slot: the same for every
    // session of one length, so found once per grid, length and compile (reading the grid per
    // session and slot was a sixth of the candidates' time).
    const std::vector<CandidateSlot>& _spansOf(const TimeCollection& tc, int length);
    static bool _hitsOccupancy(const CandidateSlot& span, const std::set<qint64>& ids, const SpanMap& map);
    // The identities of a session (none: only what its lectures give). Unreadable parts count
    // as empty.
    static std::set<qint64> _groupIdsOf(const kt::Session* session, const std::vector<GroupLecture*>& lectures);
    static std::set<qint64> _professorIds(const kt::Session* session, const std::vector<GroupLecture*>& lectures);
    static std::set<qint64> _bookedRoomIds(const kt::Session* session, const std::vector<GroupLecture*>& lectures);
    static QString _courseLectureId(const GroupLecture* lecture);
    static bool _isDiverMain(const GroupLecture* lecture);
    void compileSession(const CollectedSession& collected, const School& school, const Occupancy& occupancy);

    // ---- Model building ----
    // The literal that holds exactly when `literal` does not.
    static int _not(int literal) { return -literal - 1; }
    int _newBoolVar(const QString& name);
    // A literal that always holds (a variable fixed to 1), made once per compile: what sessions
    // that stay make busy is busy whatever the model decides.
    int _trueLiteral();
    int newIntVar(const QString& name, std::int64_t lo, std::int64_t hi);
    // The same with a name already in UTF-8: a variable per candidate named through QString
    // (formatted, then converted) took a tenth of the compile.
    int _newBoolVar(std::string name);
    int newIntVar(std::string name, std::int64_t lo, std::int64_t hi);
    void addBoolOr(const std::vector<int>& literals);
    void addNotBoth(int x, int y) { addBoolOr({_not(x), _not(y)}); }
    void addAtMostOne(const std::vector<int>& literals);
    // lo <= sum(literals) <= hi, coefficients 1 unless given; nothing for an empty list.
    void _addLinear(const std::vector<int>& vars, std::int64_t lo, std::int64_t hi,
        std::optional<int> onlyIf = std::nullopt, const std::vector<std::int64_t>& coeffs = {});
    void addObjectiveTerm(int literal, std::int64_t weight) { m_objectiveTerms.emplace_back(literal, weight); }
    // The variable of the day: true exactly when one of the literals is.
    int indicatorOf(const QString& name, const std::vector<int>& literals);

    // ---- Resource conflicts, day spread, diversification, relations ----
    Steps _addResourceConflicts(const Sessions& sessions);
    void _forbidOverlaps(const CompiledSession& a, const CompiledSession& b);
    // Where the sessions of one resource can fill no fewer places than all their candidates
    // cover together (a class whose lessons fill its week), each such place holds one of them:
    // not needed for a correct model, but it lets the search see at once that a place left
    // empty forces a session out.
    void _fillFullWeek(const SessionRefs& own, const std::string& tag);
    // The ends of the sessions' candidates on each day, in order: each stretch between two
    // neighbouring ends is a place; a candidate covers the places its span holds (by their start).
    // Places are numbered through the week, by day and then by start.
    struct PlaceCover {
        struct Day {
            std::vector<int> ends;
            int firstPlace = 0;
        };
        std::map<int, Day> days;
        int places = 0;
        // The numbers [first, last) of the places the candidate covers.
        std::pair<int, int> placesOf(const CandidateSlot& candidate) const;
    };
    static PlaceCover placeCoverOf(const SessionRefs& sessions);
    // The largest sets of the sessions' candidates that overlap pairwise (sorted literals), each
    // holding candidates of at least two sessions.
    static std::vector<std::vector<int>> overlapCliques(const SessionRefs& sessions);
    // No two sessions of a group lecture on one day, nor one on a day its fixed sessions hold.
    Steps _addSameGlDaySpread(const Sessions& sessions, const Occupancy& occupancy);
    // No candidate of the sessions on one of the days.
    void _forbidGivenDays(const SessionRefs& group, const std::set<int>& days);
    Steps _addDiverMatrix(const Sessions& sessions, const School& school);
    // Relations between open sessions, and between an open session and a fixed or locked one
    // of the other lecture (its span as given by the occupancy).
    Steps _addRelations(const Sessions& sessions, const School& school, const Occupancy& occupancy);
    static QHash<QString, SessionRefs> sessionsByCourseLecture(const Sessions& sessions);
    // A placement that breaks the relation with a session already fixed is never taken.
    void _forbidAgainstFixed(
        const SessionRefs& open, const std::vector<CandidateSlot>& fixed, const PairRule& rule, bool openIsFirst);
    // Forbids the pairs of placements of the sessions of a and b that the rule forbids: pairs
    // where they are few, else through auxiliary variables (per key, or a chain over the keys).
    void _forbidRelatedPairs(const SessionRefs& a, const SessionRefs& b, const PairRule& rule, const QString& tag);
    void forbidSameKeys(const KeyedLiterals& first, const KeyedLiterals& second, const QString& tag);
    void forbidOrderedKeys(const KeyedLiterals& first, const KeyedLiterals& second, bool orEqual, const QString& tag);
    // Not y together with any first-side literal of a key up to key.
    void forbidWithKeysUpTo(const KeyedLiterals& first, int key, int y);
    void _addAlwaysSameDay(const SessionRefs& a, const SessionRefs& b, const std::vector<CandidateSlot>& fixedA,
        const std::vector<CandidateSlot>& fixedB, const LectureRelation& relation);
    // The days of the open sessions' candidates and of the fixed spans, in the order first met.
    static std::vector<int> candidateDays(
        std::initializer_list<const SessionRefs*> open, std::initializer_list<const std::vector<CandidateSlot>*> fixed);
    void _leaveAlwaysSameDayUnplaced(const SessionRefs& a, const SessionRefs& b, const LectureRelation& relation);
    std::optional<int> _dayUsedVar(const SessionRefs& sessions, int day, const QString& tag);

    // ---- Wishes and hints ----
    // The start and end minute of each slot of each day of a grid.
    using SlotBounds = std::vector<std::vector<std::pair<int, int>>>;
    // Read once per grid and compile: reading the grid per candidate and wish grid (each read
    // checking its day and slot) was a sixth of the compile.
    const SlotBounds& _slotBoundsOf(const TimeCollection& tc);
    static int _worstWish(const Wisher& wisher, const SlotBounds& bounds, const CandidateSlot& slot);
    // A wish grid that can rule a candidate out, with the slots of the time collection it is
    // read on (looked up once per session, not once per candidate).
    struct WishGrid {
        const Wisher* wisher;
        const SlotBounds* bounds;
    };
    // The session's grids: its lecture's and groups' on its own collection, its teachers' and its
    // room's on the school's. Found once per session: finding them per candidate resolved the
    // session's resources fifty times over and held the event loop over 50 ms per turn.
    std::vector<WishGrid> _wishGrids(const solver::V1SessionAdapter& adapter, const GroupLecture* lecture,
        const School& school, const TimeCollection& tc);
    static bool _isWishImpossible(const std::vector<WishGrid>& grids, const CandidateSlot& slot);
    Steps _addWishTermsAndHints(const Sessions& sessions, const School& school);

    // ---- Profiles and adjacency ----
    // Per professor with a profile and compiled sessions: the weekly cap, the daily counts and the
    // caps on used days, half days and consecutive days.
    struct DayLoad;
    struct TeacherRules;
    Steps _addProfessorProfiles(const Sessions& sessions, const School& school, const Occupancy& occupancy);
    static std::vector<DayLoad> _loadByDay(const SessionRefs& sessions);
    void _addWeeklySessionCap(const TeacherRules& teacher, const std::vector<DayLoad>& load);
    void _addDailySessionCounts(const TeacherRules& teacher, const std::vector<DayLoad>& load);
    void _addDailyMinimum(const TeacherRules& teacher, const DayLoad& day, int dmin, int used);
    // A day that sessions which stay already hold, `missing` periods short of the daily minimum.
    void _addDailyTopUp(const TeacherRules& teacher, const DayLoad& day, std::int64_t missing);
    void _addUsedDayCaps(const TeacherRules& teacher);
    // Per group lecture with a profile: each rule of the profile in turn.
    struct LectureRules;
    Steps _addLectureProfiles(const Sessions& sessions, const Occupancy& occupancy);
    // The compiled sessions of each group lecture, a shared session in each of its lectures;
    // lectures in order of first appearance.
    struct LectureSessions {
        GroupLecture* lecture = nullptr;
        SessionRefs sessions;
    };
    static std::vector<LectureSessions> _sessionsByLecture(const Sessions& sessions);
    // The lecture is not a main diversification lecture, so no two of its sessions share a day.
    static bool _spreadOverDays(const GroupLecture& lecture);
    void _addDaysBetween(const LectureRules& lecture);
    void _addSessionDistance(const LectureRules& lecture);
    // Every candidate the test puts too close to one of the lecture's sessions that stay is never
    // taken.
    void _forbidNearGiven(
        const LectureRules& lecture, const std::function<bool(const CandidateSlot&, const CandidateSlot&)>& tooClose);
    void _addPreferredTimeOfDay(const SessionRefs& group, LectureProfile& profile);
    void _addHalfDayCaps(const LectureRules& lecture);
    // At most one candidate of the group in each window of `width` consecutive positions among
    // `positions` (wrapping around when `around`): no two sessions of the group within a window.
    void forbidWithinWindows(const SessionRefs& group, const std::function<int(const CandidateSlot&)>& positionOf,
        int positions, int width, bool around);
    // A not-both clause for every pair of candidates of two different sessions of the group that
    // the test forbids.
    void _forbidCandidatePairs(
        const SessionRefs& group, const std::function<bool(const CandidateSlot&, const CandidateSlot&)>& forbidden);
    // Per professor with a profile: the indicators of each day (_professorDay), then each rule of
    // the profile over them.
    struct AdjacencyRules;
    struct ProfessorDay;
    // A professor's id (as the indicators name it), compiled sessions and sessions that stay.
    struct Teacher {
        QString id;
        const SessionRefs& own;
        const GivenSessions& given;
    };
    Steps _addProfessorAdjacency(const Sessions& sessions, const School& school, const Occupancy& occupancy);
    static AdjacencyRules _adjacencyRulesOf(
        ProfessorProfile& profile, const School& school, const TimeCollection& grid);
    void _addAdjacencyOf(const Teacher& teacher, const TimeCollection& grid, const AdjacencyRules& rules);
    // None when no session of the professor, open or staying, falls on the day.
    std::optional<ProfessorDay> _professorDay(const Teacher& teacher, const TimeCollection& grid, int day);
    void _addBusyIndicators(const Teacher& teacher, ProfessorDay& shape);
    void _addSpanIndicators(const QString& p, ProfessorDay& shape);
    void _addGapRules(const QString& p, const ProfessorDay& shape, const AdjacencyRules& rules);
    void _addContinuousRule(const ProfessorDay& shape, int maxContinuous);
    void _addDailyStay(const ProfessorDay& shape, const AdjacencyRules& rules, std::vector<int>& weekVars,
        std::vector<std::int64_t>& weekMinutes);
    void _addLunchPause(const QString& p, const ProfessorDay& shape, const AdjacencyRules& rules);
    void _addBalancedDays(const Teacher& teacher);
    DayVars _dayUsedVars(const SessionRefs& sessions, const QString& prefix);
    DayVars _halfDayUsedVars(
        const SessionRefs& sessions, const QString& prefix, const std::function<bool(const CandidateSlot&)>& take);
    // At most `free` of `days` days may be used: sum(indicators) <= days - free, the given days
    // (held by sessions that stay) counted as used. More free days than the grid leaves makes
    // every other indicated day unusable (with a warning).
    void capUsedDays(const DayVars& used, int days, int free, const std::set<int>& givenDays, const QString& what);
    // In every run of consecutive + 1 days of the week, at most `consecutive` used days, the
    // given days counted as used.
    void capConsecutiveDays(const DayVars& used, int days, int consecutive, const std::set<int>& givenDays);
    // At most `most` days used, the given days among them.
    void capDays(const DayVars& used, int most, const std::set<int>& givenDays);
    // The compiled sessions of each professor, in order.
    static QHash<qint64, SessionRefs> sessionsByProfessor(const Sessions& sessions);

    // The work done since the last step ended.
    long long takeWork() { return std::exchange(m_work, 0); }

    bool m_allowUnplaced;
    long long m_work = 0;
    // The model under way: its proto, then its sessions once they are compiled.
    CompiledModel m_model;
    std::vector<std::pair<int, std::int64_t>> m_objectiveTerms;
    std::vector<CompiledSession> m_sessions;
    std::unordered_map<const TimeCollection*, SlotBounds> m_slotBounds;
    std::map<std::pair<const TimeCollection*, int>, std::vector<CandidateSlot>> m_spans;
    // The not-placed variable of each session of a get-best run, by session id.
    QHash<QString, int> m_notPlaced;
    std::optional<int> m_trueLiteral;
};

}  // namespace kt
