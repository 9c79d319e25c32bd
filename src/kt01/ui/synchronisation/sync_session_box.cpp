/*
 * Derives the texts and colours of a session box from its lecture and session, then paints them.
 * The constructor picks one of two kinds by m_multi and stores label, base colour and stripes, so
 * painting works from these stored values, while length and status are read from the session again
 * at every paint. paintEvent lays down the kind's own content first, then the length badge, then
 * the border on top. A left click released inside the box goes to the callback; the box does not
 * change its own selected flag, so a new state needs a new box.
 */
#include "kt01/ui/synchronisation/sync_session_box.h"

#include <algorithm>

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "generated/messages.h"
#include "kt01/fix_sessions/fix_sessions_model.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/room.h"
#include "kt01/objects/sessions/multi_session.h"
#include "kt01/objects/student_group.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/theme/app_colors.h"
#include "kt01/ui/theme/material_icons.h"

namespace kt {

namespace sync_box {

namespace {

const QColor kMultiBackground{0xEA, 0xED, 0xF1};
const QColor kMultiStripe{0x9A, 0xA2, 0xAD};
constexpr int kMaxStripes = 3;

template <typename T>
QString namesOf(const std::vector<T*>& objects)
{
    QStringList names;
    for (const T* object : objects) {
        if (object)
            names << object->getName();
    }
    return names.join(QStringLiteral(", "));
}

// An alias of blanks counts as none because it is trimmed before the test; getName() comes next
// and name() is the last resort.
QString lectureName(const GroupLecture& lecture)
{
    const QString alias = lecture.getAlias().value_or(QString()).trimmed();
    if (!alias.isEmpty())
        return alias;
    const QString name = lecture.getName();
    return name.isEmpty() ? lecture.name() : name;
}

QString groupName(const GroupLecture& lecture)
{
    const StudentGroup* group = lecture.getGroup();
    return group ? group->name() : QString();
}

// The session's own rooms; the lecture's when the session names none.
QString roomNames(const GroupLecture& lecture, const Session& session)
{
    const QString own = namesOf(session.getAssignedRooms());
    return own.isEmpty() ? namesOf(lecture.getAssignedRooms()) : own;
}

QColor fromHexText(QString text)
{
    // The first '#' is dropped, then exactly six characters must read as hexadecimal: "#1E88E5"
    // becomes 1E88E5, while "#FFF" has three characters left, keeps ok false and gives the
    // fallback.
    if (const auto at = text.indexOf(QLatin1Char('#')); at >= 0)
        text.remove(at, 1);
    bool ok = false;
    const uint rgb = text.size() == 6 ? text.toUInt(&ok, 16) : 0;
    return ok ? QColor::fromRgb(rgb) : kFallbackColour;
}

QString childBlock(const Session& child)
{
    const auto* lecture = dynamic_cast<const GroupLecture*>(child.getParentLecture());
    const QString name = lecture ? lectureName(*lecture) : QString();
    QStringList lines{name.isEmpty() ? appStrings()->fixSessionsPanelSessionLabel(child.id) : name};
    if (!lecture)
        return lines.first();
    const auto strings = appStrings();
    if (const QString group = groupName(*lecture); !group.isEmpty())
        lines << strings->synchronisationPanelTooltipGroup(group);
    if (const QString professors = namesOf(lecture->getProfessors()); !professors.isEmpty())
        lines << strings->synchronisationPanelTooltipProf(professors);
    if (const QString rooms = roomNames(*lecture, child); !rooms.isEmpty())
        lines << strings->synchronisationPanelTooltipRoom(rooms);
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

QColor lectureColour(const GroupLecture& lecture)
{
    if (const CourseLecture* courseLecture = lecture.courseLecture())
        return QColor::fromRgba(courseLecture->color().displayColor().toArgb());
    return fromHexText(lecture.getColor());
}

// The order of the parts matters: paintRegular cuts lines from the end when the box is low, so the
// rooms go first and the lecture name stays longest.
QString sessionLabel(const GroupLecture& lecture, const Session& session)
{
    QStringList lines;
    for (const QString& line :
        {lectureName(lecture), groupName(lecture), namesOf(lecture.getProfessors()), roomNames(lecture, session)}) {
        if (!line.isEmpty())
            lines << line;
    }
    return lines.isEmpty() ? appStrings()->fixSessionsPanelSessionLabel(session.id) : lines.join(QLatin1Char('\n'));
}

QString multiSessionTooltip(const MultiSession& multi)
{
    const std::vector<Session*> children = multi.getChildSessions(MultiSession::kEveryWeek);
    QStringList blocks;
    for (const Session* child : children)
        blocks << childBlock(*child);
    return appStrings()->synchronisationPanelSynchronizedSessions(static_cast<qint64>(children.size()))
        + QStringLiteral("\n\n") + blocks.join(QStringLiteral("\n\n"));
}

std::vector<QColor> multiSessionStripes(const MultiSession& multi)
{
    std::vector<QColor> stripes;
    for (const Session* child : multi.getChildSessions(MultiSession::kEveryWeek)) {
        // Stops at three stripes, which take 12 pixels of the box's width. A child without a group
        // lecture still gets its stripe, in the fallback's accent.
        if (static_cast<int>(stripes.size()) == kMaxStripes)
            break;
        const auto* lecture = dynamic_cast<const GroupLecture*>(child->getParentLecture());
        stripes.push_back(SessionTones::fromBase(lecture ? lectureColour(*lecture) : kFallbackColour).accent);
    }
    // A multi-session without children gets one grey stripe, so the result is never empty.
    if (stripes.empty())
        stripes.push_back(kMultiStripe);
    return stripes;
}

char16_t statusIcon(const Session& session)
{
    switch (session.status) {
    case SessionStatus::fixed:
        return icons::pushPin;
    case SessionStatus::locked:
        return icons::lock;
    case SessionStatus::autolocated:
        return icons::autoAwesome;
    default:
        return 0;
    }
}

}  // namespace sync_box

using namespace sync_box;

// The cast to MultiSession rests on isPlainMultiSession having said yes; a null m_multi marks an
// ordinary box from here on, and its stripes stay empty. The session is held by reference and must
// outlive the box.
SyncSessionBox::SyncSessionBox(
    const GroupLecture& lecture, Session& session, bool selected, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_multi(FixSessionsModel::isPlainMultiSession(session) ? static_cast<const MultiSession*>(&session) : nullptr)
    , m_selected(selected)
    , m_onTap(std::move(onTap))
    , m_base(lectureColour(lecture))
{
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
    if (m_multi) {
        m_label = appStrings()->synchronisationPanelMulti();
        m_stripes = multiSessionStripes(*m_multi);
        setToolTip(multiSessionTooltip(*m_multi));
    } else {
        m_label = sessionLabel(lecture, session);
    }
    setAccessibleName(m_label);
}

QSize SyncSessionBox::sizeHint() const
{
    // A length below 1 still takes one slot: 0 gives 130 by 70, 3 gives 130 by 210.
    return {kWidth, kSlotHeight * std::max(1, m_session.getLength())};
}

int SyncSessionBox::linkIconLeft() const
{
    return static_cast<int>(m_stripes.size()) * kStripeWidth + 6;
}

void SyncSessionBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Pulled in by one pixel per side, because a pen of width 2 is centred on the outline and
    // reaches one pixel beyond it.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (m_multi)
        paintMulti(painter, box);
    else
        paintRegular(painter, box);
    paintLengthBadge(painter, box);
    const AppColors colours = AppColors::of(this);
    painter.setPen(QPen(m_selected ? colours.accent : colours.border, m_selected ? 2 : 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box, 4, 4);
}

void SyncSessionBox::paintRegular(QPainter& painter, const QRectF& box) const
{
    const SessionTones tones = SessionTones::fromBase(m_base);
    QPainterPath shape;
    shape.addRoundedRect(box, 4, 4);
    // The fills are rectangles; without the clip their square corners would show outside the
    // rounded outline.
    painter.setClipPath(shape);
    painter.fillRect(box, tones.fill);
    painter.fillRect(QRectF(box.left(), box.top(), kStripeWidth, box.height()), tones.accent);
    QFont font = painter.font();
    // Integer arithmetic: 9 * 4 / 3 is 12 pixels, whereas 9 * (4 / 3) would be 9.
    font.setPixelSize(9 * 4 / 3);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(tones.text);
    const QRectF textBox = box.adjusted(8 + kStripeWidth, 4, -4, -4);
    const QFontMetrics metrics(font);
    // A one-slot box leaves 70 - 2 - 8 = 60 pixels for text, so a font 15 pixels high gets 4
    // lines. Taller boxes stop at five, and one line is kept even if none fits.
    const int maxLines = std::min(5, static_cast<int>(textBox.height()) / metrics.height());
    QStringList lines = m_label.split(QLatin1Char('\n')).mid(0, std::max(1, maxLines));
    for (QString& line : lines)
        line = metrics.elidedText(line, Qt::ElideRight, static_cast<int>(textBox.width()));
    painter.drawText(textBox, Qt::AlignCenter, lines.join(QLatin1Char('\n')));
    QColor iconColour = tones.text;
    iconColour.setAlphaF(0.7F);
    paintStatus(painter, box, iconColour, 2);
    // Ends the clip before the badge and the border are drawn; it would cut off the outer half of
    // the border.
    painter.setClipping(false);
}

void SyncSessionBox::paintMulti(QPainter& painter, const QRectF& box) const
{
    QPainterPath shape;
    shape.addRoundedRect(box, 4, 4);
    painter.setClipPath(shape);
    painter.fillRect(box, kMultiBackground);
    for (std::size_t i = 0; i < m_stripes.size(); ++i)
        painter.fillRect(
            QRectF(box.left() + static_cast<double>(i) * kStripeWidth, box.top(), kStripeWidth, box.height()),
            m_stripes[i]);
    QFont font = painter.font();
    font.setPixelSize(14 * 4 / 3);
    font.setBold(true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(box, Qt::AlignCenter, m_label);
    QColor iconColour(Qt::black);
    iconColour.setAlphaF(0.7F);
    drawMaterialIcon(
        painter, QRectF(box.left() + linkIconLeft(), box.top() + 4, 14, 14), icons::layers, 14, iconColour);
    paintStatus(painter, box, iconColour, 4);
    painter.setClipping(false);
}

void SyncSessionBox::paintLengthBadge(QPainter& painter, const QRectF& box) const
{
    const int length = m_session.getLength();
    if (length <= 1)
        return;
    QFont font = painter.font();
    font.setPixelSize(10 * 4 / 3);
    font.setBold(true);
    // The painter still carries the letter spacing of 2 that paintMulti set, so it is put back to
    // 0 before the text is measured.
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    const QString text = QStringLiteral("×") + QString::number(length);
    const QFontMetrics metrics(font);
    // Sized from the text plus 12 by 4 pixels of padding, with its right edge 4 pixels inside the
    // box: a text 16 wide gives a badge of 28 starting 32 left of the box's edge.
    const QRectF badge(box.right() - 4 - metrics.horizontalAdvance(text) - 12, box.top() + 4,
        metrics.horizontalAdvance(text) + 12, metrics.height() + 4);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 153));
    painter.drawRoundedRect(badge, 10, 10);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(badge, Qt::AlignCenter, text);
}

void SyncSessionBox::paintStatus(QPainter& painter, const QRectF& box, const QColor& colour, int inset) const
{
    if (const char16_t icon = statusIcon(m_session))
        drawMaterialIcon(
            painter, QRectF(box.right() - inset - 14, box.bottom() - inset - 14, 14, 14), icon, 14, colour);
}

void SyncSessionBox::mouseReleaseEvent(QMouseEvent* event)
{
    // A press that is dragged out of the box and released elsewhere is no tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
    // Runs after the callback, so the callback must not delete this box at once; the panel's
    // redraw removes old boxes with deleteLater.
    QWidget::mouseReleaseEvent(event);
}

}  // namespace kt
