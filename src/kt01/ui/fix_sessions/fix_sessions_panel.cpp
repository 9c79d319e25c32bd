#include "kt01/ui/fix_sessions/fix_sessions_panel.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDrag>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "generated/messages.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/group_multi_lecture.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/room.h"
#include "kt01/objects/sessions/meeting_session.h"
#include "kt01/objects/sessions/multi_lecture_session.h"
#include "kt01/objects/sessions/multi_session.h"
#include "kt01/objects/student_group.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/fix_sessions/fix_sessions_band.h"
#include "kt01/ui/fix_sessions/fix_sessions_grid.h"
#include "kt01/ui/panels/panel_factory.h"
#include "kt01/ui/panels/panel_style.h"
#include "kt01/ui/pickers/choice_dialogs.h"
#include "kt01/ui/theme/app_colors.h"
#include "kt01/ui/theme/icons.h"
#include "kt01/ui/timetable/multi_lecture_session_renderer.h"
#include "kt01/ui/timetable/session_boxes.h"

namespace kt {

namespace {

// The panel's state: forwards every change of the document to the model.
class FixSessionsPanelState : public BasePanelState {
public:
    explicit FixSessionsPanelState(FixSessionsPanel& panel)
        : BasePanelState(panel)
        , m_panel(panel)
    {
    }
    void onDataChanged(const DataChange& change) override { m_panel.model().onDataChanged(change); }

private:
    FixSessionsPanel& m_panel;
};

// The box of a multi-lecture session, drawn by the multi-lecture renderer.
class MultiLectureBox : public TimeTableBox {
public:
    MultiLectureBox(Session& session, const KTObject* lecture, QColor color, bool conflict, bool selected,
        bool unplaced, QString label)
        : TimeTableBox(session.day, session.hour, session.getLength(), selected)
        , m_session(session)
        , m_lecture(lecture)
        , m_color(color)
        , m_conflict(conflict)
        , m_unplaced(unplaced)
        , m_label(std::move(label))
    {
    }
    QWidget* buildBox() override
    {
        return MultiLectureSessionRenderer::renderSession(
            m_session, m_lecture, m_color, m_conflict, isSelected(), m_unplaced, m_label);
    }

private:
    Session& m_session;
    const KTObject* m_lecture;
    QColor m_color;
    bool m_conflict;
    bool m_unplaced;
    QString m_label;
};

QString joinedNames(const std::vector<QString>& names)
{
    QStringList list;
    for (const QString& name : names)
        list << name;
    return list.join(QStringLiteral(", "));
}

bool isPlainMultiSession(const Session& session)
{
    const auto* multi = dynamic_cast<const MultiSession*>(&session);
    return multi && !dynamic_cast<const MultiLectureSession*>(&session) && multi->getNumChildSessions() > 0;
}

}  // namespace

FixSessionsPanel::FixSessionsPanel(DataEnvironment& dataEnvironment, KTObject& schedulable, QWidget* parent)
    : BasePanel(dataEnvironment, false, parent)
    , m_model(std::make_unique<FixSessionsModel>(dataEnvironment, schedulable))
{
    setPanelState(std::make_unique<FixSessionsPanelState>(*this));
    m_band = new QWidget(this);
    m_sourceList = new FixSessionsSourceList(*this, this);
    m_unplacedBox = new UnplacedSessionsBox(*this, this);
    m_grid = new FixSessionsGrid(*this, this);
    m_compactHeader = new QWidget(this);
    auto* headerRow = new QHBoxLayout(m_compactHeader);
    headerRow->setContentsMargins(4, 4, 8, 4);
    auto* back = new QToolButton(m_compactHeader);
    back->setIcon(Icons::icon(QStringLiteral("arrow_back"), 20, AppColors::of(this).textPrimary));
    back->setToolTip(QStringLiteral("Back"));
    back->setAutoRaise(true);
    connect(back, &QToolButton::clicked, this, [this] { setCompactDetailShown(false); });
    m_compactTitle = new QLabel(m_compactHeader);
    headerRow->addWidget(back);
    headerRow->addWidget(m_compactTitle, 1);
    m_emptyState = new QLabel(appStrings()->fixSessionsPanelNoTimeCollection(), this);
    m_emptyState->setAlignment(Qt::AlignCenter);
    m_notice = new QLabel(this);
    m_notice->setWordWrap(true);
    m_notice->setStyleSheet(
        QStringLiteral("QLabel { background: #323232; color: white; padding: 8px; border-radius: 4px; }"));
    m_notice->hide();
    m_model->setChangedCallback([this] { scheduleRebuild(); });
    rebuild();
}

FixSessionsPanel::~FixSessionsPanel()
{
    m_model->setChangedCallback({});
    // The boxes show sessions the model owns (the placeholders): they go before the model does.
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
}

void FixSessionsPanel::registerWithFactory()
{
    PanelFactory::registerBuilder(
        QStringLiteral("FixSessionsPanel"), [](const PanelBuildContext& context) -> BasePanel* {
            if (!context.object)
                return nullptr;
            return new FixSessionsPanel(context.dataEnvironment, *context.object);
        });
}

// ---- View state ----

void FixSessionsPanel::setZoom(double zoom)
{
    m_zoom = std::clamp(zoom, FixSessionsGridConstants::kMinZoom, FixSessionsGridConstants::kMaxZoom);
    m_grid->rebuild();
}

void FixSessionsPanel::setDensity(GridDensity density)
{
    if (density == m_density)
        return;
    m_density = density;
    m_grid->rebuild();
}

void FixSessionsPanel::setCompactDetailShown(bool shown)
{
    m_compactDetailShown = shown;
    layoutParts();
}

QString FixSessionsPanel::notice() const
{
    return m_notice->isVisible() || !m_notice->text().isEmpty() ? m_notice->text() : QString();
}

void FixSessionsPanel::showNotice(const QString& text)
{
    m_notice->setText(text);
    m_notice->show();
    m_notice->raise();
    layoutParts();
    QTimer::singleShot(4000, m_notice, [label = QPointer<QLabel>(m_notice)] {
        if (label)
            label->hide();
    });
}

void FixSessionsPanel::handle(const EditOutcome& outcome)
{
    if (!outcome.done)
        showNotice(outcome.message);
}

// ---- Building ----

void FixSessionsPanel::scheduleRebuild()
{
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    // After the gesture that caused it: the widget that received the gesture must outlive it.
    QTimer::singleShot(0, this, [this] {
        if (m_rebuildPending && !m_dragging)
            rebuild();
    });
}

void FixSessionsPanel::rebuildNow()
{
    rebuild();
}

void FixSessionsPanel::rebuild()
{
    m_rebuildPending = false;
    m_sourceList->rebuild();
    m_unplacedBox->rebuild();
    m_grid->rebuild();
    KTObject* source = m_model->selectedSource();
    m_compactTitle->setText(source ? m_model->_sourceSortName(*source) : QString());
    layoutParts();
}

void FixSessionsPanel::resizeEvent(QResizeEvent* event)
{
    BasePanel::resizeEvent(event);
    layoutParts();
}

void FixSessionsPanel::layoutParts()
{
    const QSize area = size();
    m_split = PanelSplit::forSize(area.width(), area.height());
    m_isNarrow = m_split.isNarrow;
    const bool hasGrid = m_model->timeCollection() != nullptr;
    m_emptyState->setVisible(!hasGrid);
    for (QWidget* part : {static_cast<QWidget*>(m_sourceList), static_cast<QWidget*>(m_unplacedBox),
             static_cast<QWidget*>(m_grid), m_compactHeader, m_band})
        part->hide();
    if (!hasGrid) {
        m_emptyState->setGeometry(rect());
        return;
    }
    const int band = static_cast<int>(m_split.bandHeight);
    if (m_isNarrow) {
        if (m_compactDetailShown && m_model->selectedSource()) {
            const int headerHeight = 44;
            m_compactHeader->setGeometry(0, 0, area.width(), headerHeight);
            m_unplacedBox->setGeometry(0, headerHeight + 1, area.width(), band);
            const int gridTop = headerHeight + band + 2;
            m_grid->setGeometry(0, gridTop, area.width(), std::max(0, area.height() - gridTop));
            m_compactHeader->show();
            m_unplacedBox->show();
            m_grid->show();
        } else {
            m_sourceList->setGeometry(rect());
            m_sourceList->show();
        }
    } else {
        const int listWidth = static_cast<int>(m_split.sourceListWidth);
        m_band->setGeometry(0, 0, area.width(), band);
        m_sourceList->setGeometry(0, 0, listWidth, band);
        m_unplacedBox->setGeometry(listWidth + 1, 0, area.width() - listWidth - 1, band);
        m_grid->setGeometry(0, band + 1, area.width(), std::max(0, area.height() - band - 1));
        m_band->show();
        m_sourceList->show();
        m_unplacedBox->show();
        m_grid->show();
    }
    if (m_notice->isVisible()) {
        const int width = std::min(area.width() - 16, 420);
        m_notice->setFixedWidth(std::max(width, 40));
        m_notice->adjustSize();
        m_notice->move((area.width() - m_notice->width()) / 2, area.height() - m_notice->height() - 12);
        m_notice->raise();
    }
}

// ---- Sessions ----

QString FixSessionsPanel::groupLabel(const KTObject* group) const
{
    if (!group)
        return {};
    const auto kind = m_model->entityKind();
    if (kind == FixSessionsModel::EntityKind::professor || kind == FixSessionsModel::EntityKind::room) {
        const QString description = group->getDescription();
        if (!description.isEmpty())
            return description;
    }
    return group->getName();
}

QString FixSessionsPanel::sessionLabel(const Session& session) const
{
    if (isPlainMultiSession(session))
        return QStringLiteral("MULTI");
    const KTObject* lecture = m_model->lectureOfSession(session);
    if (!lecture)
        return appStrings()->fixSessionsPanelSessionLabel(session.id);
    const auto* groupLecture = dynamic_cast<const GroupLecture*>(lecture);
    if (MultiLectureSessionRenderer::isMultiLectureSession(session, groupLecture))
        return {};  // the renderer writes the name and "MULTI"
    QStringList lines;
    const QString alias = lecture->getAlias().value_or(QString());
    QString name = alias.trimmed().isEmpty() ? lecture->getName() : alias;
    if (groupLecture && groupLecture->getCourseLectureID() == QStringLiteral("-11"))
        name = appStrings()->sessionBreak();
    else if (groupLecture && groupLecture->getCourseLectureID() == QStringLiteral("-10"))
        name = appStrings()->sessionLunch();
    lines << name;
    const auto kind = m_model->entityKind();
    if (kind != FixSessionsModel::EntityKind::studentGroup && groupLecture) {
        const QString group = groupLabel(groupLecture->getGroup());
        if (!group.isEmpty())
            lines << group;
    }
    if (kind != FixSessionsModel::EntityKind::professor && groupLecture) {
        std::vector<QString> names;
        for (const Professor* professor : groupLecture->getProfessors())
            names.push_back(professor->getName().isEmpty() ? QStringLiteral("Prof") : professor->getName());
        if (!names.empty())
            lines << joinedNames(names);
    }
    if (kind != FixSessionsModel::EntityKind::room) {
        std::vector<QString> names;
        for (const Room* room : session.getAssignedRooms())
            names.push_back(room->getName());
        if (!names.empty())
            lines << joinedNames(names);
    }
    return lines.join(QLatin1Char('\n'));
}

std::optional<QColor> FixSessionsPanel::sessionColorOverride(const Session& session) const
{
    const Session* last = m_model->selectedSession();
    if (last && (last == &session || last->id == session.id))
        return QColor::fromRgba(kLastDropOrange);
    return std::nullopt;
}

TimeTableBox* FixSessionsPanel::createSessionBox(Session& session, bool dragged, bool conflict, bool unplaced)
{
    std::optional<QColor> color = sessionColorOverride(session);
    // The last drop is also drawn selected, so it stands out from lectures of similar colours.
    dragged = dragged || (color && !unplaced);
    const KTObject* entity = &m_model->schedulable();
    if (isPlainMultiSession(session))
        return new MultiSessionBox(conflict, dragged, unplaced, static_cast<MultiSession&>(session));
    const KTObject* lecture = m_model->lectureOfSession(session);
    const auto* groupLecture = dynamic_cast<const GroupLecture*>(lecture);
    if (MultiLectureSessionRenderer::isMultiLectureSession(session, groupLecture)) {
        const QColor base = color.value_or(groupLecture ? QColor(groupLecture->getColor()) : QColor(0xFF1E88E5));
        return new MultiLectureBox(session, groupLecture, base, conflict, dragged, unplaced, sessionLabel(session));
    }
    if (dynamic_cast<MeetingSession*>(&session))
        return new MeetingSessionBox(entity, session, color, conflict, dragged);
    LectureBoxOptions options;
    options.colorOverride = color;
    if (!color && FixSessionsModel::isVirtual(session) && groupLecture)
        options.colorOverride = QColor(groupLecture->getColor());
    options.conflict = conflict;
    options.isSelected = dragged;
    options.isUnplaced = unplaced;
    return new LectureSessionBox(entity, sessionLabel(session), session, options);
}

QMimeData* FixSessionsPanel::mimeDataFor(const Session& session) const
{
    auto* mime = new QMimeData;
    const QString payload =
        QString::number(session.id) + QLatin1Char(' ') + QString::number(reinterpret_cast<quintptr>(this));
    mime->setData(QString::fromLatin1(kSessionMimeType), payload.toUtf8());
    return mime;
}

Session* FixSessionsPanel::sessionFromMime(const QMimeData* mime) const
{
    if (!mime || !mime->hasFormat(QString::fromLatin1(kSessionMimeType)))
        return nullptr;
    const QStringList parts =
        QString::fromUtf8(mime->data(QString::fromLatin1(kSessionMimeType))).split(QLatin1Char(' '));
    if (parts.size() != 2 || parts[1] != QString::number(reinterpret_cast<quintptr>(this)))
        return nullptr;
    bool ok = false;
    const qint64 id = parts[0].toLongLong(&ok);
    return ok ? m_model->findShownSession(id) : nullptr;
}

void FixSessionsPanel::beginDrag(qint64 sessionId)
{
    m_dragging = true;
    m_model->setDraggingSession(m_model->findShownSession(sessionId));
    m_grid->refreshInteraction();
}

void FixSessionsPanel::endDrag()
{
    m_dragging = false;
    m_model->setDraggingSession(nullptr);
    m_grid->refreshInteraction();
    scheduleRebuild();
}

void FixSessionsPanel::startDrag(qint64 sessionId, QWidget* source, const QPixmap& image, QPoint hotSpot)
{
    Session* session = m_model->findShownSession(sessionId);
    if (!session)
        return;
    QPointer<FixSessionsPanel> self(this);
    auto* drag = new QDrag(source);
    drag->setMimeData(mimeDataFor(*session));
    drag->setPixmap(image);
    drag->setHotSpot(hotSpot);
    beginDrag(sessionId);
    drag->exec(Qt::MoveAction);
    if (self)
        endDrag();
}

void FixSessionsPanel::pressSession(qint64 sessionId)
{
    m_model->setWishSession(m_model->findShownSession(sessionId));
    m_grid->refreshInteraction();
}

void FixSessionsPanel::releaseSession()
{
    m_model->setWishSession(nullptr);
    m_grid->refreshInteraction();
}

// ---- Edits ----

void FixSessionsPanel::dropOnCell(qint64 sessionId, int day, int slot)
{
    m_dragging = false;
    Session* session = m_model->findShownSession(sessionId);
    if (!session) {
        showNotice(appStrings()->fixSessionsPanelSessionGone());
        return;
    }
    handle(m_model->_onSessionDropped(*session, day, slot));
}

void FixSessionsPanel::dropOnUnplaced(qint64 sessionId)
{
    m_dragging = false;
    Session* session = m_model->findShownSession(sessionId);
    if (!session) {
        showNotice(appStrings()->fixSessionsPanelSessionGone());
        return;
    }
    handle(m_model->dropOnUnplacedBox(*session));
}

void FixSessionsPanel::tapSource(KTObject* source)
{
    if (m_isNarrow)
        m_compactDetailShown = true;
    m_model->selectSource(source);
}

QMenu* FixSessionsPanel::buildContextMenu(Session& session)
{
    const auto strings = appStrings();
    const FixSessionsModel::MenuFlags flags = m_model->menuFlags(session);
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const qint64 id = session.id;
    const auto act = [this, id](EditOutcome (FixSessionsModel::*edit)(Session&)) {
        return [this, id, edit] {
            Session* target = m_model->findShownSession(id);
            if (!target) {
                showNotice(appStrings()->fixSessionsPanelSessionGone());
                return;
            }
            handle((m_model.get()->*edit)(*target));
        };
    };
    for (const QString& entry : FixSessionsModel::menuEntries(session, flags)) {
        if (entry == QLatin1String("fix"))
            connect(
                menu->addAction(strings->applyScopeConfirm()), &QAction::triggered, this, act(&FixSessionsModel::fix));
        else if (entry == QLatin1String("unfix"))
            connect(menu->addAction(strings->fixSessionsPanelUnfix()), &QAction::triggered, this,
                act(&FixSessionsModel::unfix));
        else if (entry == QLatin1String("free"))
            connect(menu->addAction(strings->fixSessionsPanelFreeRemove()), &QAction::triggered, this,
                act(&FixSessionsModel::freeRemove));
        else if (entry == QLatin1String("divider"))
            menu->addSeparator();
        else if (entry == QLatin1String("properties"))
            connect(menu->addAction(strings->specializedPanelsProperties()), &QAction::triggered, this, [this, id] {
                // Once the menu has closed.
                QTimer::singleShot(0, this, [this, id] { showSessionDetails(id); });
            });
    }
    return menu;
}

void FixSessionsPanel::showContextMenu(Session& session, QPoint globalPosition)
{
    buildContextMenu(session)->popup(globalPosition);
}

void FixSessionsPanel::showSessionDetails(qint64 sessionId)
{
    Session* session = m_model->findShownSession(sessionId);
    if (!session)
        return;
    const auto strings = appStrings();
    QDialog dialog(this);
    auto* column = new QVBoxLayout(&dialog);
    const auto line = [&](const QString& text, bool bold = false) {
        auto* label = new QLabel(text, &dialog);
        if (bold) {
            QFont font = label->font();
            font.setBold(true);
            label->setFont(font);
        }
        column->addWidget(label);
    };
    line(strings->fixSessionsPanelSessionId(session->id));
    line(strings->fixSessionsPanelSessionStatus(toString(session->getStatus())));
    if (auto* multi = dynamic_cast<MultiSession*>(session); multi && isPlainMultiSession(*session)) {
        dialog.setWindowTitle(strings->fixSessionsPanelMultiSessionTitle(multi->getNumChildSessions()));
        if (session->day >= 0)
            line(strings->fixSessionsPanelDayHour(session->day, session->hour));
        line(strings->fixSessionsPanelDuration(session->getLength()));
        column->addSpacing(12);
        line(strings->fixSessionsPanelSynchronizedLectures(), true);
        for (Session* child : multi->getChildSessions(MultiSession::kEveryWeek)) {
            const auto* lecture = dynamic_cast<const GroupLecture*>(child->getParentLecture());
            if (!lecture)
                continue;
            line(lecture->getName(), true);
            if (lecture->getGroup())
                line(strings->fixSessionsPanelGroupLabel(lecture->getGroup()->getName()));
        }
    } else {
        dialog.setWindowTitle(sessionLabel(*session).section(QLatin1Char('\n'), 0, 0));
        line(strings->fixSessionsPanelDayHour(session->day, session->hour));
        if (dynamic_cast<MeetingSession*>(session)) {
            column->addSpacing(16);
            line(strings->fixSessionsPanelProfessorsLabel(), true);
            for (const Professor* professor : session->professors())
                line(QStringLiteral("- ") + professor->getName());
        }
    }
    auto* buttons = new QDialogButtonBox(&dialog);
    connect(buttons->addButton(strings->close(), QDialogButtonBox::AcceptRole), &QPushButton::clicked, &dialog,
        &QDialog::accept);
    column->addWidget(buttons);
    dialog.exec();
}

QCoro::Task<> FixSessionsPanel::freeOrRemoveSessions()
{
    const auto strings = appStrings();
    QPointer<FixSessionsPanel> self(this);
    const std::optional<FreeRemoveChoice> choice = co_await showFreeRemoveDialog(this, strings->freeRemoveTitle(),
        strings->freeRemoveMessage(), strings->cancel(), strings->freeRemoveFree(), strings->freeRemoveRemove());
    if (!self || !choice)
        co_return;
    const BulkOutcome outcome =
        m_model->freeRemoveAll(*choice == FreeRemoveChoice::remove ? BulkFreeMode::remove : BulkFreeMode::free);
    co_await showCopyResultDialog(this, strings->freeRemoveResultTitle(), outcome.message, strings->copyClose());
}

QCoro::Task<> FixSessionsPanel::copyTimetableFrom()
{
    if (m_model->entityKind() != FixSessionsModel::EntityKind::studentGroup)
        co_return;
    const auto strings = appStrings();
    QPointer<FixSessionsPanel> self(this);
    const std::vector<KTObject*> candidates = m_model->copyCandidates();
    if (candidates.empty()) {
        co_await showCopyResultDialog(
            this, strings->copyResultTitle(), strings->copyNoOtherEntities(), strings->copyClose());
        co_return;
    }
    const std::optional<KTObject*> chosen = co_await showCopySourcePicker<KTObject*>(
        this, strings->copyTimetablePickerTitle(), strings->copyTimetableHint(),
        QList<KTObject*>(candidates.begin(), candidates.end()),
        [](KTObject* const& candidate) { return FixSessionsModel::_entityLabel(candidate); }, strings->cancel());
    if (!self || !chosen)
        co_return;
    const BulkOutcome outcome = m_model->copyTimetableFrom(**chosen);
    if (self)
        co_await showCopyResultDialog(this, strings->copyResultTitle(), outcome.message, strings->copyClose());
}

}  // namespace kt
