/*
 * Lets the user choose one of a school's time collections and change it. The constructor builds
 * the fixed controls once; after that rebuild() brings them in line with m_selected and swaps the
 * area below for a grid bound to that collection, or for a placeholder when there is none.
 * Handlers change the collection first and call edited() last, so the owner's callback sees the
 * finished state. The grid is given the same callback and reports its edits without passing
 * through this class.
 */
#include "kt01/ui/time_collections/time_collection_editor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "generated/messages.h"
#include "kt01/objects/school.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/time/time_collection.h"
#include "kt01/ui/dialogs/dialog_answer.h"
#include "kt01/ui/dialogs/object_dialog.h"
#include "kt01/ui/panels/flow_layout.h"
#include "kt01/ui/pickers/choice_dialogs.h"
#include "kt01/ui/theme/app_colors.h"
#include "kt01/ui/theme/app_theme.h"
#include "kt01/ui/theme/icons.h"
#include "kt01/ui/time_collections/time_collection_grid_editor.h"
#include "kt01/ui/time_collections/time_collection_settings_dialog.h"
#include "kt01/utils/detached_task.h"

namespace kt {

namespace {

// A copy of the master's days, slots and types under the new collection's name.
std::unique_ptr<TimeCollection> copyOfMaster(const TimeCollection& master, const QString& name)
{
    auto copy = std::make_unique<TimeCollection>(name);
    // initialize() comes first because the settings and slots copied below replace the defaults it
    // makes.
    copy->initialize(master.getDays());
    copy->setStartHour(master.getStartHour());
    copy->setStartMinute(master.getStartMinute());
    copy->setAllEqual(master.isAllEqual());
    // initialize made the default day; the master's own slots take its place, not its end.
    for (int day = 0; day < master.getDays(); ++day) {
        copy->setNumSlots(day, 0);
        for (int slot = 0; slot < master.getNumSlots(day); ++slot) {
            const KTInterval& interval = master.getInterval(day, slot);
            copy->addSlot(
                day, interval.getStartMinutes(), interval.getDurationMinutes(), master.getSlotType(day, slot));
        }
    }
    return copy;
}

}  // namespace

TimeCollectionEditor::TimeCollectionEditor(School& school, std::function<void()> onEdited, QWidget* parent)
    : QWidget(parent)
    , m_school(school)
    , m_onEdited(std::move(onEdited))
{
    const auto strings = appStrings();
    const AppColors colors = AppColors::of(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 0);
    column->setSpacing(8);

    auto* top = new QWidget(this);
    auto* topFlow = new FlowLayout(8, 8, top);
    m_collections = new QComboBox(top);
    m_collections->setMinimumWidth(220);
    // activated is emitted for a user's choice, not for changes made in code, so fillCollections()
    // can clear and refill the box without calling select() again.
    connect(m_collections, &QComboBox::activated, this,
        [this](int index) { select(m_school.findTimeCollectionById(m_collections->itemData(index).toLongLong())); });
    topFlow->addWidget(m_collections);
    m_add = new QToolButton(top);
    m_add->setIcon(Icons::icon(QStringLiteral("add"), 20, colors.accent));
    m_add->setToolTip(strings->timeCollectionEditorAddTooltip());
    connect(m_add, &QToolButton::clicked, this, [this] { addCollection(); });
    topFlow->addWidget(m_add);
    m_delete = new QToolButton(top);
    m_delete->setIcon(Icons::icon(QStringLiteral("delete"), 20, colors.danger));
    m_delete->setToolTip(strings->timeCollectionEditorDeleteTooltip());
    connect(m_delete, &QToolButton::clicked, this, [this] { deleteSelected(); });
    topFlow->addWidget(m_delete);
    column->addWidget(top);

    m_detailsRow = new QWidget(this);
    auto* details = new FlowLayout(12, 8, m_detailsRow);
    m_name = new QLineEdit(m_detailsRow);
    m_name->setFixedWidth(200);
    // textEdited stays silent when rebuild() calls setText(). The handler renames the current box
    // item in place; a full rebuild on each keystroke would reset the field being typed in and
    // create a new grid.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!m_selected)
            return;
        m_selected->setName(text);
        m_collections->setItemText(m_collections->currentIndex(), m_selected->getName());
        edited();
    });
    details->addWidget(makeCaptioned(strings->name(), m_name, m_detailsRow));
    m_allEqual = new QCheckBox(strings->timeCollectionEditorAllDaysEqual(), m_detailsRow);
    // clicked, unlike toggled, is not emitted by the setChecked() call in rebuild(), so showing
    // another collection does not count as an edit.
    connect(m_allEqual, &QCheckBox::clicked, this, [this](bool on) {
        if (!m_selected)
            return;
        m_selected->setAllEqual(on);
        edited();
    });
    details->addWidget(m_allEqual);
    m_settings = new QPushButton(Icons::icon(QStringLiteral("settings"), 18, colors.accent),
        strings->timeCollectionEditorSettings(), m_detailsRow);
    // openSettings() is a coroutine and a signal handler cannot await it, so the task is handed to
    // runDetached().
    connect(m_settings, &QPushButton::clicked, this,
        [this] { runDetached(openSettings(), QStringLiteral("TimeCollectionEditor.openSettings")); });
    details->addWidget(m_settings);
    column->addWidget(m_detailsRow);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    // This layout reserves the place between the divider and the hint, so rebuild() can swap its
    // content without disturbing the widgets around it. The stretch of 1 gives it the spare
    // height.
    m_gridHolder = new QVBoxLayout();
    m_gridHolder->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_gridHolder, 1);
    // The grid's gestures are otherwise invisible: one line says what the pointer does there.
    m_gridHint = new QLabel(strings->timeCollectionEditorGridHint(), this);
    m_gridHint->setWordWrap(true);
    m_gridHint->setContentsMargins(0, 0, 0, 8);
    m_gridHint->setFont(TextStyles::bodySmall());
    QPalette hintPalette = m_gridHint->palette();
    hintPalette.setColor(QPalette::WindowText, colors.textSecondary);
    m_gridHint->setPalette(hintPalette);
    column->addWidget(m_gridHint);

    const std::vector<TimeCollection*> collections = m_school.timeCollections();
    // The first collection is shown at the start; an empty school gives a null selection, which
    // rebuild() handles.
    m_selected = collections.empty() ? nullptr : collections.front();
    rebuild();
}

void TimeCollectionEditor::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A widget gets a show event each time it is shown again, for example after being hidden, so
    // the flag limits the warning to one per editor object.
    if (m_warned)
        return;
    m_warned = true;
    // After the first frame, so the editor is on screen behind the warning.
    QTimer::singleShot(0, this, [this] { showWarning(); });
}

AlertDialog* TimeCollectionEditor::warning() const
{
    // m_warning is a QPointer, so this returns null once the dialog has been destroyed.
    return m_warning;
}

void TimeCollectionEditor::showWarning()
{
    const auto strings = appStrings();
    m_warning = makeCopyResultDialog(strings->warning(), strings->timeCollectionEditorWarningContent(),
        strings->timeCollectionEditorUnderstand(), this);
    openOwned(m_warning);
}

void TimeCollectionEditor::select(TimeCollection* collection)
{
    // Null is allowed and leads to the placeholder. Selecting is not an edit, so the owner is not
    // called here.
    m_selected = collection;
    rebuild();
}

void TimeCollectionEditor::fillCollections()
{
    m_collections->clear();
    for (const TimeCollection* collection : m_school.timeCollections())
        m_collections->addItem(collection->getName(), collection->id);
    // The selection is found by id, because the refill may have changed its position. An index of
    // -1 leaves the box without a current item.
    m_collections->setCurrentIndex(m_selected ? m_collections->findData(m_selected->id) : -1);
}

// Brings all the controls in line with m_selected and replaces the grid even if the selection is
// unchanged. Call it after m_selected has been set. It does not call edited(), so callers that
// changed data do that themselves.
void TimeCollectionEditor::rebuild()
{
    fillCollections();
    const std::vector<TimeCollection*> collections = m_school.timeCollections();
    // The button is hidden for the first collection, the master, and when nothing is selected.
    m_delete->setVisible(m_selected && !collections.empty() && collections.front() != m_selected);
    m_detailsRow->setVisible(m_selected != nullptr);
    if (m_selected) {
        m_name->setText(m_selected->getName());
        m_allEqual->setChecked(m_selected->isAllEqual());
    } else {
        m_name->clear();
    }
    // deleteLater() leaves the old widget alive until control returns to the event loop, so it is
    // hidden now to keep it from showing beside its replacement.
    if (m_gridContent) {
        m_gridContent->hide();
        m_gridContent->deleteLater();
    }
    // Cleared first so that gridEditor() returns null when the placeholder is shown instead of a
    // grid.
    m_grid = nullptr;
    if (m_selected) {
        m_grid = new TimeCollectionGridEditor(*m_selected, m_onEdited, this);
        m_gridContent = m_grid;
    } else {
        auto* none = new QLabel(appStrings()->timeCollectionEditorNoneSelected(), this);
        none->setAlignment(Qt::AlignCenter);
        m_gridContent = none;
    }
    m_gridHolder->addWidget(m_gridContent);
    m_gridContent->show();
    m_gridHint->setVisible(m_grid != nullptr);
}

void TimeCollectionEditor::addCollection()
{
    const QString name = appStrings()->timeCollectionEditorNewCollectionName();
    const TimeCollection* master = m_school.getTimeCollection();
    std::unique_ptr<TimeCollection> collection;
    // Without a master to copy, the new collection starts from the defaults for five days.
    if (master) {
        collection = copyOfMaster(*master, name);
    } else {
        collection = std::make_unique<TimeCollection>(name);
        collection->initialize(5);
    }
    // The school takes ownership here, so the returned pointer is the one to use from now on. On
    // null, the selection stays as it was and no edit is reported.
    if (TimeCollection* added = m_school.addTimeCollection(std::move(collection))) {
        select(added);
        edited();
    }
}

void TimeCollectionEditor::deleteSelected()
{
    // At least two collections must exist, so a school's last one cannot be removed here.
    if (!m_selected || m_school.timeCollections().size() < 2)
        return;
    if (!m_school.removeTimeCollection(m_selected->id))
        return;
    const std::vector<TimeCollection*> collections = m_school.timeCollections();
    // The selection moves off the removed collection before edited() runs, so the owner's callback
    // does not find selected() still pointing at it.
    select(collections.empty() ? nullptr : collections.front());
    edited();
}

QCoro::Task<> TimeCollectionEditor::openSettings()
{
    if (!m_selected)
        co_return;
    // The dialog's callback holds this guarded pointer instead of a bare `this`, so a call that
    // comes after the editor is destroyed does nothing.
    QPointer<TimeCollectionEditor> self(this);
    auto* dialog = new TimeCollectionSettingsDialog(
        *m_selected, m_school,
        [self] {
            if (!self)
                return;
            self->rebuild();
            self->edited();
        },
        this);
    QCoro::Task<std::optional<int>> answering = answerOf(dialog);
    // The answer itself is not used, because changes arrive through the callback above. Nothing
    // after this point touches the editor, which may be gone when the coroutine resumes.
    co_await std::move(answering);
}

void TimeCollectionEditor::edited()
{
    // An empty std::function would throw when called, so an editor without a callback is allowed.
    if (m_onEdited)
        m_onEdited();
}

}  // namespace kt
