#include "kt01/validation/checks/check_support.h"

#include "kt01/objects/group_lecture.h"
#include "kt01/objects/group_multi_lecture.h"
#include "kt01/objects/sessions/lecture_session.h"
#include "kt01/objects/sessions/multi_session.h"
#include "kt01/objects/sessions/session_status.h"

namespace kt::checks {

bool isPlaced(const Session& session)
{
    return session.day >= 0 && session.hour >= 0;
}

bool isMultiSessionKind(const Session& session)
{
    // A multi-lecture session is a multi-session too.
    return dynamic_cast<const MultiSession*>(&session) != nullptr;
}

bool standsAlone(const Session& session)
{
    return !isMultiSessionKind(session) && session.getMultiSession() == nullptr;
}

KTObject* lectureOf(const Session& session)
{
    KTObject* lecture = nullptr;
    if (dynamic_cast<const LectureSession*>(&session))
        lecture = session.getLecture();
    return lecture ? lecture : session.getParentLecture();
}

GroupLecture* asGroupLecture(KTObject& entity)
{
    return dynamic_cast<GroupLecture*>(&entity);
}

bool isPlacedAndOccupying(const Session& session)
{
    return isPlaced(session) && isPlacedStatus(session.status);
}

int lengthAtLeastOne(const Session& session)
{
    return session.duration > 0 ? session.duration : 1;
}

}  // namespace kt::checks
