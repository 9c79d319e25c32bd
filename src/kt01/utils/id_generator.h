// The process-wide identifier counters, one per kind of model object, stored in every school
// document. Counters only ever rise: reading a document raises each counter to at least the
// document's value, so a document opened earlier never sees its ids handed out again.
#pragma once

#include <array>
#include <cstddef>

#include <QtGlobal>

#include "kt01/utils/json.h"

namespace kt {

// The kinds of ids, in the order of the document's keys.
enum class IdKind {
    session,
    lecture,
    professor,
    course,
    room,
    studentGroup,
    meeting,
    timeCollection,
    roomCategory,
    standBy,
    profile,  // professor and lecture profiles share one counter
    groupLecture,  // group lectures and group sub-lectures
    subLecture,
};

class IDGenerator {
public:
    static constexpr std::size_t kKindCount = 13;

    class ThreadScope;

    // The single instance, created on first use; on a thread inside a ThreadScope, that scope's.
    static IDGenerator& instance();

    IDGenerator(const IDGenerator&) = delete;
    IDGenerator& operator=(const IDGenerator&) = delete;

    // Returns the kind's current counter and advances it by one (the first id is 1).
    qint64 next(IdKind kind);
    // The counter's current value: the id the next draw returns.
    qint64 peek(IdKind kind) const;

    qint64 getNextSessionId() { return next(IdKind::session); }
    qint64 getNextLectureId() { return next(IdKind::lecture); }
    qint64 getNextProfessorId() { return next(IdKind::professor); }
    qint64 getNextCourseId() { return next(IdKind::course); }
    qint64 getNextRoomId() { return next(IdKind::room); }
    qint64 getNextStudentGroupId() { return next(IdKind::studentGroup); }
    qint64 getNextMeetingId() { return next(IdKind::meeting); }
    qint64 getNextTimeCollectionId() { return next(IdKind::timeCollection); }
    qint64 getNextStandById() { return next(IdKind::standBy); }
    qint64 getNextProfileId() { return next(IdKind::profile); }
    qint64 getNextGroupLectureId() { return next(IdKind::groupLecture); }
    qint64 getNextSubLectureId() { return next(IdKind::subLecture); }

    // The id an object added to a school keeps: id 0 draws the next id of its kind; an id at or
    // above the counter moves the counter past it; a lower (or negative, reserved) id is kept
    // and leaves the counter alone. An id beyond ±2^53 (json::kMaxId) raises RangeError.
    qint64 registerId(IdKind kind, qint64 id);

    // The 13 counters under "nextSessionId" ... "nextSubLectureId", in kind order.
    Json toJson() const;
    // Raises each counter present as an integer to at least the stored value; missing or null
    // keys change nothing. A non-integer value raises TypeError, a value outside 0..2^53
    // RangeError; counters read before it keep their new values.
    void loadFromJson(const Json& json);

    // The JSON key of a kind's counter ("nextProfessorId", ...).
    static const char* jsonKey(IdKind kind);

    // Puts every counter back to 1. Only for tests, which share the one process-wide instance.
    void resetForTests();

private:
    IDGenerator();
    qint64& counter(IdKind kind) { return m_counters[static_cast<std::size_t>(kind)]; }

    std::array<qint64, kKindCount> m_counters;
};

// While it lives, the thread that made it draws and raises ids from counters of its own, each
// starting at 1, and leaves the process-wide ones alone: a school read on a worker thread only
// to be checked and dropped neither races the program's own thread nor moves its counters.
class IDGenerator::ThreadScope {
public:
    ThreadScope();
    ~ThreadScope();
    ThreadScope(const ThreadScope&) = delete;
    ThreadScope& operator=(const ThreadScope&) = delete;

private:
    IDGenerator m_counters;
    IDGenerator* m_outer;
};

}  // namespace kt
