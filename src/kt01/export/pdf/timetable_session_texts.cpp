#include "kt01/export/pdf/timetable_session_texts.h"

#include <QStringList>

#include "kt01/interfaces/professable.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/meeting.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/room.h"
#include "kt01/objects/sessions/multi_session.h"
#include "kt01/objects/sessions/session_display_utils.h"
#include "kt01/objects/stand_by.h"
#include "kt01/objects/student_group.h"

namespace kt {

namespace {

const QString kMultiSession = QStringLiteral("MultiSession");
const QString kSeparator = QStringLiteral(", ");
constexpr int kMaxMultiSessionLines = 4;

bool isPlainMultiSession(const Session& session)
{
    return session.className() == kMultiSession;
}

// The lines of a cell: each added once, never empty and never the item's title.
class Lines {
public:
    explicit Lines(QString title)
        : m_title(std::move(title))
    {
    }
    void add(const QString& line)
    {
        if (!line.isEmpty() && line != m_title && !m_lines.contains(line))
            m_lines.append(line);
    }
    int size() const { return static_cast<int>(m_lines.size()); }
    bool isEmpty() const { return m_lines.isEmpty(); }
    QString joined() const { return m_lines.join(QLatin1Char('\n')); }

private:
    QString m_title;
    QStringList m_lines;
};

QString subjectOf(const KTObject& lecture)
{
    const std::optional<QString>& alias = lecture.getAlias();
    if (alias && !alias->trimmed().isEmpty())
        return *alias;
    return lecture.getName();
}

QString teachersOf(const KTObject& lecture)
{
    const auto* professable = dynamic_cast<const Professable*>(&lecture);
    if (!professable)
        return {};
    QStringList names;
    for (const Professor* professor : professable->getProfessors()) {
        if (professor)
            names.append(professor->getName().isEmpty() ? QStringLiteral("Prof") : professor->getName());
    }
    return names.join(kSeparator);
}

// Only a group's sub-lecture names its room in the cell; the "Any Room" placeholder says nothing.
QString subLectureRoomOf(const KTObject& lecture)
{
    if (lecture.className() != QStringLiteral("GroupSubLecture"))
        return {};
    const auto* groupLecture = dynamic_cast<const GroupLecture*>(&lecture);
    const std::vector<Room*> rooms = groupLecture ? groupLecture->getRooms() : std::vector<Room*>();
    if (rooms.empty() || !rooms.front() || rooms.front()->id == Room::kAnyRoomId)
        return {};
    return rooms.front()->getName();
}

// The first of the lecture's rooms, unless it is the "Any Room" placeholder.
QString lectureRoomOf(const KTObject& lecture)
{
    const auto* groupLecture = dynamic_cast<const GroupLecture*>(&lecture);
    const std::vector<Room*> rooms = groupLecture ? groupLecture->getRooms() : std::vector<Room*>();
    if (rooms.empty() || !rooms.front() || rooms.front()->id == Room::kAnyRoomId)
        return {};
    return rooms.front()->getName();
}

// A session inherits its lecture's rooms, the "Any Room" placeholder too; the placeholder names no
// room, so it is no line of the cell.
QString assignedRoomsOf(const Session& session)
{
    QStringList names;
    for (const Room* room : session.getAssignedRooms()) {
        if (!room || room->id != Room::kAnyRoomId)
            names.append(room ? room->getName() : QString());
    }
    return names.join(kSeparator);
}

// The lines a session's cell starts with: its lecture's subject, student group, teachers and the
// room the rule picks, then the session's assigned rooms; a line that cannot be read is left out.
void addSessionLines(Lines& lines, const Session& session, QString (*lectureRoom)(const KTObject&))
{
    if (const KTObject* lecture = SessionDisplayUtils::lectureOf(session)) {
        lines.add(subjectOf(*lecture));
        lines.add(SessionDisplayUtils::getStudentGroupDisplay(session));
        lines.add(teachersOf(*lecture));
        lines.add(lectureRoom(*lecture));
    }
    lines.add(assignedRoomsOf(session));
}

// The first of the lecture's alias, name and stored name that is not blank, trimmed.
QString childSubject(const KTObject& lecture)
{
    const std::optional<QString>& alias = lecture.getAlias();
    for (const QString& candidate : {alias.value_or(QString()), lecture.getName(), lecture.name()}) {
        if (!candidate.trimmed().isEmpty())
            return candidate.trimmed();
    }
    return {};
}

QString weekPatternText(int pattern)
{
    switch (pattern) {
    case MultiSession::kEvenWeeks:
        return QStringLiteral("Even weeks");
    case MultiSession::kOddWeeks:
        return QStringLiteral("Odd weeks");
    default:
        return QStringLiteral("Every week");
    }
}

}  // namespace

QString TimetableSessionTexts::itemTitle(const KTObject* item)
{
    if (!item)
        return {};
    const QString description = item->getDescription();
    if (!description.isEmpty())
        return description;
    const QString name = item->getName();
    return name.isEmpty() ? item->toString() : name;
}

QString TimetableSessionTexts::itemSubtitle(const KTObject& item)
{
    if (dynamic_cast<const Professor*>(&item))
        return QStringLiteral("Professor Schedule");
    if (dynamic_cast<const Room*>(&item))
        return QStringLiteral("Room Schedule");
    if (dynamic_cast<const StudentGroup*>(&item))
        return QStringLiteral("Student Group Schedule");
    if (dynamic_cast<const Meeting*>(&item))
        return QStringLiteral("Meeting Schedule");
    if (dynamic_cast<const StandBy*>(&item))
        return QStringLiteral("Stand-By Schedule");
    return QStringLiteral("Schedule");
}

QString TimetableSessionTexts::sessionDescription(const Session& session, const KTObject* item)
{
    const QString title = itemTitle(item);
    if (const auto* multi = dynamic_cast<const MultiSession*>(&session); multi && isPlainMultiSession(session))
        return multiSessionDescription(*multi, title);
    Lines lines(title);
    addSessionLines(lines, session, &subLectureRoomOf);
    if (!lines.isEmpty())
        return lines.joined();
    const QString name = session.getName();
    return !name.isEmpty() && name != title ? name : QStringLiteral("Session");
}

QString TimetableSessionTexts::reportCellText(const Session& session, const QString& itemLabel)
{
    if (const auto* multi = dynamic_cast<const MultiSession*>(&session); multi && isPlainMultiSession(session))
        return multiSessionDescription(*multi, itemLabel);
    Lines lines(itemLabel);
    addSessionLines(lines, session, &lectureRoomOf);
    if (!lines.isEmpty())
        return lines.joined();
    for (const QString& fallback : {session.getDescription(), session.getName()}) {
        if (!fallback.isEmpty() && fallback != itemLabel)
            return fallback;
    }
    return {};
}

QString TimetableSessionTexts::joinCellTexts(QStringList texts)
{
    texts.removeAll(QString());
    texts.removeDuplicates();
    if (texts.size() == 1)
        return texts.front();
    for (QString& text : texts)
        text.replace(QLatin1Char('\n'), QStringLiteral(", "));
    return texts.join(QLatin1Char('\n'));
}

QString TimetableSessionTexts::multiSessionDescription(const MultiSession& session, const QString& itemTitle)
{
    Lines lines(itemTitle);
    for (const Session* child : session.getChildSessions(MultiSession::kEvenWeeks)) {
        if (lines.size() >= kMaxMultiSessionLines)
            break;
        if (const KTObject* lecture = child ? child->getParentLecture() : nullptr)
            lines.add(childSubject(*lecture));
    }
    return lines.isEmpty() ? kMultiSession : lines.joined();
}

QString TimetableSessionTexts::sessionShortName(const Session& session)
{
    const KTObject* lecture = session.getLecture();
    const QString lectureName = lecture ? lecture->getName() : QString();
    if (!lectureName.isEmpty())
        return lectureName;
    const QString name = session.getName();
    return name.isEmpty() ? kMultiSession : name;
}

QString TimetableSessionTexts::fullSessionDescription(const Session& session)
{
    QStringList parts;
    const KTObject* lecture = session.getLecture();
    const QString lectureName = lecture ? lecture->getName() : QString();
    if (!lectureName.isEmpty())
        parts.append(QStringLiteral("Lecture: ") + lectureName);
    const Room* assigned = session.assignedRoom();
    const QString room = assigned ? assigned->getName() : QString();
    if (!room.isEmpty())
        parts.append(QStringLiteral("Room: ") + room);
    if (const auto* multi = dynamic_cast<const MultiSession*>(&session))
        parts.append(QStringLiteral("Pattern: ") + weekPatternText(multi->getWeekPattern()));
    return parts.isEmpty() ? QStringLiteral("Session") : parts.join(kSeparator);
}

bool TimetableSessionTexts::isExtensiveMultiSession(const Session& session)
{
    return isPlainMultiSession(session) && sessionDescription(session, nullptr).size() > kMaxCellTextLength;
}

QString TimetableSessionTexts::cellText(const Session& session, const KTObject* item)
{
    if (isExtensiveMultiSession(session))
        return sessionShortName(session) + QStringLiteral(" *");
    return sessionDescription(session, item);
}

}  // namespace kt
