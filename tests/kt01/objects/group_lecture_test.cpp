// Group lectures: their document form, the performed switch, their sessions and the multi and
// sub kinds' room and teacher rules.
#include <gtest/gtest.h>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/objects/profiles/lecture_profile.h"
#include "kt01/objects/sessions/multi_session.h"
#include "school_fixture.h"

using namespace kt;
using kt::test::keysOf;
using kt::test::SchoolTest;

namespace {

// Keys that the simple and the multi kind both write first, in this order. Each check appends the
// kind's own keys, so a shared key that is renamed, added or moved fails for both kinds.
const QString kGroupLectureKeys =
    QStringLiteral("id,name,courseLectureID,lectureProfileID,numStudents,doOptional,sessionIDs,professorIDs,roomIDs,"
                   "checking,numSynchronisations,colorOverride,active,notes,imported,additional,importParameters");

// Gives each test a school in which group 1A attends a multi-lecture with two options. The tests
// work on the group's side (multi, french, german), while languages is the course's side that it
// mirrors.
class MultiLectureTest : public SchoolTest {
protected:
    // The group is added before the course has a lecture, so the fixture relies on later additions
    // to the course reaching the groups already in it.
    void SetUp() override
    {
        course = addCourse(QStringLiteral("First"));
        group = addGroup(*course, QStringLiteral("1A"));
        // addLecture takes ownership and hands back the base type. The unchecked cast holds
        // because the lecture passed in was created as a CourseMultiLecture on the same line.
        languages = static_cast<CourseMultiLecture*>(
            course->addLecture(std::make_unique<CourseMultiLecture>(QStringLiteral("Languages"))));
        languages->addSubLecture(std::make_unique<CourseSubLecture>(QStringLiteral("French")));
        languages->addSubLecture(std::make_unique<CourseSubLecture>(QStringLiteral("German")));
        // The cast gives null if the group holds another kind of lecture. The fatal assertion then
        // ends SetUp before multi is dereferenced, and GoogleTest skips the test body.
        multi = dynamic_cast<GroupMultiLecture*>(groupLectureOf(*group, languages->id));
        ASSERT_NE(multi, nullptr);
        // Positions 0 and 1 follow the order of the addSubLecture calls above, so swapping those
        // calls would swap the two names.
        french = multi->subLectures()[0];
        german = multi->subLectures()[1];
    }

    // Plain observers that own nothing: the lectures were handed over as unique_ptr. GoogleTest
    // builds a new fixture for each test, so SetUp fills them afresh.
    Course* course = nullptr;
    StudentGroup* group = nullptr;
    CourseMultiLecture* languages = nullptr;
    GroupMultiLecture* multi = nullptr;
    GroupSubLecture* french = nullptr;
    GroupSubLecture* german = nullptr;
};

}  // namespace

TEST(GroupLectureJson, EachKindWritesItsKeysInOrder)
{
    GroupSimpleLecture simple(QStringLiteral("Maths"));
    EXPECT_EQ(keysOf(simple.toJson()), kGroupLectureKeys + QStringLiteral(",type"));
    EXPECT_EQ(simple.toJson()["type"], "simple");

    GroupMultiLecture multi(QStringLiteral("Languages"));
    multi.addSubLecture(std::make_unique<GroupSubLecture>(QStringLiteral("French")));
    const Json json = multi.toJson();
    EXPECT_EQ(keysOf(json), kGroupLectureKeys + QStringLiteral(",type,subLectureIDs,subLectures"));
    // A sub-lecture does not extend the shared list: its type comes first instead of after the
    // common keys, and it has no sessionIDs of its own.
    EXPECT_EQ(keysOf(json["subLectures"][0]),
        QStringLiteral("type,id,name,professorIDs,roomIDs,doOptional,courseLectureID,groupMultiLectureID,"
                       "courseSubLectureID"));
    EXPECT_EQ(json["subLectures"][0]["type"], "sub");
    // This sub-lecture was never linked to one of a course, and the key is still written, as null,
    // so the set of keys stays the same.
    EXPECT_EQ(json["subLectures"][0]["courseSubLectureID"], nullptr);
}

TEST(GroupLectureJson, ASimpleLectureReadsBackWhatItWrote)
{
    // Has to exist before fromJson runs, because the message checked below is logged when a
    // lecture without a school is read as not performed.
    kt::test::ConsoleCapture console;
    const Json json = Json::parse(R"({"name": "Maths", "id": 12, "courseLectureID": "4", "numStudents": 900,
        "doOptional": false, "sessionIDs": ["7", "8", "7"], "professorIDs": ["3"], "roomIDs": ["5"],
        "checking": true, "numSynchronisations": 2, "colorOverride": "#123456", "active": false,
        "notes": "n", "importParameters": {"k": 1}})");
    const auto lecture = GroupSimpleLecture::fromJson(json);
    // The document says 900 and the lecture holds 500: the count is capped and the document is not
    // refused. In the same way the repeated "7" in sessionIDs is dropped.
    EXPECT_EQ(lecture->getNumStudents(), 500);
    EXPECT_EQ(lecture->sessionIDs(), QStringList({"7", "8"}));
    EXPECT_FALSE(lecture->isDoOptional());
    EXPECT_TRUE(
        console.contains(QStringLiteral("GroupLecture 12: Cannot cleanup resources - school reference is null")));
    // The first read changes the input (900 to 500, three session ids to two), so the round trip
    // is checked from the corrected lecture, whose output must read back unchanged.
    const auto again = GroupSimpleLecture::fromJson(lecture->toJson());
    EXPECT_EQ(again->toJson(), lecture->toJson());
    EXPECT_EQ(again->getImportParameters().value(QStringLiteral("k")), "1");
    // The simple kind refuses a session id written as a number. The multi kind accepts one, as the
    // next test shows with 5 and "6".
    EXPECT_THROW(GroupSimpleLecture::fromJson(Json::parse(R"({"sessionIDs": [7]})")), TypeError);
}

TEST(GroupLectureJson, AMultiLectureReadsItsSubLecturesInOrderWithTheirParent)
{
    GroupMultiLecture multi(QStringLiteral("Languages"));
    multi.addSubLecture(std::make_unique<GroupSubLecture>(QStringLiteral("Latin")));
    multi.addSubLecture(std::make_unique<GroupSubLecture>(QStringLiteral("Greek")));
    Json json = multi.toJson();
    json["sessionIDs"] = Json::array({5, "6"});
    // A text that names no sub-lecture replaces the ids, so the names compared below can come only
    // from the subLectures objects.
    json["subLectureIDs"] = Json::array({"x"});
    const auto read = GroupMultiLecture::fromJson(json);
    EXPECT_EQ(kt::test::namesOf(read->subLectures()), kt::test::namesOf(multi.subLectures()));
    for (const GroupSubLecture* sub : read->subLectures()) {
        // The parent must be the lecture just read, not the one that wrote the document.
        EXPECT_EQ(sub->getLecture(), read.get());
        EXPECT_TRUE(sub->isDoOptional());
    }
    EXPECT_EQ(read->sessionIDs(), QStringList({"5", "6"}));
    EXPECT_FALSE(GroupMultiLecture(QStringLiteral("Empty")).isDoOptional());
}

TEST_F(SchoolTest, ThePerformedSwitchRemovesAndRestoresTheSessions)
{
    Course* course = addCourse(QStringLiteral("First"));
    auto optional = std::make_unique<CourseSimpleLecture>(QStringLiteral("Music"));
    optional->initialiseWeeklyLoad(2);
    // Load and flag are set while the test still owns the lecture; after the move below, this
    // pointer is empty.
    optional->optional = true;
    CourseLecture* music = course->addLecture(std::move(optional));
    StudentGroup* group = addGroup(*course, QStringLiteral("1A"));
    GroupLecture* lecture = groupLectureOf(*group, music->id);
    Professor* teacher = addProfessor(QStringLiteral("Ana"));
    lecture->addProfessorID(QString::number(teacher->id));
    // Copied before the switch, which empties the lecture's list. The ids are needed afterwards to
    // show that the sessions have left the school too, not just the lecture.
    const QStringList before = lecture->sessionIDs();
    ASSERT_EQ(before.size(), 2);

    lecture->setDoOptional(false);
    EXPECT_TRUE(lecture->sessionIDs().isEmpty());
    EXPECT_TRUE(lecture->professorIDs().isEmpty());
    for (const QString& id : before)
        EXPECT_EQ(school->findSessionById(id), nullptr);
    EXPECT_FALSE(lecture->shouldShowAllPanels());

    // Switching back on gives two sessions again, matching the weekly load of 2. Only their number
    // is checked, not their ids or the teacher.
    lecture->setDoOptional(true);
    EXPECT_EQ(lecture->sessions().size(), 2u);

    // A detached lecture only logs and stores the flag.
    GroupSimpleLecture detached(QStringLiteral("Loose"));
    detached.setDoOptional(false);
    detached.setDoOptional(true);
    EXPECT_TRUE(detached.isDoOptional());
    EXPECT_TRUE(console.contains(QStringLiteral("Cannot create sessions - CourseLecture not found")));
}

TEST_F(SchoolTest, SessionsAreCreatedDeletedAndFoundInOrder)
{
    Course* course = addCourse(QStringLiteral("First"));
    CourseLecture* maths = addLecture(*course, QStringLiteral("Maths"), 1);
    StudentGroup* group = addGroup(*course, QStringLiteral("1A"));
    GroupLecture* lecture = groupLectureOf(*group, maths->id);

    // Zero adds nothing and two adds two, so with the one session from the weekly load the lecture
    // holds 1 + 0 + 2 = 3.
    lecture->createAdditionalSessions(0);
    lecture->createAdditionalSessions(2);
    ASSERT_EQ(lecture->sessionIDs().size(), 3);
    // Positions count from zero, so 2 is the last of three sessions. Positions 3 and -1 give null
    // instead of reading outside the list.
    Session* last = lecture->getSessionInOrder(2);
    ASSERT_NE(last, nullptr);
    EXPECT_FALSE(last->isScheduled());
    EXPECT_EQ(last->getStatus(), SessionStatus::free);
    EXPECT_EQ(lecture->getSessionInOrder(3), nullptr);
    EXPECT_EQ(lecture->getSessionInOrder(-1), nullptr);

    // The id is kept because, after the deletion, the school can be asked only by id; the pointer
    // in last must not be used any more.
    const QString lastId = lecture->sessionIDs().last();
    lecture->deleteLastSession();
    EXPECT_EQ(school->findSessionById(lastId), nullptr);
    EXPECT_EQ(lecture->sessionIDs().size(), 2);

    // An id the school does not know is only dropped.
    lecture->addSessionID(QStringLiteral("999"));
    // "999" is now the last id. Deleting must remove that text alone, not fall back to the last
    // session the school does know, which would lower this count.
    const std::size_t held = school->sessions().size();
    lecture->deleteLastSession();
    EXPECT_EQ(school->sessions().size(), held);
    EXPECT_FALSE(lecture->sessionIDs().contains(QStringLiteral("999")));
}

TEST_F(SchoolTest, SynchronisedLecturesAreFoundOnceWithoutTheLectureItself)
{
    Course* course = addCourse(QStringLiteral("First"));
    CourseLecture* maths = addLecture(*course, QStringLiteral("Maths"), 1);
    StudentGroup* groupA = addGroup(*course, QStringLiteral("1A"));
    StudentGroup* groupB = addGroup(*course, QStringLiteral("1B"));
    GroupLecture* lectureA = groupLectureOf(*groupA, maths->id);
    GroupLecture* lectureB = groupLectureOf(*groupB, maths->id);
    auto* synch = static_cast<MultiSession*>(school->addSession(std::make_unique<MultiSession>()));
    // One session of each lecture joins the same multi-session. This shared parent is the only
    // link between the two lectures, and each must see the other through it but not itself.
    synch->addSession(*lectureA->sessions().front());
    synch->addSession(*lectureB->sessions().front());

    EXPECT_EQ(lectureA->getSynchLectures(), std::vector<GroupLecture*>{lectureB});
    EXPECT_EQ(lectureB->getSynchLectures(), std::vector<GroupLecture*>{lectureA});
}

TEST_F(MultiLectureTest, ARoomServesOneSubLectureAndTheAnyRoomOnlyAnEmptyOne)
{
    Room* lab = addRoom(QStringLiteral("Lab"));
    Room* any = school->findRoomById(Room::kAnyRoomId);
    // The any-room is accepted while French has no room, and the lab then replaces it, so the list
    // holds one id and not two.
    EXPECT_TRUE(french->setRoom(*any));
    EXPECT_TRUE(french->setRoom(*lab));
    EXPECT_EQ(french->roomIDs(), QStringList({QString::number(lab->id)}));
    try {
        german->setRoom(*lab);
        ADD_FAILURE() << "no refusal";
    } catch (const ArgumentError& error) {
        EXPECT_EQ(error.message(),
            QStringLiteral("Room Lab is already used by the sub-lecture %1 (French).").arg(french->id));
    }
    EXPECT_TRUE(german->roomIDs().isEmpty());
    // French now holds a real room, so the any-room that it accepted at the start is refused.
    EXPECT_THROW(french->setRoom(*any), ArgumentError);
    EXPECT_EQ(multi->getSubLectureByRoom(*lab), french);
}

TEST_F(MultiLectureTest, OneTeacherTeachesOneOptionAndOnlyAPerformedOne)
{
    Professor* ana = addProfessor(QStringLiteral("Ana"));
    EXPECT_TRUE(french->setProfessor(*ana));
    // A teacher conflict returns false and logs a message, unlike a room conflict, which throws.
    // Callers of setProfessor therefore have to look at the result.
    EXPECT_FALSE(german->setProfessor(*ana));
    EXPECT_TRUE(console.contains(QStringLiteral("Cannot assign professor \"Ana\" to sub-lecture \"German\"")));
    EXPECT_EQ(multi->professors(), std::vector<Professor*>{ana});
    EXPECT_EQ(multi->getSubLecture(*ana), french);

    Professor* ben = addProfessor(QStringLiteral("Ben"));
    // Ben teaches no other option, so the refusal can only come from German being switched off.
    german->setDoOptional(false);
    EXPECT_FALSE(german->setProfessor(*ben));
    try {
        german->addProfessorOrRaise(*ben);
        ADD_FAILURE() << "no refusal";
    } catch (const ArgumentError& error) {
        EXPECT_EQ(error.message(), "Cannot assign professor: Sub-lecture is not being performed");
    }
    // French is still performed, which keeps the multi-lecture performed although German is off.
    EXPECT_TRUE(multi->isDoOptional());
}

TEST_F(MultiLectureTest, SwitchingAnOptionOffDropsItsTeachersAndRooms)
{
    Professor* ana = addProfessor(QStringLiteral("Ana"));
    Room* lab = addRoom(QStringLiteral("Lab"));
    ASSERT_TRUE(french->setProfessor(*ana));
    ASSERT_TRUE(french->setRoom(*lab));
    // The assignment is recorded on both sides, in the sub-lecture and in the teacher's
    // lectureIDs. Checking it first makes its absence after the switch meaningful.
    ASSERT_TRUE(ana->lectureIDs().contains(QString::number(french->id)));

    french->setDoOptional(false);
    EXPECT_TRUE(french->professorIDs().isEmpty());
    EXPECT_TRUE(french->roomIDs().isEmpty());
    EXPECT_FALSE(ana->lectureIDs().contains(QString::number(french->id)));
    EXPECT_EQ(multi->getSubLectureByRoom(*lab), nullptr);
}

TEST_F(SchoolTest, AGroupLectureFindsItsLectureProfileThroughTheSchool)
{
    Course* course = addCourse(QStringLiteral("First"));
    CourseLecture* maths = addLecture(*course, QStringLiteral("Maths"));
    StudentGroup* group = addGroup(*course, QStringLiteral("1A"));
    GroupLecture* lecture = groupLectureOf(*group, maths->id);
    LectureProfile* profile = school->addLectureProfile(std::make_unique<LectureProfile>(QStringLiteral("Labs")));
    ASSERT_NE(profile, nullptr);

    EXPECT_EQ(lecture->getLectureProfile(), nullptr);
    lecture->setLectureProfile(profile);
    EXPECT_EQ(lecture->lectureProfileID, QString::number(profile->id));
    EXPECT_EQ(lecture->getLectureProfile(), profile);
    // A text that is not an id is stored without complaint, and the lookup then gives null.
    // Setting a null profile afterwards clears the field completely.
    lecture->setLectureProfileID(QStringLiteral("abc"));
    EXPECT_EQ(lecture->getLectureProfile(), nullptr);
    lecture->setLectureProfile(nullptr);
    EXPECT_EQ(lecture->lectureProfileID, std::nullopt);
}

TEST_F(SchoolTest, AGroupLectureFindsItsCourseLectureOnlyByTheExactIdText)
{
    Course* course = addCourse(QStringLiteral("First"));
    CourseLecture* maths = addLecture(*course, QStringLiteral("Maths"));
    CourseLecture* art = addLecture(*course, QStringLiteral("Art"));
    Course* other = addCourse(QStringLiteral("Second"));
    CourseLecture* music = addLecture(*other, QStringLiteral("Music"));
    StudentGroup* group = addGroup(*course, QStringLiteral("1A"));
    GroupLecture* lecture = groupLectureOf(*group, maths->id);
    ASSERT_NE(lecture, nullptr);

    EXPECT_EQ(lecture->courseLecture(), maths);
    lecture->setCourseLectureID(QString::number(art->id));
    EXPECT_EQ(lecture->courseLecture(), art);
    // A lecture of another course is still found, through the school.
    lecture->setCourseLectureID(QString::number(music->id));
    EXPECT_EQ(lecture->courseLecture(), music);
    // The first two texts have the same numeric value as the id of Art: for id 12 they are "012"
    // and "+12". A lookup that compared numbers would wrongly find Art.
    for (const QString& text : {QStringLiteral("0") + QString::number(art->id),
             QStringLiteral("+") + QString::number(art->id), QStringLiteral("nothing")}) {
        lecture->setCourseLectureID(text);
        EXPECT_EQ(lecture->courseLecture(), nullptr) << text.toStdString();
    }
    lecture->setCourseLectureID(std::nullopt);
    EXPECT_EQ(lecture->courseLecture(), nullptr);
}

TEST_F(MultiLectureTest, AnOptionalMultiLectureIsPerformedWhileOneSubLectureIs)
{
    languages->optional = true;
    // The callback holds this counter by reference, so it is declared before the subscription and
    // outlives it.
    int notified = 0;
    const Subscription subscription = multi->subscribe([&notified] { ++notified; });

    multi->setPerforms(false);
    EXPECT_FALSE(french->performs());
    EXPECT_FALSE(german->performs());
    EXPECT_FALSE(multi->performs());
    EXPECT_FALSE(multi->shouldShowAllPanels());
    // One call switches the multi-lecture and both options, so only a lower bound on the
    // notifications is required.
    EXPECT_GE(notified, 1);

    // One option taken is enough, whatever the multi-lecture's own flag says.
    french->setPerforms(true);
    EXPECT_TRUE(multi->performs());
    EXPECT_TRUE(multi->shouldShowAllPanels());

    // Switching the whole lecture on reaches the options as well: German, still off until here, is
    // performed again.
    multi->setPerforms(true);
    EXPECT_TRUE(german->performs());
}

TEST_F(MultiLectureTest, AMultiLecturesSessionIsSynchronisedAsOneBlock)
{
    GroupLecture* art = groupLectureOf(*group, addLecture(*course, QStringLiteral("Art"))->id);
    Session* block = multi->sessions().front();
    Session* artSession = art->sessions().front();
    MultiSession* synchronised = addMultiSession();
    ASSERT_TRUE(school->moveToMultiSession(*synchronised, *block));
    ASSERT_TRUE(school->moveToMultiSession(*synchronised, *artSession));
    // The children come back in the order in which they were moved in, so swapping the two moves
    // above would break this comparison.
    EXPECT_EQ(synchronised->getChildSessions(MultiSession::kEveryWeek), (std::vector<Session*>{block, artSession}));
    EXPECT_EQ(block->getMultiSession(), synchronised);
    EXPECT_EQ(multi->getNumSynchronisations(), 1);
    // The lecture lists the multi-session's id among its own sessionIDs, so code that walks them
    // meets the synchronised block too.
    EXPECT_TRUE(multi->sessionIDs().contains(QString::number(synchronised->id)));
}
