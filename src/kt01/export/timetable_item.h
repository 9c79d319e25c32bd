// What the exporters read of an item whose week they print (a teacher, student group, room,
// stand-by duty or meeting): its sessions, its school and the time collection of its grid. The
// item kinds share no interface for these, so the exporters ask here. Reads only; never raises.
#pragma once

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include <QHash>
#include <QString>

#include <qcoro/qcorotask.h>

#include "kt01/export/export_json_models.h"
#include "kt01/export/lesson_texts.h"
#include "kt01/utils/cancellation_token.h"

namespace kt {

class GroupLecture;
class KTObject;
class Professor;
class School;
class Session;
class SessionResources;
class TimeCollection;

// The item's own session list (getSessions); empty for other kinds or when it cannot be read.
std::vector<Session*> itemSessions(const KTObject& item);
// The school the item belongs to (a student group's through its course), or none.
School* itemSchool(const KTObject& item);
// The item's own time collection, else its school's master collection, else none.
TimeCollection* itemTimeCollection(const KTObject& item);

// The sessions of the items of one export, each list worked out once and in time linear in the
// school: a room's are the sessions whose rooms include it (a shared lesson through the rooms of
// its lectures) and those of its meetings, found in one pass over the school's sessions; a
// teacher's are those of the lectures it holds, found in one pass over the group lectures, and of
// its meetings; a group's, a meeting's and a stand-by duty's are their own lists. An export builds one for its run over the school it reads; the
// school must not change while the index is used. An item of another school (or of none) gets
// its own list.
class ItemSessions {
public:
    explicit ItemSessions(const School* school);
    ~ItemSessions();
    ItemSessions(const ItemSessions&) = delete;
    ItemSessions& operator=(const ItemSessions&) = delete;

    // Works out every session's resources and the lists built from them now, a little at a time
    // between turns of the event loop, rather than all at once on the first room asked about.
    // Raises CancelledException once the token is cancelled. The index must outlive the task.
    QCoro::Task<> prepare(CancellationToken token);

    const std::vector<Session*>& of(const KTObject& item) const;
    // Every session of the item's school whose rooms, teachers or student groups name the item,
    // in the school's order (children of shared lessons too).
    const std::vector<Session*>& usersOf(const KTObject& item) const;
    // What the exports print about the session (LessonTexts), worked out once per session. The
    // session's resources are worked out afresh once, whatever its cached set says.
    const LessonTexts& textsOf(const Session& session) const;
    // The session's cell colours (SessionExtractor::extractColors), worked out once per session:
    // a session is drawn on the pages of its groups, teachers and rooms and on both posters.
    const ColorData& colorsOf(const Session& session) const;

private:
    void indexResources() const;
    void indexLectures() const;
    std::vector<Session*> teacherSessions(const Professor& teacher) const;
    const SessionResources& resourcesOf(const Session& session) const;

    const School* m_school = nullptr;
    // The school's group lectures by the teachers they name and by id, for the teachers' lists.
    struct TeacherLectures {
        QHash<QString, std::vector<GroupLecture*>> byTeacher;
        QHash<QString, GroupLecture*> byId;
    };
    mutable std::optional<TeacherLectures> m_lectures;
    mutable bool m_resourcesIndexed = false;
    // Node-based, so a list handed out stays where it is while others are added.
    mutable std::unordered_map<const KTObject*, std::vector<Session*>> m_lists;
    mutable std::unordered_map<const KTObject*, std::vector<Session*>> m_users;
    mutable std::unordered_map<const KTObject*, std::vector<Session*>> m_roomUsers;
    mutable std::unordered_map<const KTObject*, std::vector<Session*>> m_foreignUsers;
    mutable std::unordered_map<const Session*, std::shared_ptr<SessionResources>> m_resources;
    mutable std::unordered_map<const Session*, LessonTexts> m_texts;
    mutable std::unordered_map<const Session*, ColorData> m_colors;
};

}  // namespace kt
