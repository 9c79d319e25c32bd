#include "kt01/environment/solver_result_writer.h"

#include <exception>
#include <map>
#include <set>
#include <tuple>

#include "kt01/environment/data_environment.h"
#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/objects/combined_wisher.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/meeting.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/room.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/objects/sessions/session_overlap.h"
#include "kt01/objects/student_group.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/solver_cpsat/solver_engine.h"
#include "kt01/time/time_collection.h"
#include "kt01/utils/console.h"
#include "kt01/utils/event_loop_yield.h"

namespace kt {
namespace {

constexpr double kApplyingFraction = 0.95;
// Placements written between two turns of the event loop: a few milliseconds of work.
constexpr int kPlacementsPerTurn = 200;
constexpr int kImpossibleWish = 2;
constexpr int kBusyWish = 4;

QString idText(qint64 id)
{
    return QString::number(id);
}

GroupLecture* groupLectureOf(const Session& session)
{
    KTObject* lecture = session.getLecture() ? session.getLecture() : session.getParentLecture();
    return dynamic_cast<GroupLecture*>(lecture);
}

// The session's own collection, else the school's.
const TimeCollection* timeCollectionOf(const Session& session, const School& school)
{
    if (const TimeCollection* own = session.getTimeCollection())
        return own;
    return school.getTimeCollection();
}

QString namesOf(const std::vector<StudentGroup*>& groups, const std::vector<Professor*>& professors)
{
    QStringList groupNames;
    for (const StudentGroup* group : groups)
        groupNames.append(group->getName());
    QStringList professorNames;
    for (const Professor* professor : professors)
        professorNames.append(professor->getName());
    return QStringLiteral("groups=[%1] professors=[%2]")
        .arg(groupNames.join(QStringLiteral(", ")), professorNames.join(QStringLiteral(", ")));
}

// The lecture's description, else "Session <id>".
QString descriptionOf(const Session& session, const QString& id)
{
    if (const KTObject* lecture = session.getLecture()) {
        const QString description = lecture->getDescription();
        if (!description.isEmpty())
            return description;
    }
    return appStrings()->sessionNumbered(id);
}

// Whether the session fits somewhere in its week on its own: a run of class slots as long as the
// session, none of them impossible or taken by one of its resources. The sessions found for its
// teachers and groups stay in `shared` for the next question while the school stands still.
bool fitsAnywhere(Session& session, School& school, CombinedWisher::ResourceSessions& shared)
{
    KTObject* lecture = session.getLecture();
    TimeCollection* timeCollection = lecture ? lecture->getTimeCollection() : nullptr;
    if (!timeCollection)
        timeCollection = school.getTimeCollection();
    if (!timeCollection)
        return true;
    const int length = session.getLength() > 0 ? session.getLength() : 1;
    const CombinedWisher wisher(session, timeCollection, &school, &shared);
    for (int day = 0; day < timeCollection->getDays(); ++day) {
        const int slots = timeCollection->getNumSlots(day);
        for (int start = 0; start + length <= slots; ++start) {
            bool fits = true;
            for (int slot = start; slot < start + length && fits; ++slot) {
                const int wish = wisher.getWish(day, slot);
                fits = timeCollection->getSlotType(day, slot) == TimeCollection::kClassSlot && wish != kImpossibleWish
                    && wish != kBusyWish;
            }
            if (fits)
                return true;
        }
    }
    return false;
}

// The name a report gives the session with the id when it is unplaced and fits nowhere (its
// lecture's description, else its own name); none otherwise. A failing check is logged and
// passed over.
std::optional<QString> stuckNameOf(School& school, const QString& id, CombinedWisher::ResourceSessions& shared)
{
    Session* session = school.findSessionById(id);
    if (!session || session->isDeleted() || session->isScheduled())
        return std::nullopt;
    try {
        if (fitsAnywhere(*session, school, shared))
            return std::nullopt;
        const KTObject* lecture = session->getLecture();
        if (lecture && !lecture->getDescription().isEmpty())
            return lecture->getDescription();
        if (!session->getName().isEmpty())
            return session->getName();
    } catch (const std::exception& error) {
        Console::print(QStringLiteral("[SOLVER] blocked-session check skipped %1: %2").arg(id, errorText(error)));
    }
    return std::nullopt;
}

// A placed session with the teachers and rooms a collision can be about.
struct BoardSession {
    const Session* session;
    QSet<qint64> professors;
    QSet<qint64> rooms;
};

// Adds the placed sessions of the lecture that hold a teacher or a room, each session once.
void addBoardSessionsOf(const GroupLecture& lecture, QSet<QString>& seen, std::vector<BoardSession>& placed)
{
    for (const Session* session : lecture.getSessions()) {
        const QString id = idText(session->id);
        if (seen.contains(id) || !session->isScheduled())
            continue;
        seen.insert(id);
        BoardSession entry{session, {}, {}};
        const std::shared_ptr<SessionResources> resources = session->getResources();
        for (const Professor* professor : resources->professors())
            entry.professors.insert(professor->id);
        for (const Room* room : resources->rooms()) {
            if (room->id >= 0)
                entry.rooms.insert(room->id);
        }
        if (!entry.professors.isEmpty() || !entry.rooms.isEmpty())
            placed.push_back(std::move(entry));
    }
}

int collisionPairsAmong(const std::vector<BoardSession>& placed)
{
    // Only sessions of one day sharing a teacher or a room can collide, so each session is
    // compared only with those: comparing every pair held the event loop 1.7 s after a run
    // of 3,000 sessions. A pair sharing several resources counts once.
    std::map<std::tuple<bool, qint64, int>, std::vector<std::size_t>> sharing;
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const int day = placed[i].session->day;
        for (const qint64 professor : placed[i].professors)
            sharing[{true, professor, day}].push_back(i);
        for (const qint64 room : placed[i].rooms)
            sharing[{false, room, day}].push_back(i);
    }
    std::set<std::pair<std::size_t, std::size_t>> colliding;
    for (const auto& [resource, indexes] : sharing) {
        for (std::size_t a = 0; a < indexes.size(); ++a) {
            for (std::size_t b = a + 1; b < indexes.size(); ++b) {
                if (sessionsOverlapInTime(*placed[indexes[a]].session, *placed[indexes[b]].session))
                    colliding.emplace(indexes[a], indexes[b]);
            }
        }
    }
    return static_cast<int>(colliding.size());
}

void logCollisionCountFailure(const std::exception& error)
{
    Console::print(QStringLiteral("[SOLVER] collision count failed: ") + errorText(error));
}

}  // namespace

bool SolverRunSessions::add(const QString& id)
{
    if (m_index.contains(id))
        return false;
    m_index.insert(id);
    m_ids.append(id);
    return true;
}

bool isSolverImmovable(const Session& session)
{
    return session.getStatus() == SessionStatus::fixed || session.getStatus() == SessionStatus::locked;
}

void unplaceSession(Session& session)
{
    session.setLocation(-1, -1);
    session.setStatus(SessionStatus::free);
    session.setAssignedRoom(nullptr);
}

SolverResultWriter::SolverResultWriter(DataEnvironment& document, SolverRunSessions runSessions)
    : m_document(document)
    , m_school(document.school())
    , m_runSessions(std::move(runSessions))
{
}

QCoro::Task<int> SolverResultWriter::applyScheduleToV1Sessions(const solver::Schedule& schedule, AfterTurn afterTurn)
{
    // Written in one go, 6,000 placements (each logged) held the event loop for a few tenths of a
    // second.
    QStringList placedIds;
    QSet<QString> placedSet;
    int sinceTurn = 0;
    for (const auto& [id, slot] : schedule.assignments()) {
        if (++sinceTurn > kPlacementsPerTurn) {
            sinceTurn = 1;
            co_await yieldToEventLoop();
            if (afterTurn)
                afterTurn();
        }
        if (!placeOne(schedule, id, slot))
            continue;
        placedIds.append(id);
        placedSet.insert(id);
    }
    freeUnplacedSnapshotSessions(placedSet);
    const int placed = static_cast<int>(placedIds.size());
    if (placed > 0)
        m_document.solverState().setPendingSessionIds(placedIds);
    // Reported also when nothing was placed: the user's placements the result freed must reach
    // the windows, the dirty flag and the validation state.
    m_document.broadcastChange(DataChange(ChangeType::updated, change_entity::schedule, std::nullopt, std::nullopt,
        QStringLiteral("Solver placed %1 session(s)").arg(placed)));
    // The report that follows walks the whole timetable (30 ms at 6,000 sessions): it starts on
    // a turn of its own.
    co_await yieldToEventLoop();
    if (afterTurn)
        afterTurn();
    co_return placed;
}

bool SolverResultWriter::placeOne(const solver::Schedule& schedule, const QString& id, const solver::TimeSlot& slot)
{
    if (!m_runSessions.contains(id))
        return false;
    // Resolved now: the session may have been deleted, fixed or locked while the run searched.
    Session* session = m_school.findSessionById(id);
    if (!session || session->isDeleted() || isSolverImmovable(*session))
        return false;
    const int hour = findSlotIndex(timeCollectionOf(*session, m_school), slot.dayOfWeek(), slot.startMinute());
    if (hour < 0)
        return false;
    logPlacement(*session, id, slot, hour);
    session->setLocation(slot.dayOfWeek(), hour);
    session->status = SessionStatus::autolocated;
    if (const std::optional<qint64> room = schedule.roomOf(id)) {
        if (Room* found = m_school.findRoomById(*room))
            session->setAssignedRoom(found);
    }
    return true;
}

int SolverResultWriter::freeUnplacedSnapshotSessions(const QSet<QString>& placed)
{
    int freed = 0;
    for (const auto& [id, position] : m_document.solverState().softSnapshot()) {
        if (placed.contains(id))
            continue;
        Session* session = findV1SessionById(m_school, id);
        if (session && !isSolverImmovable(*session)) {
            unplaceSession(*session);
            ++freed;
        }
    }
    return freed;
}

void SolverResultWriter::logPlacement(
    const Session& session, const QString& id, const solver::TimeSlot& slot, int hour) const
{
    const QString position = QStringLiteral("day=%1 start=%2 -> (%3, %4)")
                                 .arg(slot.dayOfWeek())
                                 .arg(slot.startMinute())
                                 .arg(slot.dayOfWeek())
                                 .arg(hour);
    try {
        const KTObject* lecture = session.getLecture();
        const std::shared_ptr<SessionResources> resources = session.getResources();
        Console::print(QStringLiteral("[SOLVER-APPLY] Session %1 (%2) %3 %4")
                           .arg(id, lecture ? lecture->getName() : QStringLiteral("?"), position,
                               namesOf(resources->groups(), resources->professors())));
    } catch (const std::exception&) {
        Console::print(QStringLiteral("[SOLVER-APPLY] Session %1 %2").arg(id, position));
    }
}

QCoro::Task<> SolverResultWriter::applyCpSatOutcome(const CpSatOutcome& outcome, AfterTurn afterTurn)
{
    showStatus(appStrings()->solverStatusApplying(), kApplyingFraction);
    QCoro::Task<int> applying = applyScheduleToV1Sessions(outcome.schedule, afterTurn);
    co_await std::move(applying);
    QCoro::Task<> reporting = report(outcome.placedCount, outcome.totalCount, std::move(afterTurn));
    co_await std::move(reporting);
}

QCoro::Task<> SolverResultWriter::report(int placed, int total, AfterTurn afterTurn)
{
    const int remaining = total - placed;
    std::optional<QString> blocked;
    if (placed > 0 && remaining > 0) {
        QCoro::Task<std::optional<QString>> searching = firstStuckSession(afterTurn);
        blocked = co_await std::move(searching);
    }
    QString text = resultText(placed, total, blocked);
    std::vector<SolverMovedSession> moved = movedSessions();
    if (!moved.empty())
        text += QStringLiteral(" ") + appStrings()->solverStatusWishedMoved(static_cast<qint64>(moved.size()));
    // A run that placed every session it could still leaves the meetings to the user: the line
    // says so, and the figures count them.
    const int byHand = countUnplacedByHand(m_school);
    if (byHand > 0)
        text += QStringLiteral(" ") + byHandText(byHand);
    // The collision count walks the whole timetable again, in turns of its own, before anything
    // of the report is written.
    co_await yieldToEventLoop();
    if (afterTurn)
        afterTurn();
    QCoro::Task<int> counting = boardCollisionPairs(afterTurn);
    const int collisions = co_await std::move(counting);
    SolverState& state = m_document.solverState();
    state.setMovedWished(std::move(moved));
    state.setStats({collisions, placed, total, byHand});
    showStatus(text, 1.0);
}

QCoro::Task<std::optional<QString>> SolverResultWriter::firstStuckSession(const AfterTurn& afterTurn)
{
    // One index of the teachers' and groups' sessions for all the questions: built anew for each
    // unplaced session, it held the window 22-36 s after a stop at 12,000 sessions. The questions
    // still add up on a large school, so the event loop gets its turns between them.
    CombinedWisher::ResourceSessions shared;
    PeriodicYield turn;
    for (const QString& id : m_runSessions.ids()) {
        if (turn.due()) {
            co_await turn();
            if (afterTurn)
                afterTurn();
        }
        if (std::optional<QString> name = stuckNameOf(m_school, id, shared))
            co_return name;
    }
    co_return std::nullopt;
}

QString SolverResultWriter::resultText(int placed, int total, const std::optional<QString>& blocked)
{
    const int remaining = total - placed;
    const auto strings = appStrings();
    if (placed > 0 && remaining > 0 && blocked)
        return strings->solverStatusBestApplied(placed, remaining, *blocked);
    if (placed > 0 && remaining > 0)
        return strings->solverStatusBestAppliedNoBlocker(placed, remaining);
    if (placed > 0)
        return strings->solverStatusScheduled(placed);
    return strings->solverStatusNothingPlaced();
}

std::vector<SolverMovedSession> SolverResultWriter::movedSessions() const
{
    std::vector<SolverMovedSession> moved;
    for (const auto& [id, from] : m_document.solverState().softSnapshot()) {
        const Session* session = findV1SessionById(m_school, id);
        if (!session || (session->day == from.day && session->hour == from.hour))
            continue;
        moved.push_back({descriptionOf(*session, id), from.day, from.hour, session->day, session->hour});
    }
    return moved;
}

void SolverResultWriter::showStatus(const QString& text, double fraction)
{
    m_document.updateSolverProgress(text, fraction);
}

int SolverResultWriter::findSlotIndex(const TimeCollection* timeCollection, int day, int startMinute)
{
    if (!timeCollection || day < 0 || day >= timeCollection->getDays())
        return -1;
    // The day is in range and every slot below its count exists, so no lookup can throw.
    const int slots = timeCollection->getNumSlots(day);
    for (int slot = 0; slot < slots; ++slot) {
        if (timeCollection->getInterval(day, slot).getStartMinutes() == startMinute)
            return slot;
    }
    return -1;
}

Session* SolverResultWriter::findV1SessionById(const School& school, const QString& id)
{
    Session* session = school.findSessionById(id);
    if (!session || session->isDeleted() || !groupLectureOf(*session))
        return nullptr;
    return session;
}

std::optional<QString> SolverResultWriter::firstTrulyStuckSession(School& school, const QStringList& sessionIds)
{
    CombinedWisher::ResourceSessions shared;
    for (const QString& id : sessionIds) {
        if (std::optional<QString> name = stuckNameOf(school, id, shared))
            return name;
    }
    return std::nullopt;
}

int SolverResultWriter::countUnplacedByHand(const School& school)
{
    QSet<qint64> seen;
    int unplaced = 0;
    for (const Meeting* meeting : school.meetings()) {
        for (const Session* session : meeting->getSessions()) {
            if (session && !session->isDeleted() && !seen.contains(session->id)) {
                seen.insert(session->id);
                unplaced += session->isScheduled() ? 0 : 1;
            }
        }
    }
    return unplaced;
}

QString SolverResultWriter::byHandText(int byHand)
{
    return byHand > 0 ? appStrings()->solverStatusMeetingsByHand(byHand) : QString();
}

int SolverResultWriter::countBoardCollisionPairs(const School& school)
{
    try {
        QSet<QString> seen;
        std::vector<BoardSession> placed;
        for (const GroupLecture* lecture : school.getGroupLectures())
            addBoardSessionsOf(*lecture, seen, placed);
        return collisionPairsAmong(placed);
    } catch (const std::exception& error) {
        logCollisionCountFailure(error);
        return 0;
    }
}

QCoro::Task<int> SolverResultWriter::boardCollisionPairs(const AfterTurn& afterTurn)
{
    // Reading the resources of every placed session held the event loop 150-250 ms after a run
    // of 1,500 sessions: the lectures are read between turns of the event loop.
    try {
        QSet<QString> seen;
        std::vector<BoardSession> placed;
        PeriodicYield turn;
        for (const GroupLecture* lecture : m_school.getGroupLectures()) {
            if (turn.due()) {
                co_await turn();
                if (afterTurn)
                    afterTurn();
            }
            addBoardSessionsOf(*lecture, seen, placed);
        }
        co_return collisionPairsAmong(placed);
    } catch (const std::exception& error) {
        logCollisionCountFailure(error);
        co_return 0;
    }
}

}  // namespace kt
