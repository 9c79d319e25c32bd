// What the data-file extractors read of an exported item's source (a student group, teacher,
// room or meeting): its sessions, its time collections and the ids its timetable names. The
// kinds share no interface for these; every read is guarded, so a kind that lacks an operation,
// or one that fails, simply contributes nothing and the extraction goes on. Reads only.
#pragma once

#include <vector>

#include <QStringList>

namespace kt {

class ItemSessions;
class KTObject;
class Session;
class TimeCollection;

// The source's placed sessions (as the export's index of item sessions gives them); when it has
// none placed, the placed sessions of its school whose rooms, teachers or student groups include
// the source. Each session once, by id, first kept.
std::vector<Session*> exportedSessions(const KTObject& source, const ItemSessions& sessions);

// Every time collection the source may be drawn on, each once by id in first-found order: its
// own, those of its list, those of its sessions (placed or not); its school's only when these
// found none.
std::vector<TimeCollection*> sourceTimeCollections(const KTObject& source, const ItemSessions& sessions);

// The ids the source's timetable names, the first way that gives any: a student group's own
// collection; the source's list of collections; the first of its sessions that has one; its
// school's collection.
QStringList sourceTimeCollectionIds(const KTObject& source, const ItemSessions& sessions);

}  // namespace kt
