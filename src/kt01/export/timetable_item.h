// What the exporters read of an item whose week they print (a teacher, student group, room,
// stand-by duty or meeting): its sessions, its school and the time collection of its grid. The
// item kinds share no interface for these, so the exporters ask here. Reads only; never raises.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

namespace kt {

class KTObject;
class School;
class Session;
class TeacherLectureIndex;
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
// teacher's come from one pass over the group lectures; a group's, a meeting's and a stand-by
// duty's are their own lists. An export builds one for its run over the school it reads; the
// school must not change while the index is used. An item of another school (or of none) gets
// its own list.
class ItemSessions {
public:
    explicit ItemSessions(const School* school);
    ~ItemSessions();
    ItemSessions(const ItemSessions&) = delete;
    ItemSessions& operator=(const ItemSessions&) = delete;

    const std::vector<Session*>& of(const KTObject& item) const;
    // Every session of the item's school whose rooms, teachers or student groups name the item,
    // in the school's order (children of shared lessons too).
    const std::vector<Session*>& usersOf(const KTObject& item) const;

private:
    void indexResources() const;

    const School* m_school = nullptr;
    std::unique_ptr<TeacherLectureIndex> m_teachers;
    mutable bool m_resourcesIndexed = false;
    // Node-based, so a list handed out stays where it is while others are added.
    mutable std::unordered_map<const KTObject*, std::vector<Session*>> m_lists;
    mutable std::unordered_map<const KTObject*, std::vector<Session*>> m_users;
    mutable std::unordered_map<const KTObject*, std::vector<Session*>> m_roomUsers;
    mutable std::unordered_map<const KTObject*, std::vector<Session*>> m_foreignUsers;
};

}  // namespace kt
