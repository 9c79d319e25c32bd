/*
 * Maps error findings to the tree rows that count them, and counts unplaced sessions. setProblems
 * files each error under string keys from problemNodeKeys; a row asks badgeKey for its own key and
 * passes it to errorsFor. The two key functions must therefore spell their prefixes alike, or a
 * finding never meets its row. The session counts are static and do not depend on the stored
 * findings.
 */
#include "kt01/ui/tree/school_tree_badges.h"

#include <exception>
#include <map>

#include "kt01/objects/course.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/objects/student_group.h"
#include "kt01/workspace/gui_environment.h"

namespace kt {
namespace {

// A session whose lecture is missing or is not a group lecture yields false, so it is still
// counted as pending.
bool isLunchOrBreak(const Session& session)
{
    const auto* lecture = dynamic_cast<const GroupLecture*>(session.getLecture());
    const CourseLecture* courseLecture = lecture ? lecture->courseLecture() : nullptr;
    return courseLecture
        && (courseLecture->id == CourseLecture::kLunchId || courseLecture->id == CourseLecture::kBreakId);
}

// Null entries are passed over, and skip is asked only about sessions that are not scheduled.
template <typename Skip>
int countUnplaced(const std::vector<Session*>& sessions, Skip skip)
{
    int pending = 0;
    for (const Session* session : sessions) {
        if (session && !session->isScheduled() && !skip(*session))
            ++pending;
    }
    return pending;
}

QString id(qint64 number)
{
    return QString::number(number);
}

// Lists the branches above a row from the nearest outwards: for course 7 and "branch:groups:" it
// gives "branch:groups:7", "course:7", "branch:courses". Without a course it is empty, and the
// finding then badges only the rows already listed.
QStringList courseChain(const QString& branch, const Course* course)
{
    if (!course)
        return {};
    return {branch + id(course->id), QStringLiteral("course:") + id(course->id), QStringLiteral("branch:courses")};
}

}  // namespace

// Keeps only the address, so the school must outlive this object; problemNodeKeys looks up groups
// and lectures in it.
SchoolTreeBadges::SchoolTreeBadges(const School& school)
    : m_school(&school)
{
}

// Replaces the earlier findings completely. Pointers handed out by errorsFor are invalid
// afterwards.
void SchoolTreeBadges::setProblems(const std::vector<TimetableProblem>& problems)
{
    m_errors.clear();
    m_primary.clear();
    m_subtree.clear();
    for (const TimetableProblem& problem : problems) {
        if (problem.severity() != ProblemSeverity::error)
            continue;
        const QStringList keys = problemNodeKeys(problem);
        if (keys.isEmpty())
            continue;
        // Both maps store positions, not pointers, because m_errors may move its elements as it
        // grows.
        const int index = static_cast<int>(m_errors.size());
        m_errors.push_back(problem);
        m_primary[keys.front()].push_back(index);
        // The first key is filed here too, so a collapsed row counts its own findings along with
        // those below it.
        for (const QString& key : keys)
            m_subtree[key].push_back(index);
    }
}

// The first key must be the finding's own row, as setProblems files that one alone in m_primary. A
// lecture 5 of group 3 in course 7 gives "grouplecture:5", "group:3", "branch:groups:7",
// "course:7", "branch:courses".
QStringList SchoolTreeBadges::problemNodeKeys(const TimetableProblem& problem) const
{
    const QString entityId = problem.entityId().value_or(QString());
    if (entityId.isEmpty())
        return {};
    const QString type = GUIEnvironment::normalizeEntityType(problem.entityType().value_or(QString()));
    // Types whose branch is fixed need no lookup in the school: a room 4 gives "room:4" and
    // "branch:rooms".
    static const std::map<QString, std::pair<QString, QString>> kPlain = {
        {QStringLiteral("professor"), {QStringLiteral("professor:"), QStringLiteral("branch:professors")}},
        {QStringLiteral("room"), {QStringLiteral("room:"), QStringLiteral("branch:rooms")}},
        {QStringLiteral("room_category"), {QStringLiteral("room:"), QStringLiteral("branch:rooms")}},
        {QStringLiteral("meeting"), {QStringLiteral("meeting:"), QStringLiteral("branch:meetings")}},
        {QStringLiteral("standby"), {QStringLiteral("standby:"), QStringLiteral("branch:standbys")}},
        {QStringLiteral("course"), {QStringLiteral("course:"), QStringLiteral("branch:courses")}},
    };
    if (const auto plain = kPlain.find(type); plain != kPlain.end())
        return {plain->second.first + entityId, plain->second.second};
    QStringList keys;
    if (type == QLatin1String("group")) {
        keys << QStringLiteral("group:") + entityId;
        bool numeric = false;
        // A non-numeric id converts to 0, so the flag is checked before the found group is used.
        // The group's own key is kept either way.
        const StudentGroup* group = m_school->findStudentGroupById(entityId.toLongLong(&numeric));
        keys << courseChain(QStringLiteral("branch:groups:"), numeric && group ? group->getCourse() : nullptr);
    } else if (type.startsWith(QLatin1String("course_")) && type.endsWith(QLatin1String("lecture"))) {
        keys << QStringLiteral("courselecture:") + entityId;
        const CourseLecture* lecture = m_school->findCourseLectureById(entityId);
        keys << courseChain(QStringLiteral("branch:lectures:"), lecture ? lecture->getCourse() : nullptr);
    } else if (type.startsWith(QLatin1String("group_")) && type.endsWith(QLatin1String("lecture"))) {
        keys << QStringLiteral("grouplecture:") + entityId;
        const GroupLecture* lecture = m_school->findGroupLectureById(entityId);
        if (const StudentGroup* group = lecture ? lecture->getGroup() : nullptr) {
            keys << QStringLiteral("group:") + id(group->id);
            keys << courseChain(QStringLiteral("branch:groups:"), group->getCourse());
        }
    } else {
        // A type not handled above gets one key and no branches.
        keys << type + QLatin1Char(':') + entityId;
    }
    return keys;
}

// The id is appended to every prefix. The top sections rely on having an empty id, which leaves
// "branch:courses" unchanged, while "groups" with course id 7 becomes "branch:groups:7". An
// unlisted node string gives an empty key, under which nothing is filed.
QString SchoolTreeBadges::badgeKey(const QString& nodeString, const QString& id)
{
    static const std::map<QString, QString> kPrefixes = {
        {QStringLiteral("courses"), QStringLiteral("branch:courses")},
        {QStringLiteral("professors"), QStringLiteral("branch:professors")},
        {QStringLiteral("rooms"), QStringLiteral("branch:rooms")},
        {QStringLiteral("meetings"), QStringLiteral("branch:meetings")},
        {QStringLiteral("course"), QStringLiteral("course:")},
        {QStringLiteral("groups"), QStringLiteral("branch:groups:")},
        {QStringLiteral("lectures"), QStringLiteral("branch:lectures:")},
        {QStringLiteral("group"), QStringLiteral("group:")},
        {QStringLiteral("group_lecture"), QStringLiteral("grouplecture:")},
        {QStringLiteral("group_multi_lecture"), QStringLiteral("grouplecture:")},
        {QStringLiteral("course_lecture"), QStringLiteral("courselecture:")},
        {QStringLiteral("course_multi_lecture"), QStringLiteral("courselecture:")},
        {QStringLiteral("professor"), QStringLiteral("professor:")},
        {QStringLiteral("room"), QStringLiteral("room:")},
        {QStringLiteral("meeting"), QStringLiteral("meeting:")},
    };
    const auto found = kPrefixes.find(nodeString);
    return found == kPrefixes.end() ? QString() : found->second + id;
}

// The pointers refer to m_errors and last until the next setProblems. An error in group 3 of
// course 7 shows on the course row only while that is collapsed; expanded, the row reads
// m_primary, where the error is filed under "group:3".
std::vector<const TimetableProblem*> SchoolTreeBadges::errorsFor(const QString& key, bool collapsedBranch) const
{
    std::vector<const TimetableProblem*> errors;
    const auto& map = collapsedBranch ? m_subtree : m_primary;
    if (const auto found = map.find(key); found != map.end()) {
        for (const int index : *found)
            errors.push_back(&m_errors[static_cast<std::size_t>(index)]);
    }
    return errors;
}

int SchoolTreeBadges::pendingSessionsForProfessor(const Professor& professor)
{
    return countUnplaced(professor.getSessions(), [](const Session&) { return false; });
}

int SchoolTreeBadges::pendingSessionsForGroup(const StudentGroup& group)
{
    // Unplaced lunch and break sessions are left out for a group, while the professor's count
    // above skips none.
    return countUnplaced(group.getSessions(), isLunchOrBreak);
}

}  // namespace kt
