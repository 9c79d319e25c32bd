/*
 * Synchronises sessions by holding them as children, in a first list for odd weeks and a second
 * for even weeks, and presents their groups and resources as one. addSession checks time
 * collection and length, then absorb takes the child from its former multi-session and puts this
 * one in its place at the group lecture; deleteSessionInstance undoes that through restore.
 * Loading has two steps: fromJson keeps only the child ids, and resolveChildSessions must follow
 * once the school can find the sessions. Walks through nested multi-sessions carry a depth and the
 * visited ids, so a loop ends with a logged error.
 */
#include "kt01/objects/sessions/multi_session.h"

#include <algorithm>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/objects/sessions/multi_lecture_session.h"
#include "kt01/objects/sessions/session_json.h"
#include "kt01/objects/sessions/session_links.h"
#include "kt01/time/time_collection.h"
#include "kt01/utils/logging_system.h"

namespace kt {

namespace {

bool containsSession(const std::vector<Session*>& list, const Session& session)
{
    // The sessions are compared, not their addresses, so two objects that compare equal count as
    // one entry.
    return std::any_of(list.begin(), list.end(), [&](const Session* s) { return *s == session; });
}

// Removes every entry with the session's id; true when there was one.
bool eraseSession(std::vector<Session*>& list, const Session& session)
{
    return std::erase_if(list, [&](const Session* s) { return *s == session; }) > 0;
}

void appendOnce(std::vector<Session*>& list, Session& session)
{
    if (!containsSession(list, session))
        list.push_back(&session);
}

bool sameCollection(const TimeCollection* a, const TimeCollection* b)
{
    // The pointer test comes first and makes two missing collections count as the same.
    return a == b || sameObject(a, b);
}

// Order does not matter. Equal sizes and a search in one direction are enough as long as neither
// list holds a member twice.
template <typename T>
bool sameMembers(const std::vector<T*>& a, const std::vector<T*>& b)
{
    return a.size() == b.size()
        && std::all_of(a.begin(), a.end(), [&](T* x) { return std::find(b.begin(), b.end(), x) != b.end(); });
}

// Two children's sets describe the same lecture in the same weeks with the same teachers and
// rooms, so they count as one entry of the merged set.
bool resourcesMatch(const SessionResources& a, const SessionResources& b)
{
    const KTObject* lectureA = a.getLecture();
    const KTObject* lectureB = b.getLecture();
    // A set without a lecture matches nothing and stays an entry of its own. Groups are not
    // compared, because joining different groups is the purpose of the merge.
    if (!lectureA || !lectureB || a.weekPattern != b.weekPattern || lectureA->id != lectureB->id)
        return false;
    return sameMembers(a.professors(), b.professors()) && sameMembers(a.rooms(), b.rooms());
}

void mergeInto(SessionResources& collected, const SessionResources& child)
{
    for (StudentGroup* group : child.groups())
        collected.addGroup(group);
    for (Room* room : child.rooms())
        collected.addRoom(room);
    // The caller merges only sets with equal teachers and rooms, so the groups are what a child
    // can bring in new.
    if (collected.professors().empty()) {
        for (Professor* professor : child.professors())
            collected.addProfessor(professor);
    }
}

}  // namespace

// ---- Children ----

std::vector<Session*> MultiSession::getChildSessions(int week) const
{
    // Without the even/odd split or without a second list, the first list serves all weeks and the
    // argument has no effect.
    if (!m_evenOdd || !m_childSessions2)
        return m_childSessions;
    std::vector<Session*> children;
    if (week == kOddWeeks || week == kEveryWeek)
        children = m_childSessions;
    if (week == kEvenWeeks || week == kEveryWeek) {
        // A child in both lists appears once: with A and B in the first and B and C in the second,
        // odd weeks give A, B, even weeks B, C, and every week A, B, C.
        for (Session* child : *m_childSessions2)
            appendOnce(children, *child);
    }
    return children;
}

std::vector<Session*> MultiSession::getSessions(int week)
{
    std::vector<Session*> children = getChildSessions(week);
    // A multi-session with no child in the asked weeks stands for itself, so the result is never
    // empty.
    if (children.empty())
        children.push_back(this);
    return children;
}

void MultiSession::setWeekPattern(int weekPattern)
{
    m_weekPattern = weekPattern;
    notifyListeners();
}

void MultiSession::setEvenOdd(bool evenOdd)
{
    m_evenOdd = evenOdd;
    notifyListeners();
}

QString MultiSession::getDescription() const
{
    switch (m_weekPattern) {
    case kEvenWeeks:
        return getName() + QStringLiteral(" (Even weeks)");
    case kOddWeeks:
        return getName() + QStringLiteral(" (Odd weeks)");
    case kEveryWeek:
        return getName() + QStringLiteral(" (Every week)");
    default:
        return getName();
    }
}

bool MultiSession::enterNestedWalk(const QString& walk, int depth, QSet<QString>& visited) const
{
    const QString self = className() + QLatin1Char(' ') + idText(*this);
    // A depth equal to the limit is still accepted; only one beyond it is refused.
    if (depth > kMaxNestingDepth) {
        LoggingSystem::logError(QStringLiteral("Max depth exceeded in %1 for %2").arg(walk, self));
        return false;
    }
    if (visited.contains(idText(*this))) {
        LoggingSystem::logError(QStringLiteral("Circular reference detected in ") + self);
        return false;
    }
    // The id goes into the caller's own copy of the set, as the walks take it by value. A session
    // reached through two sibling branches is therefore no loop; only one that contains itself is.
    visited.insert(idText(*this));
    return true;
}

std::vector<StudentGroup*> MultiSession::getGroups() const
{
    return collectGroups(0, {});
}

std::vector<StudentGroup*> MultiSession::collectGroups(int depth, QSet<QString> visited) const
{
    if (!enterNestedWalk(QStringLiteral("group collection"), depth, visited))
        return {};
    std::vector<StudentGroup*> groups;
    for (const Session* child : getChildSessions(kEveryWeek)) {
        const auto* nested = dynamic_cast<const MultiSession*>(child);
        // Nested multi-sessions are entered through collectGroups, since getGroups would start
        // again at depth 0 with an empty visited set and miss a loop.
        for (StudentGroup* group : nested ? nested->collectGroups(depth + 1, visited) : child->getGroups()) {
            if (std::find(groups.begin(), groups.end(), group) == groups.end())
                groups.push_back(group);
        }
    }
    return groups;
}

// ---- Synchronisation ----

namespace {

// Why a multi-session of that collection and length refuses the session, or none.
std::optional<MultiSession::Refusal> refusalOf(Session& session, const TimeCollection* collection, int length)
{
    // The collection is tested first, so a session that differs in both respects is reported as a
    // collection mismatch.
    if (!sameCollection(session.getTimeCollection(), collection))
        return MultiSession::Refusal{&session, true};
    if (session.duration != length)
        return MultiSession::Refusal{&session, false};
    return std::nullopt;
}

}  // namespace

bool MultiSession::addSession(Session& session)
{
    const bool empty = m_childSessions.empty() && (!m_childSessions2 || m_childSessions2->empty());
    if (empty) {
        // An empty multi-session takes over the collection and length of its first session, which
        // later ones must match. A missing collection or a duration of 0 leaves the present value.
        if (TimeCollection* collection = session.getTimeCollection())
            storeTimeCollection(collection);
        if (session.duration > 0)
            setLength(session.duration);
    } else if (const auto refusal = refusalOf(session, getTimeCollection(), duration)) {
        const QString text = QStringLiteral("MultiSession %1: Cannot add session %2").arg(id).arg(session.id);
        LoggingSystem::logWarning(text
            + (refusal->timeCollection
                    ? QStringLiteral(" - TimeCollection mismatch")
                    : QStringLiteral(" - length mismatch (%1 vs %2)").arg(session.duration).arg(duration)));
        return false;
    }
    // Reached only after the session was accepted, so a refusal leaves the status untouched.
    if (status != SessionStatus::free)
        setStatus(SessionStatus::free);
    // A multi-lecture's session is one block of its own, synchronised like any lecture session.
    if (auto* other = dynamic_cast<MultiSession*>(&session); other && !dynamic_cast<MultiLectureSession*>(other)) {
        // Another multi-session hands over its children and does not become a child itself.
        // getChildSessions returns a copy, which keeps the loop valid while absorb removes each
        // child from the other's lists.
        for (Session* child : other->getChildSessions(kEveryWeek))
            absorb(*child);
    } else {
        absorb(session);
    }
    return true;
}

std::optional<MultiSession::Refusal> MultiSession::firstRefusal(const std::vector<Session*>& sessions) const
{
    // These are working copies: the check foretells what addSession would refuse without changing
    // anything. For an empty multi-session and lengths 2, 2 and 3, the first sets 2 and the third
    // is returned as a length mismatch.
    const TimeCollection* collection = getTimeCollection();
    int length = duration;
    auto next = sessions.begin();
    const bool empty = m_childSessions.empty() && (!m_childSessions2 || m_childSessions2->empty());
    // As in addSession, the first session of an empty multi-session sets what the others must match.
    if (empty && next != sessions.end()) {
        if ((*next)->getTimeCollection())
            collection = (*next)->getTimeCollection();
        if ((*next)->duration > 0)
            length = (*next)->duration;
        ++next;
    }
    for (; next != sessions.end(); ++next) {
        if (const auto refusal = refusalOf(**next, collection, length))
            return refusal;
    }
    return std::nullopt;
}

void MultiSession::absorb(Session& child)
{
    MultiSession* previousMulti = child.getMultiSession();
    // This is the session the group lecture is asked to replace: the former multi-session if the
    // child had one, otherwise the child itself. It must be worked out before setMultiSession
    // changes the answer.
    const Session& previousOwner = previousMulti ? static_cast<const Session&>(*previousMulti) : child;
    if (!m_childSessions2)
        m_childSessions2.emplace();
    // The child goes into both lists, so it takes part in odd and even weeks alike.
    appendOnce(*m_childSessions2, child);
    appendOnce(m_childSessions, child);
    // A child that already belongs here stops at this point, so its lecture is not changed and its
    // synchronisation is not counted again.
    if (previousMulti == this)
        return;
    // A session belongs to one multi-session at a time: the one it leaves forgets it.
    if (previousMulti)
        previousMulti->forgetChild(child);
    child.setMultiSession(this);
    if (auto* lecture = dynamic_cast<GroupLectureLink*>(child.getParentLecture())) {
        lecture->replaceSession(previousOwner, *this);
        // Only a child that stood alone raises the number; one that moves between multi-sessions
        // was counted when it joined the first.
        if (sameObject(&previousOwner, &child))
            lecture->setNumSynchronisations(lecture->getNumSynchronisations() + 1);
    }
    followFirstChild();
}

void MultiSession::forgetChild(const Session& child)
{
    // The child is only dropped, not restored, because absorb is about to give it a new owner and
    // the lecture is updated there.
    eraseSession(m_childSessions, child);
    if (m_childSessions2)
        eraseSession(*m_childSessions2, child);
    followFirstChild();
}

void MultiSession::followFirstChild()
{
    // A multi-lecture session belongs to its group multi-lecture, whatever its children.
    if (dynamic_cast<const MultiLectureSession*>(this))
        return;
    const std::vector<Session*> children = getChildSessions(kEveryWeek);
    KTObject* lecture = children.empty() ? nullptr : children.front()->getParentLecture();
    // With no children, or a first child without a parent lecture, the present parent stays.
    if (lecture)
        storeParent(lecture);
}

bool MultiSession::deleteSessionInstance(Session& session)
{
    const bool fromFirst = eraseSession(m_childSessions, session);
    if (fromFirst)
        restore(session);
    // A child usually sits in both lists and must leave both, but restore may run only once, or
    // the lecture's number of synchronisations would fall by two.
    const bool fromSecond = m_childSessions2 && eraseSession(*m_childSessions2, session);
    if (fromSecond && !fromFirst)
        restore(session);
    if (fromFirst || fromSecond) {
        collapseIfTrivial();
        followFirstChild();
    }
    return fromFirst || fromSecond;
}

void MultiSession::restore(Session& child)
{
    if (auto* lecture = dynamic_cast<GroupLectureLink*>(child.getParentLecture())) {
        // The reverse of absorb: the lecture gets the child back in place of this multi-session
        // and the number goes down by one. A child whose parent is not a group lecture skips this
        // and is only detached and freed.
        lecture->replaceSession(*this, child);
        lecture->setNumSynchronisations(lecture->getNumSynchronisations() - 1);
    }
    child.setMultiSession(nullptr);
    child.setStatus(SessionStatus::free);
    child.setLocation(-1, -1);
}

void MultiSession::collapseIfTrivial()
{
    // Entries are counted, not children: a single child held in both lists makes 2 and the
    // multi-session stays as it is.
    const std::size_t entries = m_childSessions.size() + (m_childSessions2 ? m_childSessions2->size() : 0);
    if (entries > 1)
        return;
    // The loop runs over a copy because eraseSession changes the list. With at most one entry in
    // total, only one of the two loops finds work, so no child is restored twice.
    for (Session* child : std::vector<Session*>(m_childSessions)) {
        restore(*child);
        eraseSession(m_childSessions, *child);
    }
    if (m_childSessions2) {
        for (Session* child : std::vector<Session*>(*m_childSessions2)) {
            restore(*child);
            eraseSession(*m_childSessions2, *child);
        }
    }
}

// ---- Loading ----

void MultiSession::resolveChildSessions(const SchoolLink& school)
{
    if (m_pendingChildSessionIDs)
        resolveList(school, *m_pendingChildSessionIDs, m_childSessions, QStringLiteral("Child session"));
    // Dropped once resolved, so a second call does not append the same children again and idList
    // does not write them twice.
    m_pendingChildSessionIDs.reset();
    if (m_pendingChildSession2IDs) {
        if (!m_childSessions2)
            m_childSessions2.emplace();
        resolveList(school, *m_pendingChildSession2IDs, *m_childSessions2, QStringLiteral("Child session2"));
        m_pendingChildSession2IDs.reset();
    }
    // Comes last, because resolveList may only just have given the first child its parent lecture.
    followFirstChild();
}

void MultiSession::resolveList(
    const SchoolLink& school, const QStringList& ids, std::vector<Session*>& list, const QString& label)
{
    for (const QString& childId : ids) {
        Session* child = school.findSessionById(childId);
        // An unknown id costs only that child; the others are still resolved.
        if (!child) {
            LoggingSystem::logWarning(
                QStringLiteral("MultiSession %1: %2 %3 not found during resolution").arg(id).arg(label, childId));
            continue;
        }
        list.push_back(child);
        // Loading only rebuilds the pointers: unlike absorb, it neither replaces a session at the
        // lecture nor changes its number of synchronisations.
        child->setMultiSession(this);
        restoreParent(*child, school);
    }
}

void MultiSession::restoreParent(Session& child, const SchoolLink& school) const
{
    // A parent that is already set wins over the stored id, and a child without a lecture id is
    // left alone.
    if (child.getParentLecture() || !child.lectureID || child.lectureID->isEmpty())
        return;
    // A failed lookup is logged and swallowed here, so the remaining children are still resolved.
    try {
        if (KTObject* lecture = school.findGroupLectureById(*child.lectureID))
            child.setParentLecture(lecture);
    } catch (const std::exception& error) {
        LoggingSystem::logWarning(QStringLiteral("MultiSession %1: Failed to restore parent lecture for child %2: %3")
                                      .arg(id)
                                      .arg(child.id)
                                      .arg(errorText(error)));
    }
}

// ---- Resources ----

std::shared_ptr<SessionResources> MultiSession::buildResources(int depth, QSet<QString> visited) const
{
    if (!enterNestedWalk(QStringLiteral("resource aggregation"), depth, visited))
        return std::make_shared<SessionResources>();
    // The visited set now holds this session's id, so a descendant that leads back here is
    // refused. Without children, the base set is used and given this session's week pattern.
    if (!getChildSessions(kEveryWeek).empty())
        return mergeChildResources(depth, visited);
    auto resources = Session::buildResources(depth, visited);
    resources->weekPattern = m_weekPattern;
    return resources;
}

std::shared_ptr<SessionResources> MultiSession::mergeChildResources(int depth, const QSet<QString>& visited) const
{
    std::vector<std::shared_ptr<SessionResources>> collected;
    for (const Session* child : getChildSessions(kEveryWeek)) {
        std::shared_ptr<SessionResources> childSet = child->generateResources(depth + 1, visited);
        // Two children of lecture 12 with equal teachers, rooms and week pattern, one with group A
        // and one with group B, become one set with both groups.
        const auto match = std::find_if(
            collected.begin(), collected.end(), [&](const auto& set) { return resourcesMatch(*set, *childSet); });
        if (match != collected.end()) {
            mergeInto(**match, *childSet);
        } else {
            childSet->weekPattern = m_weekPattern;
            collected.push_back(std::move(childSet));
        }
    }
    auto merged = std::make_shared<SessionResources>();
    merged->weekPattern = m_weekPattern;
    for (const auto& set : collected) {
        for (Professor* professor : set->professors())
            merged->addProfessor(professor);
        for (StudentGroup* group : set->groups())
            merged->addGroup(group);
        for (Room* room : set->rooms())
            merged->addRoom(room);
        // The merged set has room for one lecture, so the first set that has one decides, in child
        // order.
        if (!merged->getLecture())
            merged->setLecture(set->getLecture());
    }
    return merged;
}

// ---- Document form ----

namespace {
// The ids of the children, then those still waiting for resolution, so that a multi-session
// written before its children are resolved does not lose them.
Json idList(const std::vector<Session*>& sessions, const std::optional<QStringList>& pending)
{
    Json list = Json::array();
    for (const Session* session : sessions)
        list.push_back(idText(*session));
    for (const QString& id : pending.value_or(QStringList()))
        list.push_back(id);
    return list;
}
}  // namespace

Json MultiSession::toJson() const
{
    Json json = Session::toJson();
    json["type"] = className();
    json["weekPattern"] = m_weekPattern;
    json["evenOdd"] = m_evenOdd;
    json["childSessionIDs"] = idList(m_childSessions, m_pendingChildSessionIDs);
    const Json second = idList(m_childSessions2.value_or(std::vector<Session*>()), m_pendingChildSession2IDs);
    // The key is left out when the second list is empty; after loading, no second list is created
    // and the first serves all weeks.
    if (!second.empty())
        json["childSession2IDs"] = second;
    return json;
}

void MultiSession::fromJson(const Json& json)
{
    Session::fromJson(json);
    m_weekPattern = session_json::readSmallInt(json, "weekPattern", kEveryWeek);
    m_evenOdd = json::readBool(json, "evenOdd", false);
    // The ids are only parked here, since the sessions they name may not be loaded yet. An empty
    // list leaves nothing pending.
    if (auto ids = session_json::readIdList(json, "childSessionIDs"); ids && !ids->isEmpty())
        m_pendingChildSessionIDs = std::move(*ids);
    if (auto ids = session_json::readIdList(json, "childSession2IDs"); ids && !ids->isEmpty())
        m_pendingChildSession2IDs = std::move(*ids);
}

}  // namespace kt
