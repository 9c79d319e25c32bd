/*
 * Shows one document window as a framed child of the canvas. Changes of the window or the school
 * and the end of a title bar drag lead to refresh(), which reads the state from the manager and
 * the window and passes it on to the title bar, resize zones, elevation and painting. Layout
 * depends on the size and on the outline width, so it is redone after a resize and after a change
 * of activity. The static title functions turn the window's selection into the text of the title
 * bar.
 */
#include "kt01/ui/canvas/canvas_sub_window.h"

#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "generated/messages.h"
#include "kt01/environment/data_environment.h"
#include "kt01/objects/course.h"
#include "kt01/objects/group_multi_lecture.h"
#include "kt01/objects/school.h"
#include "kt01/objects/student_group.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/canvas/canvas_resize_handle.h"
#include "kt01/ui/canvas/canvas_title_bar.h"
#include "kt01/ui/canvas/canvas_workspace.h"
#include "kt01/ui/theme/app_theme.h"
#include "kt01/utils/console.h"
#include "kt01/workspace/canvas_window_manager.h"
#include "kt01/workspace/document_window.h"

namespace kt {

namespace {

constexpr ResizeEdge kEdges[] = {ResizeEdge::top, ResizeEdge::bottom, ResizeEdge::left, ResizeEdge::right,
    ResizeEdge::topLeft, ResizeEdge::topRight, ResizeEdge::bottomLeft, ResizeEdge::bottomRight};

QString timetableTitle()
{
    return appStrings()->timetable();
}

QString unnamedTitle()
{
    return appStrings()->schoolTreeViewUnnamed();
}

// Builds "course-group: lecture-part", for example "Maths-A: Algebra-1". If a link on the way up
// to the course is missing, the part's own name stands alone. A course that was found implies that
// the group and the lecture are there too.
QString subLectureTitle(const GroupSubLecture& sub)
{
    const QString name = sub.getName().isEmpty() ? unnamedTitle() : sub.getName();
    const GroupMultiLecture* multi = sub.getLecture();
    const StudentGroup* group = multi ? multi->getGroup() : nullptr;
    const Course* course = group ? group->getCourse() : nullptr;
    if (!course)
        return name;
    return course->getName() + QLatin1Char('-') + group->getName() + QStringLiteral(": ") + multi->getName()
        + QLatin1Char('-') + name;
}

}  // namespace

CanvasSubWindow::CanvasSubWindow(
    CanvasWorkspace& workspace, DocumentWindow& window, const ContentFactory& factory, QWidget* parent)
    : QWidget(parent)
    , m_workspace(workspace)
    , m_window(window)
    , m_windowId(window.id())
    , m_titleBar(new CanvasTitleBar(workspace, window, this))
    , m_contentHost(new QWidget(this))
    , m_elevationAnimation(new QVariantAnimation(this))
    , m_elevation(kInactiveElevation)
{
    setAttribute(Qt::WA_NoSystemBackground);
    auto* hostLayout = new QVBoxLayout(m_contentHost);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    // Both an empty factory and a factory that returns null are accepted; the content area then
    // stays empty.
    if (factory) {
        m_content = factory(window, m_contentHost);
        if (m_content)
            hostLayout->addWidget(m_content);
    }
    for (const ResizeEdge edge : kEdges)
        m_handles.push_back(new CanvasResizeHandle(edge, m_windowId, workspace.windowManager(), this));

    m_elevationAnimation->setDuration(200);
    // The animation drives m_elevation; listeners learn of each step through elevationChanged and
    // can read the current value with elevation().
    connect(m_elevationAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_elevation = value.toDouble();
        Q_EMIT elevationChanged();
    });
    connect(m_titleBar, &CanvasTitleBar::dragEnded, this, &CanvasSubWindow::refresh);
    m_windowSubscription = static_cast<Notifier&>(window).subscribe([this] { refresh(); });
    // Titles can contain names from the school's data, so a change there has to rebuild the title
    // even when the window itself did not change.
    m_schoolSubscription = window.dataEnvironment().school().subscribe([this] { refresh(); });
    refresh();
    m_elevation = targetElevation();
}

CanvasSubWindow::~CanvasSubWindow() = default;

PlatformHeaderIcons* CanvasSubWindow::controls() const
{
    return m_titleBar->controls();
}

double CanvasSubWindow::targetElevation() const
{
    // Dragging takes precedence over activity, so a dragged window aims at 12 whether or not it is
    // active.
    if (m_workspace.windowManager().draggingWindowId() == m_windowId)
        return kDraggedElevation;
    return m_active ? kActiveElevation : kInactiveElevation;
}

QString CanvasSubWindow::title() const
{
    return m_titleBar->title();
}

std::vector<CanvasResizeHandle*> CanvasSubWindow::resizeHandles() const
{
    std::vector<CanvasResizeHandle*> visible;
    for (CanvasResizeHandle* handle : m_handles) {
        // Checks the handle's own hidden flag, so the answer also holds while the frame itself is
        // not on display.
        if (!handle->isHidden())
            visible.push_back(handle);
    }
    return visible;
}

// Can be called at any time and as often as needed, as it copies the current state instead of
// applying a change. When the manager has no geometry for this id, the last position and maximised
// state are kept.
void CanvasSubWindow::refresh()
{
    const CanvasWindowManager& manager = m_workspace.windowManager();
    const auto geometry = manager.getWindowGeometry(m_windowId);
    if (geometry) {
        // The manager's geometry can hold fractions; they are rounded to whole pixels for the
        // widget alone.
        setGeometry(QRectF(geometry->position, geometry->size).toRect());
        m_maximized = geometry->isMaximized;
    }
    const bool activeChanged = m_active != m_window.isActive();
    // Must be set before animateElevation() and layoutChildren(), which both read m_active, the
    // latter through outlineWidth().
    m_active = m_window.isActive();
    for (CanvasResizeHandle* handle : m_handles)
        handle->setVisible(!m_maximized);
    m_titleBar->setLook(getWindowTitle(m_window), m_active, m_maximized, manager.canToggleMaximize(m_windowId));
    animateElevation();
    // Activity changes the outline from 1 to 2 pixels or back while the size may stay the same, so
    // no resize event would move the children.
    if (activeChanged)
        layoutChildren();
    update();
}

void CanvasSubWindow::animateElevation()
{
    const double target = targetElevation();
    // The end value remembers the last target, running or reached. Without this check each refresh
    // during a drag would restart the 200 ms run.
    const QVariant end = m_elevationAnimation->endValue();
    if (end.isValid() && end.toDouble() == target)
        return;
    // Before the first run there is no end value, and a frame already at its target needs no
    // animation.
    if (!end.isValid() && m_elevation == target)
        return;
    m_elevationAnimation->stop();
    // Starts from the value shown now, so a reversal does not jump: a frame that has risen to 5 on
    // its way from 2 to 8 sinks from 5 when it turns inactive.
    m_elevationAnimation->setStartValue(m_elevation);
    m_elevationAnimation->setEndValue(target);
    m_elevationAnimation->start();
}

void CanvasSubWindow::activateFromContent()
{
    // The check spares the workspace a repeated activation on every press in a window that is
    // already active.
    if (!m_window.isActive())
        m_workspace.setActiveWindow(&m_window);
}

void CanvasSubWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
}

void CanvasSubWindow::layoutChildren()
{
    // Children stay inside the outline, so that it is never drawn over.
    const int inset = outlineWidth();
    // An inactive 400 x 300 frame has an inset of 1, which leaves 398 x 298 for the title bar and
    // the content below it.
    const QRect inner = rect().adjusted(inset, inset, -inset, -inset);
    m_titleBar->setGeometry(inner.left(), inner.top(), inner.width(), CanvasTitleBar::kHeight);
    // A frame lower than the title bar gives the content height 0 instead of a negative one.
    const QRect content(inner.left(), inner.top() + CanvasTitleBar::kHeight, inner.width(),
        std::max(0, inner.height() - CanvasTitleBar::kHeight));
    m_contentHost->setGeometry(content);
    // The content is clipped to the frame's rounded bottom corners.
    const double radius = kCornerRadius - inset;
    QPainterPath clip;
    // The shape begins one radius above the content, so its rounded upper corners fall outside and
    // the content stays square under the title bar. The radius is 7 while inactive and 6 while
    // active. Coordinates are those of the content host, as setMask() expects.
    clip.addRoundedRect(QRectF(0, -radius, content.width(), content.height() + radius), radius, radius);
    m_contentHost->setMask(QRegion(clip.toFillPolygon().toPolygon()));
    for (CanvasResizeHandle* handle : m_handles) {
        // The zones use the full frame size, outline included, and are raised above the title bar
        // and content so that they receive the mouse at the edges.
        handle->setGeometry(CanvasResizeHandle::zoneRect(handle->edge(), size()));
        handle->raise();
    }
}

void CanvasSubWindow::paintEvent(QPaintEvent*)
{
    const AppTheme& theme = AppTheme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int width = outlineWidth();
    // The pen is centred on its path, so moving the path in by half the width keeps the whole
    // outline inside the widget. At width 2 the path lies 1 pixel in and the stroke covers pixels
    // 0 to 2, the same inset layoutChildren() leaves free.
    const QRectF frame = QRectF(rect()).adjusted(width / 2.0, width / 2.0, -width / 2.0, -width / 2.0);
    painter.setPen(QPen(m_active ? kActiveOutline : theme.roles.divider, width));
    painter.setBrush(theme.roles.surface);
    painter.drawRoundedRect(frame, kCornerRadius, kCornerRadius);
}

// Without selected entities the title names the selected branch, or the timetable if there is no
// type either. One entity is described by itself, and several share a general text.
QString CanvasSubWindow::getWindowTitle(const DocumentWindow& window)
{
    const std::vector<KTObject*> entities = window.selectedEntities();
    const std::optional<QString>& type = window.selectedEntityType();
    Console::print(QStringLiteral("=== CanvasSubWindow._getWindowTitle() ==="));
    Console::print(QStringLiteral("  selectedEntities: %1").arg(entities.size()));
    Console::print(QStringLiteral("  selectedEntityType: ") + type.value_or(QStringLiteral("null")));
    if (entities.empty())
        return type ? getBranchNodeLabel(*type, window) : timetableTitle();
    if (entities.size() == 1)
        return getEntityDescription(entities.front());
    return appStrings()->canvasSubWindowMultipleItems();
}

QString CanvasSubWindow::getBranchNodeLabel(const QString& entityType, const DocumentWindow& window)
{
    using Title = QString (S::*)() const;
    // The tree's own words for its branches, in the user's language.
    static const std::pair<const char*, Title> kLabels[] = {
        {"courses", &S::courses},
        {"professors", &S::professors},
        {"rooms", &S::rooms},
        {"roomCategories", &S::schoolTreeViewRoomCategories},
        {"meetings", &S::meetings},
        {"standbys", &S::standByConfigEntityNamePlural},
        {"groups", &S::studentGroups},
        {"lectures", &S::lectures},
        {"course_lecture", &S::groupLectureOptionsPanelCourseLecture},
        {"group_lecture", &S::canvasSubWindowGroupLecture},
    };
    // The school is not in the table because its title is its own name rather than a fixed word.
    if (entityType == QLatin1String("school")) {
        const QString name = window.dataEnvironment().school().getName();
        return name.isEmpty() ? timetableTitle() : name;
    }
    const auto strings = appStrings();
    // The table holds accessors instead of texts, so each call reads the current strings. A type
    // that is not listed ends in the timetable title.
    for (const auto& [type, label] : kLabels) {
        if (entityType == QLatin1String(type))
            return ((*strings).*label)();
    }
    return timetableTitle();
}

// Tries the most specific text first and moves on whenever one is empty: the lecture titles, then
// the description, then the name, and last the unnamed text. A null entity gives the timetable
// title.
QString CanvasSubWindow::getEntityDescription(const KTObject* entity)
{
    if (!entity)
        return timetableTitle();
    if (const auto* sub = dynamic_cast<const GroupSubLecture*>(entity)) {
        if (QString text = subLectureTitle(*sub); !text.isEmpty())
            return text;
    }
    if (const auto* lecture = dynamic_cast<const GroupLecture*>(entity)) {
        if (QString text = lecture->getFormattedTitle(); !text.isEmpty())
            return text;
    }
    if (QString text = entity->getDescription(); !text.isEmpty())
        return text;
    if (QString text = entity->getName(); !text.isEmpty())
        return text;
    return unnamedTitle();
}

}  // namespace kt
