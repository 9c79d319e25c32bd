// Accepting and discarding a document's pending solver solution.
#include <gtest/gtest.h>

#include "kt01/objects/room.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/session.h"
#include "solver_document.h"

namespace kt {
namespace {

// Each test starts with a solver solution still waiting for an answer, then accepts or discards it
// and checks the status, place and room of the sessions. Answering empties the list of pending
// ids, so whatever a test needs from that list has to be collected first.
class PendingSolutionsTest : public test::SolverDocumentTest {
protected:
    // Group A: Maths (Ada) with three sessions; group B: Art (Bea) with two. Maths' first
    // session stood at (0, 0) before the run and Art's first at (1, 1).
    void SetUp() override
    {
        ada = addProfessor(QStringLiteral("Ada"), 7);
        bea = addProfessor(QStringLiteral("Bea"), 8);
        maths = addGroupLecture(QStringLiteral("Maths"), 3, ada);
        groupB = addOtherGroup(QStringLiteral("B"));
        art = addGroupLecture(QStringLiteral("Art"), 2, bea, groupB);
        lab = addRoom(QStringLiteral("Lab"), 90);
        // These two placements must precede the run, because they are what discarding has to bring
        // back. The other sessions get no place here.
        test::place(*maths->sessions()[0], 0, 0, SessionStatus::free);
        test::place(*art->sessions()[0], 1, 1, SessionStatus::free);
        open();
        // The cluster size is counted from the school, so it follows the sessions added above.
        planClusters({{static_cast<int>(lectiveSessionIds().size())}});
        run();
        // A fatal failure here keeps the test body from running, so no test works on an empty
        // solution by mistake.
        ASSERT_TRUE(document->hasPendingSolverSolution());
        // The room is set by hand after the run, so that the tests can tell a kept room (accepted)
        // from a cleared one (freed).
        for (const QString& id : document->solverState().pendingSessionIds())
            sessionById(id)->setAssignedRoom(lab);
        historyBefore = document->changeHistory().size();
    }

    // Call this before answering the solution; afterwards the id list is empty and so is the
    // result.
    std::vector<Session*> pendingSessions() const
    {
        std::vector<Session*> sessions;
        for (const QString& id : document->solverState().pendingSessionIds())
            sessions.push_back(sessionById(id));
        return sessions;
    }

    void expectCleared() const
    {
        const SolverState& state = document->solverState();
        EXPECT_TRUE(state.pendingSessionIds().isEmpty());
        EXPECT_TRUE(state.softSnapshot().isEmpty());
        EXPECT_TRUE(document->solverMovedWished().empty());
    }

    // Needs at least one recorded change, since back() on an empty history is undefined. A change
    // without a description reads as an empty string.
    QString lastChange() const { return document->changeHistory().back().description().value_or(QString()); }

    Professor* ada = nullptr;
    Professor* bea = nullptr;
    GroupLecture* maths = nullptr;
    GroupLecture* art = nullptr;
    StudentGroup* groupB = nullptr;
    Room* lab = nullptr;
    std::size_t historyBefore = 0;
};

TEST_F(PendingSolutionsTest, AcceptingWithoutScopeFixesEveryPendingSessionInPlace)
{
    // Filled in the same order as the sessions, so index i in both refers to one session when they
    // are compared after accepting.
    std::vector<std::pair<int, int>> positions;
    const std::vector<Session*> sessions = pendingSessions();
    for (const Session* session : sessions)
        positions.emplace_back(session->day, session->hour);

    document->applyPendingSolution();

    for (std::size_t i = 0; i < sessions.size(); ++i) {
        EXPECT_EQ(sessions[i]->getStatus(), SessionStatus::fixed);
        EXPECT_EQ(std::make_pair(sessions[i]->day, sessions[i]->hour), positions[i]);
        EXPECT_EQ(sessions[i]->assignedRoom(), lab);
    }
    expectCleared();
    EXPECT_EQ(lastChange(), QStringLiteral("Accepted solver solution — sessions fixed"));
    EXPECT_EQ(document->changeHistory().back().entityType(), QStringLiteral("schedule"));
}

TEST_F(PendingSolutionsTest, AcceptingForOneGroupFreesTheOtherPendingSessions)
{
    // Groups come first, professors second. Only group B is in scope, so Art is fixed and all of
    // Maths loses its place, even the first session that stood at (0, 0) before the run: accepting
    // in part does not restore old placements as discarding does.
    document->applyPendingSolution(QSet<QString>{QString::number(groupB->id)}, QSet<QString>{});

    for (const Session* session : art->sessions()) {
        EXPECT_EQ(session->getStatus(), SessionStatus::fixed);
        EXPECT_TRUE(session->isScheduled());
    }
    for (const Session* session : maths->sessions()) {
        EXPECT_EQ(session->getStatus(), SessionStatus::free);
        EXPECT_FALSE(session->isScheduled());
        EXPECT_EQ(session->assignedRoom(), nullptr);
    }
    expectCleared();
}

TEST_F(PendingSolutionsTest, AcceptingForOneProfessorKeepsThatTeachersSessions)
{
    // The empty group set neither blocks Ada's sessions nor lets Bea's through; the professor set
    // alone decides here.
    document->applyPendingSolution(QSet<QString>{}, QSet<QString>{QString::number(ada->id)});

    for (const Session* session : maths->sessions())
        EXPECT_EQ(session->getStatus(), SessionStatus::fixed);
    for (const Session* session : art->sessions())
        EXPECT_FALSE(session->isScheduled());
}

TEST_F(PendingSolutionsTest, SessionsTheUserChangedSinceTheRunAreLeftAlone)
{
    // One session is locked where the run put it, the other is moved to (4, 7) and set free. Both
    // were changed after the run, so the answer must not touch them.
    Session& locked = *maths->sessions()[1];
    locked.setStatus(SessionStatus::locked);
    const int day = locked.day;
    Session& freed = *art->sessions()[1];
    freed.setLocation(4, 7);
    freed.setStatus(SessionStatus::free);

    // No group has the id "none", so this scope accepts nothing. A pending session would lose its
    // place, which means the places checked below survive only if the changed sessions are
    // skipped.
    document->applyPendingSolution(QSet<QString>{QStringLiteral("none")}, QSet<QString>{});

    EXPECT_EQ(locked.getStatus(), SessionStatus::locked);
    EXPECT_EQ(locked.day, day);
    EXPECT_EQ(freed.getStatus(), SessionStatus::free);
    EXPECT_EQ(freed.day, 4);
    EXPECT_EQ(freed.hour, 7);
}

TEST_F(PendingSolutionsTest, DiscardingPutsTheUsersPlacementsBackAndFreesTheRest)
{
    Session& mathsFirst = *maths->sessions()[0];
    Session& artFirst = *art->sessions()[0];
    Session& locked = *maths->sessions()[2];
    locked.setStatus(SessionStatus::locked);
    const int lockedDay = locked.day;

    document->discardPendingSolution();

    // Both first sessions return to where they stood before the run, but without the room given to
    // them afterwards.
    EXPECT_EQ(std::make_pair(mathsFirst.day, mathsFirst.hour), std::make_pair(0, 0));
    EXPECT_EQ(std::make_pair(artFirst.day, artFirst.hour), std::make_pair(1, 1));
    for (const Session* session : {&mathsFirst, &artFirst}) {
        EXPECT_EQ(session->getStatus(), SessionStatus::free);
        EXPECT_EQ(session->assignedRoom(), nullptr);
    }
    // These had no place before the run, so there is nothing to restore and they end up
    // unscheduled.
    for (const Session* session : {maths->sessions()[1], art->sessions()[1]}) {
        EXPECT_FALSE(session->isScheduled());
        EXPECT_EQ(session->getStatus(), SessionStatus::free);
        EXPECT_EQ(session->assignedRoom(), nullptr);
    }
    EXPECT_EQ(locked.getStatus(), SessionStatus::locked);
    EXPECT_EQ(locked.day, lockedDay);
    expectCleared();
    EXPECT_EQ(lastChange(), QStringLiteral("Discarded solver solution — sessions freed"));
}

TEST_F(PendingSolutionsTest, DiscardingWithNothingPendingOnlyNotifies)
{
    // The first call uses up the solution from SetUp. The history size and the listener are taken
    // after it, so they measure the second call alone.
    document->discardPendingSolution();
    const std::size_t history = document->changeHistory().size();
    int notified = 0;
    const Subscription listener = document->subscribe([&notified] { ++notified; });

    document->discardPendingSolution();
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(document->changeHistory().size(), history);
}

TEST_F(PendingSolutionsTest, AcceptingWithNothingPendingDoesNothing)
{
    document->applyPendingSolution();
    const std::size_t history = document->changeHistory().size();
    document->applyPendingSolution();
    EXPECT_EQ(document->changeHistory().size(), history);
    // Shows that the first acceptance did record a change, so the equal sizes above don't come
    // from a history that never grows.
    EXPECT_GT(history, historyBefore);
}

TEST_F(PendingSolutionsTest, PendingSessionDeletedBeforeAcceptingIsSkipped)
{
    // The id is copied, so it can still be compared after the session is deleted and the pending
    // list is cleared. Accepting must pass over this id and still fix the remaining sessions.
    const QString gone = document->solverState().pendingSessionIds().first();
    ASSERT_TRUE(model->removeSession(gone));
    document->applyPendingSolution();
    for (const QString& id : lectiveSessionIds()) {
        if (id != gone) {
            EXPECT_EQ(sessionById(id)->getStatus(), SessionStatus::fixed);
        }
    }
    expectCleared();
}

}  // namespace
}  // namespace kt
