#include "kt01/objects/lecture_conversion_service.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "kt01/objects/course.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/group_multi_lecture.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/objects/student_group.h"
#include "kt01/utils/logging_system.h"

namespace kt {

namespace {

// The words of one direction's console lines.
struct Texts {
    QString oldKind;  // the old course lecture's kind
    QString newKind;  // what it becomes
    QString oldGroupKind;
    QString newGroupKind;
};

// What the two directions do differently around the common steps.
struct Steps {
    // Runs after the start line.
    std::function<void()> afterStart;
    // Whether the old group lecture can be converted (logs its own refusal).
    std::function<bool(GroupLecture&)> accepts;
    // Runs on an accepted group lecture before its replacement is made.
    std::function<void(GroupLecture&)> beforeReplacement;
};

// A new group lecture waiting for its group, with the performed flag it carries.
struct Replacement {
    StudentGroup* group = nullptr;
    std::unique_ptr<GroupLecture> lecture;
    bool performed = true;
};

QString numberText(qint64 value)
{
    return QString::number(value);
}

// The reason a conversion cannot start, or an empty text.
QString refusalReason(const CourseLecture& lecture, const Course& course)
{
    if (!course.getSchool())
        return QStringLiteral("course %1 has no school").arg(course.name());
    if (!lecture.isLective())
        return QStringLiteral("Lunch and Break lectures cannot be converted");
    if (course.getLecture(lecture.id) != &lecture)
        return QStringLiteral("it is not a lecture of course %1").arg(course.name());
    return {};
}

void carryCourseLectureFields(const CourseLecture& from, CourseLecture& to)
{
    to.id = from.id;
    to.initialiseWeeklyLoad(from.sessionsPerWeek());
    to.setSessionDistributor(from.distribution());
    to.KTObject::setAlias(from.getAlias());
    to.setColor(from.color());
    to.lectureType = from.lectureType;
    to.optional = from.optional;
    to.active = from.active;
}

void carryGroupLectureFields(const GroupLecture& from, GroupLecture& to, const QString& courseLectureId)
{
    to.id = from.id;
    to.KTObject::setAlias(from.getAlias());
    to.setNumStudents(from.getNumStudents());
    to.setActive(from.active);
    to.setNotes(from.notes);
    to.setCourseLectureID(courseLectureId);
}

// Keeps one replacement per group: a later lecture of the same group replaces the earlier one
// in its place.
void keepReplacement(std::vector<Replacement>& replacements, Replacement replacement)
{
    for (Replacement& held : replacements) {
        if (held.group == replacement.group) {
            held = std::move(replacement);
            return;
        }
    }
    replacements.push_back(std::move(replacement));
}

template <typename NewCourseLecture, typename NewGroupLecture>
NewCourseLecture* convert(CourseLecture& old, Course& course, const Texts& texts, const Steps& steps)
{
    LoggingSystem::logInfo(QStringLiteral("Converting %1 %2 (%3) to %4")
                               .arg(texts.oldKind, numberText(old.id), old.name(), texts.newKind));
    const QString refusal = refusalReason(old, course);
    if (!refusal.isEmpty()) {
        LoggingSystem::logWarning(QStringLiteral("Cannot convert %1 %2 (%3): %4")
                                      .arg(texts.oldKind, numberText(old.id), old.name(), refusal));
        return nullptr;
    }
    School& school = *course.getSchool();
    if (steps.afterStart)
        steps.afterStart();

    auto fresh = std::make_unique<NewCourseLecture>(old.name());
    carryCourseLectureFields(old, *fresh);
    const QString courseLectureId = idText(*fresh);

    const std::vector<GroupLecture*> oldLectures = old.groupLectures();
    LoggingSystem::logInfo(
        QStringLiteral("Found %1 %2s to convert").arg(numberText(qint64(oldLectures.size())), texts.oldGroupKind));
    std::vector<Replacement> replacements;
    int created = 0;
    for (GroupLecture* oldLecture : oldLectures) {
        if (steps.accepts && !steps.accepts(*oldLecture))
            continue;
        StudentGroup* group = oldLecture->getGroup();
        if (!group) {
            LoggingSystem::logWarning(QStringLiteral("%1 %2 has no student group, skipping")
                                          .arg(texts.oldGroupKind, numberText(oldLecture->id)));
            continue;
        }
        if (steps.beforeReplacement)
            steps.beforeReplacement(*oldLecture);
        auto made = std::make_unique<NewGroupLecture>(fresh->name());
        carryGroupLectureFields(*oldLecture, *made, courseLectureId);
        LoggingSystem::logInfo(QStringLiteral("Cleared professor and room assignments for %1 %2")
                                   .arg(texts.newGroupKind, numberText(made->id)));
        ++created;
        LoggingSystem::logInfo(
            QStringLiteral("Created %1 %2 for group %3").arg(texts.newGroupKind, numberText(made->id), group->name()));
        // The stored flag, not a multi-lecture's answer derived from its sub-lectures.
        const bool performed = oldLecture->GroupLecture::isDoOptional();
        keepReplacement(replacements, Replacement{group, std::move(made), performed});
    }

    // The old group lectures leave with their sessions; their teachers forget them.
    if (!course.deleteLecture(old)) {
        LoggingSystem::logWarning(QStringLiteral("Cannot convert %1 %2 (%3): the course kept the old lecture")
                                      .arg(texts.oldKind, numberText(old.id), old.name()));
        return nullptr;
    }
    // The groups take their new lectures before the course takes the new course lecture, which
    // would otherwise make a group lecture of its own for each of them.
    std::vector<std::pair<GroupLecture*, bool>> attached;
    for (Replacement& replacement : replacements) {
        GroupLecture* held = replacement.group->addLecture(std::move(replacement.lecture));
        if (!held)
            continue;
        school.addGroupLecture(*held);
        fresh->addGroupLectureID(idText(*held));
        LoggingSystem::logInfo(QStringLiteral("Added %1 %2 to group %3")
                                   .arg(texts.newGroupKind, numberText(held->id), replacement.group->name()));
        attached.emplace_back(held, replacement.performed);
    }
    NewCourseLecture* const made = fresh.get();
    if (course.addLecture(std::move(fresh)) != made) {
        LoggingSystem::logError(QStringLiteral("Cannot convert %1 %2 (%3): the course refused the new lecture")
                                    .arg(texts.oldKind, numberText(old.id), old.name()));
        return nullptr;
    }
    NewCourseLecture* const stored = made;
    // A group that does not take an optional lecture has no sessions of it.
    for (const auto& [lecture, performed] : attached) {
        if (performed)
            school.generateSessionsForGroupLecture(*lecture);
        else
            lecture->setDoOptional(false);
    }
    LoggingSystem::logInfo(
        QStringLiteral("Successfully converted %1 %2 to %3. Created %4 %5s.")
            .arg(texts.oldKind, numberText(stored->id), texts.newKind, numberText(created), texts.newGroupKind));
    return stored;
}

}  // namespace

CourseMultiLecture* LectureConversionService::convertToMultiLecture(CourseSimpleLecture& lecture, Course& course)
{
    const Texts texts{QStringLiteral("CourseLecture"), QStringLiteral("CourseMultiLecture"),
        QStringLiteral("GroupLecture"), QStringLiteral("GroupMultiLecture")};
    return convert<CourseMultiLecture, GroupMultiLecture>(lecture, course, texts, Steps{});
}

CourseSimpleLecture* LectureConversionService::convertFromMultiLecture(CourseMultiLecture& lecture, Course& course)
{
    const Texts texts{QStringLiteral("CourseMultiLecture"), QStringLiteral("simple CourseLecture"),
        QStringLiteral("GroupMultiLecture"), QStringLiteral("GroupLecture")};
    Steps steps;
    steps.afterStart = [&lecture] {
        // The course sub-lectures leave with the old lecture.
        for (const CourseSubLecture* sub : lecture.subLectures())
            LoggingSystem::logInfo(QStringLiteral("Deleting sublecture %1 (%2)").arg(numberText(sub->id), sub->name()));
    };
    steps.accepts = [](GroupLecture& groupLecture) {
        if (groupLecture.className() == QLatin1String("GroupMultiLecture"))
            return true;
        LoggingSystem::logWarning(
            QStringLiteral("Expected GroupMultiLecture but got %1, skipping").arg(groupLecture.className()));
        return false;
    };
    steps.beforeReplacement = [](GroupLecture& groupLecture) {
        auto& multi = static_cast<GroupMultiLecture&>(groupLecture);
        const QString groupName = multi.getGroup() ? multi.getGroup()->name() : QString();
        for (GroupSubLecture* sub : multi.subLectures()) {
            LoggingSystem::logInfo(
                QStringLiteral("Deleting GroupSubLecture %1 from group %2").arg(numberText(sub->id), groupName));
            sub->releaseResources();
        }
    };
    return convert<CourseSimpleLecture, GroupSimpleLecture>(lecture, course, texts, steps);
}

}  // namespace kt
