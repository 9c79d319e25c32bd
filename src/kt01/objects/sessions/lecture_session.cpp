/*
 * Links a session to its lecture and derives the description, teachers, groups and resource set
 * from that lecture. setLecture stores the link, and the readers go through getLecture, where the
 * session's own pointer wins over the base class's answer. What a lecture can supply is found by
 * casting it to the link interfaces, so one without the needed interface adds nothing.
 */
#include "kt01/objects/sessions/lecture_session.h"

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/objects/room.h"
#include "kt01/objects/sessions/session_links.h"
#include "kt01/utils/logging_system.h"

namespace kt {

void LectureSession::setLecture(KTObject* lecture)
{
    // The cast also fails for null, so a null argument is refused with the same warning, and the
    // dereferences below rely on that.
    if (!dynamic_cast<LectureLink*>(lecture)) {
        LoggingSystem::logWarning(QStringLiteral("LectureSession.setLecture called with non-Lecture object"));
        return;
    }
    lectureID = idText(*lecture);
    m_lecture = lecture;
    Session::setLecture(lecture);
    storeTimeCollection(lecture->getTimeCollection());
    notifyListeners();
}

KTObject* LectureSession::getLecture() const
{
    return m_lecture ? m_lecture : Session::getLecture();
}

QString LectureSession::getDescription() const
{
    const KTObject* lecture = getLecture();
    return lecture ? lecture->getName() + QStringLiteral(" - ") + getName() : getName();
}

void LectureSession::releaseResources()
{
    try {
        lectureID.reset();
        Session::releaseResources();
    } catch (const std::exception& error) {
        LoggingSystem::logError(QStringLiteral("Error freeing lecture session resources: ") + errorText(error));
    }
}

std::shared_ptr<SessionResources> LectureSession::buildResources(int depth, QSet<QString> visited) const
{
    auto resources = Session::buildResources(depth, std::move(visited));
    KTObject* lecture = getLecture();
    if (!lecture)
        return resources;
    resources->setLecture(lecture);
    // Group lectures are tested first; the course branch is reached only when that cast fails.
    if (const auto* groupLecture = dynamic_cast<const GroupLectureLink*>(lecture)) {
        StudentGroup* group = groupLecture->getGroup();
        resources->addGroup(group ? group : groupLecture->getMultiLectureGroup());
        for (Professor* professor : groupLecture->getProfessors())
            resources->addProfessor(professor);
    } else if (const auto* courseLecture = dynamic_cast<const CourseLectureLink*>(lecture)) {
        for (StudentGroup* group : courseLecture->getCourseGroups())
            resources->addGroup(group);
    }
    return resources;
}

void SimpleLectureSession::removeRoom(Room& room)
{
    if (m_ownRoom && m_ownRoom->id == room.id)
        m_ownRoom = nullptr;
}

std::vector<Professor*> SimpleLectureSession::professors() const
{
    const auto* lecture = dynamic_cast<const LectureLink*>(getLecture());
    return lecture ? lecture->getProfessors() : std::vector<Professor*>{};
}

std::vector<StudentGroup*> SimpleLectureSession::getGroups() const
{
    // This cast is narrower than the one in professors(): a lecture that is not a group lecture
    // can still give teachers there but gives no group here.
    const auto* lecture = dynamic_cast<const GroupLectureLink*>(getLecture());
    StudentGroup* group = lecture ? lecture->getGroup() : nullptr;
    return group ? std::vector<StudentGroup*>{group} : std::vector<StudentGroup*>{};
}

}  // namespace kt
