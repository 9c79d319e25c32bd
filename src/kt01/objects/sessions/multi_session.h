// Several sessions of different group lectures placed together as one block (synchronised
// lectures), possibly alternating between odd weeks (first child list) and even weeks (second
// list). The multi-session and its children all live in the School's session list; the child
// lists hold non-owning pointers and every child points back through its multiSession.
// Absorbing a child gives its group lecture the multi-session's id in place of the child's and
// counts the synchronisation there; releasing it undoes both.
#pragma once

#include <optional>

#include <QStringList>

#include "kt01/objects/sessions/session.h"

namespace kt {

class SchoolLink;

class MultiSession : public Session {
public:
    static constexpr int kEvenWeeks = 0;
    static constexpr int kOddWeeks = 1;
    static constexpr int kEveryWeek = 2;
    // Nested multi-sessions deeper than this are not walked (depth 0 is the top).
    static constexpr int kMaxNestingDepth = 10;

    QString className() const override { return QStringLiteral("MultiSession"); }

    // The children of a week: without the even/odd flag or a second list, the first list for
    // every week; otherwise 1 the first list, 0 the second, 2 the first followed by the second's
    // children not in it; any other week nothing.
    std::vector<Session*> getChildSessions(int week) const;
    int getNumChildSessions() const { return static_cast<int>(getChildSessions(kEveryWeek).size()); }
    // The children of the week, or the multi-session itself when it has none.
    std::vector<Session*> getSessions(int week);
    Session* getSession() { return this; }
    // The two lists as stored (the second may be absent).
    const std::vector<Session*>& childSessions() const { return m_childSessions; }
    const std::optional<std::vector<Session*>>& childSessions2() const { return m_childSessions2; }
    const std::optional<QStringList>& pendingChildSessionIDs() const { return m_pendingChildSessionIDs; }
    const std::optional<QStringList>& pendingChildSession2IDs() const { return m_pendingChildSession2IDs; }

    int getWeekPattern() const { return m_weekPattern; }
    void setWeekPattern(int weekPattern);  // notifies
    bool isEvenOdd() const { return m_evenOdd; }
    void setEvenOdd(bool evenOdd);  // notifies

    // Whether roomID is the room's id.
    bool hasRoom(const KTObject& room) const { return roomID == idText(room); }
    // The name with " (Even weeks)", " (Odd weeks)" or " (Every week)".
    QString getDescription() const override;
    // The student groups of all children of every week, in child order, each once.
    std::vector<StudentGroup*> getGroups() const override;

    // Absorbs the session (a multi-session: each of its children; a multi-lecture session is
    // absorbed itself) into both lists. The first
    // session fixes the time collection and length; a later one with another collection or
    // length is refused with a warning and false.
    bool addSession(Session& session);
    // What addSession would refuse of the sessions added in this order, found without changing
    // anything, so that a caller can refuse a whole synchronisation before it moves any session.
    struct Refusal {
        Session* session = nullptr;
        bool timeCollection = false;  // else the length
    };
    std::optional<Refusal> firstRefusal(const std::vector<Session*>& sessions) const;
    // Releases one child: out of both lists, back into its group lecture, free and unplaced.
    // When both lists together hold at most one entry afterwards, that one is released too.
    bool deleteSessionInstance(Session& session);
    // Turns the child ids read from a document into the school's sessions; unknown ids are
    // dropped with a warning. Children without parent get their group lecture back, and the
    // multi-session its first child's.
    void resolveChildSessions(const SchoolLink& school);

    // The Session keys, then "type", "weekPattern", "evenOdd", "childSessionIDs" and, when the
    // second list holds children, "childSession2IDs".
    Json toJson() const override;
    void fromJson(const Json& json) override;

protected:
    // The merge of the children's sets (or the assigned rooms without children), guarded against
    // depth and cycles.
    std::shared_ptr<SessionResources> buildResources(int depth, QSet<QString> visited) const override;
    // False (after logging the error) when a walk over nested multi-sessions must stop here:
    // deeper than kMaxNestingDepth, or this multi-session already visited. Adds it otherwise.
    bool enterNestedWalk(const QString& walk, int depth, QSet<QString>& visited) const;

private:
    std::vector<StudentGroup*> collectGroups(int depth, QSet<QString> visited) const;
    std::shared_ptr<SessionResources> mergeChildResources(int depth, const QSet<QString>& visited) const;
    void absorb(Session& child);
    void restore(Session& child);
    void forgetChild(const Session& child);
    void collapseIfTrivial();
    // The lecture of every child lists the multi-session; it names the first child's, so the
    // group a timetable shows for it does not depend on which lecture was asked for its
    // sessions first, nor on the order in which a document lists the lectures.
    void followFirstChild();
    void resolveList(
        const SchoolLink& school, const QStringList& ids, std::vector<Session*>& list, const QString& label);
    void restoreParent(Session& child, const SchoolLink& school) const;

    int m_weekPattern = kEveryWeek;
    bool m_evenOdd = false;
    std::vector<Session*> m_childSessions;
    std::optional<std::vector<Session*>> m_childSessions2;
    std::optional<QStringList> m_pendingChildSessionIDs;
    std::optional<QStringList> m_pendingChildSession2IDs;
};

}  // namespace kt
