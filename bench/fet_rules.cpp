/*
 * Reads the rules of a FET file and judges a finished timetable against them, without placing
 * anything itself. The bytes become a tree of nodes, from which FetRulesReader fills a FetRules
 * with the day and hour names, student sets, activities and the active rules of full weight.
 * readTimetable turns names into positions with those same day and hour lists, so the rules must
 * be read first. check then runs a FetRulesChecker for a single call, which indexes the activities
 * and counts the broken rules by kind. Both halves look kinds up in the same two tables.
 */
#include "fet_rules.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <stdexcept>
#include <tuple>

#include <QSet>
#include <QXmlStreamReader>

namespace kt::bench {

namespace {

// An element of the file with its text and children; the file is small enough to hold whole.
struct Node {
    QString name;
    // Only the text directly inside this element, pieces between its children included, so white
    // space from the file's layout gets in and the readers below trim it.
    QString text;
    std::vector<Node> children;

    // Returns the first match in file order, or null. The pointer leads into this node's own
    // vector, so it is valid only while the tree lives unchanged.
    const Node* child(QStringView childName) const
    {
        for (const Node& node : children) {
            if (node.name == childName)
                return &node;
        }
        return nullptr;
    }
    // A missing element and a blank one both give an empty text, so callers cannot tell the two
    // apart.
    QString childText(QStringView childName) const
    {
        const Node* node = child(childName);
        return node ? node->text.trimmed() : QString();
    }
    // Keeps file order, repeats and blank texts; a caller that wants no blanks has to remove them.
    QStringList childTexts(QStringView childName) const
    {
        QStringList texts;
        for (const Node& node : children) {
            if (node.name == childName)
                texts.append(node.text.trimmed());
        }
        return texts;
    }
};

// Expects the reader on a start element and leaves it on the matching end element, so the caller's
// next readNext() moves on to the sibling. Calls itself for each child, so the depth of the stack
// follows the nesting of the file.
Node readNode(QXmlStreamReader& xml)
{
    Node node{xml.name().toString(), {}, {}};
    // The inner call consumes the child's end element, so an end element seen here is this node's
    // own. After an error readNext() gives an invalid token and atEnd() turns true, which ends the
    // loops at every level.
    while (xml.readNext() != QXmlStreamReader::EndElement && !xml.atEnd()) {
        if (xml.isStartElement())
            node.children.push_back(readNode(xml));
        else if (xml.isCharacters())
            node.text += xml.text();
    }
    return node;
}

// Skips the prolog, reads the root element with all it holds and stops there.
Node readDocument(const QByteArray& bytes)
{
    QXmlStreamReader xml(bytes);
    Node root;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement) {
            root = readNode(xml);
            break;
        }
    }
    // readNode returns a partial tree on malformed or cut-off XML without a sign of it, so this
    // test is what keeps such a tree from being used.
    if (xml.hasError())
        throw std::runtime_error(xml.errorString().toStdString());
    return root;
}

// The kinds of rules every timetable keeps, whether the file lists them or not.
const QString kBasicTime = QStringLiteral("ConstraintBasicCompulsoryTime");
const QString kBasicSpace = QStringLiteral("ConstraintBasicCompulsorySpace");

// The room rules: the element naming what they reach, and whether they name one room ("Room")
// or a list ("Preferred_Room").
enum class Reach { activity, subject, subjectTag, tag, teacher, studentSet };
struct RoomKind {
    const char16_t* kind;
    Reach reach;
    bool list;
};
// A room kind added here is read, reported and checked without further code, provided its reach is
// one of those above.
constexpr RoomKind kRoomKinds[] = {
    {u"ConstraintActivityPreferredRoom", Reach::activity, false},
    {u"ConstraintActivityPreferredRooms", Reach::activity, true},
    {u"ConstraintSubjectPreferredRoom", Reach::subject, false},
    {u"ConstraintSubjectPreferredRooms", Reach::subject, true},
    {u"ConstraintSubjectActivityTagPreferredRoom", Reach::subjectTag, false},
    {u"ConstraintSubjectActivityTagPreferredRooms", Reach::subjectTag, true},
    {u"ConstraintActivityTagPreferredRoom", Reach::tag, false},
    {u"ConstraintActivityTagPreferredRooms", Reach::tag, true},
    {u"ConstraintTeacherHomeRoom", Reach::teacher, false},
    {u"ConstraintTeacherHomeRooms", Reach::teacher, true},
    {u"ConstraintStudentsSetHomeRoom", Reach::studentSet, false},
    {u"ConstraintStudentsSetHomeRooms", Reach::studentSet, true},
};

// The time rules the check knows besides the basic ones, with the element holding their times
// (none for those without a time list).
struct TimeKind {
    const char16_t* kind;
    // When set, the children of this name are read as day and hour pairs; all other children
    // become plain values.
    const char16_t* timeElement;
};
// A kind added here also needs a branch in timeFindings, whose final return treats whatever no
// branch caught as the daily limit of all teachers.
constexpr TimeKind kTimeKinds[] = {
    {u"ConstraintTeacherNotAvailableTimes", u"Not_Available_Time"},
    {u"ConstraintStudentsSetNotAvailableTimes", u"Not_Available_Time"},
    {u"ConstraintRoomNotAvailableTimes", u"Not_Available_Time"},
    {u"ConstraintBreakTimes", u"Break_Time"},
    {u"ConstraintActivityPreferredStartingTime", nullptr},
    {u"ConstraintMinDaysBetweenActivities", nullptr},
    {u"ConstraintTeacherMaxHoursDaily", nullptr},
    {u"ConstraintTeachersMaxHoursDaily", nullptr},
};

// Null means the kind is not a room rule, which the callers use as a test. The entry belongs to
// the static table, so the pointer stays valid.
const RoomKind* roomKind(QStringView kind)
{
    for (const RoomKind& entry : kRoomKinds) {
        if (kind == QStringView(entry.kind))
            return &entry;
    }
    return nullptr;
}

const TimeKind* timeKind(QStringView kind)
{
    for (const TimeKind& entry : kTimeKinds) {
        if (kind == QStringView(entry.kind))
            return &entry;
    }
    return nullptr;
}

// Every kind the check knows, in the order of its report.
QStringList knownKinds()
{
    // The checker makes one count per entry, so a rule whose kind were not in this list could not
    // be counted.
    QStringList kinds{FetRules::kPlaced, kBasicTime, kBasicSpace};
    for (const TimeKind& entry : kTimeKinds)
        kinds.append(QString::fromUtf16(entry.kind));
    for (const RoomKind& entry : kRoomKinds)
        kinds.append(QString::fromUtf16(entry.kind));
    return kinds;
}

}  // namespace

// Turns the file's elements into the records the check reads.
class FetRulesReader {
public:
    // The lists may stand in any order in the file: rules keep names and ids as text, and these
    // are matched with days, sets and activities only during the check.
    static FetRules read(const QByteArray& bytes)
    {
        const Node root = readDocument(bytes);
        FetRules rules;
        for (const Node& list : root.children) {
            if (list.name == u"Days_List")
                rules.m_days = namesOf(list, u"Day");
            else if (list.name == u"Hours_List")
                rules.m_hours = namesOf(list, u"Hour");
            else if (list.name == u"Students_List")
                readStudents(list, rules);
            else if (list.name == u"Activities_List")
                readActivities(list, rules);
            else if (list.name == u"Time_Constraints_List" || list.name == u"Space_Constraints_List")
                readRules(list, rules);
        }
        return rules;
    }

private:
    // The position in the returned list becomes the number of the day or hour, so file order has
    // to be kept.
    static QStringList namesOf(const Node& list, QStringView record)
    {
        QStringList names;
        for (const Node& node : list.children) {
            if (node.name == record)
                names.append(node.childText(u"Name"));
        }
        return names;
    }

    // Adds atoms to those the set already reaches, without repeats. A group listed under two years
    // therefore ends with the union of both listings.
    static void reach(FetRules& rules, const QString& set, const QStringList& atoms)
    {
        QStringList& reached = rules.m_sets[set];
        for (const QString& atom : atoms) {
            if (!reached.contains(atom))
                reached.append(atom);
        }
    }

    // A set of students reaches its smallest sets: a year its groups' subgroups (a group without
    // subgroups counting as one), a group its subgroups. A name listed twice is one set.
    static void readStudents(const Node& list, FetRules& rules)
    {
        for (const Node& year : list.children) {
            if (year.name != u"Year")
                continue;
            const QString yearName = year.childText(u"Name");
            QStringList yearAtoms;
            for (const Node& group : year.children) {
                if (group.name != u"Group")
                    continue;
                const QString groupName = group.childText(u"Name");
                QStringList groupAtoms;
                for (const Node& subgroup : group.children) {
                    if (subgroup.name == u"Subgroup")
                        groupAtoms.append(subgroup.childText(u"Name"));
                }
                // A group without subgroups is its own smallest set, so it can still clash with
                // its year.
                if (groupAtoms.isEmpty())
                    groupAtoms.append(groupName);
                // Each smallest set is also entered as a set reaching itself, as activities and
                // rules may name a subgroup directly.
                for (const QString& atom : groupAtoms)
                    reach(rules, atom, {atom});
                reach(rules, groupName, groupAtoms);
                // For a year 7 with group 7A (subgroups 7A1 and 7A2) and group 7B without any,
                // this gathers 7A1, 7A2 and 7B.
                yearAtoms += groupAtoms;
            }
            // A year without groups stands for itself in the same way.
            if (yearAtoms.isEmpty())
                yearAtoms.append(yearName);
            reach(rules, yearName, yearAtoms);
        }
    }

    static void readActivities(const Node& list, FetRules& rules)
    {
        for (const Node& node : list.children) {
            if (node.name != u"Activity")
                continue;
            FetRules::Activity activity;
            activity.id = node.childText(u"Id").toLongLong();
            activity.teachers = node.childTexts(u"Teacher");
            activity.subject = node.childText(u"Subject");
            activity.tags = node.childTexts(u"Activity_Tag");
            activity.students = node.childTexts(u"Students");
            // Blank entries are removed so that they do not act as a student set shared by
            // unrelated activities, which would show up as clashes.
            activity.students.removeAll(QString());
            bool ok = false;
            const int duration = node.childText(u"Duration").toInt(&ok);
            // A missing or unreadable duration counts as one hour.
            activity.duration = ok ? duration : 1;
            // Only the word "false", in any case of letters, switches an activity off; without the
            // element it is active.
            activity.active = node.childText(u"Active").toLower() != u"false";
            rules.m_activities.push_back(std::move(activity));
        }
    }

    // Keeps only the rules a timetable must obey. The tests run in order: inactive rules and those
    // of no weight vanish, lighter ones are counted as wishes, and only then is the kind looked
    // at.
    static void readRules(const Node& list, FetRules& rules)
    {
        for (const Node& node : list.children) {
            if (node.childText(u"Active").toLower() == u"false")
                continue;
            bool ok = false;
            // A rule without a readable weight passes both tests below and counts as compulsory.
            const double weight = node.childText(u"Weight_Percentage").toDouble(&ok);
            if (ok && weight <= 0)
                continue;
            // A weight of 95 makes a wish, 100 a rule to check. A wish is counted here whatever
            // its kind, so it does not show up among the unknown kinds.
            if (ok && weight < 100) {
                ++rules.m_wishes;
                continue;
            }
            // checkBasic applies these two to every timetable, so the file's own entries would
            // only count them twice.
            if (node.name == kBasicTime || node.name == kBasicSpace)
                continue;
            const TimeKind* time = timeKind(node.name);
            if (!time && !roomKind(node.name)) {
                // Counted by name, so the report can say which compulsory rules it did not check.
                ++rules.m_unknownKinds[node.name];
                continue;
            }
            FetRules::Rule rule{node.name, {}, {}};
            for (const Node& value : node.children) {
                // Each time becomes one text such as "Mon|3", which cellsOf takes apart again.
                if (time && time->timeElement && value.name == QStringView(time->timeElement))
                    rule.times.append(value.childText(u"Day") + u'|' + value.childText(u"Hour"));
                else
                    rule.values[value.name].append(value.text.trimmed());
            }
            rules.m_rules.push_back(std::move(rule));
        }
    }
};

// Checks one timetable: the places of the active activities against every rule.
class FetRulesChecker {
public:
    // Prepares the counts and the indexes that the check needs. The order matters: m_allById must
    // be full before the loop over the rules, because reachedBy looks up rules of one activity in
    // it.
    FetRulesChecker(const FetRules& rules, const QHash<qint64, FetPlace>& places)
        : m_rules(rules)
        , m_places(places)
    {
        // Every known kind gets its count up front, so kinds the file never uses still appear in
        // the report with zeros.
        for (const QString& kind : knownKinds())
            m_report.kinds.push_back(FetRuleCount{kind, 0, 0, 0, {}});
        m_report.unchecked = rules.m_unknownKinds;
        m_report.wishes = rules.m_wishes;
        for (const FetRules::Activity& activity : rules.m_activities) {
            // Rules that name ids go through this index and so pass over inactive activities. Of
            // several active ones with the same id, the last is kept.
            if (activity.active)
                m_byId.insert(activity.id, &activity);
            m_allById[activity.id].push_back(&activity);
        }
        // A home room holds only the activities that no preferred-room rule reaches: fet-cl
        // takes the preferred rooms of the activity, its subject and its tags together, and
        // the home rooms of its teacher and its students together, but the latter only where
        // none of the former reaches it.
        for (const FetRules::Rule& rule : rules.m_rules) {
            const RoomKind* kind = roomKind(rule.kind);
            // Skipping the home rooms here also means that roomRuleReaches does not consult
            // m_withPreferredRooms while it is still being filled.
            if (!kind || kind->reach == Reach::teacher || kind->reach == Reach::studentSet)
                continue;
            for (const FetRules::Activity* activity : reachedBy(rule, kind->reach))
                m_withPreferredRooms.insert(activity->id);
        }
    }

    // Runs the built-in checks, then each rule of the file. A rule counts as broken once, however
    // many activities offend it; their descriptions are joined into one finding. The report is
    // moved out at the end, so a checker can run only once.
    FetRulesReport run()
    {
        checkPlaced();
        checkBasic();
        for (const FetRules::Rule& rule : m_rules.m_rules) {
            FetRuleCount& count = countOf(rule.kind);
            ++count.checked;
            const QStringList found =
                roomKind(rule.kind) ? roomFindings(rule, *roomKind(rule.kind), count) : timeFindings(rule);
            if (!found.isEmpty()) {
                ++count.broken;
                count.findings.append(found.join(QStringLiteral("; ")));
            }
        }
        return std::move(m_report);
    }

private:
    using Activity = FetRules::Activity;

    // The kind must be a known one, as the search result is used without a test; readRules keeps
    // no others. No counts are added after the constructor, so the references handed out stay
    // valid during the run.
    FetRuleCount& countOf(const QString& kind)
    {
        return *std::find_if(m_report.kinds.begin(), m_report.kinds.end(),
            [&](const FetRuleCount& count) { return count.kind == kind; });
    }

    // An entry with a negative day or hour counts as no place, just like a missing one.
    const FetPlace* placeOf(const Activity& activity) const
    {
        const auto found = m_places.constFind(activity.id);
        return found != m_places.constEnd() && found->day >= 0 && found->hour >= 0 ? &*found : nullptr;
    }

    // Falls back on the bare number for a position beyond the lists, which an activity running
    // past the day can produce.
    QString timeText(int day, int hour) const
    {
        const QString dayName = day < m_rules.m_days.size() ? m_rules.m_days[day] : QString::number(day);
        const QString hourName = hour < m_rules.m_hours.size() ? m_rules.m_hours[hour] : QString::number(hour);
        return dayName + u' ' + hourName;
    }

    // "activity 12 (Maths; 7A; Ann) at Mon 3 in R1".
    QString describe(const Activity& activity) const
    {
        // The id is filled in first and the three texts in one call, so a percent sign with a
        // digit in a subject or name is not taken for another marker.
        QString text = QStringLiteral("activity %1 (%2; %3; %4)")
                           .arg(activity.id)
                           .arg(activity.subject, activity.students.join(u','), activity.teachers.join(u','));
        if (const FetPlace* place = placeOf(activity)) {
            text += QStringLiteral(" at ") + timeText(place->day, place->hour);
            if (!place->room.isEmpty())
                text += QStringLiteral(" in ") + place->room;
        }
        return text;
    }

    // Names the smallest sets an activity occupies, each once. Two activities share students
    // exactly when these lists overlap: one for year 7 and one for 7A1 both hold 7A1. A set the
    // file does not list stands for itself.
    QStringList atomsOf(const Activity& activity) const
    {
        QStringList atoms;
        for (const QString& set : activity.students) {
            for (const QString& atom : m_rules.m_sets.value(set, QStringList{set})) {
                if (!atoms.contains(atom))
                    atoms.append(atom);
            }
        }
        return atoms;
    }

    // Calls visit(activity, place) for each placed active activity.
    template <typename Visit>
    void forEachPlaced(Visit visit) const
    {
        for (const Activity& activity : m_rules.m_activities) {
            if (!activity.active)
                continue;
            if (const FetPlace* place = placeOf(activity))
                visit(activity, *place);
        }
    }

    // Counts every active activity, so checked is also the number of activities the timetable
    // should hold.
    void checkPlaced()
    {
        FetRuleCount& count = countOf(FetRules::kPlaced);
        for (const Activity& activity : m_rules.m_activities) {
            if (!activity.active)
                continue;
            ++count.checked;
            if (!placeOf(activity)) {
                ++count.broken;
                count.findings.append(describe(activity) + QStringLiteral(" has no place"));
            }
        }
    }

    // Nobody, no set of students and no room in two places at once, and every activity within
    // the day.
    void checkBasic()
    {
        FetRuleCount& time = countOf(kBasicTime);
        FetRuleCount& space = countOf(kBasicSpace);
        // Being ordered, the map puts clashes of people before those of rooms and gives the
        // findings the same order on each run.
        std::map<std::tuple<int, QString, int, int>, QList<qint64>> taken;  // (0 time / 1 space, who, day, hour)
        forEachPlaced([&](const Activity& activity, const FetPlace& place) {
            ++time.checked;
            if (!place.room.isEmpty())
                ++space.checked;
            // With 8 hours a day, a two-hour activity starting at position 6 ends at 8 and fits,
            // while one starting at 7 would reach 9.
            if (place.day >= m_rules.m_days.size() || place.hour + activity.duration > m_rules.m_hours.size()) {
                ++time.broken;
                time.findings.append(describe(activity) + QStringLiteral(" runs past the week or the day"));
            }
            QStringList who;
            // The prefixes keep a teacher and a student set of the same name from being taken for
            // a clash.
            for (const QString& teacher : activity.teachers)
                who.append(QStringLiteral("teacher ") + teacher);
            for (const QString& atom : atomsOf(activity))
                who.append(QStringLiteral("students ") + atom);
            // Books every hour the activity lasts, not just its start, so activities that only
            // partly overlap are found too.
            for (int h = place.hour; h < place.hour + activity.duration; ++h) {
                for (const QString& name : who)
                    taken[{0, name, place.day, h}].append(activity.id);
                if (!place.room.isEmpty())
                    taken[{1, QStringLiteral("room ") + place.room, place.day, h}].append(activity.id);
            }
        });
        for (const auto& [key, ids] : taken) {
            if (ids.size() < 2)
                continue;
            FetRuleCount& count = std::get<0>(key) == 0 ? time : space;
            // Of the activities sharing one cell all but one are in the way, so three in a cell
            // count as 2. Cells are counted singly: two activities of one teacher overlapping for
            // two hours also give 2.
            count.broken += static_cast<int>(ids.size()) - 1;
            QStringList texts;
            for (const qint64 id : ids)
                texts.append(QString::number(id));
            count.findings.append(QStringLiteral("%1 at %2 in activities %3")
                                      .arg(std::get<1>(key), timeText(std::get<2>(key), std::get<3>(key)),
                                          texts.join(QStringLiteral(", "))));
        }
    }

    // The first value of that element, or an empty text if the rule has none; lists are read from
    // rule.values directly.
    QString value(const FetRules::Rule& rule, const QString& name) const { return rule.values.value(name).value(0); }

    // The cells "day|hour" of the rule's time list that lie in the week, as (day, hour).
    QSet<std::pair<int, int>> cellsOf(const FetRules::Rule& rule) const
    {
        QSet<std::pair<int, int>> cells;
        for (const QString& time : rule.times) {
            const QString dayName = time.section(u'|', 0, 0);
            // Takes everything after the first bar, so an hour name may contain one itself.
            const QString hourName = time.section(u'|', 1);
            const int day = static_cast<int>(m_rules.m_days.indexOf(dayName));
            const int hour = static_cast<int>(m_rules.m_hours.indexOf(hourName));
            // Names the week does not have are left out, as no activity can be placed there.
            if (day >= 0 && hour >= 0)
                cells.insert({day, hour});
        }
        return cells;
    }

    // The activities the test reaches that cover one of the cells.
    QStringList inCells(const QSet<std::pair<int, int>>& cells, const std::function<bool(const Activity&)>& reaches,
        const std::function<bool(const FetPlace&)>& placeReaches = {}) const
    {
        QStringList found;
        forEachPlaced([&](const Activity& activity, const FetPlace& place) {
            // placeReaches is optional, and calling an empty std::function would throw, hence the
            // test before it is used.
            if (!reaches(activity) || (placeReaches && !placeReaches(place)))
                return;
            // Looks at each hour covered: an activity at position 3 lasting 2 hours also hits a
            // forbidden hour 4. The return after the first hit keeps it from being listed twice.
            for (int h = place.hour; h < place.hour + activity.duration; ++h) {
                if (cells.contains({place.day, h})) {
                    found.append(describe(activity));
                    return;
                }
            }
        });
        return found;
    }

    // Sends each time kind to its check and returns one text per offence; an empty list means the
    // rule is kept.
    QStringList timeFindings(const FetRules::Rule& rule) const
    {
        const QString& kind = rule.kind;
        const auto everyone = [](const Activity&) { return true; };
        if (kind == u"ConstraintTeacherNotAvailableTimes") {
            const QString teacher = value(rule, QStringLiteral("Teacher"));
            return inCells(cellsOf(rule), [&](const Activity& a) { return a.teachers.contains(teacher); });
        }
        if (kind == u"ConstraintStudentsSetNotAvailableTimes") {
            // Compared by smallest sets rather than by name, so a time closed to year 7 also
            // covers activities of its group 7A or of a single subgroup.
            const QStringList set = m_rules.m_sets.value(value(rule, QStringLiteral("Students")));
            return inCells(cellsOf(rule), [&](const Activity& a) {
                const QStringList atoms = atomsOf(a);
                return std::any_of(atoms.begin(), atoms.end(), [&](const QString& atom) { return set.contains(atom); });
            });
        }
        if (kind == u"ConstraintRoomNotAvailableTimes") {
            const QString room = value(rule, QStringLiteral("Room"));
            return inCells(cellsOf(rule), everyone, [&](const FetPlace& place) { return place.room == room; });
        }
        if (kind == u"ConstraintBreakTimes")
            return inCells(cellsOf(rule), everyone);
        if (kind == u"ConstraintActivityPreferredStartingTime")
            return startFindings(rule);
        if (kind == u"ConstraintMinDaysBetweenActivities")
            return minDaysFindings(rule);
        if (kind == u"ConstraintTeacherMaxHoursDaily")
            return dailyHoursFindings(rule, {value(rule, QStringLiteral("Teacher_Name"))});
        // ConstraintTeachersMaxHoursDaily: every teacher an activity names.
        QStringList teachers;
        // Inactive activities may add teachers here, which does no harm: only placed active ones
        // add hours to a day.
        for (const Activity& activity : m_rules.m_activities) {
            for (const QString& teacher : activity.teachers) {
                if (!teachers.contains(teacher))
                    teachers.append(teacher);
            }
        }
        return dailyHoursFindings(rule, teachers);
    }

    // An activity that is inactive, unknown or without a place gives no finding here; checkPlaced
    // already reports the active ones that have none.
    QStringList startFindings(const FetRules::Rule& rule) const
    {
        const Activity* activity = m_byId.value(value(rule, QStringLiteral("Activity_Id")).toLongLong());
        const FetPlace* place = activity ? placeOf(*activity) : nullptr;
        if (!place)
            return {};
        const QString day = value(rule, QStringLiteral("Preferred_Day"));
        const QString hour = value(rule, QStringLiteral("Preferred_Hour"));
        // An empty day or hour leaves that part free. A name the week lacks has index -1, which
        // matches no place, so the rule then counts as broken.
        const bool dayKept = day.isEmpty() || m_rules.m_days.indexOf(day) == place->day;
        const bool hourKept = hour.isEmpty() || m_rules.m_hours.indexOf(hour) == place->hour;
        if (dayKept && hourKept)
            return {};
        return {describe(*activity) + QStringLiteral(", required at %1 %2").arg(day, hour)};
    }

    // Compares every pair of the named activities that have places and lists each pair that stands
    // too close.
    QStringList minDaysFindings(const FetRules::Rule& rule) const
    {
        const int minDays = value(rule, QStringLiteral("MinDays")).toInt();
        std::vector<const Activity*> placed;
        for (const QString& id : rule.values.value(QStringLiteral("Activity_Id"))) {
            const Activity* activity = m_byId.value(id.toLongLong());
            if (activity && placeOf(*activity))
                placed.push_back(activity);
        }
        QStringList found;
        for (std::size_t i = 0; i < placed.size(); ++i) {
            for (std::size_t j = i + 1; j < placed.size(); ++j) {
                // With a minimum of 2, days 0 and 1 are too close and days 0 and 2 are not. Places
                // are certain here, since only placed activities were collected.
                if (std::abs(placeOf(*placed[i])->day - placeOf(*placed[j])->day) < minDays) {
                    found.append(QStringLiteral("%1 and %2 less than %3 day(s) apart")
                                     .arg(describe(*placed[i]), describe(*placed[j]))
                                     .arg(minDays));
                }
            }
        }
        return found;
    }

    // Adds up the hours of each teacher by day and reports the days above the limit; reaching it
    // exactly is allowed. Activities of 3 and 4 hours on one day make 7, which breaks a limit of
    // 6.
    QStringList dailyHoursFindings(const FetRules::Rule& rule, const QStringList& teachers) const
    {
        const int most = value(rule, QStringLiteral("Maximum_Hours_Daily")).toInt();
        QStringList found;
        for (const QString& teacher : teachers) {
            std::map<int, std::pair<int, QStringList>> days;  // hours and activity ids by day
            forEachPlaced([&](const Activity& activity, const FetPlace& place) {
                if (!activity.teachers.contains(teacher))
                    return;
                // An activity counts its full duration for each teacher it names, so joint
                // teaching weighs on all of them.
                days[place.day].first += activity.duration;
                days[place.day].second.append(QString::number(activity.id));
            });
            for (const auto& [day, taught] : days) {
                if (taught.first > most) {
                    found.append(QStringLiteral("teacher %1 has %2 hours on %3 (activities %4), at most %5")
                                     .arg(teacher)
                                     .arg(taught.first)
                                     .arg(m_rules.m_days.value(day), taught.second.join(QStringLiteral(", ")))
                                     .arg(most));
                }
            }
        }
        return found;
    }

    // Whether a room rule reaches the activity; a home room holds the activities of that teacher
    // alone, or of that set of students alone.
    bool roomRuleReaches(const FetRules::Rule& rule, Reach reach, const Activity& activity) const
    {
        // Reads the set built in the constructor, so home rooms give way to any preferred-room
        // rule that reaches the activity's id.
        if ((reach == Reach::teacher || reach == Reach::studentSet) && m_withPreferredRooms.contains(activity.id))
            return false;
        switch (reach) {
        case Reach::activity:
            return value(rule, QStringLiteral("Activity_Id")).toLongLong() == activity.id;
        case Reach::subject:
            return activity.subject == value(rule, QStringLiteral("Subject"));
        case Reach::subjectTag:
            return activity.subject == value(rule, QStringLiteral("Subject"))
                && activity.tags.contains(value(rule, QStringLiteral("Activity_Tag")));
        case Reach::tag:
            return activity.tags.contains(value(rule, QStringLiteral("Activity_Tag")));
        case Reach::teacher:
            // The whole list must be equal, so an activity of Ann and Bob together is not bound to
            // Ann's home room.
            return activity.teachers == QStringList{value(rule, QStringLiteral("Teacher"))};
        case Reach::studentSet:
            return activity.students == QStringList{value(rule, QStringLiteral("Students"))};
        }
        return false;
    }

    // The activities, active or not, that a room rule reaches, in file order. A rule of one
    // activity is looked up by its id: testing every activity against each of a school's
    // thousands of such rules took longer than the solve itself.
    std::vector<const Activity*> reachedBy(const FetRules::Rule& rule, Reach reach) const
    {
        if (reach == Reach::activity)
            return m_allById.value(value(rule, QStringLiteral("Activity_Id")).toLongLong());
        std::vector<const Activity*> reached;
        for (const Activity& activity : m_rules.m_activities) {
            if (roomRuleReaches(rule, reach, activity))
                reached.push_back(&activity);
        }
        return reached;
    }

    // Judges the placed active activities the rule reaches. Those without a room cannot be judged,
    // so the rule is marked unjudged rather than broken.
    QStringList roomFindings(const FetRules::Rule& rule, const RoomKind& kind, FetRuleCount& count) const
    {
        // For a rule of one room the list normally holds a single name, so both shapes share the
        // test below.
        const QStringList rooms =
            kind.list ? rule.values.value(QStringLiteral("Preferred_Room")) : rule.values.value(QStringLiteral("Room"));
        QStringList found;
        bool unjudged = false;
        for (const Activity* activity : reachedBy(rule, kind.reach)) {
            const FetPlace* place = activity->active ? placeOf(*activity) : nullptr;
            if (!place)
                continue;
            if (place->room.isEmpty())
                unjudged = true;
            else if (!rooms.contains(place->room))
                found.append(describe(*activity) + QStringLiteral(", required in ") + rooms.join(u','));
        }
        // Counted once for the rule, and only if nothing was found: a rule already known to be
        // broken needs no doubt added.
        if (unjudged && found.isEmpty())
            ++count.unjudged;
        return found;
    }

    // Both are references, and the indexes below point at activities inside m_rules, so the rules
    // and places must outlive the checker and stay unchanged while it runs.
    const FetRules& m_rules;
    const QHash<qint64, FetPlace>& m_places;
    // Active activities only; the rules on starting times and on days between activities look
    // here.
    QHash<qint64, const Activity*> m_byId;
    // Every activity of the file by id (a file may repeat an id), in file order.
    QHash<qint64, std::vector<const Activity*>> m_allById;
    // The activities some preferred-room rule reaches.
    QSet<qint64> m_withPreferredRooms;
    FetRulesReport m_report;
};

// Sums over all kinds. Rules of unknown kinds and wishes are not in it, so 0 means only that
// nothing checked was broken.
int FetRulesReport::broken() const
{
    int total = 0;
    for (const FetRuleCount& count : kinds)
        total += count.broken;
    return total;
}

// Throws for a kind without a count instead of returning an empty one, so a misspelt name cannot
// pass for a rule that was kept.
const FetRuleCount& FetRulesReport::operator[](const QString& kind) const
{
    for (const FetRuleCount& count : kinds) {
        if (count.kind == kind)
            return count;
    }
    throw std::out_of_range("unknown rule kind " + kind.toStdString());
}

FetRules FetRules::read(const QByteArray& bytes)
{
    return FetRulesReader::read(bytes);
}

// Reads the activities directly under the root of a timetable file and turns their day and hour
// names into positions in this file's week, so read must have filled the rules before.
QHash<qint64, FetPlace> FetRules::readTimetable(const QByteArray& bytes) const
{
    QHash<qint64, FetPlace> places;
    for (const Node& node : readDocument(bytes).children) {
        if (node.name != u"Activity")
            continue;
        const int day = static_cast<int>(m_days.indexOf(node.childText(u"Day")));
        const int hour = static_cast<int>(m_hours.indexOf(node.childText(u"Hour")));
        // An entry whose day or hour is not in the week is left out, and check then reports that
        // activity as having no place if it is active. If an id occurs twice, the later entry
        // replaces the earlier.
        if (day >= 0 && hour >= 0)
            places.insert(node.childText(u"Id").toLongLong(), FetPlace{day, hour, node.childText(u"Room")});
    }
    return places;
}

// Builds a new checker for each call, so one set of rules can judge any number of timetables.
FetRulesReport FetRules::check(const QHash<qint64, FetPlace>& places) const
{
    return FetRulesChecker(*this, places).run();
}

}  // namespace kt::bench
