/*
 * Forwards a profile's questions to the teacher or group lecture each adapter wraps. Grid and
 * session list are passed straight through; only a teacher's session count needs work of its own.
 */
#include "kt01/objects/profiles/profile_owner.h"

#include <QSet>

#include "kt01/objects/group_lecture.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/sessions/session.h"

namespace kt {

TimeCollection* ProfessorProfileOwner::getTimeCollection() const
{
    return m_professor.getTimeCollection();
}

std::vector<Session*> ProfessorProfileOwner::getSessions() const
{
    return m_professor.getSessions();
}

// Sessions are collected by id over both lecture lists, so one found in both counts once: ids 1, 2
// and 2, 3 give 3. Null sessions are skipped.
int ProfessorProfileOwner::getNumSessions() const
{
    QSet<QString> seen;
    auto count = [&](const std::vector<GroupLecture*>& lectures) {
        for (const GroupLecture* lecture : lectures) {
            for (const Session* session : lecture->sessions()) {
                if (session)
                    seen.insert(idText(*session));
            }
        }
    };
    count(m_professor.lectures());
    count(m_professor.groupLectures());
    return static_cast<int>(seen.size());
}

TimeCollection* LectureProfileOwner::getTimeCollection() const
{
    return m_lecture.getTimeCollection();
}

std::vector<Session*> LectureProfileOwner::getSessions() const
{
    return m_lecture.sessions();
}

int LectureProfileOwner::getNumSessions() const
{
    return static_cast<int>(m_lecture.sessionIDs().size());
}

}  // namespace kt
