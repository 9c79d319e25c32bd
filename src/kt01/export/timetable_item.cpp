/*
 * Answers which sessions an item's week holds, either straight from the item through the free
 * functions or through ItemSessions, which works results out on demand and keeps them in maps
 * keyed by address. For a room or teacher of its own school, of() builds the list from an index
 * made in one pass. The room index, usersOf() and the texts all rest on the resource sets that
 * resourcesOf() keeps. The const readers fill these maps without a lock, so calls from several
 * threads must not overlap. Calling prepare() first is optional and moves the slow passes to where
 * the event loop gets its turns.
 */
#include "kt01/export/timetable_item.h"

#include <QSet>

#include "kt01/export/extractors/session_extractor.h"
#include "kt01/interfaces/panel_schedulable.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/meeting.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/room.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/objects/student_group.h"
#include "kt01/utils/event_loop_yield.h"

namespace kt {

namespace {

template <typename Kind>
School* schoolOf(const KTObject& item)
{
    // Null both for an item of another kind and for one without a school, so the caller can try
    // one kind after another.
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
{
}

ItemSessions::~ItemSessions() = default;

// The reference stays valid while other items are asked about, because the map does not move its
// entries. Later calls for the same item return the stored list even if the school has changed
// since.
const std::vector<Session*>& ItemSessions::of(const KTObject& item) const
{
    if (const auto found = m_lists.find(&item); found != m_lists.end())
        return found->second;
    // The indexes cover m_school alone, so a room or teacher from elsewhere, or an index built
    // without a school, falls through to the item's own list below.
    const bool ours = m_school && itemSchool(item) == m_school;
    if (const auto* room = dynamic_cast<const Room*>(&item); ours && room) {
        indexResources();
        // A room's lessons, then its meetings' sessions, each once.
        std::vector<Session*> sessions = m_roomUsers[&item];
        // Seeded with the lessons, so a meeting session the room index already found is not added
        // a second time.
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
        return m_lists[&item] = teacherSessions(*teacher);
    return m_lists[&item] = itemSessions(item);
}

QCoro::Task<> ItemSessions::prepare(CancellationToken token)
{
    // Once the resources are indexed there is nothing left to spread out. Without a school the
    // index calls below must not be reached, since indexLectures() dereferences it.
    if (!m_school || m_resourcesIndexed)
        co_return;
    PeriodicYield yield;
    // Each call stores its set in m_resources, so the indexResources() call after the loop finds
    // the sets ready and only has to sort sessions into lists.
    for (const Session* session : m_school->sessions()) {
        if (session)
            resourcesOf(*session);
        if (yield.due()) {
            token.throwIfCancelled();
            QCoro::Task<> turn = yield();
            co_await std::move(turn);
        }
    }
    token.throwIfCancelled();
    indexResources();
    indexLectures();
}

const SessionResources& ItemSessions::resourcesOf(const Session& session) const
{
    std::shared_ptr<SessionResources>& resources = m_resources[&session];
    if (!resources) {
        // A fresh set: a session's cached one is not marked stale by every change of its room.
        resources = session.generateResources();
        // A session that yields no set gets an empty one, so callers can use the reference
        // unchecked and the session is not worked out again.
        if (!resources)
            resources = std::make_shared<SessionResources>();
    }
    return *resources;
}

const LessonTexts& ItemSessions::textsOf(const Session& session) const
{
    const auto found = m_texts.find(&session);
    if (found != m_texts.end())
        return found->second;
    return m_texts.emplace(&session, LessonTexts::of(session, resourcesOf(session))).first->second;
}

const ColorData& ItemSessions::colorsOf(const Session& session) const
{
    const auto found = m_colors.find(&session);
    if (found != m_colors.end())
        return found->second;
    return m_colors.emplace(&session, SessionExtractor().extractColors(session)).first->second;
}

// Needs m_school to be set: teacherSessions() is reached only for a teacher of that school, and
// prepare() returns early without one.
void ItemSessions::indexLectures() const
{
    if (m_lectures)
        return;
    m_lectures.emplace();
    m_lectures->byTeacher = Professor::groupLecturesByTeacher(*m_school);
    for (GroupLecture* lecture : m_school->getGroupLectures())
        m_lectures->byId.insert(idText(*lecture), lecture);
}

// What teacher.getSessions() gives, in its order, from one pass over the school's group lectures
// for all teachers: the sessions of the lectures on the teacher's own list that still hold it,
// those of its meetings, then those of the other lectures naming it, each once. (The teacher
// itself would look up each lecture on its list in every group of the school.)
std::vector<Session*> ItemSessions::teacherSessions(const Professor& teacher) const
{
    indexLectures();
    std::vector<Session*> sessions;
    QSet<qint64> listed;
    const auto add = [&](const std::vector<Session*>& more) {
        for (Session* session : more) {
            if (session && !listed.contains(session->id)) {
                listed.insert(session->id);
                sessions.push_back(session);
            }
        }
    };
    for (const QString& lectureId : teacher.lectureIDs()) {
        // An id that no lecture of the school carries gives null and is skipped, as is a listed
        // lecture that no longer names the teacher.
        const GroupLecture* lecture = m_lectures->byId.value(lectureId);
        if (lecture && lecture->hasProfessor(&teacher))
            add(lecture->getSessions());
    }
    for (const Meeting* meeting : teacher.meetings())
        add(meeting->getSessions());
    // This index also holds the lectures already added from the teacher's own list; their sessions
    // are dropped by id. With A and B on the list and A, B and C naming the teacher, only C's
    // sessions are appended here.
    for (const GroupLecture* lecture : m_lectures->byTeacher.value(idText(teacher)))
        add(lecture->getSessions());
    return sessions;
}

const std::vector<Session*>& ItemSessions::usersOf(const KTObject& item) const
{
    const School* school = itemSchool(item);
    if (school && school == m_school) {
        indexResources();
        // An item that no session names gets an empty list here, so the reference is valid in that
        // case too.
        return m_users[&item];
    }
    // An item of another school: its school is searched for it alone.
    const auto found = m_foreignUsers.find(&item);
    if (found != m_foreignUsers.end())
        return found->second;
    // The entry is made before the search, so an item without a school or without users is
    // remembered as empty and not searched for again.
    std::vector<Session*>& users = m_foreignUsers[&item];
    for (Session* session : school ? school->sessions() : std::vector<Session*>()) {
        const std::shared_ptr<SessionResources> resources = session ? session->getResources() : nullptr;
        // The casts give a pointer only for the kind the item has; the resource set is then asked
        // by that kind.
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
    // One walk in the school's order fills both maps, which gives each list that same order
    // without sorting.
    for (Session* session : m_school->sessions()) {
        if (!session)
            continue;
        const SessionResources& resources = resourcesOf(*session);
        // A set lists an object once, so a session joins each list once.
        for (const KTObject* user : resources.getProfessors())
            m_users[user].push_back(session);
        for (const KTObject* user : resources.getGroups())
            m_users[user].push_back(session);
        for (const KTObject* room : resources.getRooms()) {
            m_users[room].push_back(session);
            // A child of a shared lesson is taught through the shared lesson, which names the
            // rooms of all its lectures.
            if (!session->getMultiSession())
                m_roomUsers[room].push_back(session);
        }
    }
}

}  // namespace kt
