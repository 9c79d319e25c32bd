// The hard rules of a placed timetable, as the solver tests check them: what a placed school
// breaks, and a solver's schedule applied to a school as its placements.
#pragma once

#include <algorithm>
#include <optional>
#include <set>

#include <QStringList>

#include "kt01/objects/course_lecture.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/relations/lecture_relation.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/objects/student_group.h"
#include "kt01/solver_v2/solver_types.h"
#include "kt01/time/time_collection.h"

namespace kt::test {

// The slot of the day that starts at the minute, or none.
inline std::optional<int> slotStartingAt(const TimeCollection& tc, int day, int minute)
{
    for (int slot = 0; slot < tc.getNumSlots(day); ++slot) {
        if (tc.getInterval(day, slot).getStartMinutes() == minute)
            return slot;
    }
    return std::nullopt;
}

// Puts every scheduled session at its place as a solver placement (autolocated). Returns the
// number of sessions placed.
inline int applySchedule(School& school, const solver::Schedule& schedule)
{
    int applied = 0;
    for (const auto& [id, slot] : schedule.assignments()) {
        Session* session = school.findSessionById(id);
        if (!session)
            continue;
        const TimeCollection* tc =
            session->getTimeCollection() ? session->getTimeCollection() : school.getTimeCollection();
        const std::optional<int> hour = slotStartingAt(*tc, slot.dayOfWeek(), slot.startMinute());
        if (!hour)
            continue;
        session->setLocation(slot.dayOfWeek(), *hour);
        session->setStatus(SessionStatus::autolocated);
        ++applied;
    }
    return applied;
}

// What breaks the hard rules in the placed timetable: a session on a slot that is not a class
// slot or running past its day, two sessions of one group, teacher or room at the same time,
// a solver-placed session of a group lecture on a day that holds another of its sessions (two
// fixed ones are the user's choice), and the relations between lectures.
inline QStringList timetableErrorList(const School& school)
{
    struct Placed {
        const Session* session;
        const GroupLecture* lecture;
        int day, start, end;
        std::set<qint64> groups, teachers, rooms;
    };
    std::vector<Placed> placed;
    QStringList errors;
    for (const GroupLecture* lecture : school.getGroupLectures()) {
        for (const Session* session : lecture->sessions()) {
            if (!session->isScheduled())
                continue;
            const TimeCollection* tc =
                session->getTimeCollection() ? session->getTimeCollection() : school.getTimeCollection();
            const int day = session->getDay();
            const int first = session->getHour();
            const int length = std::max(1, session->getLength());
            if (first + length > tc->getNumSlots(day)) {
                errors.append(QStringLiteral("session %1 runs past its day").arg(session->id));
                continue;
            }
            for (int k = 0; lecture->isLective() && k < length; ++k) {
                if (tc->getSlotType(day, first + k) != TimeCollection::kClassSlot)
                    errors.append(QStringLiteral("session %1 covers a break or lunch").arg(session->id));
            }
            Placed entry{session, lecture, day, tc->getInterval(day, first).getStartMinutes(),
                tc->getInterval(day, first + length - 1).getEndMinutes(), {}, {}, {}};
            entry.groups.insert(lecture->getGroup()->id);
            for (const QString& id : lecture->professorIDs())
                entry.teachers.insert(id.toLongLong());
            const CourseLecture* courseLecture = lecture->courseLecture();
            for (const QString& id : courseLecture ? courseLecture->roomIDs() : QStringList())
                entry.rooms.insert(id.toLongLong());
            placed.push_back(entry);
        }
    }
    const auto shares = [](const std::set<qint64>& a, const std::set<qint64>& b) {
        for (const qint64 id : a) {
            if (id >= 0 && b.contains(id))
                return true;
        }
        return false;
    };
    for (std::size_t i = 0; i < placed.size(); ++i) {
        for (std::size_t j = i + 1; j < placed.size(); ++j) {
            const Placed& a = placed[i];
            const Placed& b = placed[j];
            const bool eitherSolved = a.session->getStatus() == SessionStatus::autolocated
                || b.session->getStatus() == SessionStatus::autolocated;
            if (eitherSolved && a.lecture == b.lecture && a.day == b.day)
                errors.append(QStringLiteral("sessions %1 and %2 of one lecture share a day")
                                  .arg(a.session->id)
                                  .arg(b.session->id));
            if (a.day != b.day || !(a.start < b.end && b.start < a.end))
                continue;
            if (shares(a.groups, b.groups) || shares(a.teachers, b.teachers) || shares(a.rooms, b.rooms))
                errors.append(QStringLiteral("sessions %1 and %2 collide").arg(a.session->id).arg(b.session->id));
        }
    }
    for (const LectureRelation* relation : school.lectureRelations()) {
        std::set<int> days1, days2;
        for (const Placed& p : placed) {
            const auto courseLectureId = p.lecture->getCourseLectureID();
            if (courseLectureId == relation->lecture1ID)
                days1.insert(p.day);
            if (courseLectureId == relation->lecture2ID)
                days2.insert(p.day);
        }
        bool common = false;
        for (const int day : days1)
            common = common || days2.contains(day);
        if (relation->kind() == RelationKind::alwaysSameDay && !common && !days1.empty() && !days2.empty())
            errors.append(QStringLiteral("relation %1 has no common day").arg(relation->toString()));
        if (relation->kind() == RelationKind::neverSameDay && common)
            errors.append(QStringLiteral("relation %1 shares a day").arg(relation->toString()));
    }
    return errors;
}

// The same as one text, a line per error ("" when the timetable keeps every rule).
inline std::string timetableErrors(const School& school)
{
    return timetableErrorList(school).join(QLatin1Char('\n')).toStdString();
}

}  // namespace kt::test
