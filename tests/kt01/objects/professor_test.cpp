/*
 * Checks how a Professor is written to JSON, read back, and resolved against a school. The first
 * tests use a professor that stands alone: strict reading, defaults, a full round trip, warnings
 * when no school is set, and tutor links with their notifications. The later ones build on the
 * school fixture, where links are stored as id strings and turned into objects on request. There a
 * professor's lecture list holds up only when the lecture also lists the professor, so the tests
 * link from the lecture's side and then inspect the professor.
 */
#include <gtest/gtest.h>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/objects/meeting.h"
#include "kt01/objects/stand_by.h"
#include "school_fixture.h"

using namespace kt;
using kt::test::ConsoleCapture;
using kt::test::SchoolTest;

namespace {

// Returns the keys in the order the object iterates them. The order expected below is not
// alphabetical (id, name, email), so this relies on Json keeping insertion order.
QStringList keysOf(const Json& json)
{
    QStringList keys;
    for (const auto& item : json.items())
        keys.append(QString::fromStdString(item.key()));
    return keys;
}

}  // namespace

TEST(Professor, WritesItsKeysInOrder)
{
    const Json json = Professor(QStringLiteral("Ann")).toJson();
    // Comparing whole lists fixes the order and also catches a key that was added or dropped.
    EXPECT_EQ(keysOf(json),
        QStringList({"id", "name", "email", "phoneNumber", "office", "department", "employmentStatus", "seminar",
            "profileID", "compactSessions", "balancedDays", "maxTeachingHours", "preferredTeachingHours", "active",
            "notes", "lectureHours", "lectureIDs", "meetingIDs", "standByIDs", "tutorGroupIDs", "assignedLectureIDs",
            "timePreferences", "comments", "wisherID", "wisher", "imported", "additional", "importParameters"}));
    EXPECT_EQ(json["employmentStatus"], "full-time");
    // An unset seminar is written as null, so the key is still present for readers.
    EXPECT_TRUE(json["seminar"].is_null());
    EXPECT_EQ(json["maxTeachingHours"], 40);
    EXPECT_EQ(json["preferredTeachingHours"], 20);
    EXPECT_EQ(json["wisher"], Json({{"wishes", Json::array()}}));
}

TEST(Professor, ReadsEveryKeyStrictly)
{
    // Each text holds a single key with a wrong type. Since missing keys are accepted (see the
    // next test), the exception must come from that key. The meetingIDs case starts with a valid
    // string, so checking the first element alone would not be enough.
    const char* const wrong[] = {
        R"({"lectureIDs": [3]})",
        R"({"meetingIDs": ["1", 2]})",
        R"({"name": 5})",
        R"({"id": "4"})",
        R"({"active": "yes"})",
        R"({"maxTeachingHours": "40"})",
        R"({"seminar": 3})",
        R"({"wisher": []})",
        R"({"importParameters": 3})",
        R"({"timePreferences": [{"day": "x", "hour": 1}]})",
        R"({"timePreferences": [3]})",
    };
    // The text is streamed into the failure message because the loop gives no other hint as to
    // which case failed.
    for (const char* text : wrong)
        EXPECT_THROW(Professor::fromJson(Json::parse(text)), TypeError) << text;
}

TEST(Professor, ReadsDefaultsAndTruncatesNumbers)
{
    const std::unique_ptr<Professor> empty = Professor::fromJson(Json::object());
    EXPECT_EQ(empty->id, 0);
    EXPECT_EQ(empty->name(), "");
    EXPECT_EQ(empty->employmentStatus, "full-time");
    EXPECT_TRUE(empty->active);
    EXPECT_EQ(empty->maxTeachingHours, 40);
    EXPECT_FALSE(empty->seminar().has_value());
    EXPECT_TRUE(empty->getWisher()->getWishes().empty());

    // Fractions are cut toward zero: 35.9 becomes 35 and -2.5 becomes -2, where rounding down
    // would give -3. A null counts like a missing key, so active and employmentStatus keep their
    // defaults instead of raising TypeError.
    const auto read =
        Professor::fromJson(Json::parse(R"({"maxTeachingHours": 35.9, "lectureHours": -2.5, "active": null,
                                                          "employmentStatus": null})"));
    EXPECT_EQ(read->maxTeachingHours, 35);
    EXPECT_EQ(read->lectureHours, -2);
    EXPECT_TRUE(read->active);
    EXPECT_EQ(read->employmentStatus, "full-time");
}

TEST(Professor, SurvivesAWriteAndARead)
{
    // Values such as active false and maxTeachingHours 30 differ from the defaults true and 40, so
    // a key skipped while reading would show up in the comparison at the end.
    const Json json = Json::parse(R"({
        "id": 7, "name": "Ann", "email": "ann@school.test", "phoneNumber": "555", "office": "B2",
        "department": "Science", "employmentStatus": "part-time", "seminar": "Maths", "profileID": "3",
        "compactSessions": true, "balancedDays": true, "maxTeachingHours": 30, "preferredTeachingHours": 18,
        "active": false, "notes": "n", "lectureHours": 12, "lectureIDs": ["4", "5"], "meetingIDs": ["1"],
        "standByIDs": ["2"], "tutorGroupIDs": ["9"], "assignedLectureIDs": ["4"],
        "timePreferences": [{"day": 1, "hour": 2, "level": "preferred", "comment": null}],
        "comments": [{"day": 0, "hour": 3, "comment": "late"}], "wisherID": "w1",
        "wisher": {"wishes": [[0, 2], [1]]}, "imported": true, "additional": "x",
        "importParameters": {"source": "fet", "row": 4}})");
    const std::unique_ptr<Professor> professor = Professor::fromJson(json);
    EXPECT_EQ(professor->lectureIDs(), QStringList({"4", "5"}));
    // The rows of the wish matrix may have different lengths, and reading must neither pad nor cut
    // them.
    EXPECT_EQ(professor->getWisher()->getWishes(), (Wisher::Matrix{{0, 2}, {1}}));
    EXPECT_EQ(professor->getImportParameters().value(QStringLiteral("row")), "4");

    // Import parameters are held as text, so the number 4 comes back as the string "4". This is
    // the one difference the round trip is allowed.
    Json expected = json;
    expected["importParameters"]["row"] = "4";
    EXPECT_EQ(professor->toJson(), expected);
}

TEST(Professor, WithoutSchoolEveryResolutionIsEmptyWithAWarning)
{
    Professor professor(QStringLiteral("Ann"));
    professor.id = 3;
    professor.meetingIDs = {QStringLiteral("1")};
    professor.setTutor(StudentGroup(QStringLiteral("1A")));
    // Capturing starts after the setup, so the list compared below contains just the lines of the
    // resolving calls.
    ConsoleCapture console;

    EXPECT_TRUE(professor.lectures().empty());
    EXPECT_TRUE(professor.meetings().empty());
    EXPECT_TRUE(professor.getStandBys().empty());
    EXPECT_TRUE(professor.getTutors().empty());
    EXPECT_EQ(professor.getTutor(), nullptr);
    EXPECT_TRUE(professor.groupLectures().empty());
    // Five warnings for six calls: groupLectures returns an empty result without a line of its
    // own. The lectures call warns even though no lecture id was set, so the school is checked
    // before the ids matter.
    EXPECT_EQ(console.lines(),
        QStringList({"WARNING: Professor 3: Cannot access lectures - school reference is null",
            "WARNING: Professor 3: Cannot access meetings - school reference is null",
            "WARNING: Professor 3: Cannot access stand-bys - school reference is null",
            "WARNING: Professor 3: Cannot access tutors - school reference is null",
            "WARNING: Professor 3: Cannot access tutor - school reference is null"}));
    EXPECT_EQ(professor.getTimeCollection(), nullptr);
}

TEST(Professor, ShowsNoAliasAndAFixedColour)
{
    Professor professor(QStringLiteral("Ann"));
    professor.setAlias(QStringLiteral("A."));
    // The alias set above is not given back: a professor answers with an empty alias.
    EXPECT_EQ(professor.getAlias(), "");
    EXPECT_EQ(professor.getColor(), "#2196F3");
}

TEST(Professor, TutorLinksAreKeptOncePerGroup)
{
    Professor professor(QStringLiteral("Ann"));
    StudentGroup first(QStringLiteral("1A")), second(QStringLiteral("1B"));
    first.id = 4;
    second.id = 5;
    int notifications = 0;
    professor.addListener([&] { ++notifications; });

    // setTutor adds a group to the list and does not replace the earlier one. The repeated call
    // for the first group changes nothing and stays silent, so three calls give two notifications.
    professor.setTutor(first);
    professor.setTutor(first);
    professor.setTutor(second);
    EXPECT_EQ(professor.tutorGroupIDs, QStringList({"4", "5"}));
    EXPECT_EQ(notifications, 2);
    // Deleting notifies each time, even when the group is already gone: the count goes from 2 to 4
    // although the second call removes nothing.
    professor.deleteTutor(first);
    professor.deleteTutor(first);
    EXPECT_EQ(professor.tutorGroupIDs, QStringList({"5"}));
    EXPECT_EQ(notifications, 4);
}

// Adds professors and lectures to the fixture's school, so that ids can be resolved to real
// objects.
class ProfessorInSchoolTest : public SchoolTest {
protected:
    // A group lecture per name, in the group 1A of the course First.
    std::vector<GroupLecture*> lecturesNamed(const QStringList& names)
    {
        // Relies on the first course added getting id 1, so that a second call in the same test
        // would extend that course and not create another.
        Course* course = school->findCourseById(1) ? school->findCourseById(1) : addCourse(QStringLiteral("First"));
        std::vector<CourseLecture*> courseLectures;
        for (const QString& name : names)
            courseLectures.push_back(addLecture(*course, name));
        // On a first call the group is created after the course lectures, in a course that already
        // holds them. A later call takes the front group.
        StudentGroup* group =
            course->studentGroups().empty() ? addGroup(*course, QStringLiteral("1A")) : course->studentGroups().front();
        std::vector<GroupLecture*> lectures;
        // The result keeps the order of the names, which lets tests address a lecture by its index
        // in the list they passed.
        for (const CourseLecture* lecture : courseLectures)
            lectures.push_back(groupLectureOf(*group, lecture->id));
        return lectures;
    }
};

TEST_F(ProfessorInSchoolTest, AddLectureKeepsTheNameOrder)
{
    // Chemistry is linked third but must land between Art and Music, so appending at the end would
    // fail.
    Professor* ann = addProfessor(QStringLiteral("Ann"));
    const std::vector<GroupLecture*> lectures = lecturesNamed({"Art", "Music", "Chemistry", "Zoology"});
    lectures[0]->addProfessor(*ann);
    lectures[1]->addProfessor(*ann);
    lectures[2]->addProfessor(*ann);
    lectures[3]->addProfessor(*ann);
    EXPECT_EQ(kt::test::namesOf(ann->lectures()), QStringList({"Art", "Chemistry", "Music", "Zoology"}));
    // Adding a lecture that is already listed answers false and leaves the count at 4.
    EXPECT_FALSE(ann->addLecture(*lectures[0]));
    EXPECT_EQ(ann->lectureIDs().size(), 4);
}

TEST_F(ProfessorInSchoolTest, StaleLectureIdsAreDroppedByTheSecondPassAndTheResolution)
{
    Professor* ann = addProfessor(QStringLiteral("Ann"));
    const std::vector<GroupLecture*> lectures = lecturesNamed({"Art", "Music"});
    // Art alone gets the link from the lecture's side. Music stays unlinked, which makes its id
    // stale for this professor although the lecture exists.
    lectures[0]->addProfessor(*ann);
    console.clear();

    // An id nothing has (dropped by the sort) and a lecture that does not list the teacher
    // (dropped when the pass rebuilds the sessions through the resolution).
    ann->restoreChildReferences(
        Json{{"lectureIDs", {QString::number(lectures[0]->id), QString::number(lectures[1]->id), "999"}}}, *school);
    // The stored ids are checked before lectures() is called here, so the pass itself must have
    // removed the stale ones, not this test's own lookup.
    EXPECT_EQ(ann->lectureIDs(), QStringList({QString::number(lectures[0]->id)}));
    EXPECT_EQ(ann->lectures(), (std::vector<GroupLecture*>{lectures[0]}));
    EXPECT_TRUE(console.lines().contains(
        QStringLiteral("INFO: Professor %1: Self-healed _lectureIDs resolving stale JSON state.").arg(ann->id)));
}

TEST_F(ProfessorInSchoolTest, TheSecondPassSortsLecturesAndMeetingsByName)
{
    Professor* ann = addProfessor(QStringLiteral("Ann"));
    // Plain code order: upper case before lower case.
    const std::vector<GroupLecture*> lectures = lecturesNamed({"a", "C", "B"});
    for (GroupLecture* lecture : lectures)
        lecture->addProfessor(*ann);
    Meeting* staff = school->addMeeting(std::make_unique<Meeting>(QStringLiteral("Staff")));
    Meeting* board = school->addMeeting(std::make_unique<Meeting>(QStringLiteral("Board")));
    const Json json{
        {"lectureIDs",
            {QString::number(lectures[0]->id), QString::number(lectures[1]->id), QString::number(lectures[2]->id)}},
        {"meetingIDs", {QString::number(staff->id), "77", QString::number(board->id)}}, {"standByIDs", {"5"}}};

    ann->restoreChildReferences(json, *school);
    EXPECT_EQ(ann->lectureIDs(),
        QStringList(
            {QString::number(lectures[2]->id), QString::number(lectures[1]->id), QString::number(lectures[0]->id)}));
    // The unknown meeting id 77 is dropped and Board moves ahead of Staff.
    EXPECT_EQ(ann->meetingIDs, QStringList({QString::number(board->id), QString::number(staff->id)}));
    // Stand-by ids are taken over as read: no stand-by was added in this test, yet "5" remains.
    EXPECT_EQ(ann->standByIDs, QStringList({"5"}));
}

TEST_F(ProfessorInSchoolTest, ResolvesMeetingsStandBysTutorsAndAssignments)
{
    Professor* ann = addProfessor(QStringLiteral("Ann"));
    const std::vector<GroupLecture*> lectures = lecturesNamed({"Art"});
    lectures[0]->addProfessor(*ann);
    Meeting* staff = school->addMeeting(std::make_unique<Meeting>(QStringLiteral("Staff")));
    StandBy* duty = school->addStandBy(std::make_unique<StandBy>(QStringLiteral("Duty")));
    StudentGroup* group = school->studentGroups().front();
    // The id "x" matches no meeting and must be skipped when the ids are resolved, without
    // spoiling the valid one.
    ann->meetingIDs = {QString::number(staff->id), QStringLiteral("x")};
    ann->standByIDs = {QString::number(duty->id)};
    // Set from the group's side; the professor must see the link through getTutor as well.
    group->setTutor(ann);

    EXPECT_EQ(ann->meetings(), (std::vector<Meeting*>{staff}));
    EXPECT_EQ(ann->getStandBys(), (std::vector<StandBy*>{duty}));
    EXPECT_EQ(ann->getTutor(), group);
    EXPECT_EQ(ann->groupLectures(), (std::vector<GroupLecture*>{lectures[0]}));
    // The lecture appears twice, before and after the meeting, because lectures() and
    // groupLectures() both yield it and duplicates are kept. The stand-by is not among the
    // assignments.
    EXPECT_EQ(ann->getAssignments(), (std::vector<KTObject*>{lectures[0], staff, lectures[0]}));
    EXPECT_EQ(ann->getSessions().size(), 1u);
    EXPECT_EQ(ann->getTimeCollection(), school->getTimeCollection());
}
