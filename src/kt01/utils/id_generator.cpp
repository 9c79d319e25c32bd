/*
 * Hands out ids from an array of counters indexed by IdKind, and saves and restores them as JSON.
 * instance() picks the counters: those of the thread's innermost ThreadScope, or else one shared
 * static. A counter holds the next id to draw.
 */
#include "kt01/utils/id_generator.h"

#include <algorithm>

#include "kt01/exceptions/kt_exceptions.h"

namespace kt {

namespace {
// Indexed by the enum's numeric value, so the order must match IdKind, or counters would be stored
// under another kind's key.
constexpr std::array<const char*, IDGenerator::kKindCount> kKeys = {
    "nextSessionId",
    "nextLectureId",
    "nextProfessorId",
    "nextCourseId",
    "nextRoomId",
    "nextStudentGroupId",
    "nextMeetingId",
    "nextTimeCollectionId",
    "nextRoomCategoryId",
    "nextStandById",
    "nextProfileId",
    "nextGroupLectureId",
    "nextSubLectureId",
};

IdKind kindAt(std::size_t index)
{
    return static_cast<IdKind>(index);
}
}  // namespace

namespace {
// The counters of the innermost ThreadScope living on this thread, if any.
thread_local IDGenerator* t_scoped = nullptr;
}  // namespace

IDGenerator& IDGenerator::instance()
{
    if (t_scoped)
        return *t_scoped;
    static IDGenerator generator;
    return generator;
}

IDGenerator::ThreadScope::ThreadScope()
    : m_outer(t_scoped)
{
    // The outer pointer is kept so that scopes can nest; they must end in reverse order on the
    // thread that made them.
    t_scoped = &m_counters;
}

IDGenerator::ThreadScope::~ThreadScope()
{
    t_scoped = m_outer;
}

IDGenerator::IDGenerator()
{
    m_counters.fill(1);
}

void IDGenerator::resetForTests()
{
    m_counters.fill(1);
}

const char* IDGenerator::jsonKey(IdKind kind)
{
    return kKeys[static_cast<std::size_t>(kind)];
}

qint64 IDGenerator::next(IdKind kind)
{
    return counter(kind)++;
}

qint64 IDGenerator::peek(IdKind kind) const
{
    return m_counters[static_cast<std::size_t>(kind)];
}

qint64 IDGenerator::registerId(IdKind kind, qint64 id)
{
    if (id < -json::kMaxId || id > json::kMaxId)
        throw RangeError(QStringLiteral("%1 id out of range: %2 (must be %3..%4)")
                             .arg(QLatin1String(jsonKey(kind)))
                             .arg(id)
                             .arg(-json::kMaxId)
                             .arg(json::kMaxId));
    if (id == 0)
        return next(kind);
    // With the counter at 5, id 9 moves it to 10, while id 3 leaves it at 5.
    if (id >= peek(kind))
        counter(kind) = id + 1;
    return id;
}

Json IDGenerator::toJson() const
{
    Json json = Json::object();
    for (std::size_t i = 0; i < kKindCount; ++i)
        json[kKeys[i]] = m_counters[i];
    return json;
}

void IDGenerator::loadFromJson(const Json& json)
{
    for (std::size_t i = 0; i < kKindCount; ++i) {
        // Taking the larger value means a stored 3 cannot lower a counter already at 8.
        if (const auto stored = json::readOptionalBoundedInt(json, kKeys[i], 0, json::kMaxId))
            counter(kindAt(i)) = std::max(peek(kindAt(i)), *stored);
    }
}

}  // namespace kt
