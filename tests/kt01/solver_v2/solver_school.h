// A school fixture for the heuristic solver tests: the default week (5 days of eight 60-minute
// class slots from 08:00), days that can be laid out by hand, lectures with their sessions as
// solver sessions, and teachers with constraint profiles.
#pragma once

#include <memory>
#include <vector>

#include "kt01/objects/meeting.h"
#include "kt01/objects/profiles/lecture_profile.h"
#include "kt01/objects/profiles/professor_profile.h"
#include "kt01/objects/school_fixture.h"
#include "kt01/objects/sessions/meeting_session.h"
#include "kt01/solver_v2/solver_session.h"
#include "kt01/solver_v2/solver_types.h"
#include "kt01/time/time_collection.h"

namespace kt::test {

// One interval of a hand-made day: start minute, length, slot type (0 class, 1 break, 2 lunch).
struct IntervalSpec {
    int start;
    int duration;
    int type = 0;
};

class SolverSchoolTest : public SchoolTest {
protected:
    TimeCollection& masterGrid() { return *school->getTimeCollection(); }

    // Replaces the intervals of the master grid's day.
    void layDay(int day, const std::vector<IntervalSpec>& intervals)
    {
        masterGrid().setNumSlots(day, 0);
        for (const IntervalSpec& slot : intervals)
            masterGrid().addSlot(day, slot.start, slot.duration, slot.type);
    }

    // A course (made on first use) with one group, and in it a lecture of `sessions` sessions
    // taught by the teacher; the group lecture is returned.
    GroupLecture* addGroupLecture(
        const QString& name, int sessions, Professor* teacher = nullptr, StudentGroup* group = nullptr)
    {
        if (!m_course)
            m_course = addCourse(QStringLiteral("Year"));
        if (!group)
            group = m_group ? m_group : (m_group = addGroup(*m_course, QStringLiteral("A")));
        CourseLecture* lecture = addLecture(*m_course, name, sessions);
        GroupLecture* groupLecture = groupLectureOf(*group, lecture->id);
        if (groupLecture && teacher)
            groupLecture->addProfessorID(QString::number(teacher->id));
        return groupLecture;
    }

    StudentGroup* addOtherGroup(const QString& name)
    {
        if (!m_course)
            m_course = addCourse(QStringLiteral("Year"));
        return addGroup(*m_course, name);
    }

    // The lecture's sessions as solver sessions, in order.
    std::vector<solver::SessionPtr> adaptersOf(const GroupLecture& lecture)
    {
        std::vector<solver::SessionPtr> adapters;
        for (const kt::Session* session : lecture.sessions())
            adapters.push_back(std::make_shared<solver::V1SessionAdapter>(*school, *session));
        return adapters;
    }

    ProfessorProfile& profileOf(Professor& teacher)
    {
        ProfessorProfile* profile =
            school->addProfessorProfile(std::make_unique<ProfessorProfile>(QStringLiteral("P")));
        teacher.setProfileID(QString::number(profile->id));
        return *profile;
    }

    LectureProfile& lectureProfileOf(GroupLecture& lecture)
    {
        LectureProfile* profile = school->addLectureProfile(std::make_unique<LectureProfile>(QStringLiteral("L")));
        lecture.setLectureProfile(profile);
        return *profile;
    }

    // A meeting of the teachers with that many sessions, none of them placed.
    Meeting* addMeetingWithSessions(const QString& name, int sessions)
    {
        Meeting* meeting = school->addMeeting(std::make_unique<Meeting>(name));
        for (int i = 0; i < sessions; ++i) {
            Session* session = school->addSession(std::make_unique<MeetingSession>());
            session->setLecture(meeting);
            meeting->sessionIDs.append(QString::number(session->id));
        }
        return meeting;
    }

    static solver::TimeSlot at(int day, int hour, int minutes = 60)
    {
        return solver::TimeSlot(day, hour * 60, minutes);
    }

    Course* m_course = nullptr;
    StudentGroup* m_group = nullptr;
};

}  // namespace kt::test
