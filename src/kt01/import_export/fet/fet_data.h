// The records a FET project file (".fet") is read into: the week, the teachers, the students,
// the rooms, the activities and the constraints the importer maps. Built once by FetXmlParser and
// never changed afterwards; FetImporter turns them into a school document.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include "kt01/import_export/fet/fet_hour_times.h"
#include "kt01/import_export/indexed_ordered_map.h"

namespace kt {

// The FET records' maps keep the order of the file.
template <typename K, typename V>
using FetMap = IndexedOrderedMap<K, V>;

// A set of slot keys "day:hour" (positions in the day and hour lists, from 0), in insertion order.
class FetSlotKeys {
public:
    void add(const QString& key)
    {
        if (!m_seen.contains(key)) {
            m_seen.insert(key);
            m_keys.append(key);
        }
    }
    const QStringList& keys() const { return m_keys; }
    bool isEmpty() const { return m_keys.isEmpty(); }

private:
    QStringList m_keys;
    QSet<QString> m_seen;
};

struct FetHour {
    QString name;
    // The clock time the name gives, if any.
    std::optional<FetHourTimes> times;
};

struct FetGroup {
    QString name;
    QStringList subgroups;
};

struct FetYear {
    QString name;
    QList<FetGroup> groups;
};

struct FetRoom {
    QString name;
    std::optional<qint64> capacity;
    // A virtual room stands for one real room of each of its sets at once: as many activities
    // may use it at a time as its sets have rooms to go round.
    bool isVirtual = false;
};

struct FetActivity {
    qint64 id = 0;  // never 0 once read
    QStringList teachers;  // empty names kept
    QString subject;
    QStringList students;  // empty names kept
    // Hours; 1 when the file gives none, none when its text is no whole number.
    std::optional<qint64> duration = 1;
    bool active = true;
    QStringList activityTags;
};

// A rule that a set of activities lie at least `minDays` days apart. Only a rule of full weight
// is a requirement; one below it is a wish.
struct FetMinDays {
    QList<qint64> activityIds;
    int minDays = 1;
    bool hard = true;
};

struct FetPreferredTime {
    QString day;
    QString hour;
    // The activity must start there: the time is permanently locked, or required at full weight.
    bool locked = false;
};

// A room rule of full weight: an activity it reaches takes one of these rooms. A rule with one
// room is what a lecture can hold; a choice among several rooms is kept only so that it still
// outranks the less specific rules of the same activity.
struct FetRoomRule {
    QStringList rooms;
    bool locked = false;
    QString kind;  // the constraint's element name
};

// The room rules by what they reach, from the most specific to the least.
struct FetRoomRules {
    FetMap<qint64, QList<FetRoomRule>> activities;
    FetMap<QString, QList<FetRoomRule>> subjectTags;  // key: subjectTagKey(subject, tag)
    FetMap<QString, QList<FetRoomRule>> subjects;
    FetMap<QString, QList<FetRoomRule>> tags;
    FetMap<QString, QList<FetRoomRule>> teachers;
    FetMap<QString, QList<FetRoomRule>> studentSets;

    static QString subjectTagKey(const QString& subject, const QString& tag) { return subject + QChar(0x1F) + tag; }
    // Calls visit(rule) for every rule, kind by kind.
    template <typename Visit>
    void forEachRule(Visit visit) const
    {
        const auto visitAll = [&](const auto& map) {
            for (const auto& entry : map) {
                for (const FetRoomRule& rule : entry.second)
                    visit(rule);
            }
        };
        visitAll(activities);
        visitAll(subjectTags);
        visitAll(subjects);
        visitAll(tags);
        visitAll(teachers);
        visitAll(studentSets);
    }
};

struct FetData {
    QString institutionName;
    QStringList days;
    QList<FetHour> hours;
    QStringList teachers;  // duplicates kept
    QList<FetYear> years;
    QList<FetRoom> rooms;
    QList<FetActivity> activities;
    FetMap<QString, FetSlotKeys> teacherUnavailability;
    FetMap<QString, FetSlotKeys> studentSetUnavailability;
    FetMap<QString, FetSlotKeys> roomUnavailability;
    // Slots where no activity may take place.
    FetSlotKeys breakTimes;
    FetMap<qint64, FetPreferredTime> preferredStartingTimes;
    FetRoomRules roomRules;
    // Active rules of some weight, in file order. Whether one is held by the import depends on
    // the lectures the importer makes, so the importer counts those it cannot hold.
    QList<FetMinDays> minDaysBetweenActivities;
    // Full-weight limits on the hours a teacher teaches in one day: per teacher name, and for
    // every teacher. The smallest limit of several holds.
    FetMap<QString, int> teacherMaxHoursDaily;
    std::optional<int> teachersMaxHoursDaily;
    FetMap<QString, qint64> unmappedConstraints;

    // The position of the day name in the day list, or -1.
    int dayIndex(const QString& name) const { return static_cast<int>(days.indexOf(name)); }
    // The position of the first hour of that name, or -1.
    int hourIndex(const QString& name) const;
};

}  // namespace kt
