/*
 * Turns solver placements into text, JSON and hash values, does the bookkeeping of a schedule and
 * supplies the default constraint weights. A schedule holds slots and rooms in two lists under the
 * same session ids, so an edit writes or removes both entries together. Each edit then takes a
 * fresh number from one process-wide counter, while a copy carries its source's number along.
 */
#include "kt01/solver_v2/solver_types.h"

#include <array>
#include <atomic>

#include "kt01/solver_v2/solver_session.h"

namespace kt::solver {

namespace {

QString clockText(int minutes)
{
    return QStringLiteral("%1:%2")
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// Revisions are unique across schedules, so that two schedules hold the same number only when one
// is an unchanged copy of the other.
std::uint64_t nextRevision()
{
    // The increment comes before the return, so the first number is 1 and 0 stays with schedules
    // that were never edited. Being atomic, it gives concurrent callers different numbers.
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

}  // namespace

QString TimeSlot::toString() const
{
    static const std::array<const char*, 7> days = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    // A day outside 0..6 is printed as its number instead of indexing past the names.
    const QString day =
        m_day >= 0 && m_day < 7 ? QString::fromLatin1(days[static_cast<std::size_t>(m_day)]) : QString::number(m_day);
    return day + QLatin1Char(' ') + clockText(m_start) + QLatin1Char('-') + clockText(endMinute());
}

Json TimeSlot::toJson() const
{
    Json json = Json::object();
    json["dayOfWeek"] = m_day;
    json["startMinute"] = m_start;
    json["durationMinutes"] = m_duration;
    json["weekPattern"] = static_cast<int>(WeekPattern::everyWeek);
    return json;
}

// Hashes the fields that operator== compares plus a constant; mixing in the slot's own pattern
// would let equal slots hash differently.
std::size_t qHash(const TimeSlot& slot, std::size_t seed)
{
    return qHashMulti(
        seed, slot.dayOfWeek(), slot.startMinute(), slot.durationMinutes(), static_cast<int>(WeekPattern::everyWeek));
}

void Schedule::assign(const Session& session, const TimeSlot& slot, std::optional<qint64> roomId)
{
    assign(session.id(), slot, roomId);
}

void Schedule::assign(const QString& sessionId, const TimeSlot& slot, std::optional<qint64> roomId)
{
    m_assignments.insert(sessionId, slot);
    m_roomAssignments.insert(sessionId, roomId);
    m_revision = nextRevision();
}

void Schedule::addAll(const Schedule& other)
{
    for (const auto& [id, slot] : other.m_assignments)
        m_assignments.insert(id, slot);
    for (const auto& [id, room] : other.m_roomAssignments)
        m_roomAssignments.insert(id, room);
    m_revision = nextRevision();
}

void Schedule::unassign(const Session& session)
{
    const QString id = session.id();
    m_assignments.remove(id);
    m_roomAssignments.remove(id);
    m_revision = nextRevision();
}

Schedule Schedule::copy() const
{
    Schedule result;
    result.m_assignments = m_assignments;
    result.m_roomAssignments = m_roomAssignments;
    result.m_score = 0.0;
    // Keeping the number is right because the placements are identical here; the next edit of
    // either schedule takes a new one and tells them apart.
    result.m_revision = m_revision;
    return result;
}

Json Schedule::toJson() const
{
    Json assignments = Json::object();
    for (const auto& [id, slot] : m_assignments)
        assignments[toUtf8(id)] = slot.toJson();
    Json rooms = Json::object();
    // Room ids go out as decimal strings; a session placed without a room keeps its key, with
    // null.
    for (const auto& [id, room] : m_roomAssignments)
        rooms[toUtf8(id)] = room ? Json(toUtf8(QString::number(*room))) : Json(nullptr);
    Json json = Json::object();
    json["assignments"] = std::move(assignments);
    json["roomAssignments"] = std::move(rooms);
    json["violations"] = Json::array();
    json["softConstraintScore"] = m_score;
    return json;
}

SolverConfig SolverConfig::defaultConfig()
{
    SolverConfig config;
    config.constraintWeights = {
        {QStringLiteral("professor"), 100},
        {QStringLiteral("studentGroup"), 100},
        {QStringLiteral("room"), 80},
        {QStringLiteral("prerequisite"), 90},
        {QStringLiteral("course"), 40},
        {QStringLiteral("department"), 20},
        {QStringLiteral("timePreference"), 30},
        {QStringLiteral("roomType"), 10},
    };
    return config;
}

}  // namespace kt::solver
