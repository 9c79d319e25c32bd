// The widget-free half of the fix-sessions panel, the "timetable" tab of a teacher, a student
// group, a room, a meeting or a group lecture: which lectures and meetings feed the entity (its
// sources), which of its sessions are placed and which of the selected source are still to
// place, the bell schedule the grid is drawn on, the placeholder ("virtual") sessions of group
// lectures whose sessions do not exist yet, the placement rules and conflicts, and every edit
// the panel makes with the change record it reports.
//
// Ownership: the School owns every real session; the model owns the virtual sessions it makes
// (they are never added to the school) and keeps the two latest generations alive, so a widget
// built from the previous refresh never holds a dangling pointer. The document outlives the model.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QString>

#include "kt01/environment/data_change.h"
#include "kt01/fix_sessions/virtual_session_maps.h"
#include "kt01/utils/notifier.h"

namespace kt {

class DataEnvironment;
class GroupLecture;
class GroupMultiLecture;
class KTObject;
class School;
class Session;
class TimeCollection;

// What an edit did: done, or not done with the reason shown to the user.
struct EditOutcome {
    bool done = false;
    QString message;
    static EditOutcome success() { return {true, {}}; }
    static EditOutcome refused(QString reason) { return {false, std::move(reason)}; }
};

// The two answers of the free/remove dialog.
enum class BulkFreeMode { remove, free };

// The result of a bulk free/remove or copy: the sessions changed and the numbers to show.
struct BulkOutcome {
    std::vector<qint64> changedIds;
    int placed = 0;
    int skipped = 0;
    // Shown in the result dialog.
    QString message;
};

class FixSessionsModel {
public:
    enum class EntityKind { professor, studentGroup, room, meeting, groupLecture, other };

    FixSessionsModel(DataEnvironment& dataEnvironment, KTObject& schedulable);
    ~FixSessionsModel();
    FixSessionsModel(const FixSessionsModel&) = delete;
    FixSessionsModel& operator=(const FixSessionsModel&) = delete;

    DataEnvironment& dataEnvironment() const { return m_dataEnvironment; }
    School& school() const;
    KTObject& schedulable() const { return *m_schedulable; }
    EntityKind entityKind() const { return m_kind; }
    static EntityKind kindOf(const KTObject& entity);

    // Called after every change of the lists (the widgets rebuild).
    void setChangedCallback(std::function<void()> callback) { m_changed = std::move(callback); }

    // ---- State ----
    const std::vector<Session*>& allSessions() const { return m_allSessions; }
    const std::vector<Session*>& placedSessions() const { return m_placedSessions; }
    const std::vector<Session*>& unplacedSessions() const { return m_unplacedSessions; }
    const std::vector<KTObject*>& sources() const { return m_sources; }
    KTObject* selectedSource() const { return m_selectedSource; }
    TimeCollection* timeCollection() const { return m_timeCollection; }
    // The session last dropped on a grid cell, resolved in the current lists; none when it is no
    // longer placed.
    Session* selectedSession() const;
    Session* draggingSession() const { return m_draggingSession; }
    Session* wishSession() const { return m_wishSession; }
    // Neither refreshes the lists nor calls the changed callback: a drag or a press must not
    // rebuild the widget that is being dragged or pressed; the widgets repaint what depends on them.
    void setDraggingSession(Session* session);
    void setWishSession(Session* session);
    const std::map<qint64, GroupMultiLecture*>& multiLectureOfSession() const { return m_multiLectureOfSession; }
    VirtualSessionMaps& virtualMaps() const { return *m_maps; }

    // ---- Loading and reactions ----
    void loadData();
    void refreshSessions();
    // A tap on a source row: it becomes the selected source. Never takes a session off the grid.
    void selectSource(KTObject* source);
    void onDataChanged(const DataChange& change);

    // ---- Sources and sessions ----
    std::vector<KTObject*> getSources() const;
    QString sourceSortName(const KTObject& source) const;
    QString getSourceKey(const KTObject& source) const;
    // The entity's sessions that are not locked; when the entity cannot list its sessions, those
    // of its lectures, each once.
    std::vector<Session*> entitySessions() const;
    TimeCollection* getTimeCollection() const;
    TimeCollection* timeCollectionOf(const Session& session) const;
    // The lecture a label or chip speaks of: the session's own, else the multi-lecture it reaches
    // the entity through, else the selected source for a virtual session, else the entity when it
    // is a group lecture and no source is selected.
    KTObject* lectureOfSession(const Session& session) const;
    // The text of the session's box: what the timetable's owner does not already say.
    QString getSessionLabel(const Session& session) const;
    // A student group by its description on a teacher's or room's week, else by its name.
    QString groupLabel(const KTObject* group) const;
    // A multi-session (not a multi-lecture one) with child sessions.
    static bool isPlainMultiSession(const Session& session);
    // The session has a lecture, and that lecture or the given group lecture is a multi-lecture.
    static bool isMultiLectureSession(const Session& session, const KTObject* groupLecture);
    // The number of the source's sessions still to place (the badge); 0 on failure.
    int unplacedCountFor(KTObject& source);
    // The session of the current lists (placed, unplaced, dragged, last dropped) with the id.
    Session* findShownSession(qint64 sessionId) const;

    // ---- Virtual sessions ----
    std::vector<Session*> generateVirtualSessions(KTObject& source, const std::vector<Session*>& existingRealSessions);
    static KTObject* courseLectureOf(const KTObject& source);
    static bool isVirtual(const Session& session);

    // ---- Rules ----
    bool isReservedSlot(int day, int slot) const;
    bool diverAllows(const Session& session, int day, int slot) const;
    bool hasGlobalResourceConflict(const Session& session) const;
    bool hasMultiLectureConflict(Session& session, int day, int slot) const;
    std::optional<QString> getCollisionTooltip(
        const Session& session, const std::vector<Session*>& sessions, bool forbidden) const;
    QString describeSession(const Session& session) const;
    // (end minute, start minute)
    std::pair<double, double> gridSpanMinutes(TimeCollection* timeCollection) const;
    double leadInMinutes(TimeCollection* timeCollection, double gridStart) const;
    // Whether the cell takes the dragged session: its first slot not reserved by a Break or Lunch
    // session of the same bell schedule, allowed by diversification, and its span not running
    // across a Lunch.
    bool canAcceptDrop(const Session& session, int day, int slot) const;
    // The flags of the session menu.
    struct MenuFlags {
        bool isFixed = false;
        bool isLocked = false;
        bool hasConflict = false;
    };
    MenuFlags menuFlags(Session& session) const;
    // "fix", "unfix", "free", "divider", "properties" in menu order.
    static QStringList menuEntries(const Session& session, const MenuFlags& flags);
    // Whether the session is of the Break or Lunch lecture of its course.
    static bool isBreakOrLunch(const Session& session);
    static bool isBreakSession(const Session& session);

    // ---- Edits ----
    // Checks the cell again, then places the session there (the drop on a grid cell).
    EditOutcome onSessionDropped(Session& session, int day, int slot);
    EditOutcome dropOnUnplacedBox(Session& session);
    EditOutcome fix(Session& session);
    EditOutcome unfix(Session& session);
    EditOutcome freeRemove(Session& session);
    BulkOutcome freeRemoveAll(BulkFreeMode choice);
    // Student groups other than the entity and not of kind diversification, in school order.
    std::vector<KTObject*> copyCandidates() const;
    BulkOutcome copyTimetableFrom(KTObject& sourceGroup);
    static QString entityLabel(const KTObject* entity);

private:
    static std::vector<int> _distributionOf(const KTObject& source);
    TimeCollection* _firstUsedTimeCollection() const;
    std::vector<Session*> _getAllSessionsForEntity();
    std::vector<Session*> _getSessionsForSource(KTObject& source, bool pureVirtualOnly = false);
    bool _hasVisualConflict(Session& session) const;
    void notifyChanged();
    QString ordinaryLabel(const Session& session, const KTObject& lecture) const;
    QString multiLectureLabel(const KTObject& lecture) const;
    Session* findPlaced(qint64 sessionId) const;
    void watchTimeCollection(TimeCollection* collection);
    void watchEntity();
    void onTimeStructureChanged();
    std::vector<KTObject*> sourcesOfGroup() const;
    std::vector<KTObject*> sourcesOfRoom() const;
    // The group lectures the entity takes part in (a teacher's, a group's, a room's).
    std::vector<KTObject*> lecturesOfEntity() const;
    std::vector<Session*> sessionsOfSourceItself(KTObject& source) const;
    void addMultiLectureSessions(std::map<qint64, Session*>& byId, std::vector<qint64>& order);
    Session* newVirtualSession(GroupLecture& lecture, qint64 sessionId, int length);
    // Whether the session still exists: a real session in the school, a virtual one among those
    // of the current lists.
    bool isStillPresent(const Session& session) const;
    void report(const Session& session, const QString& description);
    // Checks that the session still exists, makes the change, refreshes the lists and reports
    // the session with the description.
    EditOutcome editSession(Session& session, const std::function<void()>& change, const QString& description);
    bool reservedBySpecialSession(int day, int slot, TimeCollection* collection, bool lunchOnly) const;
    bool wishOrUsageConflict(KTObject& resource, const Session& session, int day, int slot) const;
    bool roomsUsageConflict(const Session& session, int day, int slot) const;

    DataEnvironment& m_dataEnvironment;
    KTObject* m_schedulable;
    EntityKind m_kind;
    std::shared_ptr<VirtualSessionMaps> m_maps;
    std::function<void()> m_changed;

    std::map<qint64, GroupMultiLecture*> m_multiLectureOfSession;
    std::vector<Session*> m_allSessions;
    std::vector<Session*> m_placedSessions;
    std::vector<KTObject*> m_sources;
    KTObject* m_selectedSource = nullptr;
    std::vector<Session*> m_unplacedSessions;
    TimeCollection* m_timeCollection = nullptr;
    std::optional<qint64> m_selectedSessionId;
    Session* m_draggingSession = nullptr;
    Session* m_wishSession = nullptr;

    Subscription m_timeSubscription;
    Subscription m_entitySubscription;
    std::vector<std::unique_ptr<Session>> m_virtualCurrent;
    std::vector<std::unique_ptr<Session>> m_virtualPrevious;
};

}  // namespace kt
