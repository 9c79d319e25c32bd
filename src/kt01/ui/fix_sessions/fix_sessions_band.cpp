/*
 * Lists the sources of the panel's model as clickable rows and shows the selected source's
 * unplaced sessions as chips that can be dragged. Both widgets start without rows or chips and
 * fill in rebuild(), which discards the old child widgets and makes new ones from the model. They
 * change nothing in the model themselves: a click, a drag or a drop is handed to the panel, and
 * its result shows here at the next rebuild(). Chips carry a session's id, and drops are turned
 * back into a session by the panel. The chips stand in no layout, so flowChips() has to run after
 * a rebuild and after a resize.
 */
#include "kt01/ui/fix_sessions/fix_sessions_band.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "generated/messages.h"
#include "kt01/objects/course.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/fix_sessions/fix_sessions_panel.h"
#include "kt01/ui/theme/app_colors.h"
#include "kt01/ui/theme/icons.h"
#include "kt01/ui/timetable/multi_lecture_session_renderer.h"
#include "kt01/ui/timetable/time_table_box.h"
#include "kt01/utils/detached_task.h"

namespace kt {

namespace {

constexpr int kChipWidth = 130;
constexpr int kMultiChipWidth = 160;
constexpr int kChipSlotHeight = 70;
// Used both between the chips of a row and between the rows.
constexpr int kChipGap = 8;

// A source row: selects its source when clicked.
class SourceRow : public QWidget {
public:
    SourceRow(std::function<void()> onTap, QWidget* parent)
        : QWidget(parent)
        , m_onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // Acts on release, and only while the pointer is still over the row, so a press can be taken
    // back by sliding off before letting go.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->pos()))
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

// The order of the candidates is their priority; the result is empty when none has text, and the
// caller must supply its own fallback.
QString firstNonEmpty(std::initializer_list<QString> candidates)
{
    for (const QString& candidate : candidates) {
        if (!candidate.isEmpty())
            return candidate;
    }
    return {};
}

}  // namespace

// ---- Source list ----

FixSessionsSourceList::FixSessionsSourceList(FixSessionsPanel& panel, QWidget* parent)
    : QWidget(parent)
    , m_panel(panel)
{
    const auto strings = appStrings();
    const AppColors colors = AppColors::of(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(8, 4, 8, 4);
    auto* title = new QLabel(strings->fixSessionsPanelLecturesMeetings(), this);
    QFont titleFont = title->font();
    titleFont.setPixelSize(14);
    titleFont.setWeight(QFont::Medium);
    title->setFont(titleFont);
    // A narrow list wraps the title beside its buttons instead of cutting it.
    title->setWordWrap(true);
    title->setObjectName(QStringLiteral("sourceListTitle"));
    header->addWidget(title, 1);
    // The kind is read once, here, so the set of buttons stays as it is for the life of the list.
    const auto kind = panel.model().entityKind();
    const auto button = [&](const QString& icon, const QString& tip) {
        auto* made = new QToolButton(this);
        made->setIcon(Icons::icon(icon, 18, colors.textPrimary));
        made->setIconSize(QSize(18, 18));
        made->setToolTip(tip);
        made->setAutoRaise(true);
        made->setMinimumSize(36, 36);
        header->addWidget(made);
        return made;
    };
    // For the other kinds m_copy stays null, so a caller of copyButton() must check it.
    if (kind == FixSessionsModel::EntityKind::studentGroup) {
        m_copy = button(QStringLiteral("content_copy"), strings->copyFromButton());
        connect(m_copy, &QToolButton::clicked, this,
            [&panel] { runDetached(panel.copyTimetableFrom(), QStringLiteral("FixSessionsPanel.copyTimetableFrom")); });
    }
    // m_freeRemove likewise stays null for a kind not named here.
    if (kind == FixSessionsModel::EntityKind::studentGroup || kind == FixSessionsModel::EntityKind::professor
        || kind == FixSessionsModel::EntityKind::room) {
        m_freeRemove = button(QStringLiteral("event_busy"), strings->freeRemoveButton());
        connect(m_freeRemove, &QToolButton::clicked, this, [&panel] {
            runDetached(panel.freeOrRemoveSessions(), QStringLiteral("FixSessionsPanel.freeOrRemoveSessions"));
        });
    }
    column->addLayout(header);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* rows = new QWidget;
    m_rowsLayout = new QVBoxLayout(rows);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);
    // The stretch is the layout's last item and pushes the rows to the top; rebuild() counts on it
    // being there and inserts in front of it.
    m_rowsLayout->addStretch(1);
    scroll->setWidget(rows);
    column->addWidget(scroll, 1);
}

QString FixSessionsSourceList::displayName(const KTObject& source, bool entityIsGroup)
{
    // A source without a course lecture is checked by its own id, so a break or lunch is
    // recognised whether it is the source itself or the lecture behind it.
    const KTObject* course = FixSessionsModel::courseLectureOf(source);
    const qint64 specialId = course ? course->id : source.id;
    if (specialId == CourseLecture::kBreakId)
        return appStrings()->sessionBreak();
    if (specialId == CourseLecture::kLunchId)
        return appStrings()->sessionLunch();
    QString name;
    // For a group the course's name comes first, and the source's own getName() counts only when
    // it differs from the description. For other entities the description leads. In both cases
    // name() is the last resort.
    if (entityIsGroup) {
        const QString accessor = source.getName() != source.getDescription() ? source.getName() : QString();
        name = firstNonEmpty({course ? course->getName() : QString(), accessor, source.name()});
    } else {
        name = firstNonEmpty({source.getDescription(), source.getName(), source.name()});
    }
    // The class name is compared as well as the type, so an object of a derived class that reports
    // another name gets no prefix. A course "Physics" and a name "Lab" give "Physics - Lab".
    if (const auto* courseLecture = dynamic_cast<const CourseLecture*>(&source);
        courseLecture && source.className() == QLatin1String("CourseLecture") && courseLecture->getCourse())
        name = courseLecture->getCourse()->name() + QStringLiteral(" - ") + name;
    return name.isEmpty() ? appStrings()->specializedPanelsUnknown() : name;
}

void FixSessionsSourceList::rebuild()
{
    // Rows are hidden at once but deleted only when control is back in the event loop, because a
    // rebuild may be running inside the click handler of one of them.
    for (const Row& row : m_rows) {
        row.widget->hide();
        row.widget->deleteLater();
    }
    m_rows.clear();
    const AppColors colors = AppColors::of(this);
    FixSessionsModel& model = m_panel.model();
    const bool isGroup = model.entityKind() == FixSessionsModel::EntityKind::studentGroup;
    for (KTObject* source : model.sources()) {
        const bool selected = source == model.selectedSource();
        // The row keeps the bare source pointer, as does m_rows, so the list has to be rebuilt
        // before a source is destroyed.
        auto* widget = new SourceRow([this, source] { m_panel.tapSource(source); }, this);
        widget->setAutoFillBackground(selected);
        if (selected) {
            QPalette palette = widget->palette();
            QColor tint = colors.accent;
            tint.setAlphaF(0.2);
            palette.setColor(QPalette::Window, tint);
            widget->setPalette(palette);
        }
        auto* row = new QHBoxLayout(widget);
        row->setContentsMargins(12, 6, 12, 6);
        auto* name = new QLabel(displayName(*source, isGroup), widget);
        QFont font = name->font();
        font.setPixelSize(13);
        font.setWeight(selected ? QFont::Bold : QFont::Normal);
        name->setFont(font);
        name->setStyleSheet(QStringLiteral("color: %1;").arg((selected ? colors.accent : colors.textPrimary).name()));
        row->addWidget(name, 1);
        QLabel* badge = nullptr;
        // A source with nothing left to place gets no badge, and its Row keeps a null pointer
        // there.
        if (const int count = model.unplacedCountFor(*source); count > 0) {
            badge = new QLabel(QString::number(count), widget);
            QFont badgeFont = badge->font();
            badgeFont.setPixelSize(11);
            badgeFont.setWeight(QFont::DemiBold);
            badge->setFont(badgeFont);
            badge->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 9px; padding: 1px 6px;")
                                     .arg(colors.accentSoft.name(), colors.accent.name()));
            badge->setToolTip(appStrings()->fixSessionsPanelToPlaceBadgeTooltip(count));
            row->addWidget(badge);
        }
        // The index count - 1 is that of the closing stretch. Old rows still waiting for deletion
        // may stand in the layout, but new ones land after them and before the stretch, in the
        // model's order.
        m_rowsLayout->insertWidget(m_rowsLayout->count() - 1, widget);
        m_rows.push_back({source, widget, name, badge});
    }
}

// ---- Chips ----

void describeSessionBox(QWidget& box, const Session& session)
{
    const auto strings = appStrings();
    box.setAccessibleName(strings->fixSessionsPanelSessionLabel(session.id));
    box.setAccessibleDescription(strings->fixSessionsPanelSessionStatus(sessionStatusName(session.getStatus())));
}

SessionChip::SessionChip(FixSessionsPanel& panel, Session& session, QWidget* parent)
    : QWidget(parent)
    , m_panel(panel)
    , m_sessionId(session.id)
{
    const KTObject* lecture = panel.model().lectureOfSession(session);
    const bool multi = MultiLectureSessionRenderer::isMultiLectureSession(session, lecture);
    // A length below one is drawn as one slot, so the chip never collapses. A session of three
    // slots is 3 * 70 = 210 pixels high.
    setFixedSize(multi ? kMultiChipWidth : kChipWidth, std::max(1, session.getLength()) * kChipSlotHeight);
    describeSessionBox(*this, session);
    // The two false arguments say that the session is neither being dragged nor in conflict; the
    // grid passes its real values there.
    TimeTableBox* box = panel.createSessionBox(session, false, false, true);
    box->setParent(this);
    box->setGeometry(rect());
    box->build();
    if (session.getLength() > 1) {
        m_badge = new QLabel(QStringLiteral("×") + QString::number(session.getLength()), this);
        QFont font = m_badge->font();
        font.setPixelSize(12);
        font.setBold(true);
        m_badge->setFont(font);
        m_badge->setStyleSheet(
            QStringLiteral("color: white; background: rgba(0, 0, 0, 153); border-radius: 10px; padding: 2px 6px;"));
        // The label must have its final size before it is moved, as its width decides the
        // position: it ends 4 pixels from the chip's right edge. Raising it keeps it above the
        // box.
        m_badge->adjustSize();
        m_badge->move(width() - m_badge->width() - 4, 4);
        m_badge->raise();
    }
}

void SessionChip::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_pressPosition = event->pos();
}

void SessionChip::mouseMoveEvent(QMouseEvent* event)
{
    // The distance is measured from the press stored in mousePressEvent(), so a small tremble
    // during a click starts no drag.
    if (!(event->buttons() & Qt::LeftButton)
        || (event->pos() - m_pressPosition).manhattanLength() < QApplication::startDragDistance())
        return;
    // The chip stays in its place, faded, while it is carried.
    QPointer<SessionChip> self(this);
    auto* faded = new QGraphicsOpacityEffect(this);
    faded->setOpacity(0.5);
    // The picture is taken before the effect is set; the other way round the carried image would
    // be faded too.
    const QPixmap image = grab();
    setGraphicsEffect(faded);
    m_panel.startDrag(m_sessionId, this, image, m_pressPosition);
    // The chip may have been deleted by the time startDrag() returns, so it is touched again only
    // if the guarded pointer still holds. Setting a null effect deletes the faded one.
    if (self)
        setGraphicsEffect(nullptr);
}

// ---- Unplaced box ----

UnplacedSessionsBox::UnplacedSessionsBox(FixSessionsPanel& panel, QWidget* parent)
    : QWidget(parent)
    , m_panel(panel)
{
    setAcceptDrops(true);
    m_title = new QLabel(appStrings()->statisticsPanelUnplacedSessions(), this);
    setAccessibleName(m_title->text());
    QFont font = m_title->font();
    font.setPixelSize(14);
    font.setWeight(QFont::Medium);
    m_title->setFont(font);
    m_empty = new QLabel(this);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(QStringLiteral("background: transparent;"));
    m_flow = new QWidget;
    // The scroll area takes ownership of m_flow but does not resize it; flowChips() sets its size.
    m_scroll->setWidget(m_flow);
}

void UnplacedSessionsBox::rebuild()
{
    for (SessionChip* chip : m_chips) {
        chip->hide();
        chip->deleteLater();
    }
    m_chips.clear();
    const auto strings = appStrings();
    FixSessionsModel& model = m_panel.model();
    // Without a selected source the title goes away and the message asks for a choice. With one,
    // the "all placed" text is set in advance and is seen only if no chip follows.
    if (!model.selectedSource()) {
        m_title->hide();
        m_empty->setText(strings->fixSessionsPanelSelectLectureToView());
    } else {
        m_title->show();
        m_empty->setText(strings->fixSessionsPanelAllSessionsPlaced());
        for (Session* session : model.unplacedSessions())
            m_chips.push_back(new SessionChip(m_panel, *session, m_flow));
    }
    // Either the message or the scroll area is visible, never both, as they share the same
    // rectangle.
    m_empty->setVisible(m_chips.empty());
    m_scroll->setVisible(!m_chips.empty());
    flowChips();
}

void UnplacedSessionsBox::resizeEvent(QResizeEvent*)
{
    flowChips();
}

void UnplacedSessionsBox::flowChips()
{
    // isHidden() reports the explicit hide() from rebuild(). isVisible() would also be false while
    // the window is not yet shown, and the title would get no room.
    const int titleHeight = !m_title->isHidden() ? 32 : 0;
    m_title->setGeometry(8, 4, width() - 16, 24);
    // A box of 400 by 200 with its title gives a content area at (8, 40) of 384 by 152.
    const QRect content(8, titleHeight + 8, std::max(0, width() - 16), std::max(0, height() - titleHeight - 16));
    m_empty->setGeometry(content);
    m_scroll->setGeometry(content);
    // With a content width of 384 this is 372. Chips of 130 then start at 0 and 138; a third would
    // end at 276 + 130 = 406 and moves to the next row.
    const int available = std::max(kChipWidth, content.width() - 12);
    int x = 0;
    int y = 0;
    int rowHeight = 0;
    for (SessionChip* chip : m_chips) {
        // The test for x > 0 keeps a chip that is wider than the whole row, such as 160 in 130,
        // from leaving an empty row above it.
        if (x > 0 && x + chip->width() > available) {
            x = 0;
            y += rowHeight + kChipGap;
            rowHeight = 0;
        }
        chip->move(x, y);
        chip->show();
        x += chip->width() + kChipGap;
        rowHeight = std::max(rowHeight, chip->height());
    }
    // At this point y is the top of the last row, so its height is added; with no chips the height
    // is 0.
    m_flow->resize(available, y + rowHeight);
}

void UnplacedSessionsBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const AppColors colors = AppColors::of(this);
    QColor fill = m_hovered ? colors.accent : colors.surfaceMuted;
    fill.setAlphaF(m_hovered ? 0.1 : 0.3);
    // Must agree with the title height in flowChips(), so that the fill starts right below the
    // title.
    const int titleHeight = !m_title->isHidden() ? 32 : 0;
    painter.fillRect(QRect(0, titleHeight, width(), height() - titleHeight), fill);
}

void UnplacedSessionsBox::dragEnterEvent(QDragEnterEvent* event)
{
    // A drag that the panel cannot resolve to a session is left unaccepted, and Qt then delivers
    // no drop for it.
    if (!m_panel.sessionFromMime(event->mimeData()))
        return;
    m_hovered = true;
    update();
    event->acceptProposedAction();
}

void UnplacedSessionsBox::dragLeaveEvent(QDragLeaveEvent*)
{
    m_hovered = false;
    update();
}

void UnplacedSessionsBox::dropEvent(QDropEvent* event)
{
    // Qt sends no leave event after a drop, so the highlight has to be cleared here, also when the
    // session is not found.
    m_hovered = false;
    update();
    Session* session = m_panel.sessionFromMime(event->mimeData());
    if (!session)
        return;
    event->acceptProposedAction();
    m_panel.dropOnUnplaced(session->id);
}

}  // namespace kt
