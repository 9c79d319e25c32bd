#include "kt01/export/timetable_item.h"

#include <QSet>

#include "kt01/interfaces/panel_schedulable.h"
#include "kt01/objects/meeting.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/room.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/objects/student_group.h"

namespace kt {

namespace {

template <typename Kind>
School* schoolOf(const KTObject& item)
{
    const auto* object = dynamic_cast<const Kind*>(&item);
    return object ? object->getSchool() : nullptr;
}

}  // namespace

std::vector<Session*> itemSessions(const KTObject& item)
{
    if (const auto* schedulable = dynamic_cast<const PanelSchedulable*>(&item))
        return schedulable->getSessions();
    if (const auto* room = dynamic_cast<const Room*>(&item))
        return room->getSessions();
    return {};
}

School* itemSchool(const KTObject& item)
{
    for (auto* read : {&schoolOf<Professor>, &schoolOf<StudentGroup>, &schoolOf<Room>, &schoolOf<Meeting>}) {
        if (School* school = read(item))
            return school;
    }
    return nullptr;
}

TimeCollection* itemTimeCollection(const KTObject& item)
{
    if (TimeCollection* own = item.getTimeCollection())
        return own;
    const School* school = itemSchool(item);
    return school ? school->getTimeCollection() : nullptr;
}

ItemSessions::ItemSessions(const School* school)
    : m_school(school)
    , m_teachers(std::make_unique<TeacherLectureIndex>())
{
}

ItemSessions::~ItemSessions() = default;

const std::vector<Session*>& ItemSessions::of(const KTObject& item) const
{
    if (const auto found = m_lists.find(&item); found != m_lists.end())
        return found->second;
    const bool ours = m_school && itemSchool(item) == m_school;
    if (const auto* room = dynamic_cast<const Room*>(&item); ours && room) {
        indexResources();
        // A room's lessons, then its meetings' sessions, each once.
        std::vector<Session*> sessions = m_roomUsers[&item];
        QSet<qint64> listed;
        for (const Session* session : sessions)
            listed.insert(session->id);
        for (const Meeting* meeting : room->getMeetings()) {
            for (Session* session : meeting->getSessions()) {
                if (session && !listed.contains(session->id)) {
                    listed.insert(session->id);
                    sessions.push_back(session);
                }
            }
        }
        return m_lists[&item] = std::move(sessions);
    }
    if (const auto* teacher = dynamic_cast<const Professor*>(&item); ours && teacher)
        return m_lists[&item] = m_teachers->sessionsOf(*teacher);
    return m_lists[&item] = itemSessions(item);
}

const std::vector<Session*>& ItemSessions::usersOf(const KTObject& item) const
{
    const School* school = itemSchool(item);
    if (school && school == m_school) {
        indexResources();
        return m_users[&item];
    }
    // An item of another school: its school is searched for it alone.
    const auto found = m_foreignUsers.find(&item);
    if (found != m_foreignUsers.end())
        return found->second;
    std::vector<Session*>& users = m_foreignUsers[&item];
    for (Session* session : school ? school->sessions() : std::vector<Session*>()) {
        const std::shared_ptr<SessionResources> resources = session ? session->getResources() : nullptr;
        if (resources
            && (resources->hasProfessor(dynamic_cast<const Professor*>(&item))
                || resources->hasGroup(dynamic_cast<const StudentGroup*>(&item))
                || resources->hasRoom(dynamic_cast<const Room*>(&item))))
            users.push_back(session);
    }
    return users;
}

void ItemSessions::indexResources() const
{
    if (m_resourcesIndexed || !m_school)
        return;
    m_resourcesIndexed = true;
    for (Session* session : m_school->sessions()) {
        // A fresh set: a session's cached one is not marked stale by every change of its room.
        const std::shared_ptr<SessionResources> resources = session ? session->generateResources() : nullptr;
        if (!resources)
            continue;
        // A set lists an object once, so a session joins each list once.
        for (const KTObject* user : resources->getProfessors())
            m_users[user].push_back(session);
        for (const KTObject* user : resources->getGroups())
            m_users[user].push_back(session);
        for (const KTObject* room : resources->getRooms()) {
            m_users[room].push_back(session);
            // A child of a shared lesson is taught through the shared lesson, which names the
            // rooms of all its lectures.
            if (!session->getMultiSession())
                m_roomUsers[room].push_back(session);
        }
    }
}

}  // namespace kt
