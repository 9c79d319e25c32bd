// The checks that guard synchronised lectures and multi-lectures: synchronised sessions must not
// share a room or a professor, and a group must perform the sub-lectures of a multi-lecture that
// it owes, without giving one room to two of them.
#include <map>
#include <set>

#include "kt01/objects/course_lecture.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/group_multi_lecture.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/room.h"
#include "kt01/objects/sessions/multi_session.h"
#include "kt01/objects/student_group.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/validation/checks/check_support.h"

namespace kt {
namespace {

using namespace checks;

// Sets the severity to error for each problem built here, whatever defaultSeverity() would give:
// professorRepeatedInSynch and noSublecturesAssigned are warnings in the kind table but are raised
// as errors by these checks. The metadata is taken by value and moved on, so callers hand theirs
// over with std::move.
ProblemOptions syncOptions(ProblemType type, const QString& entityType, const KTObject& entity, Json metadata)
{
    // Designated initialisers must follow the declaration order of ProblemOptions, so an added
    // field has to be placed accordingly.
    return {.problemType = type,
        .severity = ProblemSeverity::error,
        .entityId = QString::number(entity.id),
        .entityType = entityType,
        .metadata = std::move(metadata)};
}

QString idString(qint64 id)
{
    return QString::number(id);
}

// What the room check knows of one child of a multi-session.
struct ChildInfo {
    Session* session;
    std::vector<Room*> rooms;
    std::vector<Professor*> professors;
    // Null unless the owner is a GroupLecture with a course lecture behind it. comparePair()
    // exempts two children only when both values are set and equal.
    CourseLecture* courseLecture;
    QString description;
    // The child's parent lecture, which may be null; describe() and comparePair() both have a
    // fallback for that case.
    KTObject* owner;
};

// Works in two passes: describe() gathers each child's resources and label once, then
// comparePair() examines each unordered pair. Professors are compared alongside rooms, so one pair
// can yield problems of both kinds.
class SynchronizedRoomCheck final : public CheckOf<MultiSession> {
public:
    using CheckOf::CheckOf;

    std::vector<TimetableProblem> checkEntity(MultiSession& multiSession, CheckedDocument&) override
    {
        const std::vector<Session*> children = multiSession.getChildSessions(MultiSession::kOddWeeks);
        if (children.size() < 2)
            return {};
        std::vector<ChildInfo> infos;
        for (Session* child : children)
            infos.push_back(describe(*child));
        std::vector<TimetableProblem> found;
        std::set<QString> reported;
        for (size_t i = 0; i < infos.size(); ++i) {
            // Starting at i + 1 keeps a child from being compared with itself and a pair from
            // being visited twice: three children give (0,1), (0,2) and (1,2).
            for (size_t j = i + 1; j < infos.size(); ++j)
                comparePair(multiSession, infos[i], infos[j], reported, found);
        }
        return found;
    }

private:
    // Builds the label used in problem texts by falling back step by step: the owner's
    // description, then the owner's name, then a numbered session text made from the child's id.
    static ChildInfo describe(Session& child)
    {
        const std::shared_ptr<SessionResources> resources = child.generateResources();
        // The values are matched to the fields of ChildInfo by position, so reordering that struct
        // means reordering this list too.
        ChildInfo info{&child, resources->rooms(), resources->professors(), nullptr, {}, child.getParentLecture()};
        // A dynamic_cast from a null pointer gives null, so a child without an owner simply keeps
        // a null course lecture.
        if (auto* lecture = dynamic_cast<GroupLecture*>(info.owner))
            info.courseLecture = lecture->courseLecture();
        if (info.owner) {
            info.description = info.owner->getDescription();
            if (info.description.isEmpty())
                info.description = info.owner->name();
        }
        // Tested separately rather than as an else, because an owner whose description and name
        // are both empty must reach this fallback as well.
        if (info.description.isEmpty())
            info.description = appStrings()->sessionNumbered(idString(child.id));
        return info;
    }

    static void comparePair(MultiSession& multiSession, const ChildInfo& a, const ChildInfo& b,
        std::set<QString>& reported, std::vector<TimetableProblem>& found)
    {
        // Two shares of one course lecture may use the same resources.
        if (a.courseLecture && b.courseLecture && a.courseLecture == b.courseLecture)
            return;
        // The problem points at a lecture if either child has one, the first child's being
        // preferred, and at the multi-session only when neither has. The entity id in the options
        // is the multi-session's in each case.
        KTObject* source = a.owner ? a.owner : (b.owner ? b.owner : &multiSession);
        // Joined with a prefix and a resource id to make the key of a finding: sessions 11 and 12
        // sharing room 5 give "room-11-12-5". The "room-" and "prof-" prefixes keep a room and a
        // professor with equal ids apart.
        const QString pairKey = idString(a.session->id) + QLatin1Char('-') + idString(b.session->id) + QLatin1Char('-');
        const auto strings = appStrings();
        for (const Room* roomA : a.rooms) {
            for (const Room* roomB : b.rooms) {
                // Children that both carry kAnyRoomId do not count as sharing a room. Testing
                // roomA alone is enough, since the second condition already demands equal ids.
                if (roomA->id == Room::kAnyRoomId || roomA->id != roomB->id)
                    continue;
                // insert() reports false for a key already present, so a room listed twice by one
                // child still gives a single problem for the pair.
                if (!reported.insert(QStringLiteral("room-") + pairKey + idString(roomA->id)).second)
                    continue;
                const QString roomName = roomA->getName();
                Json metadata = Json::object();
                metadata["roomId"] = toUtf8(idString(roomA->id));
                metadata["roomName"] = toUtf8(roomName);
                found.emplace_back(strings->problemMultiSessionRoomSharedTitle(),
                    strings->problemMultiSessionRoomSharedDesc(roomName, a.description, b.description), source,
                    syncOptions(ProblemType::roomRepeatedInSynch, QStringLiteral("MultiSession"), multiSession,
                        std::move(metadata)));
            }
        }
        // Same scheme as for rooms, but without an exempt id: any professor found on both sides is
        // reported.
        for (const Professor* professorA : a.professors) {
            for (const Professor* professorB : b.professors) {
                if (professorA->id != professorB->id)
                    continue;
                if (!reported.insert(QStringLiteral("prof-") + pairKey + idString(professorA->id)).second)
                    continue;
                const QString professorName = professorA->getName();
                Json metadata = Json::object();
                metadata["professorId"] = toUtf8(idString(professorA->id));
                metadata["professorName"] = toUtf8(professorName);
                found.emplace_back(strings->problemMultiSessionProfessorSharedTitle(),
                    strings->problemMultiSessionRoomSharedDesc(professorName, a.description, b.description), source,
                    syncOptions(ProblemType::professorRepeatedInSynch, QStringLiteral("MultiSession"), multiSession,
                        std::move(metadata)));
            }
        }
    }
};

// Starts from a single group lecture and looks at its synchronised partners, where
// SynchronizedRoomCheck starts from a multi-session and compares its children with each other.
class SynchronizedProfessorCheck final : public CatalogueCheck {
public:
    using CatalogueCheck::CatalogueCheck;

    std::vector<TimetableProblem> check(KTObject& entity, CheckedDocument&) override
    {
        GroupLecture* lecture = asGroupLecture(entity);
        // Entities that are not group lectures, and lectures without synchronisations, leave here
        // before any professor list is fetched.
        if (!lecture || lecture->getNumSynchronisations() <= 0)
            return {};
        const std::vector<Professor*> professors = lecture->getProfessors();
        if (professors.empty())
            return {};
        const auto strings = appStrings();
        std::vector<TimetableProblem> found;
        std::set<QString> reported;
        for (GroupLecture* other : lecture->getSynchLectures()) {
            for (const Professor* shared : other->getProfessors()) {
                // Professors are matched by id, not by pointer, so two objects standing for the
                // same professor still count as one.
                const bool teachesBoth = std::any_of(
                    professors.begin(), professors.end(), [&](const Professor* own) { return own->id == shared->id; });
                if (!teachesBoth)
                    continue;
                // Putting the smaller lecture id first makes the key independent of which lecture
                // is being checked: lectures 40 and 12 with professor 7 give "12-40-7". The set
                // lives for one call and drops repeats within it, such as a partner listed twice.
                const QString key = idString(std::min(lecture->id, other->id)) + QLatin1Char('-')
                    + idString(std::max(lecture->id, other->id)) + QLatin1Char('-') + idString(shared->id);
                if (!reported.insert(key).second)
                    continue;
                const QString otherDescription = other->getDescription();
                Json metadata = Json::object();
                metadata["professorId"] = toUtf8(idString(shared->id));
                metadata["professorName"] = toUtf8(shared->name());
                // Only the partner is described in the metadata, because the checked lecture is
                // already the entity of the problem.
                metadata["synchedLectureId"] = toUtf8(idString(other->id));
                metadata["synchedLectureName"] = toUtf8(otherDescription);
                found.emplace_back(strings->problemMultiSessionProfessorSharedTitle(),
                    strings->problemMultiSessionRoomSharedDesc(
                        strings->problemProfessorNamed(shared->name()), lecture->getDescription(), otherDescription),
                    lecture,
                    syncOptions(ProblemType::professorRepeatedInSynch, QStringLiteral("GroupLecture"), *lecture,
                        std::move(metadata)));
            }
        }
        return found;
    }
};

// The pieces of a group multi-lecture that the sub-lecture checks name.
struct MultiLectureView {
    GroupMultiLecture* lecture;
    QString groupName;
    std::vector<GroupSubLecture*> subLectures;
    // The course multi-lecture behind it, or none.
    CourseMultiLecture* courseLecture;
};

// Doubles as the type filter of the three multi-lecture checks: any entity that is not a
// GroupMultiLecture gives an empty optional, and they return no problems. A missing group is
// replaced by a placeholder text, so groupName can be used without a further test.
std::optional<MultiLectureView> viewOf(KTObject& entity)
{
    auto* lecture = dynamic_cast<GroupMultiLecture*>(&entity);
    if (!lecture)
        return std::nullopt;
    const StudentGroup* group = lecture->getGroup();
    // The cast leaves courseLecture null when there is no course lecture or when it is not a
    // multi-lecture, so users of the view must test it.
    return MultiLectureView{lecture, group ? group->name() : appStrings()->problemUnknownGroup(),
        lecture->subLectures(), dynamic_cast<CourseMultiLecture*>(lecture->courseLecture())};
}

ProblemOptions multiLectureOptions(ProblemType type, const MultiLectureView& view, Json metadata)
{
    return syncOptions(type, QStringLiteral("GroupMultiLecture"), *view.lecture, std::move(metadata));
}

// The entries common to all multi-lecture problems; each check adds its own keys to the returned
// object before handing it over.
Json multiLectureMetadata(const MultiLectureView& view)
{
    Json metadata = Json::object();
    metadata["groupName"] = toUtf8(view.groupName);
    metadata["lectureName"] = toUtf8(view.lecture->name());
    return metadata;
}

// Reports a group that performs none of its sub-lectures. It also covers multi-lectures without a
// course multi-lecture, which NonOptionalSublectureCheck skips; where a required one exists, both
// checks can report the same lecture.
class MinimumSublecturePerformanceCheck final : public CatalogueCheck {
public:
    using CatalogueCheck::CatalogueCheck;

    std::vector<TimetableProblem> check(KTObject& entity, CheckedDocument&) override
    {
        const std::optional<MultiLectureView> view = viewOf(entity);
        if (!view || view->subLectures.empty())
            return {};
        const auto& subs = view->subLectures;
        // One sub-lecture with isDoOptional() set is enough to pass; whether it is the right one
        // is left to NonOptionalSublectureCheck.
        if (std::any_of(subs.begin(), subs.end(), [](const GroupSubLecture* sub) { return sub->isDoOptional(); }))
            return {};
        // When the course marks each sub-lecture as optional, performing none of them is allowed.
        if (allOptional(view->courseLecture))
            return {};
        Json metadata = multiLectureMetadata(*view);
        metadata["numSubLectures"] = subs.size();
        // Constant here, because the case where all are optional has already returned.
        metadata["allOptional"] = false;
        const auto strings = appStrings();
        return {TimetableProblem(strings->problemMultiLectureNoActiveSublecturesTitle(),
            strings->problemMultiLectureNoActiveSublecturesDesc(view->groupName, view->lecture->getDescription()),
            view->lecture, multiLectureOptions(ProblemType::noSublecturesAssigned, *view, std::move(metadata)))};
    }

private:
    static bool allOptional(const CourseMultiLecture* courseLecture)
    {
        if (!courseLecture)
            return false;
        const std::vector<CourseSubLecture*> subs = courseLecture->subLectures();
        // std::all_of is true for an empty range, so without the first test a course multi-lecture
        // with no sub-lectures would count as all optional and silence the check.
        return !subs.empty()
            && std::all_of(subs.begin(), subs.end(), [](const CourseSubLecture* sub) { return sub->optional; });
    }
};

// Goes through the course's sub-lectures rather than the group's, which is how it can notice a
// required one that the group lacks altogether. Each unmet requirement gives its own problem.
class NonOptionalSublectureCheck final : public CatalogueCheck {
public:
    using CatalogueCheck::CatalogueCheck;

    std::vector<TimetableProblem> check(KTObject& entity, CheckedDocument&) override
    {
        const std::optional<MultiLectureView> view = viewOf(entity);
        if (!view || !view->courseLecture)
            return {};
        const auto strings = appStrings();
        std::vector<TimetableProblem> found;
        for (const CourseSubLecture* required : view->courseLecture->subLectures()) {
            if (required->optional)
                continue;
            const GroupSubLecture* performing = findPerforming(*view, *required);
            // For a required sub-lecture too, isDoOptional() is the flag that says the group
            // performs it.
            if (performing && performing->isDoOptional())
                continue;
            Json metadata = multiLectureMetadata(*view);
            metadata["subLectureName"] = toUtf8(required->name());
            metadata["subLectureId"] = toUtf8(idString(required->id));
            const QString description = view->lecture->getDescription();
            const ProblemOptions options =
                multiLectureOptions(ProblemType::noSublecturesAssigned, *view, std::move(metadata));
            // Both outcomes share one problem kind and the same metadata; only the texts tell a
            // missing sub-lecture from one that is present but not performed.
            if (!performing) {
                found.emplace_back(strings->problemMultiLectureRequiredSublectureMissingTitle(),
                    strings->problemMultiLectureRequiredSublectureMissingDesc(
                        view->groupName, required->name(), description),
                    view->lecture, options);
            } else {
                found.emplace_back(strings->problemMultiLectureRequiredSublectureNotPerformedTitle(),
                    strings->problemMultiLectureRequiredSublectureNotPerformedDesc(
                        view->groupName, required->name(), description),
                    view->lecture, options);
            }
        }
        return found;
    }

private:
    // Links a group's sub-lecture to the course's through courseSubLectureID, which holds the id
    // as text, hence the conversion before the loop. The first match wins, and null means the
    // group has none.
    static const GroupSubLecture* findPerforming(const MultiLectureView& view, const CourseSubLecture& required)
    {
        const QString id = idString(required.id);
        for (const GroupSubLecture* sub : view.subLectures) {
            if (sub->courseSubLectureID == id)
                return sub;
        }
        return nullptr;
    }
};

// Inverts the relation from sub-lectures to rooms, then reports each room with at least two users.
// If A uses room 3, B uses 3 and 4, and C uses 3, the result is one problem for room 3 with
// numConflicts 3.
class DuplicateRoomInMultiLectureCheck final : public CatalogueCheck {
public:
    using CatalogueCheck::CatalogueCheck;

    std::vector<TimetableProblem> check(KTObject& entity, CheckedDocument&) override
    {
        const std::optional<MultiLectureView> view = viewOf(entity);
        if (!view || view->subLectures.size() < 2)
            return {};
        // A vector searched by id, not a map, so problems come out in the order in which rooms are
        // first met and do not depend on pointer values.
        std::vector<std::pair<Room*, std::vector<GroupSubLecture*>>> users;
        for (GroupSubLecture* sub : view->subLectures) {
            for (Room* room : sub->getRooms()) {
                // The any-room entry names no particular room, so several sub-lectures may carry
                // it.
                if (room->id == Room::kAnyRoomId)
                    continue;
                auto it = std::find_if(
                    users.begin(), users.end(), [&](const auto& entry) { return entry.first->id == room->id; });
                if (it == users.end())
                    users.push_back({room, {sub}});
                else
                    it->second.push_back(sub);
            }
        }
        const auto strings = appStrings();
        std::vector<TimetableProblem> found;
        for (const auto& [room, subs] : users) {
            if (subs.size() < 2)
                continue;
            QStringList quoted;
            Json names = Json::array();
            for (const GroupSubLecture* sub : subs) {
                quoted.append(QLatin1Char('"') + sub->name() + QLatin1Char('"'));
                names.push_back(toUtf8(sub->name()));
            }
            Json metadata = multiLectureMetadata(*view);
            metadata["roomId"] = toUtf8(idString(room->id));
            metadata["roomName"] = toUtf8(room->name());
            metadata["numConflicts"] = subs.size();
            metadata["subLectureNames"] = std::move(names);
            found.emplace_back(strings->problemMultiLectureDuplicateRoomTitle(),
                strings->problemMultiLectureDuplicateRoomDesc(
                    room->name(), quoted.join(QStringLiteral(", ")), view->lecture->getDescription(), view->groupName),
                view->lecture, multiLectureOptions(ProblemType::sessionsColliding, *view, std::move(metadata)));
        }
        return found;
    }
};

}  // namespace

// The check classes sit in an unnamed namespace, so this list is the way to reach them from
// outside; a new check has to be added here to be run. The vector is built on the first call and
// the same one is returned afterwards.
const std::vector<CheckMaker>& synchronisationCheckMakers()
{
    static const std::vector<CheckMaker> makers{
        {"SynchronizedRoomCheck", makeCheck<SynchronizedRoomCheck>},
        {"SynchronizedProfessorCheck", makeCheck<SynchronizedProfessorCheck>},
        {"MinimumSublecturePerformanceCheck", makeCheck<MinimumSublecturePerformanceCheck>},
        {"NonOptionalSublectureCheck", makeCheck<NonOptionalSublectureCheck>},
        {"DuplicateRoomInMultiLectureCheck", makeCheck<DuplicateRoomInMultiLectureCheck>},
    };
    return makers;
}

}  // namespace kt
