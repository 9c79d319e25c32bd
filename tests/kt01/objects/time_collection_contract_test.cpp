// Every kind of object answers getTimeCollection without throwing: its grid when it has one,
// null when it has none (detached, or in a school without collections).
#include <functional>

#include <gtest/gtest.h>

#include "kt01/objects/meeting.h"
#include "kt01/objects/profiles/lecture_profile.h"
#include "kt01/objects/sessions/meeting_session.h"
#include "school_fixture.h"

using namespace kt;
using kt::test::SchoolTest;

namespace {

// The object to ask and the grid it must answer.
struct Answer {
    const KTObject* object = nullptr;
    // Null is a real expectation here: the object must answer that it has no grid.
    const TimeCollection* expected = nullptr;
};

// One row of the table. The builder runs only when the loop reaches the row, so its objects are
// made after those of the rows before it.
struct ContractCase {
    const char* kind;
    std::function<Answer()> build;
};

// Adds to the school fixture what the builders need: an owner for loose objects, courses with a
// week of their own, and a second school without a grid.
class TimeCollectionContract : public SchoolTest {
protected:
    // Keeps an object that belongs to no school alive for the test.
    template <typename T>
    T* detached(std::unique_ptr<T> object)
    {
        // The plain pointer is taken before the move, which leaves the smart pointer empty. It
        // stays valid until the fixture goes, since a growing vector moves the owners and not the
        // objects.
        T* raw = object.get();
        m_detached.push_back(std::move(object));
        return raw;
    }

    // A course of the school planned on a four-day week of its own.
    Course* courseWithOwnWeek()
    {
        auto week = std::make_unique<TimeCollection>(QStringLiteral("Short Week"));
        week->initialize(4);
        // The counter gives every such course a different name: Course 1, Course 2 and so on.
        // Several rows call this helper on the same school.
        Course* course = addCourse(QStringLiteral("Course %1").arg(++m_courses));
        // The school takes ownership of the week and returns the pointer that the course then
        // uses, so the week has to be handed over before it is assigned.
        course->setTimeCollection(school->addTimeCollection(std::move(week)));
        return course;
    }

    // A school without any collection, for the kinds that borrow the school's grid.
    School bare{QStringLiteral("Bare"), true};

private:
    // Declared after the bare school, so the loose objects are destroyed before it, and before the
    // base fixture's school.
    std::vector<std::unique_ptr<KTObject>> m_detached;
    int m_courses = 0;
};

}  // namespace

TEST_F(TimeCollectionContract, EveryKindAnswersItsGridOrNullWithoutThrowing)
{
    // Read before any builder runs. Later rows add short weeks to the same school, and the objects
    // on school time must still answer this grid.
    TimeCollection* master = school->getTimeCollection();
    // Shared by the group lecture row and the session row. The lecture is added before the group,
    // and the answer pairs the group's version of it with the course's own week.
    auto groupLecture = [&]() -> Answer {
        Course* course = courseWithOwnWeek();
        const CourseLecture* maths = addLecture(*course, QStringLiteral("Maths"));
        const StudentGroup* group = addGroup(*course, QStringLiteral("1A"));
        return {groupLectureOf(*group, maths->id), course->getTimeCollection()};
    };
    const std::vector<ContractCase> cases = {
        {"room in a school",
            [&]() -> Answer {
                return {addRoom(QStringLiteral("Lab")), master};
            }},
        {"detached room",
            [&]() -> Answer {
                return {detached(RoomInstance::withName(QStringLiteral("Lab"))), nullptr};
            }},
        {"room of a school without collections",
            [&]() -> Answer {
                // This room does have an owner. The null comes from the school having no
                // collection, which is a different path from the detached room above.
                return {bare.addRoom(RoomInstance::withName(QStringLiteral("Lab"))), nullptr};
            }},
        {"Any Room placeholder",
            [&]() -> Answer {
                // The placeholder room belongs to no school, so it is kept alive and checked like
                // a detached one.
                return {detached(Room::any()), nullptr};
            }},
        {"teacher in a school",
            [&]() -> Answer {
                return {addProfessor(QStringLiteral("Ada")), master};
            }},
        {"detached teacher",
            [&]() -> Answer {
                return {detached(std::make_unique<Professor>(QStringLiteral("Ada"))), nullptr};
            }},
        {"teacher of a school without collections",
            [&]() -> Answer {
                // Same distinction as for rooms: the teacher belongs to a school, but that school
                // has no grid to lend.
                return {bare.addProfessor(std::make_unique<Professor>(QStringLiteral("Ada"))), nullptr};
            }},
        {"meeting in a school",
            [&]() -> Answer {
                return {school->addMeeting(std::make_unique<Meeting>(QStringLiteral("Staff"))), master};
            }},
        {"detached meeting",
            [&]() -> Answer {
                return {detached(std::make_unique<Meeting>(QStringLiteral("Staff"))), nullptr};
            }},
        {"course on school time",
            [&]() -> Answer {
                return {addCourse(QStringLiteral("Second")), master};
            }},
        {"course with its own week",
            [&]() -> Answer {
                Course* course = courseWithOwnWeek();
                // The expected grid is read from the school's list, where the new week is the last
                // entry. Asking the course for it would compare its answer with itself.
                return {course, school->timeCollections().back()};
            }},
        {"detached course",
            [&]() -> Answer {
                return {detached(std::make_unique<Course>(QStringLiteral("First"))), nullptr};
            }},
        {"group of a course with its own week",
            [&]() -> Answer {
                Course* course = courseWithOwnWeek();
                // From here on the course's answer can serve as the expected value, since the row
                // for a course with its own week checks it separately.
                return {addGroup(*course, QStringLiteral("1A")), course->getTimeCollection()};
            }},
        {"detached group",
            [&]() -> Answer {
                return {detached(std::make_unique<StudentGroup>(QStringLiteral("1A"))), nullptr};
            }},
        {"course lecture of a course with its own week",
            [&]() -> Answer {
                Course* course = courseWithOwnWeek();
                return {addLecture(*course, QStringLiteral("Maths")), course->getTimeCollection()};
            }},
        {"detached course lecture",
            [&]() -> Answer {
                return {detached(std::make_unique<CourseSimpleLecture>(QStringLiteral("Maths"))), nullptr};
            }},
        {"group lecture of a course with its own week", groupLecture},
        {"detached group lecture",
            [&]() -> Answer {
                return {detached(std::make_unique<GroupSimpleLecture>(QStringLiteral("Maths"))), nullptr};
            }},
        {"session of a group lecture",
            [&]() -> Answer {
                const Answer lecture = groupLecture();
                // The downcast is valid because the lambda answers with a group lecture. Taking
                // the first session relies on the new lecture having at least one.
                return {static_cast<const GroupLecture*>(lecture.object)->sessions().front(), lecture.expected};
            }},
        {"detached session",
            [&]() -> Answer {
                return {detached(std::make_unique<MeetingSession>()), nullptr};
            }},
        {"profile in a school",
            [&]() -> Answer {
                return {school->addLectureProfile(std::make_unique<LectureProfile>(QStringLiteral("Morning"))), master};
            }},
        {"detached profile",
            [&]() -> Answer {
                return {detached(std::make_unique<LectureProfile>(QStringLiteral("Morning"))), nullptr};
            }},
        {"school without collections",
            [&]() -> Answer {
                // The school is asked as an object in its own right, just like the things it owns.
                return {&bare, nullptr};
            }},
    };
    // All rows run in one test and share one school, so each builder adds to what earlier rows
    // left behind.
    for (const ContractCase& row : cases) {
        SCOPED_TRACE(row.kind);
        const Answer answer = row.build();
        // Stops the test before a null object is dereferenced on the next lines.
        ASSERT_NE(answer.object, nullptr);
        // Starts as null so that it has a defined value if the call throws. The exception is
        // reported as a failure and the loop goes on to the next row, so one run shows every kind
        // that breaks.
        const TimeCollection* actual = nullptr;
        EXPECT_NO_THROW(actual = answer.object->getTimeCollection());
        EXPECT_EQ(actual, answer.expected);
    }
}

TEST_F(TimeCollectionContract, ADetachedRoomKeepsItsGridWhenReset)
{
    Room* room = detached(RoomInstance::withName(QStringLiteral("Loose")));
    // Gives the room a grid of a single cell holding 1, a size that no school dictated.
    room->setWisher(Wisher::fromJson<SimpleWisher>(Json::parse(R"({"wishes": [[1, 1]]})")));
    // Without a school there is no week to size the grid by, so a reset must leave the cell as it
    // is: still one row, and still the value 1.
    EXPECT_NO_THROW(room->resetController());
    EXPECT_EQ(room->getWisher()->getWishes().size(), 1u);
    EXPECT_EQ(room->getWisher()->getWish(0, 0), 1);
}
