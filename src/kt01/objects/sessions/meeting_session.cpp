/*
 * Takes the attendees of a meeting session from its parent, provided that parent is a meeting, and
 * adds them as teachers to the resource set the base class builds.
 */
#include "kt01/objects/sessions/meeting_session.h"

#include "kt01/objects/sessions/session_links.h"

namespace kt {

std::vector<Professor*> MeetingSession::professors() const
{
    const auto* meeting = dynamic_cast<const MeetingLink*>(getParentLecture());
    return meeting ? meeting->participants() : std::vector<Professor*>{};
}

std::shared_ptr<SessionResources> MeetingSession::buildResources(int depth, QSet<QString> visited) const
{
    auto resources = Session::buildResources(depth, std::move(visited));
    for (Professor* professor : professors())
        resources->addProfessor(professor);
    return resources;
}

}  // namespace kt
