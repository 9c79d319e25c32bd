// Removal cascades through synchronised sessions, on a real school: one course, one lecture,
// two groups, and a multi-session over one session of each group. Every case ends with no
// orphan (each session listed by exactly one lecture or multi-session, every id list resolving)
// and synchronisation counters that match the multi-sessions the school still holds.
#include <gtest/gtest.h>

#include "kt01/objects/sessions/multi_session.h"
#include "school_fixture.h"

using namespace kt;
using kt::test::SchoolTest;

namespace {

// Removes, moves or releases parts of a small synchronised school and checks what the school, the
// lectures and the multi-sessions hold afterwards. While a child session is synchronised, its
// group lecture lists the multi-session's id in place of the child's, and counts the link in
// getNumSynchronisations(). The constructor builds that state, a test changes it through one or
// more calls on the school, and expectConsistent() then walks the result from both ends. Removed
// objects are still read through the fixture's pointers, so the tests rely on the school keeping
// them alive as retired.
class CascadeTest : public SchoolTest {
protected:
    CascadeTest()
    {
        course = addCourse(QStringLiteral("Sync"));
        maths = addLecture(*course, QStringLiteral("Maths"), 2);
        groupA = addGroup(*course, QStringLiteral("1A"));
        groupB = addGroup(*course, QStringLiteral("1B"));
        mathsA = groupLectureOf(*groupA, maths->id);
        mathsB = groupLectureOf(*groupB, maths->id);
        // Counted before the multi-session is added, so later comparisons allow for one session
        // more: removing one child gives -1 + 1, which is startSessions again.
        startSessions = school->sessions().size();
        childA = mathsA->sessions().front();
        childB = mathsB->sessions().front();
        multi = addMultiSession();
        // EXPECT and not ASSERT, since the fatal macros return from the function and so cannot be
        // used in a constructor.
        EXPECT_TRUE(school->moveToMultiSession(*multi, *childA));
        EXPECT_TRUE(school->moveToMultiSession(*multi, *childB));
    }

    // Hides the builder of the same name in SchoolTest; this one does not set a time collection.
    MultiSession* addMultiSession()
    {
        return static_cast<MultiSession*>(school->addSession(std::make_unique<MultiSession>()));
    }

    // Compares addresses, not ids. The second list may be absent, so it is tested before it is
    // searched.
    static bool isChildOf(const MultiSession& multiSession, const Session& session)
    {
        const auto& first = multiSession.childSessions();
        const auto& second = multiSession.childSessions2();
        return std::find(first.begin(), first.end(), &session) != first.end()
            || (second && std::find(second->begin(), second->end(), &session) != second->end());
    }

    // The invariants every removal must keep.
    void expectConsistent() const
    {
        // Tallies by id how often a plain session is held, either directly by a group lecture or
        // as a child of a multi-session. A count of 0 means an orphan, 2 a session held twice.
        QHash<QString, int> listings;
        for (const GroupLecture* lecture : school->getGroupLectures()) {
            int synced = 0;
            for (const QString& id : lecture->sessionIDs()) {
                const Session* session = school->findSessionById(id);
                // A failure leaves this helper at once, before the null session is used, but the
                // calling test goes on.
                ASSERT_NE(session, nullptr) << "stale session id " << id.toStdString();
                // A multi-session's id may stand in several lectures, so it is not tallied; what
                // counts here is how many of its children belong to this lecture. In the fixture
                // mathsA lists multi, whose childA is its own and childB is not, which gives 1.
                if (auto* multiSession = dynamic_cast<const MultiSession*>(session))
                    synced += static_cast<int>(
                        std::count_if(multiSession->childSessions().begin(), multiSession->childSessions().end(),
                            [&](const Session* child) { return child->getParentLecture() == lecture; }));
                else
                    ++listings[id];
            }
            EXPECT_EQ(lecture->getNumSynchronisations(), synced) << lecture->name().toStdString();
        }
        for (const Session* session : school->sessions()) {
            EXPECT_FALSE(session->isDeleted()) << session->id;
            auto* multiSession = dynamic_cast<const MultiSession*>(session);
            if (!multiSession)
                continue;
            for (Session* child : multiSession->getChildSessions(MultiSession::kEveryWeek)) {
                // Looking the child up by id must give the same object: a multi-session that still
                // held a removed child would fail here.
                EXPECT_EQ(school->findSessionById(QString::number(child->id)), child) << "retired child";
                EXPECT_EQ(child->getMultiSession(), multiSession);
                ++listings[QString::number(child->id)];
            }
            EXPECT_GT(multiSession->getNumChildSessions(), 0) << "empty multi-session " << session->id;
        }
        // A second pass, because the tallies are complete only after both loops above. An id that
        // was not tallied reads as 0 from the hash and fails too.
        for (const Session* session : school->sessions()) {
            if (!dynamic_cast<const MultiSession*>(session)) {
                EXPECT_EQ(listings.value(QString::number(session->id)), 1) << "session " << session->id;
            }
        }
        for (const CourseLecture* lecture : school->courseLectures()) {
            for (const QString& id : lecture->groupLectureIDs())
                EXPECT_NE(school->findGroupLectureById(id), nullptr) << "stale group lecture id " << id.toStdString();
        }
    }

    Course* course = nullptr;
    CourseLecture* maths = nullptr;
    StudentGroup* groupA = nullptr;
    StudentGroup* groupB = nullptr;
    GroupLecture* mathsA = nullptr;
    GroupLecture* mathsB = nullptr;
    Session* childA = nullptr;
    Session* childB = nullptr;
    MultiSession* multi = nullptr;
    std::size_t startSessions = 0;
};

}  // namespace

TEST_F(CascadeTest, TheFixtureIsSynchronisedAndConsistent)
{
    EXPECT_EQ(multi->getNumChildSessions(), 2);
    EXPECT_EQ(mathsA->getNumSynchronisations(), 1);
    EXPECT_TRUE(mathsA->sessionIDs().contains(QString::number(multi->id)));
    expectConsistent();
}

TEST_F(CascadeTest, RemovingASynchronisedChildTakesItOutOfItsMultiSession)
{
    ASSERT_TRUE(school->removeSession(QString::number(childA->id)));
    EXPECT_TRUE(childA->isDeleted());
    EXPECT_FALSE(isChildOf(*multi, *childA));
    EXPECT_EQ(mathsA->getNumSynchronisations(), 0);
    EXPECT_FALSE(mathsA->sessionIDs().contains(QString::number(childA->id)));
    EXPECT_FALSE(mathsA->sessionIDs().contains(QString::number(multi->id)));
    // Maths has two sessions a week; the removed child is gone and nothing stands in for it.
    EXPECT_EQ(mathsA->sessions().size(), 1u);
    EXPECT_EQ(school->sessions().size(), startSessions);  // one child less, the multi-session more
    expectConsistent();
}

TEST_F(CascadeTest, RemovingBothChildrenRetiresTheEmptiedMultiSession)
{
    ASSERT_TRUE(school->removeSession(QString::number(childA->id)));
    ASSERT_TRUE(school->removeSession(QString::number(childB->id)));
    EXPECT_TRUE(multi->isDeleted());
    EXPECT_TRUE(school->isRetired(multi));
    // One multi-session added, then two children and the emptied multi-session gone: 1 - 2 - 1 =
    // -2.
    EXPECT_EQ(school->sessions().size(), startSessions - 2);
    expectConsistent();
}

TEST_F(CascadeTest, RemovingTheMultiSessionGivesTheChildrenBackToTheirLectures)
{
    ASSERT_TRUE(school->removeSession(QString::number(multi->id)));
    EXPECT_TRUE(school->isRetired(multi));
    for (const auto& [lecture, child] : {std::pair{mathsA, childA}, std::pair{mathsB, childB}}) {
        EXPECT_EQ(child->getMultiSession(), nullptr);
        EXPECT_FALSE(child->isDeleted());
        EXPECT_TRUE(lecture->sessionIDs().contains(QString::number(child->id)));
        EXPECT_EQ(lecture->getNumSynchronisations(), 0);
    }
    EXPECT_EQ(school->sessions().size(), startSessions);
    expectConsistent();
}

TEST_F(CascadeTest, RemovingTheLectureRetiresItsSessionsAndTheEmptiedMultiSession)
{
    ASSERT_TRUE(school->removeCourseLecture(maths->id));
    EXPECT_TRUE(childA->isDeleted());
    EXPECT_TRUE(childB->isDeleted());
    EXPECT_TRUE(multi->isDeleted());
    // Two groups with two weekly Maths sessions make the 4; the multi-session was added after the
    // count and has left again, so it does not show.
    EXPECT_EQ(school->sessions().size(), startSessions - 4);
    EXPECT_EQ(groupLectureOf(*groupA, maths->id), nullptr);
    expectConsistent();
}

TEST_F(CascadeTest, RemovingOneGroupLeavesTheOtherChildInTheMultiSession)
{
    ASSERT_TRUE(school->removeStudentGroup(groupA->id));
    // After a removal a multi-session lives on with a single child. Releasing a child behaves
    // differently: there a lone remaining child is unlinked as well.
    EXPECT_FALSE(multi->isDeleted());
    EXPECT_FALSE(isChildOf(*multi, *childA));
    EXPECT_TRUE(isChildOf(*multi, *childB));
    EXPECT_EQ(mathsB->getNumSynchronisations(), 1);
    expectConsistent();
}

TEST_F(CascadeTest, RemovingTheCourseLeavesNoSessionBehind)
{
    ASSERT_TRUE(school->removeCourse(course->id));
    EXPECT_TRUE(school->sessions().empty());
    EXPECT_TRUE(multi->isDeleted());
    EXPECT_TRUE(school->getGroupLectures().empty());
    expectConsistent();
}

TEST_F(CascadeTest, MovingTheLastChildsAwayRetiresTheMultiSessionLeftEmpty)
{
    MultiSession* other = addMultiSession();
    ASSERT_TRUE(school->moveToMultiSession(*other, *childA));
    // childB still holds it open; the next move takes that last child and retires it.
    EXPECT_FALSE(multi->isDeleted());
    ASSERT_TRUE(school->moveToMultiSession(*other, *childB));
    EXPECT_TRUE(multi->isDeleted());
    EXPECT_EQ(childA->getMultiSession(), other);
    // The child left one multi-session and joined another, so the counter falls and rises by one
    // and must not end at 0 or 2.
    EXPECT_EQ(mathsA->getNumSynchronisations(), 1);
    expectConsistent();
}

TEST_F(CascadeTest, AMultiSessionWhoseChildrenAreTakenOverLeavesTheSchool)
{
    MultiSession* other = addMultiSession();
    // Given a multi-session as the session to move, the school moves its children across instead
    // of nesting it, and the emptied one is retired.
    ASSERT_TRUE(school->moveToMultiSession(*other, *multi));
    EXPECT_TRUE(multi->isDeleted());
    EXPECT_TRUE(school->isRetired(multi));
    EXPECT_EQ(childA->getMultiSession(), other);
    EXPECT_EQ(childB->getMultiSession(), other);
    EXPECT_EQ(mathsA->getNumSynchronisations(), 1);
    EXPECT_TRUE(mathsA->sessionIDs().contains(QString::number(other->id)));
    // Retired objects stay in memory, so the written document is checked separately for the id.
    const Json saved = school->toJson();
    for (const Json& session : saved.at("sessions"))
        EXPECT_NE(session.at("id"), multi->id) << "the emptied multi-session is saved";
    expectConsistent();
}

TEST_F(CascadeTest, ALunchSessionIsNotRemovedSinceReadingPlacesItAgain)
{
    school->getTimeCollection()->setSlotType(0, 4, 2);
    const GroupLecture* lunch = groupLectureOf(*groupA, CourseLecture::kLunchId);
    ASSERT_NE(lunch, nullptr);
    // The slot type set above must have given the group's lunch lecture its one session, on which
    // the refusal is tried.
    ASSERT_EQ(lunch->sessions().size(), 1u);
    Session* session = lunch->sessions().front();
    const QString id = QString::number(session->id);
    EXPECT_FALSE(school->removeSession(id));
    EXPECT_TRUE(console.contains(
        QStringLiteral("School: session %1 is a Lunch or Break session; it stays while its slot does").arg(id)));
    EXPECT_FALSE(session->isDeleted());
    EXPECT_EQ(school->findSessionById(id), session);
    // A refusal must change nothing: the lecture's id list is compared whole, not just searched
    // for the id.
    EXPECT_EQ(lunch->sessionIDs(), QStringList{id});
    expectConsistent();
}

TEST_F(CascadeTest, ReleasingAChildKeepsTheOthersLinkedUnlessOnlyOneWouldStay)
{
    // The fixture's two children, then with a third group's session joined.
    for (const bool third : {false, true}) {
        SCOPED_TRACE(third ? "three children" : "two children");
        GroupLecture* mathsC = nullptr;
        if (third) {
            mathsC = groupLectureOf(*addGroup(*course, QStringLiteral("1C")), maths->id);
            ASSERT_TRUE(school->moveToMultiSession(*multi, *mathsC->sessions().front()));
        }
        ASSERT_TRUE(school->releaseFromMultiSession(*multi, *childA));
        EXPECT_EQ(childA->getMultiSession(), nullptr);
        EXPECT_FALSE(childA->isScheduled());
        EXPECT_TRUE(mathsA->sessionIDs().contains(QString::number(childA->id)));
        EXPECT_EQ(mathsA->getNumSynchronisations(), 0);
        // With two children, releasing childA would leave childB alone, so the multi-session is
        // retired, childB is unlinked and the counter of mathsB drops to 0. With three, childB and
        // the third group's session stay linked and that counter remains 1.
        EXPECT_EQ(school->isRetired(multi), !third);
        EXPECT_EQ(childB->getMultiSession(), third ? multi : nullptr);
        EXPECT_EQ(mathsB->getNumSynchronisations(), third ? 1 : 0);
        // childA is no longer a child, so a second release is refused in both rounds, even where
        // the multi-session itself is already retired.
        EXPECT_FALSE(school->releaseFromMultiSession(*multi, *childA));
        expectConsistent();
        if (!third) {
            // Put the fixture back together for the second round.
            multi = addMultiSession();
            ASSERT_TRUE(school->moveToMultiSession(*multi, *childA));
            ASSERT_TRUE(school->moveToMultiSession(*multi, *childB));
        }
    }
}
