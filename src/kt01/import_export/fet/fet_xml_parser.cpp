#include "kt01/import_export/fet/fet_xml_parser.h"

#include <algorithm>
#include <vector>

#include <QSet>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/import_export/safe_xml_reader.h"
#include "kt01/import_export/text_decoding.h"

namespace kt {

int FetData::hourIndex(const QString& name) const
{
    for (int i = 0; i < hours.size(); ++i) {
        if (hours[i].name == name)
            return i;
    }
    return -1;
}

namespace {

constexpr qsizetype kDetectionHead = 4000;

// Constraints that are neither mapped nor counted: the basic rules that every timetable of the
// school keeps anyway (no teacher, group or room in two places at once).
const QSet<QString> kIgnoredConstraints{
    QStringLiteral("ConstraintBasicCompulsoryTime"), QStringLiteral("ConstraintBasicCompulsorySpace")};

std::optional<qint64> parseInteger(const QString& text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// Reads a FET file element by element. Lists are walked one record at a time.
class Reader {
public:
    // The text as a QString, or as bytes of valid UTF-8.
    template <typename Text>
    Reader(const Text& text, const CancellationToken& cancellation)
        : m_xml(text, XmlLimits{FetXmlParser::kMaxDepth}, cancellation)
    {
    }

    FetData run()
    {
        m_xml.enterRoot();
        readRootChildren();
        m_xml.readToEnd();
        resolvePendingTimes();
        mergeSpaceCounts();
        return std::move(m_data);
    }

private:
    void readRootChildren()
    {
        QSet<QString> seen;
        m_xml.forEachChildElement([&](const QString& name) {
            // Only the first element of each name counts; the reader skips the others.
            if (seen.contains(name))
                return;
            seen.insert(name);
            readRootChild(name);
        });
    }

    void readRootChild(const QString& name)
    {
        using Handler = void (Reader::*)(const XmlElement&);
        struct ListKind {
            const char16_t* list;
            const char16_t* record;
            Handler handler;
        };
        static const ListKind kLists[] = {
            {u"Days_List", u"Day", &Reader::readDay},
            {u"Hours_List", u"Hour", &Reader::readHour},
            {u"Teachers_List", u"Teacher", &Reader::readTeacher},
            {u"Students_List", u"Year", &Reader::readYear},
            {u"Rooms_List", u"Room", &Reader::readRoom},
            {u"Activities_List", u"Activity", &Reader::readActivity},
        };
        if (name == u"Institution_Name") {
            m_data.institutionName = m_xml.readElementText().trimmed();
            return;
        }
        if (name == u"Time_Constraints_List") {
            readConstraintList(m_data.unmappedConstraints);
            return;
        }
        if (name == u"Space_Constraints_List") {
            readConstraintList(m_spaceUnmapped);
            return;
        }
        for (const ListKind& kind : kLists) {
            if (name == QStringView(kind.list)) {
                readList(QStringView(kind.record), kind.handler);
                return;
            }
        }
        // Subjects, activity tags, buildings, comments and the rest are not used: the reader
        // skips them.
    }

    template <typename Handler>
    void readList(QStringView recordName, Handler handler)
    {
        m_xml.forEachChildElement([&](const QString& name) {
            if (name == recordName)
                (this->*handler)(m_xml.readElement());
        });
    }

    void countNamedRecord()
    {
        if (++m_namedRecords > FetXmlParser::kMaxNamedRecords) {
            throw FormatException(QStringLiteral("The file lists more than %1 teachers, rooms and student sets "
                                                 "together; at most %1 can be imported.")
                                      .arg(FetXmlParser::kMaxNamedRecords));
        }
    }

    void readDay(const XmlElement& day)
    {
        const QString name = day.childText(u"Name");
        if (name.isEmpty())
            return;
        if (m_data.days.size() >= FetXmlParser::kMaxDays) {
            throw FormatException(QStringLiteral("The file lists more than %1 days; at most %1 can be imported.")
                                      .arg(FetXmlParser::kMaxDays));
        }
        m_data.days.append(name);
    }

    void readHour(const XmlElement& hour)
    {
        const QString name = hour.childText(u"Name");
        if (name.isEmpty())
            return;
        if (m_data.hours.size() >= FetXmlParser::kMaxHours) {
            throw FormatException(
                QStringLiteral("The file lists more than %1 hours per day; at most %1 can be imported.")
                    .arg(FetXmlParser::kMaxHours));
        }
        m_data.hours.append(FetHour{name, fetHourTimes(name)});
    }

    void readTeacher(const XmlElement& teacher)
    {
        const QString name = teacher.childText(u"Name");
        if (name.isEmpty())
            return;
        countNamedRecord();
        m_data.teachers.append(name);
    }

    void readYear(const XmlElement& yearNode)
    {
        FetYear year{yearNode.childText(u"Name"), {}};
        if (year.name.isEmpty())
            return;
        countNamedRecord();
        yearNode.forEachChild(u"Group", [&](const XmlElement& groupNode) {
            FetGroup group{groupNode.childText(u"Name"), {}};
            if (group.name.isEmpty())
                return;
            countNamedRecord();
            groupNode.forEachChild(u"Subgroup", [&](const XmlElement& subgroup) {
                const QString name = subgroup.childText(u"Name");
                if (name.isEmpty())
                    return;
                countNamedRecord();
                group.subgroups.append(name);
            });
            year.groups.append(std::move(group));
        });
        m_data.years.append(std::move(year));
    }

    void readRoom(const XmlElement& roomNode)
    {
        const QString name = roomNode.childText(u"Name");
        if (name.isEmpty())
            return;
        countNamedRecord();
        // A capacity outside 32 bits is no capacity any school has; it reads as none.
        bool ok = false;
        const int capacity = roomNode.childText(u"Capacity").toInt(&ok);
        m_data.rooms.append(FetRoom{name, ok ? std::optional<qint64>(capacity) : std::nullopt,
            roomNode.childText(u"Virtual").toLower() == u"true"});
    }

    void readActivity(const XmlElement& node)
    {
        const std::optional<qint64> id = parseInteger(node.childText(u"Id"));
        if (!id || *id == 0)
            return;
        if (m_data.activities.size() >= FetXmlParser::kMaxActivities) {
            throw FormatException(QStringLiteral("The file lists more than %1 activities; at most %1 can be imported.")
                                      .arg(FetXmlParser::kMaxActivities));
        }
        FetActivity activity;
        activity.id = *id;
        activity.teachers = node.childTexts(u"Teacher");
        activity.subject = node.childText(u"Subject");
        activity.activityTags = node.childTexts(u"Activity_Tag");
        activity.activityTags.removeAll(QString());
        activity.students = node.childTexts(u"Students");
        if (node.child(u"Duration"))
            activity.duration = parseInteger(node.childText(u"Duration"));
        const XmlElement* active = node.child(u"Active");
        activity.active = !(active && active->text().toLower() == u"false");
        m_data.activities.append(std::move(activity));
    }

    // Every constraint is read as a record; a kind that is not mapped is only counted. A
    // constraint switched off, or of no weight, changes nothing in the source's timetable, so
    // dropping it loses nothing and it is not counted.
    void readConstraintList(FetMap<QString, qint64>& unmapped)
    {
        m_xml.forEachChildElement([&](const QString& kind) {
            const XmlElement node = m_xml.readElement();
            if (node.childText(u"Active").toLower() == u"false")
                return;
            const double weight = weightOf(node);
            if (weight <= 0)
                return;
            if (!readConstraint(kind, node, weight >= 100) && !kIgnoredConstraints.contains(kind))
                ++unmapped[kind];
        });
    }

    // The weight in percent; a constraint without a readable weight is taken at full weight.
    static double weightOf(const XmlElement& node)
    {
        bool ok = false;
        const double weight = node.childText(u"Weight_Percentage").toDouble(&ok);
        return ok ? weight : 100.0;
    }

    // Reads a constraint of a mapped kind; false when the constraint is not (fully) held by
    // the import. A preference below full weight is a wish the import has no place for.
    bool readConstraint(const QString& kind, const XmlElement& node, bool hard)
    {
        if (kind == u"ConstraintTeacherNotAvailableTimes")
            return hard && readUnavailability(node, node.childText(u"Teacher"), m_data.teacherUnavailability);
        if (kind == u"ConstraintStudentsSetNotAvailableTimes")
            return hard && readUnavailability(node, node.childText(u"Students"), m_data.studentSetUnavailability);
        if (kind == u"ConstraintRoomNotAvailableTimes")
            return hard && readUnavailability(node, node.childText(u"Room"), m_data.roomUnavailability);
        if (kind == u"ConstraintBreakTimes")
            return hard && readBreakTimes(node);
        if (kind == u"ConstraintActivityPreferredStartingTime")
            return readPreferredStartingTime(node, hard);
        if (kind == u"ConstraintMinDaysBetweenActivities")
            return readMinDays(node, hard);
        if (kind == u"ConstraintTeacherMaxHoursDaily")
            return hard && readTeacherMaxHoursDaily(node);
        if (kind == u"ConstraintTeachersMaxHoursDaily")
            return hard && readTeachersMaxHoursDaily(node);
        if (const RoomRuleKind* ruleKind = roomRuleKind(kind))
            return hard && readRoomRule(*ruleKind, node);
        return false;
    }

    bool readUnavailability(const XmlElement& node, const QString& who, FetMap<QString, FetSlotKeys>& map)
    {
        return readTimes(node, u"Not_Available_Time", who, map);
    }

    bool readBreakTimes(const XmlElement& node)
    {
        return readTimes(node, u"Break_Time", QStringLiteral("break"), m_breaks);
    }

    bool readTimes(const XmlElement& node, QStringView timeName, const QString& who, FetMap<QString, FetSlotKeys>& map)
    {
        if (who.isEmpty())
            return false;
        // The entry exists from here on, in the order of the constraints; its times are resolved
        // once the whole file is read, when the day and hour lists are known wherever they stand.
        map[who];
        PendingTimes pending{&map, who, {}};
        node.forEachChild(timeName, [&](const XmlElement& time) {
            pending.times.append({time.childText(u"Day"), time.childText(u"Hour")});
        });
        m_pendingTimes.push_back(std::move(pending));
        return true;
    }

    void resolvePendingTimes()
    {
        for (const PendingTimes& pending : m_pendingTimes) {
            FetSlotKeys& keys = (*pending.map)[pending.who];
            for (const auto& [dayName, hourName] : pending.times) {
                const int day = m_data.dayIndex(dayName);
                const int hour = m_data.hourIndex(hourName);
                if (day >= 0 && hour >= 0)
                    keys.add(QStringLiteral("%1:%2").arg(day).arg(hour));
            }
        }
        m_pendingTimes.clear();
        if (const FetSlotKeys* breaks = m_breaks.find(QStringLiteral("break")))
            m_data.breakTimes = *breaks;
    }

    // The space list's unmapped counts follow the time list's, wherever the two lists stand.
    void mergeSpaceCounts()
    {
        for (const auto& [kind, count] : m_spaceUnmapped)
            m_data.unmappedConstraints[kind] += count;
    }

    // A time of full weight holds the activity there as firmly as a permanent lock; the later
    // of two such times for one activity wins. A time below full weight is a wish, not kept.
    bool readPreferredStartingTime(const XmlElement& node, bool hard)
    {
        const qint64 id = parseInteger(node.childText(u"Activity_Id")).value_or(0);
        const bool locked = node.childText(u"Permanently_Locked").toLower() == u"true";
        FetPreferredTime time{node.childText(u"Preferred_Day"), node.childText(u"Preferred_Hour"), locked || hard};
        if (id == 0 || time.day.isEmpty() || time.hour.isEmpty())
            return true;
        if (!time.locked)
            return false;
        m_data.preferredStartingTimes[id] = std::move(time);
        return true;
    }

    // Kept for the importer, which alone knows whether its lectures hold the rule; it counts the
    // rules it cannot hold. A rule of fewer than two activities or no days asks for nothing; one
    // without a readable number of days is not understood and counted here.
    bool readMinDays(const XmlElement& node, bool hard)
    {
        FetMinDays rule;
        rule.hard = hard;
        bool ok = false;
        rule.minDays = node.childText(u"MinDays").toInt(&ok);
        for (const QString& text : node.childTexts(u"Activity_Id")) {
            const qint64 id = parseInteger(text).value_or(0);
            if (id != 0 && !rule.activityIds.contains(id))
                rule.activityIds.append(id);
        }
        if (!ok)
            return false;
        if (rule.minDays < 1 || rule.activityIds.size() < 2)
            return true;
        m_data.minDaysBetweenActivities.append(std::move(rule));
        return true;
    }

    // A teacher's daily limit is a limit of the teacher's constraint profile, which holds one
    // of at least one hour; a day without any lesson is the teacher's unavailability instead.
    static std::optional<int> dailyHours(const XmlElement& node)
    {
        bool ok = false;
        const int hours = node.childText(u"Maximum_Hours_Daily").toInt(&ok);
        return ok && hours >= 1 ? std::optional<int>(hours) : std::nullopt;
    }

    bool readTeacherMaxHoursDaily(const XmlElement& node)
    {
        const QString teacher = node.childText(u"Teacher_Name");
        const std::optional<int> hours = dailyHours(node);
        if (teacher.isEmpty() || !hours)
            return false;
        const int* known = m_data.teacherMaxHoursDaily.find(teacher);
        m_data.teacherMaxHoursDaily[teacher] = known ? std::min(*known, *hours) : *hours;
        return true;
    }

    bool readTeachersMaxHoursDaily(const XmlElement& node)
    {
        const std::optional<int> hours = dailyHours(node);
        if (!hours)
            return false;
        m_data.teachersMaxHoursDaily = std::min(m_data.teachersMaxHoursDaily.value_or(*hours), *hours);
        return true;
    }

    // What a room rule reaches: its key element (none for an activity) and whether it names
    // one room ("Room") or a list ("Preferred_Room").
    enum class RoomTarget { activity, subjectTag, subject, tag, teacher, studentSet };
    struct RoomRuleKind {
        const char16_t* name;
        RoomTarget target;
        bool list;
    };

    static const RoomRuleKind* roomRuleKind(QStringView kind)
    {
        static const RoomRuleKind kKinds[] = {
            {u"ConstraintActivityPreferredRoom", RoomTarget::activity, false},
            {u"ConstraintActivityPreferredRooms", RoomTarget::activity, true},
            {u"ConstraintSubjectActivityTagPreferredRoom", RoomTarget::subjectTag, false},
            {u"ConstraintSubjectActivityTagPreferredRooms", RoomTarget::subjectTag, true},
            {u"ConstraintSubjectPreferredRoom", RoomTarget::subject, false},
            {u"ConstraintSubjectPreferredRooms", RoomTarget::subject, true},
            {u"ConstraintActivityTagPreferredRoom", RoomTarget::tag, false},
            {u"ConstraintActivityTagPreferredRooms", RoomTarget::tag, true},
            {u"ConstraintTeacherHomeRoom", RoomTarget::teacher, false},
            {u"ConstraintTeacherHomeRooms", RoomTarget::teacher, true},
            {u"ConstraintStudentsSetHomeRoom", RoomTarget::studentSet, false},
            {u"ConstraintStudentsSetHomeRooms", RoomTarget::studentSet, true},
        };
        for (const RoomRuleKind& entry : kKinds) {
            if (kind == QStringView(entry.name))
                return &entry;
        }
        return nullptr;
    }

    // Stores the rule under what it reaches. True when it names one room: a choice among several
    // rooms is stored too, so that it outranks less specific rules, but a lecture cannot hold it.
    bool readRoomRule(const RoomRuleKind& kind, const XmlElement& node)
    {
        FetRoomRule rule;
        rule.kind = QString::fromUtf16(kind.name);
        rule.rooms = kind.list ? node.childTexts(u"Preferred_Room") : QStringList{node.childText(u"Room")};
        rule.rooms.removeAll(QString());
        rule.rooms.removeDuplicates();
        // A rule that names no room, or nothing it reaches, holds nothing the import can keep.
        if (rule.rooms.isEmpty())
            return false;
        FetRoomRules& rules = m_data.roomRules;
        QList<FetRoomRule>* list = nullptr;
        switch (kind.target) {
        case RoomTarget::activity: {
            const qint64 id = parseInteger(node.childText(u"Activity_Id")).value_or(0);
            if (id == 0)
                return false;
            rule.locked = node.childText(u"Permanently_Locked").toLower() == u"true";
            list = &rules.activities[id];
            break;
        }
        case RoomTarget::subjectTag:
            list = keyedRules(rules.subjectTags,
                node.childText(u"Subject").isEmpty() || node.childText(u"Activity_Tag").isEmpty()
                    ? QString()
                    : FetRoomRules::subjectTagKey(node.childText(u"Subject"), node.childText(u"Activity_Tag")));
            break;
        case RoomTarget::subject:
            list = keyedRules(rules.subjects, node.childText(u"Subject"));
            break;
        case RoomTarget::tag:
            list = keyedRules(rules.tags, node.childText(u"Activity_Tag"));
            break;
        case RoomTarget::teacher:
            list = keyedRules(rules.teachers, node.childText(u"Teacher"));
            break;
        case RoomTarget::studentSet:
            list = keyedRules(rules.studentSets, node.childText(u"Students"));
            break;
        }
        if (!list)
            return false;
        const bool single = rule.rooms.size() == 1;
        list->append(std::move(rule));
        return single;
    }

    static QList<FetRoomRule>* keyedRules(FetMap<QString, QList<FetRoomRule>>& map, const QString& key)
    {
        return key.isEmpty() ? nullptr : &map[key];
    }

    SafeXmlReader m_xml;
    FetData m_data;
    int m_namedRecords = 0;
    struct PendingTimes {
        FetMap<QString, FetSlotKeys>* map;
        QString who;
        QList<std::pair<QString, QString>> times;  // day and hour names
    };
    std::vector<PendingTimes> m_pendingTimes;
    FetMap<QString, qint64> m_spaceUnmapped;
    FetMap<QString, FetSlotKeys> m_breaks;  // the break times under one key, until resolved
};

}  // namespace

bool FetXmlParser::looksLikeFet(const QString& text)
{
    const QStringView head = QStringView(text).left(kDetectionHead);
    return head.contains(u"<fet")
        && (head.contains(u"<Days_List") || head.contains(u"Institution_Name") || head.contains(u"Activities_List"));
}

bool FetXmlParser::looksLikeFet(const QByteArray& bytes)
{
    // A character takes four bytes at most; one more character for a byte-order mark.
    constexpr qsizetype kHeadBytes = 4 * (kDetectionHead + 1);
    return looksLikeFet(text_import::decodeUtf8Lenient(bytes.left(kHeadBytes)));
}

FetData FetXmlParser::parse(const QString& text, const CancellationToken& cancellation)
{
    return Reader(text, cancellation).run();
}

FetData FetXmlParser::parse(const QByteArray& bytes, const CancellationToken& cancellation)
{
    // Valid UTF-8 without a byte-order mark is what the lenient decoding would give back: the
    // reader takes those bytes as they are, rather than a QString it would encode into UTF-8
    // again, a copy and two conversions of the whole file fewer.
    if (!bytes.startsWith(QByteArrayView("\xEF\xBB\xBF")) && QByteArrayView(bytes).isValidUtf8())
        return Reader(bytes, cancellation).run();
    return Reader(text_import::decodeUtf8Lenient(bytes), cancellation).run();
}

}  // namespace kt
