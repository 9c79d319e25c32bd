/*
 * Builds the card of a multi-lecture session along with its tooltip. renderSession() derives the
 * tones from the base colour, puts the text lines into a Box and attaches the tooltip when there
 * is one. The tooltip collects the sub-lectures first and then writes a block of text for each.
 * Lecture types are told apart by dynamic_cast throughout, and a cast that fails moves on to the
 * next source or leaves a line out.
 */
#include "kt01/ui/timetable/multi_lecture_session_renderer.h"

#include "generated/messages.h"
#include "kt01/services/localization/app_strings.h"

#include <exception>
#include <vector>

#include "kt01/objects/course_lecture.h"
#include "kt01/objects/group_multi_lecture.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/room.h"
#include "kt01/objects/sessions/multi_lecture_session.h"
#include "kt01/objects/student_group.h"
#include "kt01/ui/theme/app_colors.h"
#include "kt01/ui/timetable/box.h"
#include "kt01/ui/timetable/session_boxes.h"
#include "kt01/ui/timetable/session_lines_view.h"
#include "kt01/ui/timetable/session_presentation_manager.h"

namespace kt {
namespace {

using session_visuals::joinedNames;

bool isMultiLecture(const KTObject* lecture)
{
    return dynamic_cast<const GroupMultiLecture*>(lecture) || dynamic_cast<const CourseMultiLecture*>(lecture);
}

// Items for which modelObject() gives null are dropped, so the number in the tooltip heading
// matches the blocks below it.
template <typename T>
std::vector<const KTObject*> asObjects(const std::vector<T*>& items)
{
    std::vector<const KTObject*> objects;
    for (const T* item : items) {
        if (const KTObject* object = modelObject(item))
            objects.push_back(object);
    }
    return objects;
}

// The first source that fits decides: the session's own lecture, then the group lecture passed in,
// then the list held by the session. A multi lecture found early ends the search even if it has no
// sub-lectures, and the later sources are not tried.
std::vector<const KTObject*> subLecturesOf(const Session& session, const KTObject* groupLecture)
{
    const KTObject* lecture = session.getLecture();
    if (const auto* groupMulti = dynamic_cast<const GroupMultiLecture*>(lecture))
        return asObjects(groupMulti->subLectures());
    if (const auto* courseMulti = dynamic_cast<const CourseMultiLecture*>(lecture))
        return asObjects(courseMulti->subLectures());
    if (const auto* givenMulti = dynamic_cast<const GroupMultiLecture*>(groupLecture))
        return asObjects(givenMulti->subLectures());
    if (const auto* multiSession = dynamic_cast<const MultiLectureSession*>(&session))
        return asObjects(multiSession->getSubLectures());
    return {};
}

// Rooms the session holds for this very sub-lecture come first. Without them a group lecture gives
// its assigned rooms, or getRooms() when none are assigned, while a course lecture has only its
// assigned rooms to offer.
std::vector<Room*> subLectureRooms(const Session& session, const KTObject& subLecture)
{
    const auto* multiSession = dynamic_cast<const MultiLectureSession*>(&session);
    const auto* link = dynamic_cast<const SubLectureLink*>(&subLecture);
    if (multiSession && link) {
        if (auto rooms = multiSession->getRooms(*link); !rooms.empty())
            return rooms;
    }
    if (const auto* groupLecture = dynamic_cast<const GroupLecture*>(&subLecture)) {
        auto rooms = groupLecture->getAssignedRooms();
        return rooms.empty() ? groupLecture->getRooms() : rooms;
    }
    if (const auto* courseLecture = dynamic_cast<const CourseLecture*>(&subLecture))
        return courseLecture->getAssignedRooms();
    return {};
}

// One optional line of a block: left out when empty.
template <typename Read>
void appendLine(QStringList& lines, const QString& prefix, Read read)
{
    // The prefix is added only after the test, so a missing value leaves no bare "Room:" line
    // behind.
    if (const QString text = read(); !text.isEmpty())
        lines.append(prefix + text);
}

QStringList subLectureBlock(const Session& session, const KTObject& subLecture, int index)
{
    // The number is a last resort for a sub-lecture where both getName() and name() are empty. The
    // index counts from 1, so the second such block reads "SubLecture 2".
    QString label = QStringLiteral("SubLecture %1").arg(index);
    if (!subLecture.getName().isEmpty())
        label = subLecture.getName();
    else if (!subLecture.name().isEmpty())
        label = subLecture.name();
    QStringList lines{label};
    appendLine(lines, QStringLiteral("  Group: "), [&] {
        const auto* link = dynamic_cast<const GroupLectureLink*>(&subLecture);
        const StudentGroup* group = link ? link->getGroup() : nullptr;
        return group ? group->getName() : QString();
    });
    appendLine(lines, QStringLiteral("  Prof: "), [&] {
        const auto* link = dynamic_cast<const LectureLink*>(&subLecture);
        return link ? joinedNames(link->getProfessors()) : QString();
    });
    appendLine(lines, QStringLiteral("  Room: "), [&] { return joinedNames(subLectureRooms(session, subLecture)); });
    return lines;
}

}  // namespace

bool MultiLectureSessionRenderer::isMultiLectureSession(const Session& session, const KTObject* groupLecture)
{
    const KTObject* lecture = session.getLecture();
    if (!lecture)
        return false;
    // The cast of a null groupLecture gives null, so the default argument simply counts as no
    // multi lecture.
    return isMultiLecture(lecture) || dynamic_cast<const GroupMultiLecture*>(groupLecture);
}

QStringList MultiLectureSessionRenderer::lines(const Session& session, const QString& label)
{
    // A given label replaces both default lines. Empty parts are kept when splitting, so "A\n\nB"
    // gives three lines with a blank one in the middle.
    if (!label.isEmpty())
        return label.split(QLatin1Char('\n'));
    QString name;
    if (const KTObject* lecture = session.getLecture())
        name = lecture->getName();
    const auto strings = appStrings();
    return {name.isEmpty() ? strings->groupSublecturePanelMultiLecture() : name, strings->synchronisationPanelMulti()};
}

QString MultiLectureSessionRenderer::_buildTooltip(const Session& session, const KTObject* groupLecture)
{
    const std::vector<const KTObject*> subLectures = subLecturesOf(session, groupLecture);
    if (subLectures.empty())
        return {};
    // The empty string after the heading becomes a blank line, and the loop puts another between
    // blocks but none after the last. Two sub-lectures thus give heading, blank, block, blank,
    // block.
    QStringList lines{
        appStrings()->timetableSynchronizedSubLectures(static_cast<qint64>(subLectures.size())), QString()};
    for (std::size_t i = 0; i < subLectures.size(); ++i) {
        if (i > 0)
            lines.append(QString());
        lines.append(subLectureBlock(session, *subLectures[i], static_cast<int>(i) + 1));
    }
    return lines.join(QLatin1Char('\n'));
}

std::optional<char16_t> MultiLectureSessionRenderer::_getStatusIcon(const Session& session, bool isUnplaced)
{
    return session_visuals::statusIcon(session.getStatus(), isUnplaced);
}

// The first and later lines share one text colour, since the style of the first line is left to
// its text. The card is created without a parent and takes over the lines view, so deleting the
// card deletes both.
QWidget* MultiLectureSessionRenderer::renderSession(const Session& session, const KTObject* groupLecture,
    const QColor& baseColor, bool conflict, bool isSelected, bool isUnplaced, const QString& label)
{
    const SessionTones tones = SessionTones::fromBase(baseColor);
    SessionLinesStyle style;
    style.fit = SessionLinesStyle::Fit::equalShare;
    style.firstStyleByText = true;
    style.firstColor = tones.text;
    style.laterColor = tones.text;
    style.statusIcon = _getStatusIcon(session, isUnplaced);
    QColor iconColor = tones.text;
    // Scales the alpha the text colour already has, so the icon stays fainter than the text even
    // when that is translucent: 1.0 becomes 0.7 and 0.5 becomes 0.35.
    iconColor.setAlphaF(iconColor.alphaF() * 0.7);
    style.iconColor = iconColor;
    auto* card =
        new Box(tones.fill, new SessionLinesView(lines(session, label), style), isSelected, conflict, tones.accent);
    // An empty tooltip means no sub-lectures were found, and the card then gets none.
    if (const QString tooltip = _buildTooltip(session, groupLecture); !tooltip.isEmpty())
        applySessionTooltip(*card, tooltip);
    return card;
}

}  // namespace kt
