// State, sources, the entity's sessions and the virtual sessions of the fix-sessions model.
#include "kt01/fix_sessions/fix_sessions_model.h"

#include <algorithm>
#include <set>

#include "generated/messages.h"
#include "kt01/environment/data_environment.h"
#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/interfaces/panel_schedulable.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/group_multi_lecture.h"
#include "kt01/objects/meeting.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/room.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/lecture_session.h"
#include "kt01/objects/sessions/meeting_session.h"
#include "kt01/objects/student_group.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/time/time_collection.h"
#include "kt01/utils/console.h"

namespace kt {

namespace {

// Also keeps the virtual ids apart: generateVirtualSessions numbers them from 100 within a block
// of 1000 per lecture, so 100 sessions use 100 to 199.
constexpr int kMaxVirtualSessions = 100;

// A vector of derived pointers does not convert to a vector of KTObject pointers, so the pointers
// are converted one by one. Null entries are passed on.
template <typename T>
void appendAll(std::vector<KTObject*>& into, const std::vector<T*>& objects)
{
    for (T* object : objects)
        into.push_back(object);
}

}  // namespace

FixSessionsModel::FixSessionsModel(DataEnvironment& dataEnvironment, KTObject& schedulable)
    : m_dataEnvironment(dataEnvironment)
    , m_schedulable(&schedulable)
    , m_kind(kindOf(schedulable))
    , m_maps(VirtualSessionMaps::forDocument(dataEnvironment))
{
    // The kind and the maps are set by now, and loadData needs both. The maps are fetched by
    // document, not created here, so they can hold entries for other entities, which getSourceKey
    // tells apart.
    watchEntity();
    loadData();
}

FixSessionsModel::~FixSessionsModel() = default;

School& FixSessionsModel::school() const
{
    return m_dataEnvironment.school();
}

// The kind is settled once, in the constructor, and the static_casts of m_schedulable throughout
// the model rely on it. The first matching type wins, so a type derived from two of these would
// take the earlier one.
FixSessionsModel::EntityKind FixSessionsModel::kindOf(const KTObject& entity)
{
    if (dynamic_cast<const Professor*>(&entity))
        return EntityKind::professor;
    if (dynamic_cast<const StudentGroup*>(&entity))
        return EntityKind::studentGroup;
    if (dynamic_cast<const Room*>(&entity))
        return EntityKind::room;
    if (dynamic_cast<const Meeting*>(&entity))
        return EntityKind::meeting;
    if (dynamic_cast<const GroupLecture*>(&entity))
        return EntityKind::groupLecture;
    return EntityKind::other;
}

// Real and virtual sessions share the same lists and are told apart by the sign of the id, so
// whatever creates a virtual session must give it a negative one.
bool FixSessionsModel::isVirtual(const Session& session)
{
    return session.id < 0;
}

// Searches the placed sessions only. A selected id that is not on the grid gives null, which
// refreshSessions uses as the sign to drop the selection.
Session* FixSessionsModel::selectedSession() const
{
    if (!m_selectedSessionId)
        return nullptr;
    for (Session* session : m_placedSessions) {
        if (session->id == *m_selectedSessionId)
            return session;
    }
    return nullptr;
}

// Stores the pointer without a refresh or a notification. If the session is virtual,
// refreshSessions later moves the pointer on to the object that replaces it.
void FixSessionsModel::setDraggingSession(Session* session)
{
    m_draggingSession = session;
}

void FixSessionsModel::setWishSession(Session* session)
{
    m_wishSession = session;
}

void FixSessionsModel::notifyChanged()
{
    if (m_changed)
        m_changed();
}

// ---- Loading and reactions ----

void FixSessionsModel::loadData()
{
    // Pointers into the old lists are dropped before anything is recomputed. With no wish session
    // and no placed sessions, getTimeCollection below has no session in focus and chooses the grid
    // from the entity, the source or the school.
    m_draggingSession = nullptr;
    m_wishSession = nullptr;
    m_placedSessions.clear();
    m_unplacedSessions.clear();
    // Must come before the refresh, because the number of virtual sessions can depend on the days
    // of m_timeCollection.
    watchTimeCollection(getTimeCollection());
    m_sources = getSources();
    if (m_sources.empty())
        m_selectedSource = nullptr;
    else if (!m_selectedSource || std::find(m_sources.begin(), m_sources.end(), m_selectedSource) == m_sources.end())
        m_selectedSource = m_sources.front();
    refreshSessions();
    if (m_kind == EntityKind::groupLecture) {
        Console::print(QStringLiteral("[FixSessions-GL] schedulable=%1 tc=%2 sources=%3 selectedSource=%4 "
                                      "allSessions=%5 placed=%6 unplaced=%7")
                           .arg(m_schedulable->className(), m_timeCollection ? u"true" : u"false")
                           .arg(m_sources.size())
                           .arg(m_selectedSource ? m_selectedSource->className() : QStringLiteral("null"))
                           .arg(m_allSessions.size())
                           .arg(m_placedSessions.size())
                           .arg(m_unplacedSessions.size()));
    }
    notifyChanged();
}

void FixSessionsModel::watchTimeCollection(TimeCollection* collection)
{
    // The old subscription ends first, so that a change of the former grid no longer reaches this
    // model. The collection may be null, and then nothing is watched.
    m_timeSubscription.reset();
    m_timeCollection = collection;
    if (collection)
        m_timeSubscription = collection->subscribe([this] { onTimeStructureChanged(); });
}

void FixSessionsModel::watchEntity()
{
    // Any change of the entity leads to a full reload, including its sources and its grid. The
    // lambda uses this model, so the subscription must not outlive it.
    m_entitySubscription = m_schedulable->subscribe([this] {
        Console::print(QStringLiteral("FixSessionsPanel: Schedulable changed, refreshing data..."));
        loadData();
    });
}

void FixSessionsModel::onTimeStructureChanged()
{
    // Recorded places are day and hour numbers of the grid as it was, and may mean another cell or
    // none after the change, so all of them are dropped. The sources do not depend on the grid and
    // are not read again.
    m_maps->clear();
    refreshSessions();
    notifyChanged();
}

void FixSessionsModel::selectSource(KTObject* source)
{
    // The placed sessions belong to the entity as a whole, while the unplaced ones belong to this
    // source, so the lists are rebuilt. Null is accepted and leaves the unplaced list empty.
    m_selectedSource = source;
    refreshSessions();
    notifyChanged();
}

// A schedule change invalidates all recorded places and statuses. A session change brings just the
// recorded status into line, if it carries a new value. In every case the whole model is loaded
// again at the end.
void FixSessionsModel::onDataChanged(const DataChange& change)
{
    if (change.entityType() == change_entity::schedule) {
        m_maps->clear();
    } else if (change.entityType() == change_entity::session && change.newValue()) {
        try {
            const Json& value = *change.newValue();
            // Accepts a whole number or a string that is one as a whole: 42 and "42" both give 42,
            // while "4x", a fraction or a missing key gives no value.
            const auto number = [&](const char* key) -> std::optional<qint64> {
                if (!value.is_object() || !value.contains(key))
                    return std::nullopt;
                const Json& item = value[key];
                if (item.is_number_integer())
                    return item.get<qint64>();
                if (item.is_string()) {
                    bool ok = false;
                    const qint64 parsed = QString::fromStdString(item.get<std::string>()).toLongLong(&ok);
                    return ok ? std::optional(parsed) : std::nullopt;
                }
                return std::nullopt;
            };
            const auto id = number("id");
            const auto status = number("status");
            // Both values are needed. A change that lacks either one leaves the recorded statuses
            // alone.
            if (id && status) {
                m_maps->syncStatus(*id, static_cast<int>(*status));
                // The bare subscript makes sure that an entry for the selected source exists,
                // without recording a status in it.
                if (*status == 0 && m_selectedSource)
                    m_maps->statuses[getSourceKey(*m_selectedSource)];
            }
        } catch (const std::exception& error) {
            // A value that cannot be read costs the status sync but not the reload below.
            Console::print(QStringLiteral("Error syncing static status map: ") + errorText(error));
        }
    }
    loadData();
}

// ---- Sources ----

std::vector<KTObject*> FixSessionsModel::getSources() const
{
    // Collects the sources in three steps: gather them by kind, remove nulls and duplicates, then
    // sort by display name. The result is empty for an entity of an unknown kind.
    std::vector<KTObject*> found;
    switch (m_kind) {
    case EntityKind::professor:
        found = static_cast<Professor*>(m_schedulable)->getAssignments();
        break;
    // A lecture or a meeting is planned by itself, so it is its own single source.
    case EntityKind::groupLecture:
    case EntityKind::meeting:
        found.push_back(m_schedulable);
        break;
    case EntityKind::studentGroup:
        found = sourcesOfGroup();
        break;
    case EntityKind::room:
        found = sourcesOfRoom();
        break;
    case EntityKind::other:
        Console::print(QStringLiteral("[DEBUG 21.12] Unknown entity type: ") + m_schedulable->className());
        break;
    }
    std::vector<KTObject*> unique;
    for (KTObject* source : found) {
        // Compares the objects with their own equality, not the pointers, and keeps the first of
        // several equal ones.
        if (source && std::none_of(unique.begin(), unique.end(), [&](KTObject* kept) { return *kept == *source; }))
            unique.push_back(source);
    }
    // Names are worked out and lowercased once per source instead of in each comparison.
    // Lowercasing puts "art" before "Biology", where a plain comparison would put the capital
    // first.
    std::vector<std::pair<QString, KTObject*>> keyed;
    for (KTObject* source : unique)
        keyed.emplace_back(sourceSortName(*source).toLower(), source);
    // A stable sort keeps sources with the same name in the order they were gathered.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        return QStringView(a.first).compare(QStringView(b.first), Qt::CaseSensitive) < 0;
    });
    unique.clear();
    for (const auto& [name, source] : keyed)
        unique.push_back(source);
    return unique;
}

std::vector<KTObject*> FixSessionsModel::sourcesOfGroup() const
{
    std::vector<KTObject*> found;
    // If reading the lectures fails, the group shows the sources found up to then, possibly none,
    // and the panel still opens.
    try {
        for (GroupLecture* lecture : static_cast<StudentGroup*>(m_schedulable)->getLectures()) {
            if (lecture && lecture->shouldShowAllPanels())
                found.push_back(lecture);
        }
    } catch (const std::exception& error) {
        Console::print(QStringLiteral("[DEBUG 21.12] Error getting lectures: ") + errorText(error));
    }
    return found;
}

std::vector<KTObject*> FixSessionsModel::sourcesOfRoom() const
{
    std::vector<KTObject*> found;
    const auto* room = static_cast<Room*>(m_schedulable);
    // Lectures and meetings are read in separate blocks, so a failure in the first still leaves
    // the room its meetings.
    try {
        found = room->getLectures();
    } catch (const std::exception& error) {
        Console::print(QStringLiteral("[DEBUG 21.2.7.3] Error getting room lectures: ") + errorText(error));
    }
    try {
        appendAll(found, room->getMeetings());
    } catch (const std::exception& error) {
        Console::print(QStringLiteral("[DEBUG] Error getting room meetings: ") + errorText(error));
    }
    return found;
}

KTObject* FixSessionsModel::courseLectureOf(const KTObject& source)
{
    if (const auto* lecture = dynamic_cast<const GroupLecture*>(&source))
        return lecture->courseLecture();
    return nullptr;
}

// Break and lunch are recognised by the id of the course lecture, if the source has one, and sort
// under their translated names. A source without a name sorts by its text form, so the key does
// not stay empty for lack of a name.
QString FixSessionsModel::sourceSortName(const KTObject& source) const
{
    const KTObject* course = courseLectureOf(source);
    const qint64 id = course ? course->id : source.id;
    const auto strings = appStrings();
    if (id == CourseLecture::kBreakId)
        return strings->sessionBreak();
    if (id == CourseLecture::kLunchId)
        return strings->sessionLunch();
    const QString name = source.getName();
    return name.isEmpty() ? source.toString() : name;
}

// Joins class name, source id and entity id. A source of class "GroupLecture" with id 12, seen
// from entity 5, gives "GroupLecture_12_CTX:5". The entity id keeps the places recorded for one
// entity's view apart from those of another view of the same lecture.
QString FixSessionsModel::getSourceKey(const KTObject& source) const
{
    return source.className() + QLatin1Char('_') + QString::number(source.id) + QStringLiteral("_CTX:")
        + QString::number(m_schedulable->id);
}

// ---- Sessions ----

std::vector<Session*> FixSessionsModel::_getAllSessionsForEntity()
{
    // Emptied on every run, since addMultiLectureSessions fills it again and lectureOfSession
    // would otherwise find lectures that no longer apply.
    m_multiLectureOfSession.clear();
    try {
        if (m_kind == EntityKind::groupLecture) {
            auto* lecture = static_cast<GroupLecture*>(m_schedulable);
            std::vector<Session*> own;
            for (Session* session : lecture->getSessions()) {
                // A lecture can list sessions that belong to another parent. Those are left out,
                // while a session without a parent counts as its own.
                const KTObject* parent = session ? session->getParentLecture() : nullptr;
                if (session && (!parent || parent->id == lecture->id))
                    own.push_back(session);
            }
            return own;
        }
        // The map removes duplicates by id and the separate list remembers the order of first
        // appearance, which the map would lose by sorting on the id.
        std::map<qint64, Session*> byId;
        std::vector<qint64> order;
        const auto add = [&](Session* session) {
            if (session && byId.emplace(session->id, session).second)
                order.push_back(session->id);
        };
        if (const auto* schedulable = dynamic_cast<const PanelSchedulable*>(m_schedulable)) {
            try {
                for (Session* session : schedulable->getSessions())
                    add(session);
            } catch (const std::exception& error) {
                // A room goes on to the multi-lecture scan even when its own list fails. For other
                // kinds the error reaches the outer handler and the result is empty.
                if (m_kind != EntityKind::room)
                    throw;
                Console::print(QStringLiteral("Error getting sessions for room: ") + errorText(error));
            }
        }
        if (m_kind == EntityKind::professor || m_kind == EntityKind::room)
            addMultiLectureSessions(byId, order);
        std::vector<Session*> result;
        for (qint64 id : order)
            result.push_back(byId.at(id));
        return result;
    } catch (const std::exception& error) {
        Console::print(QStringLiteral("Error getting sessions for entity: ") + errorText(error));
        return {};
    }
}

// Finds sessions that a teacher or room has through an option of a multi-lecture. It goes through
// all group lectures of the school, so its cost grows with the school and is paid on each refresh.
void FixSessionsModel::addMultiLectureSessions(std::map<qint64, Session*>& byId, std::vector<qint64>& order)
{
    const bool isProfessor = m_kind == EntityKind::professor;
    const QString entityId = QString::number(m_schedulable->id);
    try {
        for (GroupLecture* groupLecture : school().getGroupLectures()) {
            auto* multi = dynamic_cast<GroupMultiLecture*>(groupLecture);
            if (!multi)
                continue;
            bool matches = false;
            // One matching option is enough, and then all sessions of the multi-lecture are taken.
            for (GroupSubLecture* sub : multi->subLectures()) {
                matches = isProfessor ? sub->hasProfessor(entityId) : sub->hasRoom(*static_cast<Room*>(m_schedulable));
                if (matches)
                    break;
            }
            if (!matches)
                continue;
            Console::print(QStringLiteral("[DEBUG FixSessionsPanel] %1 %2 matches GroupMultiLecture %3 via sublecture")
                               .arg(isProfessor ? u"Professor" : u"Room")
                               .arg(m_schedulable->id)
                               .arg(multi->id));
            for (Session* session : multi->getSessions()) {
                if (!session)
                    continue;
                if (byId.emplace(session->id, session).second)
                    order.push_back(session->id);
                // Recorded even for a session that was already listed, so that lectureOfSession
                // can name the multi-lecture when the session has no lecture of its own.
                m_multiLectureOfSession[session->id] = multi;
            }
        }
    } catch (const std::exception& error) {
        Console::print(QStringLiteral("[DEBUG FixSessionsPanel] Error scanning MultiLectures: ") + errorText(error));
    }
}

std::vector<Session*> FixSessionsModel::sessionsOfSourceItself(KTObject& source) const
{
    // An option's sessions are held by the multi-lecture around it. An option without a parent has
    // none.
    if (auto* sub = dynamic_cast<GroupSubLecture*>(&source)) {
        Console::print(QStringLiteral("[DEBUG FixSessionsPanel] GroupSubLecture detected, getting sessions from "
                                      "parent GroupMultiLecture"));
        GroupMultiLecture* parent = sub->getLecture();
        return parent ? parent->getSessions() : std::vector<Session*>{};
    }
    if (const auto* schedulable = dynamic_cast<const PanelSchedulable*>(&source))
        return schedulable->getSessions();
    return {};
}

// Returns the source's real sessions followed by virtual ones for those still missing. Each call
// that has sessions missing creates new virtual objects, with the same ids as before. With
// pureVirtualOnly the source is not asked for its sessions, but the search below still returns
// real ones from m_allSessions.
std::vector<Session*> FixSessionsModel::_getSessionsForSource(KTObject& source, bool pureVirtualOnly)
{
    std::vector<Session*> sessions;
    if (!pureVirtualOnly) {
        try {
            for (Session* session : sessionsOfSourceItself(source)) {
                if (session)
                    sessions.push_back(session);
            }
        } catch (const std::exception& error) {
            Console::print(QStringLiteral("Error getting sessions for source: ") + errorText(error));
            sessions.clear();
        }
    }
    // Used when the source was not asked, failed or had nothing. It picks the entity's sessions
    // whose lecture is this source, by object or by id, so m_allSessions must be up to date.
    if (sessions.empty()) {
        std::set<qint64> listed;
        for (Session* session : m_allSessions) {
            if (isVirtual(*session) || listed.contains(session->id))
                continue;
            const KTObject* lecture = session->getResources()->getLecture();
            if (lecture && (lecture == &source || lecture->id == source.id)) {
                sessions.push_back(session);
                listed.insert(session->id);
            }
        }
    }
    // Must come last, because the number of virtual sessions depends on how many real ones were
    // found.
    if (dynamic_cast<GroupLecture*>(&source)) {
        for (Session* created : generateVirtualSessions(source, sessions))
            sessions.push_back(created);
    }
    return sessions;
}

void FixSessionsModel::refreshSessions()
{
    // The group caches its sessions, and a refresh after an edit has to read them anew.
    if (m_kind == EntityKind::studentGroup)
        static_cast<StudentGroup*>(m_schedulable)->invalidateSessionCache();
    // The previous generation of virtual sessions stays alive until the next refresh: the
    // widgets built from it are replaced only after this refresh.
    m_virtualPrevious = std::move(m_virtualCurrent);
    m_virtualCurrent.clear();
    // Virtual ids are negative; 0 stands for "not a virtual session".
    const qint64 draggingVirtualId = m_draggingSession && isVirtual(*m_draggingSession) ? m_draggingSession->id : 0;
    const qint64 wishVirtualId = m_wishSession && isVirtual(*m_wishSession) ? m_wishSession->id : 0;

    // Has to be set before any call to _getSessionsForSource, which searches this list and counts
    // from it.
    m_allSessions = _getAllSessionsForEntity();
    std::map<qint64, Session*> byId;
    std::vector<qint64> order;
    // A later session with the same id replaces the object but keeps its place in the order.
    const auto put = [&](Session* session) {
        if (!byId.contains(session->id))
            order.push_back(session->id);
        byId[session->id] = session;
    };
    for (Session* session : m_allSessions)
        put(session);
    // Puts the recorded places back onto the sessions, which matters most for the virtual ones,
    // just created without a place. Keys that fit none of this entity's sources are passed over.
    for (const auto& [key, locations] : m_maps->locations) {
        // Captured by name: clang 14, which builds the fuzz targets, cannot capture a binding.
        const auto source = std::find_if(m_sources.begin(), m_sources.end(),
            [this, &key = key](KTObject* candidate) { return getSourceKey(*candidate) == key; });
        if (source == m_sources.end())
            continue;
        for (Session* session : _getSessionsForSource(**source, true)) {
            const auto location = locations.find(session->id);
            if (location == locations.end())
                continue;
            // The fields are written directly and the listeners are told once afterwards, when
            // day, hour and status agree.
            session->day = location->second.first;
            session->hour = location->second.second;
            if (const auto status = m_maps->statusOf(key, session->id))
                session->status = sessionStatusFromIndex(*status);
            session->notifyListeners();
            put(session);
        }
    }
    m_placedSessions.clear();
    for (qint64 id : order) {
        if (byId.at(id)->isScheduled())
            m_placedSessions.push_back(byId.at(id));
    }
    // The last drop stays marked while it stays on the grid, so the user keeps seeing which
    // session was just put there even after the document reports the change back.
    if (!selectedSession())
        m_selectedSessionId.reset();
    m_unplacedSessions.clear();
    if (m_selectedSource) {
        for (Session* session : _getSessionsForSource(*m_selectedSource)) {
            const auto placed = byId.find(session->id);
            // The session at hand can be a fresh virtual object without a place while another
            // object with the same id is on the grid. Checking by id keeps it from showing in both
            // lists.
            const bool placedInMap = placed != byId.end() && placed->second->isScheduled();
            const bool isLastDrop = m_selectedSessionId && *m_selectedSessionId == session->id;
            if (!session->isScheduled() && !placedInMap && !isLastDrop)
                m_unplacedSessions.push_back(session);
        }
    }
    // Virtual sessions of the previous generation are replaced by this one's.
    if (draggingVirtualId < 0)
        m_draggingSession = findShownSession(draggingVirtualId);
    if (wishVirtualId < 0)
        m_wishSession = findShownSession(wishVirtualId);
    for (Session* session : m_allSessions) {
        if (!isBreakSession(*session))
            continue;
        const bool included =
            std::find(m_placedSessions.begin(), m_placedSessions.end(), session) != m_placedSessions.end();
        Console::print(QStringLiteral("INFO: BREAK session ID=%1: day=%2, hour=%3, status=%4, included=%5")
                           .arg(session->id)
                           .arg(session->day)
                           .arg(session->hour)
                           .arg(toString(session->status), included ? u"true" : u"false"));
    }
}

// Looks through the placed and unplaced sessions, then at the dragged one. A dragged session that
// is in neither list is therefore still found, and isStillPresent relies on this for virtual
// sessions.
Session* FixSessionsModel::findShownSession(qint64 sessionId) const
{
    for (const auto* list : {&m_placedSessions, &m_unplacedSessions}) {
        for (Session* session : *list) {
            if (session->id == sessionId)
                return session;
        }
    }
    if (m_draggingSession && m_draggingSession->id == sessionId)
        return m_draggingSession;
    return nullptr;
}

// Unlike findShownSession, ignores unplaced and dragged sessions, so a result means that the
// session is on the grid.
Session* FixSessionsModel::findPlaced(qint64 sessionId) const
{
    const auto found = std::find_if(m_placedSessions.begin(), m_placedSessions.end(),
        [&](const Session* session) { return session->id == sessionId; });
    return found == m_placedSessions.end() ? nullptr : *found;
}

std::vector<Session*> FixSessionsModel::entitySessions() const
{
    // Locked sessions are left out here, which is what keeps the bulk actions away from them. Null
    // entries go as well.
    const auto keep = [](Session* session) { return session && session->getStatus() != SessionStatus::locked; };
    std::vector<Session*> result;
    if (const auto* schedulable = dynamic_cast<const PanelSchedulable*>(m_schedulable)) {
        try {
            for (Session* session : schedulable->getSessions()) {
                if (keep(session))
                    result.push_back(session);
            }
            // An empty list is a valid answer and does not lead to the search through the
            // lectures. Only a KTException does, and other exceptions pass on to the caller.
            return result;
        } catch (const KTException& error) {
            Console::print(QStringLiteral("Error listing the sessions of the entity, reaching them through its "
                                          "lectures: ")
                + errorText(error));
            // Sessions gathered before the error would otherwise appear twice, since the set below
            // knows nothing of them.
            result.clear();
        }
    }
    // An entity that cannot list its sessions still reaches them through its lectures.
    std::set<QString> seen;
    for (KTObject* lecture : lecturesOfEntity()) {
        const auto* schedulable = dynamic_cast<const PanelSchedulable*>(lecture);
        if (!schedulable)
            continue;
        for (Session* session : schedulable->getSessions()) {
            // Two lectures may share a session, so the id decides whether it is taken again.
            if (keep(session) && seen.insert(QString::number(session->id)).second)
                result.push_back(session);
        }
    }
    return result;
}

std::vector<KTObject*> FixSessionsModel::lecturesOfEntity() const
{
    std::vector<KTObject*> lectures;
    switch (m_kind) {
    case EntityKind::studentGroup:
        appendAll(lectures, static_cast<StudentGroup*>(m_schedulable)->getLectures());
        break;
    case EntityKind::room:
        lectures = static_cast<Room*>(m_schedulable)->getLectures();
        break;
    case EntityKind::professor:
        for (KTObject* assignment : static_cast<Professor*>(m_schedulable)->getAssignments()) {
            // A teacher's assignments can include things other than lectures, and those are
            // skipped.
            if (dynamic_cast<GroupLecture*>(assignment))
                lectures.push_back(assignment);
        }
        break;
    case EntityKind::groupLecture:
        lectures.push_back(m_schedulable);
        break;
    case EntityKind::meeting:
    case EntityKind::other:
        break;
    }
    return lectures;
}

// Applies the same three conditions as the unplaced list in refreshSessions, so the number agrees
// with what the panel would list for this source. It is not a pure query: asking for the sessions
// may create virtual ones, which stay in the current generation.
int FixSessionsModel::unplacedCountFor(KTObject& source)
{
    int count = 0;
    for (Session* session : _getSessionsForSource(source)) {
        const bool isLastDrop = m_selectedSessionId && *m_selectedSessionId == session->id;
        if (!session->isScheduled() && !isLastDrop && !findPlaced(session->id))
            ++count;
    }
    return count;
}

// ---- Time collection ----

TimeCollection* FixSessionsModel::timeCollectionOf(const Session& session) const
{
    if (TimeCollection* own = session.getTimeCollection())
        return own;
    // Once there is a parent lecture its answer is final, even if it is null. The session's own
    // lecture is asked only when there is no parent.
    if (const KTObject* parent = session.getParentLecture())
        return parent->getTimeCollection();
    if (const auto* lectureSession = dynamic_cast<const LectureSession*>(&session)) {
        if (const KTObject* lecture = lectureSession->getLecture())
            return lecture->getTimeCollection();
    }
    return nullptr;
}

TimeCollection* FixSessionsModel::_firstUsedTimeCollection() const
{
    const auto* schedulable = dynamic_cast<const PanelSchedulable*>(m_schedulable);
    if (!schedulable)
        return nullptr;
    try {
        for (Session* session : schedulable->getSessions()) {
            // The first session that has a grid decides. Null sessions and sessions without a grid
            // are passed over.
            if (TimeCollection* collection = session ? session->getTimeCollection() : nullptr)
                return collection;
        }
    } catch (const std::exception& error) {
        // An entity that cannot list its sessions is planned on the source's or its own grid.
        Console::print(QStringLiteral("[DEBUG] Error getting the entity's sessions: ") + errorText(error));
    }
    return nullptr;
}

TimeCollection* FixSessionsModel::getTimeCollection() const
{
    // The session in focus comes first, and the selected one goes before the wish session. After
    // that come the grid of the entity's sessions, the selected source's, the entity's own and
    // finally the school's.
    Session* focus = selectedSession() ? selectedSession() : m_wishSession;
    if (focus) {
        if (TimeCollection* own = focus->getTimeCollection())
            return own;
        // A parent without a grid does not end the search here, unlike in timeCollectionOf.
        if (const KTObject* parent = focus->getParentLecture(); parent && parent->getTimeCollection())
            return parent->getTimeCollection();
    }
    if (TimeCollection* used = _firstUsedTimeCollection())
        return used;
    if (m_selectedSource && m_selectedSource->getTimeCollection())
        return m_selectedSource->getTimeCollection();
    if (TimeCollection* own = m_schedulable->getTimeCollection())
        return own;
    return school().getTimeCollection();
}

// Tries the sources of knowledge from the surest to the weakest: the session's own lecture, the
// multi-lecture noted during the scan, then the selected source for a virtual session. The entity
// itself stands in only for a group lecture with no source selected.
KTObject* FixSessionsModel::lectureOfSession(const Session& session) const
{
    if (KTObject* own = session.getLecture())
        return own;
    if (const auto found = m_multiLectureOfSession.find(session.id); found != m_multiLectureOfSession.end())
        return found->second;
    if (isVirtual(session) && m_selectedSource)
        return m_selectedSource;
    if (m_kind == EntityKind::groupLecture && !m_selectedSource)
        return m_schedulable;
    return nullptr;
}

// ---- Virtual sessions ----

std::vector<int> FixSessionsModel::_distributionOf(const KTObject& source)
{
    // The source itself is asked first, then its course lecture. The latter may be null, which the
    // cast turns into a skipped round.
    for (const KTObject* candidate : {&source, static_cast<const KTObject*>(courseLectureOf(source))}) {
        const auto* lecture = dynamic_cast<const CourseLecture*>(candidate);
        if (!lecture)
            continue;
        const std::vector<int>& lengths = lecture->getDistribution();
        // A distribution counts only as a whole: {2, 2, 1} is used, while {2, 0} is ignored
        // because of the zero. An empty result makes the caller fall back to the sessions per
        // week.
        if (!lengths.empty() && std::all_of(lengths.begin(), lengths.end(), [](int length) { return length > 0; }))
            return lengths;
    }
    return {};
}

std::vector<Session*> FixSessionsModel::generateVirtualSessions(
    KTObject& source, const std::vector<Session*>& existingRealSessions)
{
    auto* lecture = dynamic_cast<GroupLecture*>(&source);
    if (!lecture)
        return {};
    const std::vector<int> distribution = _distributionOf(source);
    // The expected number comes from the first of these that is known: the length of the
    // distribution, the sessions per week, one session for each day of the grid, or else 1.
    int expected = 1;
    if (!distribution.empty())
        expected = static_cast<int>(distribution.size());
    else if (const int perWeek = lecture->getSessionsPerWeek(); perWeek > 0)
        expected = perWeek;
    else if (m_timeCollection)
        expected = m_timeCollection->getDays();
    int real = static_cast<int>(existingRealSessions.size());
    // With no sessions handed in, the real ones are counted by parent lecture among all of the
    // entity's sessions, so that sessions found that way are not created a second time.
    if (existingRealSessions.empty()) {
        real = static_cast<int>(std::count_if(m_allSessions.begin(), m_allSessions.end(), [&](const Session* session) {
            const KTObject* parent = session->getParentLecture();
            return parent && parent->id == lecture->id;
        }));
    }
    // With 5 expected and 3 real ones, 2 are created. With 6 real ones the difference is negative
    // and the clamp gives 0.
    const int missing = std::clamp(expected - real, 0, kMaxVirtualSessions);
    std::vector<Session*> created;
    for (int i = 0; i < missing; ++i) {
        int length = 1;
        // The real sessions are taken to use up the first lengths. For {2, 2, 1} with 1 real
        // session the new ones get positions 1 and 2, so lengths 2 and 1. The clamp keeps the
        // position inside the list.
        if (!distribution.empty())
            length = distribution[std::clamp<std::size_t>(real + i, 0, distribution.size() - 1)];
        // Lecture 42 gives -42100, then -42101. The id depends on the lecture and the counter
        // alone, so the next generation gets the same ids and the recorded places find their
        // sessions again.
        const qint64 id = -(std::abs(lecture->id) * 1000 + 100 + i);
        created.push_back(newVirtualSession(*lecture, id, length));
    }
    return created;
}

// The model owns the session through m_virtualCurrent, and the returned pointer is a borrowed one.
// It stays valid through the next refresh, which moves the session to the previous generation, and
// ends with the refresh after that.
Session* FixSessionsModel::newVirtualSession(GroupLecture& lecture, qint64 sessionId, int length)
{
    auto session = std::make_unique<StandBySession>();
    session->id = sessionId;
    session->setParentLecture(&lecture);
    session->duration = length;
    // Duration and id were set as plain fields, so the listeners are told by hand.
    session->notifyListeners();
    m_virtualCurrent.push_back(std::move(session));
    return m_virtualCurrent.back().get();
}

}  // namespace kt
