// What the exporters read of an item whose week they print (a teacher, student group, room,
// stand-by duty or meeting): its sessions, its school and the time collection of its grid. The
// item kinds share no interface for these, so the exporters ask here. Reads only; never raises.
#pragma once

#include <vector>

namespace kt {

class KTObject;
class School;
class Session;
class TimeCollection;

// The item's own session list (getSessions); empty for other kinds or when it cannot be read.
std::vector<Session*> itemSessions(const KTObject& item);
// The school the item belongs to (a student group's through its course), or none.
School* itemSchool(const KTObject& item);
// The item's own time collection, else its school's master collection, else none.
TimeCollection* itemTimeCollection(const KTObject& item);

}  // namespace kt
