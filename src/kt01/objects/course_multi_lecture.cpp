// The multi kind of course lecture: its sub-lectures and the group multi-lectures made from it.
#include "kt01/objects/course.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/group_multi_lecture.h"
#include "kt01/objects/model_json.h"
#include "kt01/objects/school.h"
#include "kt01/objects/student_group.h"
#include "kt01/utils/logging_system.h"

namespace kt {

using model_json::idText;

namespace {

// The group's first multi-lecture of the course lecture, or none.
GroupMultiLecture* groupMultiLectureOf(const StudentGroup& group, const CourseLecture& lecture)
{
    // Group lectures give their course lecture's id as text, so the id is converted once and
    // compared as text. The cast below passes over group lectures of other kinds.
    const QString lectureId = idText(lecture.id);
    for (GroupLecture* held : group.getLectures()) {
        auto* multi = dynamic_cast<GroupMultiLecture*>(held);
        if (multi && multi->getCourseLectureID() == lectureId)
            return multi;
    }
    return nullptr;
}

}  // namespace

CourseMultiLecture::CourseMultiLecture(QString name)
    : CourseLecture(std::move(name))
{
}

CourseMultiLecture::~CourseMultiLecture() = default;

std::vector<CourseSubLecture*> CourseMultiLecture::subLectures() const
{
    return pointersOf(m_subLectures);
}

CourseSubLecture* CourseMultiLecture::getSubLecture(qint64 subLectureId) const
{
    return findOwnedById(m_subLectures, subLectureId);
}

// Takes ownership and returns a pointer to the stored object. With a school, a missing id is drawn
// first, then the sub-lecture is stored, then the multi-lectures of the course's groups get a
// matching GroupSubLecture. Without a school it is stored as it came and the groups are left
// alone. Listeners are told last, when the groups have been dealt with.
CourseSubLecture* CourseMultiLecture::addSubLecture(std::unique_ptr<CourseSubLecture> subLecture)
{
    School* school = getSchool();
    // Id 0 means that none has been assigned; a sub-lecture arriving with another id keeps it.
    if (subLecture->id == 0) {
        if (school) {
            subLecture->id = school->generateLectureId();
            LoggingSystem::logInfo(
                QStringLiteral("CourseMultiLecture %1 (%2): Assigned ID %3 to sublecture \"%4\"")
                    .arg(QString::number(id), name(), QString::number(subLecture->id), subLecture->name()));
        } else {
            LoggingSystem::logWarning(
                QStringLiteral("CourseSubLecture \"%1\" added without School reference - ID not assigned")
                    .arg(subLecture->name()));
        }
    }
    // Taken before the move empties subLecture. The pointer survives growth of the vector, which
    // moves the owning pointers and not the objects.
    CourseSubLecture* stored = subLecture.get();
    m_subLectures.push_back(std::move(subLecture));
    if (school) {
        for (StudentGroup* group : getCourseGroups()) {
            GroupMultiLecture* multi = groupMultiLectureOf(*group, *this);
            // Passes over groups that hold no multi-lecture of this course lecture, or one that
            // has no id yet.
            if (!multi || multi->id == 0)
                continue;
            auto sub = std::make_unique<GroupSubLecture>(stored->name());
            sub->setCourseSubLecture(stored);
            sub->setStudentGroup(group);
            // Copied because sub is empty after the move and the log message still needs the name.
            const QString subName = sub->name();
            if (multi->addSubLecture(std::move(sub)))
                LoggingSystem::logInfo(
                    QStringLiteral("Created GroupSubLecture \"%1\" for group \"%2\"").arg(subName, group->name()));
        }
    }
    notifyListeners();
    return stored;
}

// takeOut moves ownership into removed, so the object and the caller's reference to it stay valid
// while the groups drop their parts. If nothing is taken out, the call ends without telling the
// groups or the listeners.
void CourseMultiLecture::deleteSubLecture(CourseSubLecture& subLecture)
{
    std::unique_ptr<CourseSubLecture> removed = takeOut(m_subLectures, &subLecture);
    if (!removed)
        return;
    for (StudentGroup* group : getCourseGroups()) {
        if (GroupMultiLecture* multi = groupMultiLectureOf(*group, *this))
            multi->deleteSubLecture(*removed);
    }
    // Marked as deleted while still held here; ownership then passes to the school, or to this
    // lecture's m_retired when there is no school.
    removed->setDeleted();
    if (School* school = getSchool())
        school->retire(std::move(removed));
    else
        m_retired.retire(std::move(removed));
    notifyListeners();
}

// Changes nothing in the sub-lecture itself; it passes the object on to the groups' multi-lectures
// and then tells the listeners.
void CourseMultiLecture::updateSubLecture(CourseSubLecture& subLecture)
{
    for (StudentGroup* group : getCourseGroups()) {
        if (GroupMultiLecture* multi = groupMultiLectureOf(*group, *this))
            multi->updateSubLecture(subLecture);
    }
    notifyListeners();
}

GroupLecture* CourseMultiLecture::getNewGroupLecture(StudentGroup& group)
{
    LoggingSystem::logInfo(QStringLiteral("CourseMultiLecture %1 (%2): getNewGroupLecture for group \"%3\"")
                               .arg(QString::number(id), name(), group.name()));
    auto lecture = std::make_unique<GroupMultiLecture>(name());
    lecture->setStudentGroup(&group);
    lecture->setCourseLecture(*this);
    LoggingSystem::logInfo(QStringLiteral("CourseMultiLecture %1 (%2): Adding initial GroupMultiLecture ID \"%3\" (0)")
                               .arg(QString::number(id), name(), idText(lecture->id)));
    // The id must be read before the next statement moves the lecture into the group and leaves
    // this pointer empty.
    appendInitialGroupLectureID(idText(lecture->id));
    return group.addLecture(std::move(lecture));
}

}  // namespace kt
