// Checks a timetable laid on the activities of a FET file against the file's own rules of full
// weight, read from the file's XML apart from our importer, so that a rule the import, the
// engines or our validation lose shows in the benchmark. It knows the kinds the importer maps
// (and the basic rules every timetable keeps) and names the other kinds it leaves unchecked.
#pragma once

#include <map>
#include <vector>

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

namespace kt::bench {

// Where a timetable put one activity: day and hour as positions in the file's lists, from 0, and
// the name of its room (empty when it has none).
struct FetPlace {
    int day = -1;
    int hour = -1;
    QString room;
};

// What one kind of rule gave: rules (or activities, for the basic rules) checked, those broken,
// and those that could not be judged (a room rule on an activity placed in no room). Each
// finding names the rule, the activities and their times.
struct FetRuleCount {
    QString kind;
    int checked = 0;
    int broken = 0;
    int unjudged = 0;
    QStringList findings;
};

struct FetRulesReport {
    // Every kind the check knows, in a fixed order, also those the file does not use.
    std::vector<FetRuleCount> kinds;
    // Full-weight rules of kinds the check does not know, by kind.
    std::map<QString, int> unchecked;
    // Rules below full weight: wishes, which a complete timetable need not keep.
    int wishes = 0;

    int broken() const;
    // The count of the kind; a kind the check does not know raises std::out_of_range.
    const FetRuleCount& operator[](const QString& kind) const;
};

class FetRules {
public:
    // The pseudo-kind under which every active activity must have a place.
    static inline const QString kPlaced = QStringLiteral("ActivityPlaced");

    // Reads the file's week, teachers, student sets, activities and rules; raises
    // std::runtime_error with the XML reader's message on a text that is not well-formed.
    static FetRules read(const QByteArray& bytes);

    // Checks the places (by activity id; an active activity without one is unplaced).
    FetRulesReport check(const QHash<qint64, FetPlace>& places) const;
    // The places of a timetable fet-cl wrote for the file (its "<name>_activities.xml": an
    // Activity with Id, Day, Hour and Room each), for checking fet-cl's own timetables; raises as
    // read() does.
    QHash<qint64, FetPlace> readTimetable(const QByteArray& bytes) const;

    struct Activity {
        qint64 id = 0;
        QStringList teachers;
        QString subject;
        QStringList tags;
        QStringList students;
        int duration = 1;
        bool active = true;
    };
    // A rule as the file gives it: its element name and its child elements' texts, by name in
    // file order, the times of a time list as "day|hour".
    struct Rule {
        QString kind;
        QHash<QString, QStringList> values;
        QStringList times;
    };

private:
    QStringList m_days;
    QStringList m_hours;
    // The smallest student sets each set name reaches (its subgroups, else its groups, else itself).
    QHash<QString, QStringList> m_sets;
    std::vector<Activity> m_activities;
    std::vector<Rule> m_rules;
    int m_wishes = 0;
    std::map<QString, int> m_unknownKinds;

    friend class FetRulesReader;
    friend class FetRulesChecker;
};

}  // namespace kt::bench
