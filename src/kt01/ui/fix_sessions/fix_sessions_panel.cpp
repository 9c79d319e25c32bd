/*
 * Ties a FixSessionsModel to the widgets that show and edit it: the source list, the box of
 * unplaced sessions and the week grid. Drags, drops and presses arrive as session ids, are looked
 * up again in the model and go to it as edits; an edit that is not done comes back as a notice.
 * The model's changed callback leads to scheduleRebuild, which waits for the event loop, and
 * rebuild ends in layoutParts, which picks the narrow or the wide arrangement. Menu actions look
 * their session up again, and the coroutines check that the panel still exists once a choice
 * dialog has closed.
 */
#include "kt01/ui/fix_sessions/fix_sessions_panel.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDrag>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "generated/messages.h"
#include "kt01/fix_sessions/session_texts.h"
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
#include "kt01/ui/dialogs/dialog_answer.h"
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
    // Draws nothing itself: a redraw comes through the changed callback that the panel's
    // constructor gives the model.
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
    // Reads the selection when the box is built, not when the object is constructed, so it uses
    // the base class's current value.
    QWidget* buildBox() override
    {
        return MultiLectureSessionRenderer::renderSession(
            m_session, m_lecture, m_color, m_conflict, isSelected(), m_unplaced, m_label);
    }

private:
    // Held by reference, so the session must outlive the box.
    Session& m_session;
    // Null when the session's lecture is not a GroupLecture, since createSessionBox passes the
    // result of its dynamic_cast.
    const KTObject* m_lecture;
    QColor m_color;
    bool m_conflict;
    bool m_unplaced;
    QString m_label;
};

}  // namespace

FixSessionsPanel::FixSessionsPanel(DataEnvironment& dataEnvironment, KTObject& schedulable, QWidget* parent)
    : BasePanel(dataEnvironment, false, parent)
    , m_model(std::make_unique<FixSessionsModel>(dataEnvironment, schedulable))
{
    // The state reaches the model through the panel, so it is installed only once m_model has been
    // constructed.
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
    back->setToolTip(appStrings()->fixSessionsPanelBack());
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
    // Set after the child widgets exist, because the rebuild it leads to uses all of them. It
    // captures this, which is why the destructor takes it back.
    m_model->setChangedCallback([this] { scheduleRebuild(); });
    // Called directly rather than scheduled, so the panel is filled and laid out when the
    // constructor returns.
    rebuild();
}

FixSessionsPanel::~FixSessionsPanel()
{
    // Taken back first, so that nothing done while the children are being deleted can schedule a
    // rebuild of a dying panel. The children are deleted by hand because C++ destroys the members,
    // m_model among them, before the QWidget base would delete its children.
    m_model->setChangedCallback({});
    // The boxes show sessions the model owns (the placeholders): they go before the model does.
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
}

void FixSessionsPanel::registerWithFactory(PanelFactory& factory)
{
    // A panel cannot be built without an object to schedule, so a context that has none yields
    // null instead of a panel.
    factory.registerBuilder(QStringLiteral("FixSessionsPanel"), [](const PanelBuildContext& context) -> BasePanel* {
        if (!context.object)
            return nullptr;
        return new FixSessionsPanel(context.dataEnvironment, *context.object);
    });
}

// ---- View state ----

void FixSessionsPanel::setZoom(double zoom)
{
    // Values outside the limits are pulled to the nearer one, so a caller may step past an end
    // without checking.
    m_zoom = std::clamp(zoom, FixSessionsGridConstants::kMinZoom, FixSessionsGridConstants::kMaxZoom);
    m_grid->rebuild();
}

void FixSessionsPanel::setDensity(GridDensity density)
{
    // Choosing the current density again costs no rebuild.
    if (density == m_density)
        return;
    m_density = density;
    m_grid->rebuild();
}

void FixSessionsPanel::setCompactDetailShown(bool shown)
{
    // The flag is kept in the wide arrangement too but has no effect there; layoutParts reads it
    // only when the panel is narrow.
    m_compactDetailShown = shown;
    layoutParts();
}

QString FixSessionsPanel::notice() const
{
    // Hiding the label does not clear its text, so the last message can still be read here after
    // it has left the screen.
    return m_notice->isVisible() || !m_notice->text().isEmpty() ? m_notice->text() : QString();
}

void FixSessionsPanel::showNotice(const QString& text)
{
    m_notice->setText(text);
    // Shown before the layout, because layoutParts sizes and places the notice only while it is
    // visible.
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
    // Success is silent here; only an edit that was not done puts its message on the screen.
    if (!outcome.done)
        showNotice(outcome.message);
}

// ---- Building ----

void FixSessionsPanel::scheduleRebuild()
{
    // Folds changes together: three changes reported in one turn of the event loop start one
    // timer, since the flag stays set until rebuild() clears it.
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
    // Does not wait for the event loop, so it must not be called from a handler of a widget that
    // the rebuild replaces. A timer already started finds the flag cleared and does nothing.
    rebuild();
}

void FixSessionsPanel::rebuild()
{
    // Cleared before the parts are rebuilt, so a change reported during the work can schedule
    // another rebuild.
    m_rebuildPending = false;
    m_sourceList->rebuild();
    m_unplacedBox->rebuild();
    m_grid->rebuild();
    KTObject* source = m_model->selectedSource();
    m_compactTitle->setText(source ? m_model->sourceSortName(*source) : QString());
    // Comes last because the time collection and the selected source, which may both have changed,
    // decide which parts are shown.
    layoutParts();
}

void FixSessionsPanel::resizeEvent(QResizeEvent* event)
{
    BasePanel::resizeEvent(event);
    layoutParts();
}

// Places the parts by hand for the current size. Everything is hidden first, and each arrangement
// then shows just what it uses, so a part left over from the previous arrangement cannot stay on
// screen.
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
    // Without a time collection there are no days or slots to draw, so the message takes the whole
    // panel and the other parts stay hidden.
    if (!hasGrid) {
        m_emptyState->setGeometry(rect());
        return;
    }
    const int band = static_cast<int>(m_split.bandHeight);
    if (m_isNarrow) {
        // The flag alone is not enough: if the selected source has gone, the narrow panel falls
        // back to the source list.
        if (m_compactDetailShown && m_model->selectedSource()) {
            const int headerHeight = 44;
            m_compactHeader->setGeometry(0, 0, area.width(), headerHeight);
            m_unplacedBox->setGeometry(0, headerHeight + 1, area.width(), band);
            // The 2 is made of one free pixel row under the header and one under the unplaced box.
            // With a band of 120 the box covers rows 45 to 164 and the grid starts at 166; in a
            // panel 600 high it gets 434 rows.
            const int gridTop = headerHeight + band + 2;
            // A panel lower than the header and the band together would give a negative height, so
            // it stops at 0.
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
        // The band spans the full width beneath the list and the unplaced box, so it shows in the
        // one-pixel gap between them.
        m_band->setGeometry(0, 0, area.width(), band);
        m_sourceList->setGeometry(0, 0, listWidth, band);
        // One pixel is left free as a divider: in a panel 1000 wide with a list of 300, the box
        // starts at 301 and is 699 wide.
        m_unplacedBox->setGeometry(listWidth + 1, 0, area.width() - listWidth - 1, band);
        m_grid->setGeometry(0, band + 1, area.width(), std::max(0, area.height() - band - 1));
        m_band->show();
        m_sourceList->show();
        m_unplacedBox->show();
        m_grid->show();
    }
    if (m_notice->isVisible()) {
        // Keeps 8 pixels free on each side and never goes beyond 420: a panel 300 wide gives 284,
        // one 1000 wide gives 420. The next line raises very small results to 40.
        const int width = std::min(area.width() - 16, 420);
        m_notice->setFixedWidth(std::max(width, 40));
        // The width is fixed first, so that the height follows from the text wrapped to that
        // width; the position below needs both.
        m_notice->adjustSize();
        m_notice->move((area.width() - m_notice->width()) / 2, area.height() - m_notice->height() - 12);
        m_notice->raise();
    }
}

// ---- Sessions ----

QString FixSessionsPanel::sessionLabel(const Session& session) const
{
    return m_model->getSessionLabel(session);
}

std::optional<QColor> FixSessionsPanel::sessionColorOverride(const Session& session) const
{
    const Session* last = m_model->selectedSession();
    // Ids are compared as well as addresses, so another object that stands for the same session is
    // coloured too.
    if (last && (last == &session || last->id == session.id))
        return QColor::fromRgba(kLastDropOrange);
    return std::nullopt;
}

// Picks the kind of box by testing the special cases first: plain multi-session, multi-lecture
// session, meeting, and an ordinary lecture for the rest. The order matters, because a session
// that passes an earlier test never reaches the later ones.
TimeTableBox* FixSessionsPanel::createSessionBox(Session& session, bool dragged, bool conflict, bool unplaced)
{
    std::optional<QColor> color = sessionColorOverride(session);
    // The last drop is also drawn selected, so it stands out from lectures of similar colours.
    dragged = dragged || (color && !unplaced);
    const KTObject* entity = &m_model->schedulable();
    // The static_cast relies on isPlainMultiSession being true only for MultiSession objects. The
    // override colour is not passed on, so the last drop is marked here by selection alone.
    if (FixSessionsModel::isPlainMultiSession(session))
        return new MultiSessionBox(conflict, dragged, unplaced, static_cast<MultiSession&>(session));
    const KTObject* lecture = m_model->lectureOfSession(session);
    const auto* groupLecture = dynamic_cast<const GroupLecture*>(lecture);
    if (MultiLectureSessionRenderer::isMultiLectureSession(session, groupLecture)) {
        // The last-drop colour wins, then the lecture's own colour, then an opaque blue when there
        // is no group lecture.
        const QColor base = color.value_or(groupLecture ? QColor(groupLecture->getColor()) : QColor(0xFF1E88E5));
        return new MultiLectureBox(session, groupLecture, base, conflict, dragged, unplaced, sessionLabel(session));
    }
    if (dynamic_cast<MeetingSession*>(&session))
        return new MeetingSessionBox(entity, session, color, conflict, dragged);
    LectureBoxOptions options;
    options.colorOverride = color;
    // A virtual session takes its lecture's colour explicitly, but only when the last-drop colour
    // has not already claimed the box.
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
    // The session id, a space and this panel's address in decimal, so session 42 gives "42 "
    // followed by the address. The address lets sessionFromMime tell its own drags from those of
    // another panel.
    const QString payload =
        QString::number(session.id) + QLatin1Char(' ') + QString::number(reinterpret_cast<quintptr>(this));
    mime->setData(QString::fromLatin1(kSessionMimeType), payload.toUtf8());
    return mime;
}

// Returns null for foreign data, for a drag from another panel, for an id that is not a number and
// for a session the model no longer shows. The payload carries an id and no session pointer, so a
// session that disappears during the drag is simply not found.
Session* FixSessionsPanel::sessionFromMime(const QMimeData* mime) const
{
    if (!mime || !mime->hasFormat(QString::fromLatin1(kSessionMimeType)))
        return nullptr;
    const QStringList parts =
        QString::fromUtf8(mime->data(QString::fromLatin1(kSessionMimeType))).split(QLatin1Char(' '));
    // The count is tested first, since parts[1] exists only when there are two parts.
    if (parts.size() != 2 || parts[1] != QString::number(reinterpret_cast<quintptr>(this)))
        return nullptr;
    bool ok = false;
    const qint64 id = parts[0].toLongLong(&ok);
    return ok ? m_model->findShownSession(id) : nullptr;
}

void FixSessionsPanel::beginDrag(qint64 sessionId)
{
    m_dragging = true;
    // An id that is no longer shown gives null here, which leaves the model with no dragged
    // session.
    m_model->setDraggingSession(m_model->findShownSession(sessionId));
    m_grid->refreshInteraction();
}

void FixSessionsPanel::endDrag()
{
    m_dragging = false;
    // Cleared before the refresh, so the grid redraws its cells and boxes with no session being
    // dragged.
    m_model->setDraggingSession(nullptr);
    m_grid->refreshInteraction();
    scheduleRebuild();
}

void FixSessionsPanel::startDrag(qint64 sessionId, QWidget* source, const QPixmap& image, QPoint hotSpot)
{
    Session* session = m_model->findShownSession(sessionId);
    if (!session)
        return;
    // The drag runs its own event loop, in which the panel can be deleted; the guarded pointer
    // shows whether it is still there afterwards.
    QPointer<FixSessionsPanel> self(this);
    auto* drag = new QDrag(source);
    drag->setMimeData(mimeDataFor(*session));
    drag->setPixmap(image);
    drag->setHotSpot(hotSpot);
    beginDrag(sessionId);
    // Blocks until the drag is dropped or given up, and drop events are delivered before it
    // returns. endDrag therefore follows the edit that a drop makes.
    drag->exec(Qt::MoveAction);
    if (self)
        endDrag();
}

void FixSessionsPanel::pressSession(qint64 sessionId)
{
    // Only the wish session is set, not the dragged one: a press shows the session's wishes before
    // any drag begins. releaseSession undoes it.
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
    // Cleared before the edit, while the drag's own event loop may still be running, so that the
    // drag flag does not hold back a rebuild the edit schedules.
    m_dragging = false;
    Session* session = m_model->findShownSession(sessionId);
    if (!session) {
        showNotice(appStrings()->fixSessionsPanelSessionGone());
        return;
    }
    handle(m_model->onSessionDropped(*session, day, slot));
}

void FixSessionsPanel::dropOnUnplaced(qint64 sessionId)
{
    // As in dropOnCell, the flag goes before the edit can schedule a rebuild.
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
    // Set before the selection changes, so that the layout which follows the selection already
    // finds the detail view wanted. A wide panel shows all parts at once and leaves the flag
    // alone.
    if (m_isNarrow)
        m_compactDetailShown = true;
    m_model->selectSource(source);
}

QMenu* FixSessionsPanel::buildContextMenu(Session& session)
{
    const auto strings = appStrings();
    const FixSessionsModel::MenuFlags flags = m_model->menuFlags(session);
    auto* menu = new QMenu(this);
    // The menu deletes itself when it closes, so callers need not keep or free it.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The actions keep the id and not the reference, because the session may be gone by the time
    // an entry is chosen.
    const qint64 id = session.id;
    // Turns a model method into a slot: it looks the session up again, runs the edit on it and
    // hands the outcome to handle(), or shows a notice if the session has gone.
    const auto act = [this, id](EditOutcome (FixSessionsModel::*edit)(Session&)) {
        return [this, id, edit] {
            Session* target = m_model->findShownSession(id);
            if (!target) {
                showNotice(appStrings()->fixSessionsPanelSessionGone());
                return;
            }
            // The raw pointer is needed because std::unique_ptr has no ->* operator.
            handle((m_model.get()->*edit)(*target));
        };
    };
    // The model decides which entries appear and in what order; this loop only gives them texts
    // and actions, and a key it does not know adds nothing.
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
    // Looked up afresh, since this runs from a timer after the menu has closed; a session that has
    // gone by then opens no dialog.
    Session* session = m_model->findShownSession(sessionId);
    if (!session)
        return;
    // On the heap: the panel may go while the dialog is open (its document closes).
    openOwned(buildSessionDetails(*session));
}

// Everything is copied into labels while the dialog is built, and no widget keeps the session, so
// the dialog can stay open after the session has changed or gone.
QDialog* FixSessionsPanel::buildSessionDetails(Session& shown)
{
    Session* session = &shown;
    const auto strings = appStrings();
    auto* dialog = new QDialog(this);
    auto* column = new QVBoxLayout(dialog);
    // The layout holds the dialog to the size of its contents, so the user cannot resize it.
    column->setSizeConstraint(QLayout::SetFixedSize);
    auto* multi = dynamic_cast<MultiSession*>(session);
    // When this is true, multi is not null, which the uses of multi below rely on. A MultiSession
    // that is not plain is described like an ordinary session.
    const bool isMulti = multi && FixSessionsModel::isPlainMultiSession(*session);
    // The title inside the dialog: window titles cannot hold the label's line breaks.
    auto* title = new QWidget(dialog);
    title->setObjectName(QStringLiteral("detailsTitle"));
    auto* titleRow = new QHBoxLayout(title);
    titleRow->setContentsMargins(0, 0, 0, 8);
    titleRow->setSpacing(8);
    QString titleText = sessionLabel(*session);
    if (isMulti) {
        auto* icon = new QLabel(title);
        icon->setPixmap(Icons::pixmap(QStringLiteral("layers"), 20, AppColors::of(this).accent, devicePixelRatioF()));
        titleRow->addWidget(icon);
        titleText = strings->fixSessionsPanelMultiSessionTitle(multi->getNumChildSessions());
    }
    auto* titleLabel = new QLabel(titleText, title);
    QFont titleFont = titleLabel->font();
    titleFont.setPixelSize(18);
    titleLabel->setFont(titleFont);
    titleRow->addWidget(titleLabel, 1);
    column->addWidget(title);
    // A window title takes one line, so only the part before the first break is used:
    // "Algebra\nGroup 2" becomes "Algebra".
    dialog->setWindowTitle(titleText.section(QLatin1Char('\n'), 0, 0));
    const auto line = [&](const QString& text, bool bold = false) {
        auto* label = new QLabel(text, dialog);
        if (bold) {
            QFont font = label->font();
            font.setBold(true);
            label->setFont(font);
        }
        column->addWidget(label);
    };
    line(strings->fixSessionsPanelSessionId(session->id));
    line(strings->fixSessionsPanelSessionStatus(sessionStatusLabel(session->getStatus())));
    // Empty when there is no place to name; the line is then left out in both branches.
    const std::optional<QString> place = sessionPlaceLabel(*session, m_model->timeCollection());
    if (isMulti) {
        dialog->setMinimumWidth(400);
        if (place)
            line(*place);
        line(strings->fixSessionsPanelDuration(session->getLength()));
        column->addSpacing(12);
        auto* divider = new QFrame(dialog);
        divider->setFrameShape(QFrame::HLine);
        column->addWidget(divider);
        column->addSpacing(4);
        line(strings->fixSessionsPanelSynchronizedLectures(), true);
        column->addSpacing(8);
        for (Session* child : multi->getChildSessions(MultiSession::kEveryWeek))
            column->addWidget(buildMultiSessionChildRow(*child, dialog));
    } else {
        if (place)
            line(*place);
        if (dynamic_cast<MeetingSession*>(session)) {
            column->addSpacing(16);
            line(strings->fixSessionsPanelProfessorsLabel(), true);
            for (const Professor* professor : session->professors())
                line(QStringLiteral("- ") + professor->getName());
        }
    }
    auto* buttons = new QDialogButtonBox(dialog);
    connect(buttons->addButton(strings->close(), QDialogButtonBox::AcceptRole), &QPushButton::clicked, dialog,
        &QDialog::accept);
    column->addWidget(buttons);
    return dialog;
}

QWidget* FixSessionsPanel::buildMultiSessionChildRow(const Session& child, QWidget* parent) const
{
    const auto strings = appStrings();
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("childRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->setSpacing(0);
    // The parent lecture is preferred and the session's own is the fallback. If both are null, the
    // row is just a square in the default colour.
    const KTObject* lecture = child.getParentLecture() ? child.getParentLecture() : child.getLecture();
    const auto* groupLecture = dynamic_cast<const GroupLecture*>(lecture);
    auto* square = new QLabel(row);
    square->setObjectName(QStringLiteral("childColor"));
    square->setFixedSize(10, 10);
    const QColor color = groupLecture ? QColor(groupLecture->getColor()) : QColor(0xFF1E88E5);
    square->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(color.name()));
    auto* squareBox = new QVBoxLayout;
    // The top margin lowers the square towards the middle of the first text line, and the stretch
    // below keeps it there however many lines follow.
    squareBox->setContentsMargins(0, 4, 8, 0);
    squareBox->addWidget(square);
    squareBox->addStretch();
    layout->addLayout(squareBox);
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(0);
    const auto text = [&](const QString& value, bool bold) {
        auto* label = new QLabel(value, row);
        QFont font = label->font();
        if (bold)
            font.setBold(true);
        else
            font.setPixelSize(12);
        label->setFont(font);
        texts->addWidget(label);
    };
    if (lecture) {
        const QString alias = lecture->getAlias().value_or(QString());
        // An alias of nothing but spaces counts as missing and the name is used; any other alias
        // is shown just as it was entered, outer spaces included.
        const QString name = alias.trimmed().isEmpty() ? lecture->getName() : alias;
        if (!name.isEmpty())
            text(name, true);
    }
    // Group, professors and rooms are listed for group lectures only, and each line is dropped
    // when it would be empty. The professors come from the lecture, the rooms from this child
    // session.
    if (groupLecture) {
        const QString group = groupLecture->getGroup() ? groupLecture->getGroup()->getName() : QString();
        if (!group.isEmpty())
            text(strings->fixSessionsPanelGroupLabel(group), false);
        QStringList professors;
        for (const Professor* professor : groupLecture->getProfessors())
            professors << professor->getName();
        if (!professors.isEmpty())
            text(strings->fixSessionsPanelProfLabel(professors.join(QStringLiteral(", "))), false);
        QStringList roomNames;
        for (const Room* room : child.getAssignedRooms())
            roomNames << room->getName();
        if (!roomNames.isEmpty())
            text(strings->fixSessionsPanelRoomLabel(roomNames.join(QStringLiteral(", "))), false);
    }
    layout->addLayout(texts, 1);
    return row;
}

QCoro::Task<> FixSessionsPanel::freeOrRemoveSessions()
{
    const auto strings = appStrings();
    // The panel can be closed while the dialog is open, and the coroutine then resumes without it;
    // self is tested before any member is touched.
    QPointer<FixSessionsPanel> self(this);
    const std::optional<FreeRemoveChoice> choice = co_await showFreeRemoveDialog(this, strings->freeRemoveTitle(),
        strings->freeRemoveMessage(), strings->cancel(), strings->freeRemoveFree(), strings->freeRemoveRemove());
    // No choice means the dialog was dismissed, and nothing is changed.
    if (!self || !choice)
        co_return;
    const BulkOutcome outcome =
        m_model->freeRemoveAll(*choice == FreeRemoveChoice::remove ? BulkFreeMode::remove : BulkFreeMode::free);
    co_await showCopyResultDialog(this, strings->freeRemoveResultTitle(), outcome.message, strings->copyClose());
}

QCoro::Task<> FixSessionsPanel::copyTimetableFrom()
{
    // Copying is offered for student groups only; for another kind of entity the call ends without
    // a dialog.
    if (m_model->entityKind() != FixSessionsModel::EntityKind::studentGroup)
        co_return;
    const auto strings = appStrings();
    QPointer<FixSessionsPanel> self(this);
    const std::vector<KTObject*> candidates = m_model->copyCandidates();
    // With nobody to copy from, the user is told so instead of being given an empty picker.
    if (candidates.empty()) {
        co_await showCopyResultDialog(
            this, strings->copyResultTitle(), strings->copyNoOtherEntities(), strings->copyClose());
        co_return;
    }
    const std::optional<KTObject*> chosen = co_await showCopySourcePicker<KTObject*>(
        this, strings->copyTimetablePickerTitle(), strings->copyTimetableHint(),
        QList<KTObject*>(candidates.begin(), candidates.end()),
        [](KTObject* const& candidate) { return FixSessionsModel::entityLabel(candidate); }, strings->cancel());
    if (!self || !chosen)
        co_return;
    // The first star opens the optional, the second follows the pointer to the chosen entity.
    const BulkOutcome outcome = m_model->copyTimetableFrom(**chosen);
    if (self)
        co_await showCopyResultDialog(this, strings->copyResultTitle(), outcome.message, strings->copyClose());
}

}  // namespace kt
