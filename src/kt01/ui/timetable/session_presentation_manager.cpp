/*
 * Derives the texts, colours and icon of a session box from the session and its lecture. The lines
 * of a single session start at ownerOf and go through getLectureSession, which leaves out what the
 * viewed timetable already tells. For a multi-session the stripes, names and tooltip are each
 * built from its every-week child sessions, in the order getChildSessions returns them. Nothing is
 * cached here, so a box that rebuilds asks for everything again. Standard exceptions inside
 * getLectureSession and lectureBaseColor end there, as an error line or as light blue.
 */
#include "kt01/ui/timetable/session_presentation_manager.h"

#include <exception>

#include "kt01/objects/course_lecture.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/room.h"
#include "kt01/objects/sessions/multi_session.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/objects/sessions/session_links.h"
#include "kt01/objects/sessions/session_status.h"
#include "kt01/objects/student_group.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/theme/app_colors.h"
#include "kt01/utils/console.h"
#include "kt01/utils/kt_color.h"

namespace kt {
namespace {

using session_visuals::joinedNames;

QString errorText(const std::exception& error)
{
    return QString::fromUtf8(error.what());
}

// Only group and course lectures supply a colour text here; for any other object, or null, both
// casts fail and the result is none.
std::optional<QString> colorTextOf(const KTObject* lecture)
{
    if (const auto* groupLecture = dynamic_cast<const GroupLecture*>(lecture))
        return groupLecture->getColor();
    if (const auto* courseLecture = dynamic_cast<const CourseLecture*>(lecture))
        return courseLecture->getColor();
    return std::nullopt;
}

// Reads "RRGGBB" (any length the number allows) as an opaque colour; none when it is not hex.
std::optional<QColor> opaqueHex(const QString& digits)
{
    bool ok = false;
    const uint value = digits.toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    // The top byte is forced to FF, so 80FF0000 and FF0000 both give opaque red. Nine significant
    // digits overflow toUInt and count as unreadable, as does an empty text.
    return QColor::fromRgba(value | 0xFF000000u);
}

QColor groupLectureColor(const GroupLecture& lecture)
{
    return QColor::fromRgba(lecture.color().displayColor().toArgb());
}

// The alias when not blank, else the name, else the plain name property.
QString lectureLabel(const KTObject& lecture)
{
    // A blank alias counts as no alias. The chosen text comes back untrimmed, so
    // multiSessionDisplayNames trims it before comparing.
    const auto& alias = lecture.getAlias();
    if (alias && !alias->trimmed().isEmpty())
        return *alias;
    if (!lecture.getName().trimmed().isEmpty())
        return lecture.getName();
    return lecture.name();
}

QStringList memberBlock(const Session& member)
{
    const KTObject* parent = member.getLecture();
    QString label = parent ? lectureLabel(*parent) : QString();
    // Covers both a session without a lecture and a lecture whose label is blank; either gets the
    // numbered label as its heading.
    if (label.trimmed().isEmpty())
        label = appStrings()->sessionNumbered(member.id);
    QStringList lines{label};
    const auto* groupLecture = dynamic_cast<const GroupLecture*>(parent);
    // Any other parent ends with its label alone; group, professors and rooms are listed for group
    // lectures only.
    if (!groupLecture)
        return lines;
    if (const StudentGroup* group = groupLecture->getGroup(); group && !group->getName().isEmpty())
        lines.append(QStringLiteral("  Group: ") + group->getName());
    if (const QString professors = joinedNames(groupLecture->getProfessors()); !professors.isEmpty())
        lines.append(QStringLiteral("  Prof: ") + professors);
    if (const QString rooms = joinedNames(member.getAssignedRooms()); !rooms.isEmpty())
        lines.append(QStringLiteral("  Room: ") + rooms);
    return lines;
}

}  // namespace

QStringList SessionPresentationManager::get(const Session& session, const KTObject* viewEntity)
{
    if (const KTObject* owner = session_visuals::ownerOf(session))
        return getLectureSession(session, *owner, viewEntity);
    return {appStrings()->sessionNumbered(session.id)};
}

QStringList SessionPresentationManager::getLectureSession(
    const Session& session, const KTObject& owner, const KTObject* viewEntity)
{
    try {
        QStringList lines{owner.getName().isEmpty() ? appStrings()->unknownName() : owner.getName()};
        // Without a view entity the kind is empty and matches neither check below, so group and
        // professors are both shown.
        const QString viewKind = viewEntity ? viewEntity->className() : QString();
        const bool meeting = session.className() == QLatin1String("MeetingSession");
        if (!meeting && viewKind != QLatin1String("StudentGroup")) {
            const auto* link = dynamic_cast<const GroupLectureLink*>(&owner);
            const StudentGroup* group = link ? link->getGroup() : nullptr;
            if (group && !group->getName().isEmpty())
                lines.append(group->getName());
        }
        if (!meeting && viewKind != QLatin1String("Professor")) {
            const auto* link = dynamic_cast<const LectureLink*>(&owner);
            const QString professors = link ? joinedNames(link->getProfessors()) : QString();
            if (!professors.isEmpty())
                lines.append(professors);
        }
        if (const QString rooms = joinedNames(session.getAssignedRooms()); !rooms.isEmpty())
            lines.append(rooms);
        return lines;
    } catch (const std::exception& error) {
        // Lines gathered before the exception are dropped; the box shows the error alone.
        return {appStrings()->solverStatusError(errorText(error))};
    }
}

namespace session_visuals {

KTObject* ownerOf(const Session& session)
{
    if (KTObject* lecture = session.getLecture())
        return lecture;
    return session.getParentLecture();
}

QColor lectureBaseColor(const Session& session)
{
    const QColor lightBlue = QColor::fromRgba(kLightBlue);
    try {
        // Asks getLecture, not ownerOf, so a session that has only a parent lecture gets light
        // blue.
        const std::optional<QString> text = colorTextOf(session.getLecture());
        // A missing text or one without "#" falls back silently; unreadable digits after the "#"
        // are logged below.
        if (!text || !text->startsWith(QLatin1Char('#')))
            return lightBlue;
        if (auto color = opaqueHex(text->mid(1)))
            return *color;
        Console::print(QStringLiteral("Error getting color: not a hexadecimal colour: ") + *text);
    } catch (const std::exception& error) {
        Console::print(QStringLiteral("Error getting color: ") + errorText(error));
    }
    return lightBlue;
}

std::optional<char16_t> statusIcon(SessionStatus status, bool isUnplaced)
{
    // Unplaced wins over the status: even a fixed session then has no icon.
    if (isUnplaced)
        return std::nullopt;
    switch (status) {
    case SessionStatus::fixed:
        return kFixedIcon;
    case SessionStatus::locked:
        return kLockedIcon;
    case SessionStatus::autolocated:
        return kAutolocatedIcon;
    default:
        return std::nullopt;
    }
}

int linesThatFit(int lineCount, double available, double firstRow, double laterRow)
{
    if (lineCount <= 0 || available <= 0)
        return 0;
    double total = 0;
    int kept = 0;
    for (int line = 0; line < lineCount; ++line) {
        total += line == 0 ? firstRow : laterRow;
        // An exact fit still counts. With rows of 14, 11 and 11 in 30 px the total runs 14, 25,
        // 36, so two lines are kept.
        if (total > available)
            break;
        ++kept;
    }
    return kept;
}

QList<QColor> multiSessionStripes(const MultiSession& multiSession)
{
    const auto members = multiSession.getChildSessions(MultiSession::kEveryWeek);
    if (members.empty())
        return {QColor::fromRgba(kNeutralStripe)};
    QList<QColor> stripes;
    for (const Session* member : members) {
        // Checked before adding, so five members give three stripes. Members sharing a colour each
        // keep their own stripe.
        if (stripes.size() == kMaxMultiStripes)
            break;
        const auto* lecture = dynamic_cast<const GroupLecture*>(member->getLecture());
        const QColor base = lecture ? groupLectureColor(*lecture) : QColor::fromRgba(kMultiBlue);
        stripes.append(SessionTones::fromBase(base).accent);
    }
    return stripes;
}

QStringList multiSessionDisplayNames(const MultiSession& multiSession)
{
    QStringList names;
    for (const Session* member : multiSession.getChildSessions(MultiSession::kEveryWeek)) {
        if (names.size() == kMaxMultiNames)
            break;
        const KTObject* lecture = member->getLecture();
        if (!lecture)
            continue;
        const QString name = lectureLabel(*lecture).trimmed();
        // Blank and repeated names use up no place: Algebra, Algebra, Physics gives Algebra and
        // Physics. An empty result makes MultiSessionBox show its fallback word if the height
        // allows.
        if (!name.isEmpty() && !names.contains(name))
            names.append(name);
    }
    return names;
}

QString multiSessionTooltip(const MultiSession& multiSession)
{
    const auto members = multiSession.getChildSessions(MultiSession::kEveryWeek);
    // The empty string puts a blank line between the heading and the first block. Unlike stripes
    // and names, the tooltip lists every member without a limit.
    QStringList lines{appStrings()->timetableSynchronizedSessions(static_cast<qint64>(members.size())), QString()};
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (i > 0)
            lines.append(QString());
        lines.append(memberBlock(*members[i]));
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace session_visuals
}  // namespace kt
