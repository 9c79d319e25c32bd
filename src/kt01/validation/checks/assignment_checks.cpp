// The checks that ask whether a group lecture has its resources: rooms for its sessions when the
// school works with rooms, and a professor; and whether a group lecture keeps its sessions on
// different days. The other course-lecture checks of the catalogue (itineraries, relations) report
// nothing.
#include <map>
#include <unordered_map>

#include "kt01/objects/course_lecture.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/group_multi_lecture.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/validation/checked_document.h"
#include "kt01/validation/checks/check_support.h"

namespace kt {
namespace {

using namespace checks;

bool isMultiLecture(const GroupLecture& lecture)
{
    return dynamic_cast<const GroupMultiLecture*>(&lecture) != nullptr;
}

// The school's generated Lunch (-10) and Break (-11) lectures.
bool isLunchOrBreak(const GroupLecture& lecture)
{
    const std::optional<QString>& courseLectureId = lecture.getCourseLectureID();
    if (!courseLectureId)
        return false;
    bool isNumber = false;
    const qint64 id = courseLectureId->toLongLong(&isNumber);
    return isNumber && (id == -10 || id == -11);
}

class RoomAssignedCheck final : public CatalogueCheck {
public:
    using CatalogueCheck::CatalogueCheck;

    std::vector<TimetableProblem> check(KTObject& entity, CheckedDocument& document) override
    {
        GroupLecture* lecture = asGroupLecture(entity);
        if (!lecture || !document.school().isUseRooms)
            return {};
        // A multi-lecture's rooms belong to its sub-lectures, which are checked on their own.
        if (!lecture->isLective() || !lecture->performs() || isMultiLecture(*lecture))
            return {};
        const std::vector<Session*> sessions = lecture->sessions();
        qint64 withoutRoom = 0;
        for (const Session* session : sessions) {
            if (session->getEnhancedRoomAssignments().empty())
                ++withoutRoom;
        }
        if (withoutRoom == 0)
            return {};
        const auto strings = appStrings();
        return {TimetableProblem(strings->problemAssignmentNoRoomTitle(),
            strings->problemAssignmentNoRoomDesc(
                lecture->getDescription(), withoutRoom, static_cast<qint64>(sessions.size())),
            lecture,
            {.problemType = ProblemType::noRoomAssigned,
                .entityId = QString::number(lecture->id),
                .entityType = QStringLiteral("GroupLecture")})};
    }
};

class ProfessorAssignedCheck final : public CatalogueCheck {
public:
    using CatalogueCheck::CatalogueCheck;

    std::vector<TimetableProblem> check(KTObject& entity, CheckedDocument&) override
    {
        GroupLecture* lecture = asGroupLecture(entity);
        if (!lecture || !lecture->performs() || isMultiLecture(*lecture))
            return {};
        // Lunch and Break are performed by every group and taught by nobody: reporting them
        // would block the solver in every ordinary school.
        if (isLunchOrBreak(*lecture) || !lecture->professorIDs().isEmpty())
            return {};
        const auto strings = appStrings();
        return {TimetableProblem(strings->problemAssignmentNoProfessorTitle(),
            strings->problemAssignmentNoProfessorDesc(lecture->getDescription()), lecture,
            {.problemType = ProblemType::noProfessorAssigned,
                .severity = lecture->isLective() ? ProblemSeverity::warning : ProblemSeverity::error,
                .entityId = QString::number(lecture->id),
                .entityType = QStringLiteral("GroupLecture")})};
    }
};

// Both solvers put the sessions of a group lecture on different days (those of a main
// diversification lecture excepted), counting the sessions that are fixed or locked: a day that
// holds two of them breaks the rule, whoever placed them.
class SessionRepeatedCheck final : public CheckOf<CourseLecture> {
public:
    using CheckOf::CheckOf;

    // Within one walk the group lectures of every lecture are gathered once: asked lecture by
    // lecture, a lecture taught in only some groups of its course (as in many imported schools)
    // searched the whole school each time, a third of PBS's check.
    void walkBegins(CheckedDocument& document) override
    {
        LecturesTaught& taught = m_walks[&document];
        for (GroupLecture* lecture : document.school().getGroupLectures()) {
            if (const std::optional<qint64> id = lecture->taughtLectureId())
                taught[*id].push_back(lecture);
        }
    }
    void walkEnds(const CheckedDocument* document) override { m_walks.erase(document); }

protected:
    std::vector<TimetableProblem> checkEntity(CourseLecture& courseLecture, CheckedDocument& document) override
    {
        if (!courseLecture.isLective() || courseLecture.isDiverMain())
            return {};
        std::vector<TimetableProblem> found;
        for (GroupLecture* lecture : groupLecturesOf(courseLecture, document)) {
            std::map<int, int> sessionsOnDay;
            for (const Session* session : lecture->sessions()) {
                if (isPlacedAndOccupying(*session))
                    ++sessionsOnDay[session->day];
            }
            for (const auto& [day, count] : sessionsOnDay) {
                if (count > 1)
                    found.push_back(repeated(*lecture, day));
            }
        }
        return found;
    }

private:
    using LecturesTaught = std::unordered_map<qint64, std::vector<GroupLecture*>>;

    std::vector<GroupLecture*> groupLecturesOf(CourseLecture& courseLecture, const CheckedDocument& document) const
    {
        const auto walk = m_walks.find(&document);
        if (walk == m_walks.end())
            return courseLecture.groupLectures();
        const auto taught = walk->second.find(courseLecture.id);
        return taught == walk->second.end() ? std::vector<GroupLecture*>{} : taught->second;
    }

    static TimetableProblem repeated(GroupLecture& lecture, int day)
    {
        const auto strings = appStrings();
        return TimetableProblem(strings->problemMultiSessionRepeatedSessionsTitle(),
            strings->problemMultiSessionRepeatedSessionsDesc(QString::number(day + 1)), &lecture,
            {.problemType = ProblemType::sessionDuplicated,
                .severity = ProblemSeverity::error,
                .entityId = QString::number(lecture.id),
                .entityType = QStringLiteral("GroupLecture")});
    }

    std::map<const CheckedDocument*, LecturesTaught> m_walks;
};

}  // namespace

const std::vector<CheckMaker>& assignmentCheckMakers()
{
    static const std::vector<CheckMaker> makers{
        {"RoomAssignedCheck", makeCheck<RoomAssignedCheck>},
        {"ProfessorAssignedCheck", makeCheck<ProfessorAssignedCheck>},
        {"SessionRepeatedCheck", makeCheck<SessionRepeatedCheck>},
    };
    return makers;
}

}  // namespace kt
