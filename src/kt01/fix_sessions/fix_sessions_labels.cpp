// The text a session box shows: it leaves out what the timetable's owner already says (the
// teacher on a teacher's week, the room on a room's, the group on a group's), and a multi-lecture
// session seen by a teacher or a room speaks of the option that teacher or room takes part in.
#include <exception>

#include <QStringList>

#include "generated/messages.h"
#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/fix_sessions/fix_sessions_model.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/group_multi_lecture.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/room.h"
#include "kt01/objects/sessions/multi_lecture_session.h"
#include "kt01/objects/sessions/multi_session.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/objects/student_group.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/utils/console.h"

namespace kt {

namespace {

QString joined(const QStringList& names)
{
    return names.join(QStringLiteral(", "));
}

// The alias when it holds more than blanks (kept as typed), else the name.
QString nameOrAlias(const KTObject& lecture)
{
    const QString alias = lecture.getAlias().value_or(QString());
    return alias.trimmed().isEmpty() ? lecture.getName() : alias;
}

}  // namespace

// A session without a lecture of its own gives false, even if the second argument is a
// multi-lecture. That argument may be null, since dynamic_cast of a null pointer yields null.
bool FixSessionsModel::isMultiLectureSession(const Session& session, const KTObject* groupLecture)
{
    const KTObject* lecture = session.getLecture();
    if (!lecture)
        return false;
    return dynamic_cast<const GroupMultiLecture*>(lecture) || dynamic_cast<const CourseMultiLecture*>(lecture)
        || dynamic_cast<const GroupMultiLecture*>(groupLecture);
}

// A MultiLectureSession is excluded because it is labelled by its option, and a multi session
// without children is labelled like an ordinary one.
bool FixSessionsModel::isPlainMultiSession(const Session& session)
{
    const auto* multi = dynamic_cast<const MultiSession*>(&session);
    return multi && !dynamic_cast<const MultiLectureSession*>(&session) && multi->getNumChildSessions() > 0;
}

// A teacher or a room meets many groups, so their weeks prefer the longer description and fall
// back to the name. Null gives an empty text, which ordinaryLabel leaves out.
QString FixSessionsModel::groupLabel(const KTObject* group) const
{
    if (!group)
        return {};
    if (m_kind == EntityKind::professor || m_kind == EntityKind::room) {
        const QString description = group->getDescription();
        if (!description.isEmpty())
            return description;
    }
    return group->getName();
}

// The order of the tests matters: a plain multi session is settled before any lecture is looked
// up, and a session whose lecture cannot be found shows its id. Only then is the choice made
// between the multi-lecture text and the ordinary one.
QString FixSessionsModel::getSessionLabel(const Session& session) const
{
    if (isPlainMultiSession(session))
        return QStringLiteral("MULTI");
    const KTObject* lecture = lectureOfSession(session);
    if (!lecture)
        return appStrings()->fixSessionsPanelSessionLabel(session.id);
    const auto* groupLecture = dynamic_cast<const GroupLecture*>(lecture);
    if (isMultiLectureSession(session, groupLecture))
        return multiLectureLabel(*lecture);
    return ordinaryLabel(session, *lecture);
}

// Builds one line per part: name, group, teachers, rooms. On a teacher's week this could read
// "Maths", "9A", "R12", and on the group's own week "Maths", the teacher, "R12". Parts without
// content take no line.
QString FixSessionsModel::ordinaryLabel(const Session& session, const KTObject& lecture) const
{
    QStringList lines;
    const auto* groupLecture = dynamic_cast<const GroupLecture*>(&lecture);
    QString name = nameOrAlias(lecture);
    // These two course lecture ids stand for break and lunch, whose names come from the catalogue
    // and replace any name or alias of the lecture.
    if (groupLecture && groupLecture->getCourseLectureID() == QStringLiteral("-11"))
        name = appStrings()->sessionBreak();
    else if (groupLecture && groupLecture->getCourseLectureID() == QStringLiteral("-10"))
        name = appStrings()->sessionLunch();
    lines << name;
    if (m_kind != EntityKind::studentGroup && groupLecture) {
        if (const QString group = groupLabel(groupLecture->getGroup()); !group.isEmpty())
            lines << group;
    }
    if (m_kind != EntityKind::professor && groupLecture) {
        QStringList names;
        // A teacher without a name still gets a word, so the joined list has no blank between its
        // commas.
        for (const Professor* professor : groupLecture->getProfessors())
            names << (professor->getName().isEmpty() ? QStringLiteral("Prof") : professor->getName());
        if (!names.isEmpty())
            lines << joined(names);
    }
    if (m_kind != EntityKind::room) {
        QStringList names;
        // The rooms come from the session, not from its lecture. If reading them fails, the names
        // gathered so far are dropped and the label simply has no room line.
        try {
            for (const Room* room : session.getAssignedRooms())
                names << room->getName();
        } catch (const std::exception& error) {
            names.clear();
            Console::print(QStringLiteral("Error getting assigned rooms: ") + errorText(error));
        }
        if (!names.isEmpty())
            lines << joined(names);
    }
    return lines.join(QLatin1Char('\n'));
}

// Describes the one option that concerns the teacher or room whose week is shown. Other kinds of
// entity see the whole multi-lecture, as its name with "MULTI" on a second line.
QString FixSessionsModel::multiLectureLabel(const KTObject& lecture) const
{
    const auto fallback = [&] {
        const QString name = lecture.getName();
        return (name.isEmpty() ? QStringLiteral("MultiLecture") : name) + QStringLiteral("\nMULTI");
    };
    const bool isProfessor = m_kind == EntityKind::professor;
    if (!isProfessor && m_kind != EntityKind::room)
        return fallback();

    // The option the teacher teaches, or the one held in the room.
    const GroupSubLecture* matching = nullptr;
    if (const auto* multi = dynamic_cast<const GroupMultiLecture*>(&lecture)) {
        for (const GroupSubLecture* sub : multi->subLectures()) {
            // Past the check above the entity is a professor or a room, so the cast to Room holds
            // whenever isProfessor is false. The first option that matches wins.
            const bool takesPart = isProfessor ? sub->hasProfessor(QString::number(m_schedulable->id))
                                               : sub->hasRoom(*static_cast<const Room*>(m_schedulable));
            if (takesPart) {
                matching = sub;
                break;
            }
        }
    } else {
        // The lecture may itself be an option, which then needs no search.
        matching = dynamic_cast<const GroupSubLecture*>(&lecture);
    }
    // Without a matching option the lecture speaks for itself, provided it is a GroupLecture.
    // Otherwise the fallback text is used.
    const auto* effective =
        matching ? static_cast<const GroupLecture*>(matching) : dynamic_cast<const GroupLecture*>(&lecture);
    if (!effective)
        return fallback();

    QStringList lines;
    const auto add = [&lines](const QString& line) {
        if (!line.isEmpty())
            lines << line;
    };
    add(effective->getName());
    const StudentGroup* group = effective->getGroup();
    // An option without a group of its own takes the group of the multi-lecture it belongs to.
    if (!group && matching)
        group = matching->getMultiLectureGroup();
    if (group)
        add(group->getDescription().isEmpty() ? group->getName() : group->getDescription());
    // A room's week names the teacher and a teacher's week names the room, in both cases the first
    // of the list. The "any room" entry is no real place and is left out.
    if (!isProfessor) {
        const std::vector<Professor*> professors = effective->getProfessors();
        if (!professors.empty())
            add(professors.front()->getName());
    } else {
        const std::vector<Room*> rooms = effective->getRooms();
        if (!rooms.empty() && rooms.front()->id != Room::kAnyRoomId)
            add(rooms.front()->getName());
    }
    // If every part was empty, the fallback keeps the box from being blank.
    return lines.isEmpty() ? fallback() : lines.join(QLatin1Char('\n'));
}

}  // namespace kt
