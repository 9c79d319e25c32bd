/*
 * Checks the conversion of a course lecture between its simple and multi forms, and the collecting
 * of rooms and teachers from the sub-lectures a group follows. The conversion tests build a small
 * school, note ids and field values, convert, compare the replacement with the notes and then walk
 * the school for dangling references. A conversion puts new objects in place of the course lecture
 * and its group lectures but keeps their ids, so values are noted beforehand and objects looked up
 * again afterwards. The aggregator tests have their own fixture, whose rooms and teachers get
 * fixed ids so that results can be compared as lists of ids.
 */
#include "kt01/objects/lecture_conversion_service.h"

#include <QSet>

#include <gtest/gtest.h>

#include "kt01/objects/resource_aggregator.h"
#include "kt01/objects/school_fixture.h"

namespace kt::test {
namespace {

// For comparisons where membership alone matters, since a conversion may list the same ids in
// another order.
QSet<QString> idSet(const QStringList& ids)
{
    return QSet<QString>(ids.begin(), ids.end());
}

// Year 1 teaches Maths (two sessions of 2 and 1 slots) to groups A, B and C; Ada teaches it
// to group A; group C does not take it.
class LectureConversionTest : public SchoolTest {
protected:
    void SetUp() override
    {
        year1 = addCourse(QStringLiteral("Year 1"));
        maths = addLecture(*year1, QStringLiteral("Maths"), 3);
        // Splits the three weekly slots into sessions of 2 and 1, so a group that takes Maths has
        // two sessions. The session counts checked later rest on this.
        maths->updateDistribution({2, 1});
        // The values set from here to active are read back through Carried, where one lost in a
        // conversion would show up.
        maths->setAlias(QStringLiteral("MA"));
        maths->setColor(KTColor::fromHex(QStringLiteral("#123456")));
        maths->lectureType = QStringLiteral("practice");
        maths->optional = true;
        maths->active = false;
        // The tests address the groups by index: 0 is A, 1 is B and 2 is C.
        for (const char* name : {"A", "B", "C"})
            groups.push_back(addGroup(*year1, QString::fromLatin1(name)));
        ada = addProfessor(QStringLiteral("Ada"));
        // Gives the conversion a teacher to release; the link is kept on both sides, in the group
        // lecture and in Ada's own list.
        groupLectureOf(*groups[0], maths->id)->addProfessor(*ada);
        groupLectureOf(*groups[1], maths->id)->setNumStudents(24);
        groupLectureOf(*groups[1], maths->id)->setNotes(QStringLiteral("lab coats"));
        // Opting out leaves group C with a group lecture but no sessions, a state the conversion
        // has to carry over.
        groupLectureOf(*groups[2], maths->id)->setDoOptional(false);
        for (StudentGroup* group : groups)
            oldGroupLectureIds.append(idText(*groupLectureOf(*group, maths->id)));
    }

    // The course lecture's fields that a conversion carries over.
    struct Carried {
        qint64 id;
        QString name;
        QString colour;
        std::vector<int> distribution;
        std::optional<QString> alias;
        int sessionsPerWeek;
        QString type;
        bool optional;
        bool active;
        // Compares all members, so a new field needs no extra code here, but carriedOf has to fill
        // it at the same position in its braces.
        bool operator==(const Carried&) const = default;
    };
    // Takes copies, so the snapshot stays valid after the lecture it came from has been replaced.
    static Carried carriedOf(const CourseLecture& lecture)
    {
        return Carried{lecture.id, lecture.name(), lecture.getColor(), lecture.getDistribution(), lecture.getAlias(),
            lecture.sessionsPerWeek(), lecture.lectureType, lecture.optional, lecture.active};
    }

    // Every session of the school belongs to a group lecture of the school that lists it (or
    // lists the multi-session holding it); every session id of a group lecture, room and teacher
    // and every lecture id of a teacher resolves; a teacher's lectures list the teacher.
    void expectConsistent() const
    {
        // Filled completely before the orphan check, because a session may be listed by any of the
        // group lectures.
        QSet<QString> listed;
        for (GroupLecture* lecture : school->getGroupLectures()) {
            for (const QString& sessionId : lecture->sessionIDs()) {
                EXPECT_NE(school->findSessionById(sessionId), nullptr) << "lecture " << lecture->id;
                listed.insert(sessionId);
            }
        }
        // A synchronised session is listed through the multi-session that holds it.
        for (const Session* session : school->sessions()) {
            const MultiSession* holder = session->getMultiSession();
            const Session* listedAs = holder ? holder : session;
            EXPECT_TRUE(listed.contains(idText(*listedAs))) << "orphan session " << session->id;
        }
        for (const Session* session : school->sessions()) {
            // A deleted session must also have left the school's list; the flag alone is not
            // enough.
            EXPECT_FALSE(session->isDeleted()) << "session " << session->id;
            if (const auto* multi = dynamic_cast<const MultiSession*>(session)) {
                // Compares pointers, not just ids: the child held by the multi-session must be the
                // very object that the school finds under that id.
                for (const Session* child : multi->getChildSessions(MultiSession::kEveryWeek))
                    EXPECT_EQ(school->findSessionById(idText(*child)), child) << "child of " << session->id;
            }
        }
        for (const Room* room : school->rooms()) {
            for (const QString& sessionId : room->sessionIDs)
                EXPECT_NE(school->findSessionById(sessionId), nullptr) << "room session " << sessionId.toStdString();
        }
        for (const Professor* teacher : school->professors()) {
            for (const QString& sessionId : teacher->sessionIDs)
                EXPECT_NE(school->findSessionById(sessionId), nullptr) << "teacher session " << sessionId.toStdString();
            for (const QString& lectureId : teacher->lectureIDs()) {
                const GroupLecture* lecture = school->findGroupLectureById(lectureId);
                // Stops the walk here, because the next line would use the null pointer.
                ASSERT_NE(lecture, nullptr) << "teacher lecture " << lectureId.toStdString();
                // Closes the circle: the teacher lists the lecture, so the lecture has to list the
                // teacher. An assignment cleared on one side only fails here.
                EXPECT_TRUE(lecture->hasProfessor(teacher)) << "teacher lecture " << lectureId.toStdString();
            }
        }
    }

    // The group lectures of the course lecture, one per group, with their session counts.
    void expectGroupLectures(const CourseLecture& lecture, const QString& kind)
    {
        // Neither a lost nor an extra id gets through, since the whole sets are compared; the loop
        // then ties each id to its group.
        EXPECT_EQ(idSet(lecture.groupLectureIDs()), idSet(oldGroupLectureIds));
        for (std::size_t i = 0; i < groups.size(); ++i) {
            SCOPED_TRACE(groups[i]->name().toStdString());
            GroupLecture* groupLecture = groupLectureOf(*groups[i], lecture.id);
            ASSERT_NE(groupLecture, nullptr);
            EXPECT_EQ(groupLecture->className(), kind);
            EXPECT_EQ(idText(*groupLecture), oldGroupLectureIds[static_cast<qsizetype>(i)]);
            // The group and the school must lead to the same object, so a replacement entered in
            // only one of them is caught.
            EXPECT_EQ(school->findGroupLectureById(idText(*groupLecture)), groupLecture);
            // Assignments do not survive a conversion, not even for group A, which had Ada before.
            EXPECT_TRUE(groupLecture->professorIDs().isEmpty());
            EXPECT_TRUE(groupLecture->roomIDs().isEmpty());
            // Group C does not take the lecture and so has no sessions of it.
            const std::size_t expectedSessions = i == 2 ? 0 : 2;
            ASSERT_EQ(groupLecture->sessions().size(), expectedSessions);
            // Each session must point back to the new group lecture and not to the one it
            // replaced.
            for (const Session* session : groupLecture->sessions())
                EXPECT_EQ(session->getLecture(), groupLecture);
        }
        // Settings of a single group do survive, unlike its teachers and rooms: the 24 students
        // and the notes of B, and C's opting out.
        EXPECT_EQ(groupLectureOf(*groups[1], lecture.id)->getNumStudents(), 24);
        EXPECT_EQ(groupLectureOf(*groups[1], lecture.id)->notes, QStringLiteral("lab coats"));
        // The qualified call goes round virtual dispatch, so GroupLecture's own answer is read for
        // both kinds of lecture.
        EXPECT_FALSE(groupLectureOf(*groups[2], lecture.id)->GroupLecture::isDoOptional());
    }

    Course* year1 = nullptr;
    // After a conversion the course holds another object under this id, so tests go on with the
    // returned pointer or a new lookup.
    CourseLecture* maths = nullptr;
    std::vector<StudentGroup*> groups;
    Professor* ada = nullptr;
    // In the order of groups, so entry i is the id that the group lecture of groups[i] must still
    // have after a conversion.
    QStringList oldGroupLectureIds;
};

TEST_F(LectureConversionTest, SimpleToMultiRebuildsTheGroupLecturesUnderTheirIds)
{
    const Carried before = carriedOf(*maths);
    const std::size_t sessionsBefore = school->sessions().size();
    // Drops what the setup logged, so the lines looked for below can only come from the
    // conversion.
    console.clear();

    // The cast is not checked at run time and relies on maths being a simple lecture.
    CourseMultiLecture* multi =
        LectureConversionService::convertToMultiLecture(static_cast<CourseSimpleLecture&>(*maths), *year1);

    ASSERT_NE(multi, nullptr);
    EXPECT_EQ(year1->getLecture(before.id), multi);
    EXPECT_EQ(carriedOf(*multi), before);
    // The new multi-lecture starts without sub-lectures, and so do its group lectures, yet it
    // already has sessions of its own.
    EXPECT_TRUE(multi->subLectures().empty());
    expectGroupLectures(*multi, QStringLiteral("GroupMultiLecture"));
    for (StudentGroup* group : groups)
        EXPECT_TRUE(static_cast<GroupMultiLecture*>(groupLectureOf(*group, multi->id))->subLectures().empty());
    // The old sessions left with the old group lectures; the new ones took their place.
    EXPECT_EQ(school->sessions().size(), sessionsBefore);
    // Group A's Maths was her only lecture, so clearing it has to empty her list.
    EXPECT_TRUE(ada->lectureIDs().isEmpty());
    expectConsistent();

    const QString id = QString::number(before.id);
    // Lines are matched whole, which fixes wording, ids and counts. They are a sample: the
    // clearing is checked for A, the creation for B and the adding for C.
    for (const QString& line : {
             QStringLiteral("INFO: Converting CourseLecture %1 (Maths) to CourseMultiLecture").arg(id),
             QStringLiteral("INFO: Found 3 GroupLectures to convert"),
             QStringLiteral("INFO: Cleared professor and room assignments for GroupMultiLecture %1")
                 .arg(oldGroupLectureIds[0]),
             QStringLiteral("INFO: Created GroupMultiLecture %1 for group B").arg(oldGroupLectureIds[1]),
             QStringLiteral("INFO: Added GroupMultiLecture %1 to group C").arg(oldGroupLectureIds[2]),
             QStringLiteral(
                 "INFO: Successfully converted CourseLecture %1 to CourseMultiLecture. Created 3 GroupMultiLectures.")
                 .arg(id),
         })
        EXPECT_TRUE(console.lines().contains(line)) << line.toStdString();
}

TEST_F(LectureConversionTest, RoundTripKeepsTheLectureAndLeavesNoOrphans)
{
    // Taken before the first conversion and compared after the second, so a loss in either
    // direction shows.
    const Carried before = carriedOf(*maths);
    const std::size_t sessionsBefore = school->sessions().size();

    CourseMultiLecture* multi =
        LectureConversionService::convertToMultiLecture(static_cast<CourseSimpleLecture&>(*maths), *year1);
    ASSERT_NE(multi, nullptr);
    CourseSimpleLecture* simple = LectureConversionService::convertFromMultiLecture(*multi, *year1);

    ASSERT_NE(simple, nullptr);
    EXPECT_EQ(year1->getLecture(before.id), simple);
    EXPECT_EQ(carriedOf(*simple), before);
    expectGroupLectures(*simple, QStringLiteral("GroupSimpleLecture"));
    EXPECT_EQ(school->sessions().size(), sessionsBefore);
    // The one lecture is Maths, although the course also has its Lunch lecture. A multi-lecture
    // left beside the simple one would raise the number.
    EXPECT_EQ(school->getNumLectures(), 1);
    expectConsistent();
}

TEST_F(LectureConversionTest, SynchronisedAndRoomedSessionsLeaveCleanly)
{
    CourseLecture* physics = addLecture(*year1, QStringLiteral("Physics"), 1);
    // Order 1 is the second session of the split 2 and 1, so it lasts one slot, like the only
    // Physics session. The pointer is read again after the conversion, when the session is marked
    // deleted but still in memory.
    Session* mathsA = groupLectureOf(*groups[0], maths->id)->getSessionInOrder(1);
    Session* physicsB = groupLectureOf(*groups[1], physics->id)->getSessionInOrder(0);
    ASSERT_EQ(mathsA->duration, physicsB->duration);
    MultiSession* multi = addMultiSession();
    // From here on both lectures list the id of the multi-session instead of their own session's
    // id, so Maths has to be taken out of a holder that Physics still needs.
    ASSERT_TRUE(school->moveToMultiSession(*multi, *mathsA));
    ASSERT_TRUE(school->moveToMultiSession(*multi, *physicsB));
    Room* lab = addRoom(QStringLiteral("Lab"));
    Session* roomed = groupLectureOf(*groups[1], maths->id)->getSessionInOrder(0);
    // The link between room and session is stored on both sides, and both are set by hand here.
    // The conversion must therefore also clean the room's list.
    roomed->setAssignedRoom(lab);
    lab->sessionIDs.append(idText(*roomed));

    ASSERT_NE(
        LectureConversionService::convertToMultiLecture(static_cast<CourseSimpleLecture&>(*maths), *year1), nullptr);

    expectConsistent();
    // Maths left the multi-session; Physics stays synchronised through it.
    EXPECT_TRUE(mathsA->isDeleted());
    // With Maths gone, the multi-session stays in the school with a single child and is not
    // dissolved.
    EXPECT_EQ(school->findSessionById(idText(*multi)), multi);
    EXPECT_EQ(multi->getChildSessions(MultiSession::kEveryWeek), std::vector<Session*>{physicsB});
    // Physics goes on listing the multi-session's id, not that of physicsB.
    EXPECT_EQ(groupLectureOf(*groups[1], physics->id)->sessionIDs(), QStringList{idText(*multi)});
    EXPECT_FALSE(lab->sessionIDs.contains(idText(*roomed)));
}

TEST_F(LectureConversionTest, MultiToSimpleReleasesTheSubLecturesTeachers)
{
    auto languages = std::make_unique<CourseMultiLecture>(QStringLiteral("Languages"));
    // The load of 2 comes back at the end as two sessions for each group.
    languages->initialiseWeeklyLoad(2);
    // Ownership passes to the course, so the test goes on with the returned pointer.
    auto* multi = static_cast<CourseMultiLecture*>(year1->addLecture(std::move(languages)));
    ASSERT_NE(multi, nullptr);
    // Added when the groups already have their group lectures, so each sub-lecture also has to
    // reach those; the size check below confirms it for group A.
    CourseSubLecture* french = multi->addSubLecture(std::make_unique<CourseSubLecture>(QStringLiteral("French")));
    multi->addSubLecture(std::make_unique<CourseSubLecture>(QStringLiteral("German")));
    auto* groupMulti = static_cast<GroupMultiLecture*>(groupLectureOf(*groups[0], multi->id));
    ASSERT_EQ(groupMulti->subLectures().size(), 2U);
    // French was added first, so it is at the front.
    GroupSubLecture* frenchA = groupMulti->subLectures().front();
    ASSERT_TRUE(frenchA->setProfessor(*ada));
    const QString frenchAId = idText(*frenchA);
    ASSERT_TRUE(ada->lectureIDs().contains(frenchAId));
    // Copied now, because another object takes the place of multi and the id is still needed for
    // lookups.
    const qint64 multiId = multi->id;
    console.clear();

    CourseSimpleLecture* simple = LectureConversionService::convertFromMultiLecture(*multi, *year1);

    ASSERT_NE(simple, nullptr);
    EXPECT_EQ(simple->id, multiId);
    // Only this id has to go. Ada still teaches Maths to group A, so her list does not become
    // empty as in the first test.
    EXPECT_FALSE(ada->lectureIDs().contains(frenchAId));
    EXPECT_EQ(school->findLectureById(frenchAId), nullptr);
    for (StudentGroup* group : groups) {
        GroupLecture* lecture = groupLectureOf(*group, multiId);
        ASSERT_NE(lecture, nullptr);
        EXPECT_EQ(lecture->className(), QStringLiteral("GroupSimpleLecture"));
        // This includes group C, which opted out of Maths but not of Languages.
        EXPECT_EQ(lecture->sessions().size(), 2U);
    }
    expectConsistent();
    for (const QString& line : {
             QStringLiteral("INFO: Converting CourseMultiLecture %1 (Languages) to simple CourseLecture").arg(multiId),
             QStringLiteral("INFO: Deleting sublecture %1 (French)").arg(french->id),
             QStringLiteral("INFO: Found 3 GroupMultiLectures to convert"),
             QStringLiteral("INFO: Deleting GroupSubLecture %1 from group A").arg(frenchAId),
             QStringLiteral("INFO: Successfully converted CourseMultiLecture %1 to simple CourseLecture. Created 3 "
                            "GroupLectures.")
                 .arg(multiId),
         })
        EXPECT_TRUE(console.lines().contains(line)) << line.toStdString();
}

TEST_F(LectureConversionTest, RefusedConversionsChangeNothing)
{
    Course* year2 = addCourse(QStringLiteral("Year 2"));
    // Lunch is an ordinary entry among the course's lectures, found by its fixed id, so the
    // conversion itself has to turn it away.
    CourseLecture* lunch = year1->getLecture(CourseLecture::kLunchId);
    ASSERT_NE(lunch, nullptr);
    const std::size_t sessionsBefore = school->sessions().size();

    struct Case {
        const char* what;
        CourseLecture* lecture;
        Course* course;
    };
    const Case cases[] = {
        {"Lunch", lunch, year1},
        {"a lecture of another course", maths, year2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so the warning found below belongs to this call and not to the
        // one before.
        console.clear();
        // A refusal shows as a null result together with a warning, so callers have to test the
        // pointer before using it.
        EXPECT_EQ(
            LectureConversionService::convertToMultiLecture(static_cast<CourseSimpleLecture&>(*c.lecture), *c.course),
            nullptr);
        EXPECT_TRUE(console.contains(QStringLiteral("WARNING: Cannot convert CourseLecture")));
    }
    // The same pointer as before, not just an equal id: a refusal must not replace the lecture.
    EXPECT_EQ(year1->getLecture(maths->id), maths);
    EXPECT_EQ(school->sessions().size(), sessionsBefore);
    EXPECT_EQ(groupLectureOf(*groups[0], maths->id)->className(), QStringLiteral("GroupSimpleLecture"));
}

// A multi-lecture taught to group A with French, German and Latin; the group follows the first
// two. Rooms 1 to 4 and teachers 5, 7, 8 and 9 belong to the school.
class ResourceAggregatorTest : public SchoolTest {
protected:
    void SetUp() override
    {
        Course* year1 = addCourse(QStringLiteral("Year 1"));
        StudentGroup* group = addGroup(*year1, QStringLiteral("A"));
        auto languages = std::make_unique<CourseMultiLecture>(QStringLiteral("Languages"));
        auto* multi = static_cast<CourseMultiLecture*>(year1->addLecture(std::move(languages)));
        // The sub-lectures are added on the course's side and reach the group's lecture from
        // there; the tests find them with sub().
        for (const char* name : {"French", "German", "Latin"})
            multi->addSubLecture(std::make_unique<CourseSubLecture>(QString::fromLatin1(name)));
        lecture = static_cast<GroupMultiLecture*>(groupLectureOf(*group, multi->id));
        for (qint64 roomId : {1, 2, 3, 4})
            addRoom(QStringLiteral("R%1").arg(roomId), roomId);
        // The ids "x" and "42" are missing here, and the test for unknown teachers relies on that.
        for (qint64 teacherId : {5, 7, 8, 9})
            addProfessor(QStringLiteral("T%1").arg(teacherId), teacherId);
    }

    // Gives null for an unknown name. The tests use the result directly, so the names they pass
    // must match those in the setup.
    GroupSubLecture* sub(const QString& name) const
    {
        for (GroupSubLecture* candidate : lecture->subLectures()) {
            if (candidate->name() == name)
                return candidate;
        }
        return nullptr;
    }

    static void give(GroupSubLecture& sub, const QStringList& roomIds, const QStringList& teacherIds)
    {
        for (const QString& roomId : roomIds)
            sub.addRoomID(roomId);
        for (const QString& teacherId : teacherIds)
            sub.addProfessorID(teacherId);
    }

    // Keeps the order of the objects, so comparing the ids also checks the order of the result.
    template <typename T>
    static std::vector<qint64> idsOf(const std::vector<T*>& objects)
    {
        std::vector<qint64> ids;
        for (const T* object : objects)
            ids.push_back(object->id);
        return ids;
    }

    GroupMultiLecture* lecture = nullptr;
};

TEST_F(ResourceAggregatorTest, OnlyFollowedSubLecturesCountEachResourceOnce)
{
    sub(QStringLiteral("Latin"))->setDoOptional(false);
    give(*sub(QStringLiteral("French")), {QStringLiteral("1"), QStringLiteral("2")},
        {QStringLiteral("5"), QStringLiteral("7")});
    give(*sub(QStringLiteral("German")), {QStringLiteral("2"), QStringLiteral("3")}, {QStringLiteral("8")});
    // Given after the switch, so the unfollowed sub-lecture still names a room and a teacher.
    give(*sub(QStringLiteral("Latin")), {QStringLiteral("4")}, {QStringLiteral("9")});

    // French gives rooms 1 and 2, German 2 and 3. Room 2 counts once, at its first place, and
    // Latin's room 4 is left out because the group does not follow Latin.
    EXPECT_EQ(idsOf(ResourceAggregator::getActiveRooms(*lecture)), (std::vector<qint64>{1, 2, 3}));
    // One teacher comes from each followed sub-lecture: of French's 5 and 7 only 5 appears, then 8
    // from German.
    EXPECT_EQ(idsOf(ResourceAggregator::getActiveProfessors(*lecture)), (std::vector<qint64>{5, 8}));
}

TEST_F(ResourceAggregatorTest, NothingWhenNoSubLectureIsFollowed)
{
    // French gets its room and teacher before the switch and German after it, so neither order may
    // let them through.
    give(*sub(QStringLiteral("French")), {QStringLiteral("1")}, {QStringLiteral("5")});
    for (GroupSubLecture* each : lecture->subLectures())
        each->setDoOptional(false);
    give(*sub(QStringLiteral("German")), {QStringLiteral("2")}, {QStringLiteral("7")});

    EXPECT_TRUE(ResourceAggregator::getActiveRooms(*lecture).empty());
    EXPECT_TRUE(ResourceAggregator::getActiveProfessors(*lecture).empty());
}

TEST_F(ResourceAggregatorTest, UnknownTeacherIdsAddNothing)
{
    // "x" is not a number, and 42 below is a number that no teacher has. Both must be skipped
    // without leaving a null entry, which idsOf would dereference.
    give(*sub(QStringLiteral("French")), {}, {QStringLiteral("x"), QStringLiteral("5")});
    give(*sub(QStringLiteral("German")), {}, {QStringLiteral("42")});
    // Names teacher 5 a second time, and the result must still hold 5 once.
    give(*sub(QStringLiteral("Latin")), {}, {QStringLiteral("5")});

    EXPECT_EQ(idsOf(ResourceAggregator::getActiveProfessors(*lecture)), (std::vector<qint64>{5}));
}

}  // namespace
}  // namespace kt::test
