// The session of a meeting (its parent), attended by the meeting's participants, and the
// session of a stand-by duty, the plain kind that adds nothing. Owned by the School.
#pragma once

#include "kt01/objects/sessions/session.h"

namespace kt {

class MeetingSession : public Session {
public:
    QString className() const override { return QStringLiteral("MeetingSession"); }
    // The meeting's participants; empty without meeting.
    std::vector<Professor*> professors() const override;

protected:
    // The base set with the participants as teachers; no lecture.
    std::shared_ptr<SessionResources> buildResources(int depth, QSet<QString> visited) const override;
};

class StandBySession : public Session {
public:
    QString className() const override { return QStringLiteral("StandBySession"); }
};

}  // namespace kt
