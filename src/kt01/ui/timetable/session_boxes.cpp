/*
 * Builds the cards for the three kinds of session box. Each buildBox fills a SessionLinesStyle,
 * takes its lines from the label override or from the session presentation code, puts them in a
 * SessionLinesView and returns a new Box around that view. TimeTableBox::build calls buildBox at
 * first placement and again after a session change, so status, names and lecture colours are read
 * afresh on each call, while the selection, conflict and unplaced flags stay as the constructor
 * got them.
 */
#include "kt01/ui/timetable/session_boxes.h"

#include "kt01/objects/sessions/multi_session.h"
#include "kt01/ui/theme/app_colors.h"
#include "kt01/ui/timetable/box.h"
#include "kt01/ui/timetable/session_lines_view.h"
#include "kt01/ui/timetable/session_presentation_manager.h"

namespace kt {
namespace {

QColor withOpacity(QColor color, double opacity)
{
    // Scales the alpha the colour already has instead of replacing it: alpha 0.5 at opacity 0.7
    // becomes 0.35.
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

}  // namespace

void applySessionTooltip(QWidget& card, const QString& text)
{
    card.setToolTip(text);
    // The QToolTip selector keeps these rules off the card itself; the call replaces any style
    // sheet the card had before.
    card.setStyleSheet(QStringLiteral("QToolTip { color: white; background-color: #424242; font-size: 11px;"
                                      " padding: 10px; border-radius: 6px; border: none; }"));
}

LectureSessionBox::LectureSessionBox(const KTObject* viewEntity, std::optional<QString> labelOverride, Session& session,
    LectureBoxOptions options, QWidget* parent)
    : SessionBox(session, std::move(labelOverride), options.colorOverride, options.conflict, options.isSelected, parent)
    , m_viewEntity(viewEntity)
    , m_isUnplaced(options.isUnplaced)
{
}

QStringList LectureSessionBox::lines() const
{
    // An override hides the presentation lines altogether, so a session change does not alter the
    // text. Empty parts are kept: "A\n\nB" gives three lines, the middle one blank.
    if (labelOverride())
        return labelOverride()->split(QLatin1Char('\n'));
    return SessionPresentationManager::get(session(), m_viewEntity);
}

QColor LectureSessionBox::baseColor() const
{
    return colorOverride() ? *colorOverride() : session_visuals::lectureBaseColor(session());
}

QWidget* LectureSessionBox::buildBox()
{
    const SessionTones tones = SessionTones::fromBase(baseColor());
    SessionLinesStyle style;
    style.firstColor = tones.text;
    style.laterColor = tones.text;
    style.statusIcon = session_visuals::statusIcon(session().getStatus(), m_isUnplaced);
    style.iconColor = withOpacity(tones.text, 0.7);
    auto* content = new SessionLinesView(lines(), style);
    return new Box(tones.fill, content, isSelected(), conflict(), tones.accent);
}

MeetingSessionBox::MeetingSessionBox(const KTObject* viewEntity, Session& session, std::optional<QColor> colorOverride,
    bool conflict, bool isSelected, QWidget* parent)
    : SessionBox(session, std::nullopt, std::move(colorOverride), conflict, isSelected, parent)
    , m_viewEntity(viewEntity)
{
}

QWidget* MeetingSessionBox::buildBox()
{
    const QColor text = QColor::fromRgba(kText);
    SessionLinesStyle style;
    style.laterRow = 12;
    style.laterFontSize = 9;
    style.firstColor = text;
    style.laterColor = withOpacity(text, 0.8);
    style.statusIcon = session_visuals::statusIcon(session().getStatus(), false);
    style.iconColor = withOpacity(text, 0.7);
    auto* content = new SessionLinesView(SessionPresentationManager::get(session(), m_viewEntity), style);
    return new Box(QColor::fromRgba(kFill), content, isSelected(), conflict(), QColor::fromRgba(kStripe));
}

MultiSessionBox::MultiSessionBox(
    bool conflict, bool isSelected, bool isUnplaced, MultiSession& session, QWidget* parent)
    : SessionBox(session, std::nullopt, QColor::fromRgba(kGrey), conflict, isSelected, parent)
    , m_isUnplaced(isUnplaced)
{
}

MultiSession& MultiSessionBox::multiSession() const
{
    // The cast holds because the constructor accepts nothing but a MultiSession and the stored
    // session is never exchanged.
    return static_cast<MultiSession&>(session());
}

QWidget* MultiSessionBox::buildBox()
{
    SessionLinesStyle style;
    // With zero padding and equal 13 px rows, a card 30 px high has room for two names and one 12
    // px high for none.
    style.fit = SessionLinesStyle::Fit::wholeRows;
    style.firstRow = 13;
    style.laterRow = 13;
    style.firstFontSize = 10;
    style.laterFontSize = 10;
    style.firstWeight = QFont::DemiBold;
    style.laterWeight = QFont::DemiBold;
    style.verticalPadding = 0;
    style.horizontalPadding = 4;
    style.fallbackWord = QStringLiteral("MULTI");
    style.cornerMark = session_visuals::kMultiSessionMark;
    style.statusIcon = session_visuals::statusIcon(session().getStatus(), m_isUnplaced);
    style.iconColor = withOpacity(Qt::black, 0.7);
    const MultiSession& multi = multiSession();
    auto* content = new SessionLinesView(session_visuals::multiSessionDisplayNames(multi), style);
    const QList<QColor> stripes = session_visuals::multiSessionStripes(multi);
    // front() needs a non-empty list, which multiSessionStripes guarantees by returning the
    // neutral stripe when there are no members.
    auto* card = new Box(QColor::fromRgba(kFill), content, isSelected(), conflict(), stripes.front(), stripes);
    applySessionTooltip(*card, session_visuals::multiSessionTooltip(multi));
    return card;
}

}  // namespace kt
