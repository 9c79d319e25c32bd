// A small school for the timetable drawing tests: course "Year 1" with group "A", a maths lecture
// taught by Ada in room R1, a languages multi lecture (French, German) and a staff meeting, each
// with a session of the master grid (5 days of 8 one-hour slots from 08:00).
#pragma once

#include <QImage>

#include "kt01/objects/meeting.h"
#include "kt01/objects/school_fixture.h"
#include "kt01/objects/sessions/meeting_session.h"
#include "kt01/time/time_collection.h"

namespace kt::test {

class TimetableSchoolTest : public SchoolTest {
protected:
    void SetUp() override
    {
        school->getTimeCollection()->initialize(5);
        course = addCourse(QStringLiteral("Year 1"));
        maths = addLecture(*course, QStringLiteral("Mathematics"));
        group = addGroup(*course, QStringLiteral("A"));
        ada = addProfessor(QStringLiteral("Ada"));
        room = addRoom(QStringLiteral("R1"));
        mathsA = groupLectureOf(*group, maths->id);
        ASSERT_NE(mathsA, nullptr);
        mathsA->addProfessor(*ada);
        mathsA->assignRoom(*room);
        ASSERT_FALSE(mathsA->sessions().empty());
        mathsSession = mathsA->sessions().front();
    }

    // The languages multi lecture of group A, with its sub-lectures taught by Ada and Bob.
    GroupMultiLecture* addLanguages()
    {
        auto created = std::make_unique<CourseMultiLecture>(QStringLiteral("Languages"));
        created->initialiseWeeklyLoad(1);
        auto* languages = static_cast<CourseMultiLecture*>(course->addLecture(std::move(created)));
        languages->addSubLecture(std::make_unique<CourseSubLecture>(QStringLiteral("French")));
        languages->addSubLecture(std::make_unique<CourseSubLecture>(QStringLiteral("German")));
        auto* multi = dynamic_cast<GroupMultiLecture*>(groupLectureOf(*group, languages->id));
        EXPECT_NE(multi, nullptr);
        return multi;
    }

    Session* addMeetingSession(const QString& name)
    {
        Meeting* meeting = school->addMeeting(std::make_unique<Meeting>(name));
        meeting->addProfessor(*ada);
        meeting->assignRoom(*room);
        Session* session = school->addSession(std::make_unique<MeetingSession>());
        meeting->sessionIDs = {QString::number(session->id)};
        session->setLecture(meeting);
        return session;
    }

    Course* course = nullptr;
    CourseLecture* maths = nullptr;
    StudentGroup* group = nullptr;
    Professor* ada = nullptr;
    Room* room = nullptr;
    GroupLecture* mathsA = nullptr;
    Session* mathsSession = nullptr;
};

// Where the widget's screenshots go: build/screenshots/ beside the test program.
QString screenshotPath(const QString& name);

}  // namespace kt::test
