/*
 * Shows the objects of one kind that belong to the current generator, with search, sorting and
 * buttons to add, edit and delete. A tree selection picks the generator, the configuration
 * supplies its objects, and rebuild() turns both, with the query and the sort order, into one of
 * three views. Document changes and selections reach rebuild() through a zero timer; search,
 * sorting and the busy flag call it directly. Adding, editing and deleting are coroutines that
 * wait for a dialog, during which the widget may be destroyed, so they hold a QPointer to it. They
 * change data through the configuration's functions, not through the table model.
 */
#include "kt01/ui/lists/object_generator_list.h"

#include <algorithm>

#include <QAction>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "generated/messages.h"
#include "kt01/environment/data_environment.h"
#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/objects/kt_object.h"
#include "kt01/objects/name_order.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/dialogs/dialog_answer.h"
#include "kt01/ui/dialogs/object_dialog.h"
#include "kt01/ui/entity_panels/panel_parts.h"
#include "kt01/ui/lists/column_fit.h"
#include "kt01/ui/lists/entity_table_model.h"
#include "kt01/ui/panels/tree_selection_message.h"
#include "kt01/ui/pickers/choice_dialogs.h"
#include "kt01/ui/theme/app_colors.h"
#include "kt01/ui/theme/icons.h"
#include "kt01/utils/console.h"
#include "kt01/utils/detached_task.h"

namespace kt {

namespace {

constexpr int kDeleteAnswer = 1;
// A cut column still shows a few letters and its header's sort mark.
constexpr int kMinimumColumnWidth = 64;
constexpr int kMinimumNameWidth = 160;

// Plain text format keeps Qt from reading markup in a name or search text that ends up in a
// message.
QLabel* plainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

void setTextColor(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

QPushButton* rowButton(const QString& icon, const QColor& color, const QString& tooltip, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setIcon(Icons::icon(icon, 20, color));
    button->setIconSize(QSize(20, 20));
    button->setFlat(true);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setFixedSize(32, 32);
    return button;
}

}  // namespace

// Builds both pages first and subscribes last, because rebuild() uses the pages, the model and the
// table without checking for them. resolveInitialGenerator() comes before the closing rebuild(),
// so that a kind that needs no tree selection shows its rows at once.
ObjectGeneratorList::ObjectGeneratorList(
    EntityConfiguration configuration, DataEnvironment& dataEnvironment, MessageBus& messageBus, QWidget* parent)
    : QWidget(parent)
    , m_config(std::move(configuration))
    , m_document(dataEnvironment)
    , m_bus(messageBus)
{
    if (!m_config.columns.empty())
        m_sortColumnId = m_config.columns.front().id;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget(this);
    layout->addWidget(m_pages);
    // Must stay the first page: rebuild() goes back to it by index 0.
    m_pages->addWidget(buildNoGeneratorView());

    m_listPage = new QWidget(m_pages);
    m_listPage->setAccessibleName(say(m_config.texts.managementView));
    auto* column = new QVBoxLayout(m_listPage);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Appends to the page's layout, so it needs the layout set above and has to run before the
    // content is added below the header.
    buildHeader(m_listPage);
    m_content = new QStackedWidget(m_listPage);
    column->addWidget(m_content, 1);
    m_pages->addWidget(m_listPage);

    m_emptyView = buildEmptyView();
    m_content->addWidget(m_emptyView);

    m_model = new EntityTableModel(m_config.columns, this);
    m_table = new QTableView(m_content);
    m_table->setModel(m_model);
    m_table->setItemDelegate(new EntityCellDelegate(m_table));
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setShowGrid(false);
    // A cut text ends in "…" on one line, its header too.
    m_table->setWordWrap(false);
    m_table->horizontalHeader()->setStyle(new ElidingHeaderStyle(m_table->horizontalHeader()));
    m_table->setAlternatingRowColors(false);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(52);
    m_table->horizontalHeader()->setSectionsClickable(true);
    m_table->horizontalHeader()->setSortIndicatorShown(true);
    // Columns fit every row, not only those in view when the list is built.
    m_table->horizontalHeader()->setResizeContentsPrecision(-1);
    m_table->horizontalHeader()->setMinimumSectionSize(kMinimumColumnWidth);
    m_table->viewport()->installEventFilter(this);
    m_table->setAccessibleName(m_config.entityNamePlural);
    // A click on the current sort column turns the direction round; a click on another starts
    // ascending. The section number matches the position in the configuration's columns, and the
    // actions column lies past their end and doesn't sort.
    connect(m_table->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (section >= m_model->actionsColumn())
            return;
        const QString id = m_config.columns[static_cast<std::size_t>(section)].id;
        sortBy(id, id == m_sortColumnId ? !m_ascending : true);
    });
    m_content->addWidget(m_table);

    m_busToken = m_bus.subscribe(
        kTreeSelectionTopic, [this](const MessageBus::Message& message) { onTreeSelection(message); }, true);
    m_documentSubscription = m_document.subscribe([this] { scheduleRebuild(); });
    resolveInitialGenerator();
    rebuild();
}

ObjectGeneratorList::~ObjectGeneratorList()
{
    // The handler captured this; left on the bus, it would be called on a destroyed list.
    m_bus.unsubscribe(kTreeSelectionTopic, m_busToken);
}

void ObjectGeneratorList::buildHeader(QWidget* page)
{
    const auto strings = appStrings();
    auto* header = new QWidget(page);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    m_search = new QLineEdit(header);
    m_search->setMaximumWidth(360);
    m_search->setPlaceholderText(say(m_config.texts.searchHint));
    m_search->setAccessibleName(say(m_config.texts.searchName));
    m_search->addAction(
        Icons::icon(QStringLiteral("search"), 16, AppColors::of(this).textSecondary), QLineEdit::LeadingPosition);
    QAction* clear = m_search->addAction(
        Icons::icon(QStringLiteral("close"), 14, AppColors::of(this).textSecondary), QLineEdit::TrailingPosition);
    clear->setToolTip(strings->sublecturesTabClearSearch());
    clear->setVisible(false);
    connect(clear, &QAction::triggered, this, &ObjectGeneratorList::clearSearch);
    connect(m_search, &QLineEdit::textChanged, this, [this, clear](const QString& text) {
        // The query is kept in lower case for matchesSearch(); the text as typed stays in the
        // field, and the no-match message quotes it from there.
        m_query = text.toLower();
        clear->setVisible(!text.isEmpty());
        rebuild();
    });
    row->addWidget(m_search, 1);
    m_addButton = new QPushButton(
        Icons::icon(QStringLiteral("add"), 18, AppColors::of(this).accent), say(m_config.texts.addButton), header);
    m_addButton->setAccessibleName(say(m_config.texts.addNew));
    connect(m_addButton, &QPushButton::clicked, this,
        [this] { runDetached(addObject(), QStringLiteral("ObjectGeneratorList.add")); });
    row->addWidget(m_addButton);
    row->addStretch(0);

    auto* column = static_cast<QVBoxLayout*>(page->layout());
    column->addWidget(header);
    column->addSpacing(10);
    auto* divider = new QFrame(page);
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(AppColors::of(this).border.name()));
    column->addWidget(divider);
    column->addSpacing(10);
}

QWidget* ObjectGeneratorList::buildNoGeneratorView()
{
    auto* view = new QWidget(this);
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(24, 24, 24, 24);
    column->addStretch(1);
    auto* icon = new IconLabel(m_config.icon, 64, AppColors::of(this).textSecondary, view);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    m_noGeneratorText = plainLabel(say(m_config.texts.selectFromTree), view);
    column->addWidget(m_noGeneratorText);
    column->addStretch(1);
    return view;
}

QWidget* ObjectGeneratorList::buildEmptyView()
{
    auto* view = new QWidget(this);
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(24, 24, 24, 24);
    column->addStretch(1);
    m_emptyIcon = new IconLabel(m_config.icon, 64, QColor(0xFFBDBDBD), view);
    column->addWidget(m_emptyIcon, 0, Qt::AlignHCenter);
    m_emptyText = plainLabel(QString(), view);
    setTextColor(m_emptyText, QColor(0xFF757575));
    column->addWidget(m_emptyText);
    column->addSpacing(16);
    m_emptyButton = new QPushButton(view);
    // One button serves both empty states: it tests the query at the click, the same test by which
    // showEmptyView() chose its label and icon. Change the two together.
    connect(m_emptyButton, &QPushButton::clicked, this, [this] {
        if (m_query.isEmpty())
            runDetached(addObject(), QStringLiteral("ObjectGeneratorList.add"));
        else
            clearSearch();
    });
    column->addWidget(m_emptyButton, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return view;
}

// The entry is a pointer to a member function, called on the object appStrings() returns; a null
// entry gives an empty string, while the overload with a value falls back to the value itself.
QString ObjectGeneratorList::say(ListTexts::Text text) const
{
    return text ? ((*appStrings()).*text)() : QString();
}

QString ObjectGeneratorList::say(ListTexts::TextWith text, const QString& value) const
{
    return text ? ((*appStrings()).*text)(value) : value;
}

// Asks for a generator with no selection. A null result leaves m_generator as it was. An exception
// is only logged, since a kind that depends on the tree can't answer yet; onTreeSelection()
// supplies the generator later.
void ObjectGeneratorList::resolveInitialGenerator()
{
    try {
        if (KTObject* generator = m_config.resolveGenerator(m_document, nullptr))
            m_generator = generator;
    } catch (const std::exception& error) {
        Console::print(QStringLiteral("Generator requires tree selection: ") + errorText(error));
    }
}

// Unlike in the initial lookup, a null result is stored here and sends the list back to the page
// that asks for a selection. If the message can't be read or the lookup throws, the old generator
// and its rows stay.
void ObjectGeneratorList::onTreeSelection(const MessageBus::Message& message)
{
    try {
        const TreeSelectionMessage selection = TreeSelectionMessage::fromMap(message);
        m_generator = m_config.resolveGenerator(m_document, &selection);
    } catch (const std::exception& error) {
        Console::print(QStringLiteral("Error handling tree selection: ") + errorText(error));
        return;
    }
    scheduleRebuild();
}

// Folds a burst of changes into one rebuild: the first call starts the timer, later ones return
// until it has fired. Ten document changes within one event handler give a single rebuild once
// control is back in the event loop.
void ObjectGeneratorList::scheduleRebuild()
{
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    // With this as context, Qt drops the call if the list is destroyed first.
    QTimer::singleShot(0, this, [this] {
        // Cleared before rebuild(), so that a change made during it schedules another.
        m_rebuildPending = false;
        rebuild();
    });
}

// Null means no sorting; an id that no column has falls back to the first column. The pointer goes
// into m_config.columns itself, and rebuild() works out the header section from its distance to
// the first column, so it must not point to a copy.
const ColumnConfig* ObjectGeneratorList::sortColumn() const
{
    if (m_sortColumnId.isEmpty() || m_config.columns.empty())
        return nullptr;
    const auto found = std::ranges::find(m_config.columns, m_sortColumnId, &ColumnConfig::id);
    return found != m_config.columns.end() ? &*found : &m_config.columns.front();
}

// Filters first, then sorts, so that only matching rows are compared. An exception from the
// configuration is logged and gives an empty result, which the user sees as an empty list.
std::vector<KTObject*> ObjectGeneratorList::computeVisibleObjects() const
{
    if (!m_generator)
        return {};
    try {
        std::vector<KTObject*> objects = m_config.getObjects(*m_generator);
        if (!m_query.isEmpty())
            std::erase_if(
                objects, [this](const KTObject* object) { return !m_config.matchesSearch(*object, m_query); });
        // Example with a tie: A and B of equal value and C above them, delivered in this order,
        // stay A, B, C ascending and become C, B, A descending.
        if (const ColumnConfig* column = sortColumn()) {
            std::ranges::stable_sort(
                objects, [column](const KTObject* a, const KTObject* b) { return column->compare(*a, *b) < 0; });
            // Descending is the ascending order reversed, ties included.
            if (!m_ascending)
                std::ranges::reverse(objects);
        }
        return objects;
    } catch (const std::exception& error) {
        Console::print(QStringLiteral("Error getting objects: ") + errorText(error));
        return {};
    }
}

const std::vector<KTObject*>& ObjectGeneratorList::visibleObjects() const
{
    return m_model->objects();
}

// Derives the page, buttons, rows and sort mark from the current state, so callers just change the
// state and call it. Without a generator it returns early and leaves the hidden list page as it
// was, old rows included.
void ObjectGeneratorList::rebuild()
{
    if (!m_generator) {
        m_view = View::noGenerator;
        m_pages->setCurrentIndex(0);
        return;
    }
    m_pages->setCurrentWidget(m_listPage);
    // While one of the list's dialogs is open the list stays in view behind it; only a second
    // dialog is held back.
    m_addButton->setEnabled(!m_busy);
    m_emptyButton->setEnabled(!m_busy);
    m_model->setObjects(computeVisibleObjects());
    const ColumnConfig* column = sortColumn();
    const int section = column ? static_cast<int>(column - m_config.columns.data()) : -1;
    m_table->horizontalHeader()->setSortIndicator(section, m_ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    if (m_model->rowCount() == 0) {
        m_view = View::empty;
        showEmptyView();
    } else {
        m_view = View::table;
        // The order counts: setObjects() above has dropped the old button widgets, and
        // sizeColumns() measures the actions column by the new ones.
        fillActions();
        sizeColumns();
        m_content->setCurrentWidget(m_table);
    }
}

void ObjectGeneratorList::showEmptyView()
{
    const auto strings = appStrings();
    const AppColors colors = AppColors::of(this);
    if (m_query.isEmpty()) {
        m_emptyText->setText(m_config.emptyStateMessage);
        m_emptyButton->setText(say(m_config.texts.addButton));
        m_emptyButton->setIcon(Icons::icon(QStringLiteral("add"), 18, Qt::white));
        m_emptyButton->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; "
                                                    "border-radius: 16px; padding: 6px 18px; }")
                                         .arg(colors.accent.name()));
    } else {
        m_emptyText->setText(say(m_config.texts.noMatch, m_search->text()));
        m_emptyButton->setText(strings->sublecturesTabClearSearch());
        m_emptyButton->setIcon(Icons::icon(QStringLiteral("close"), 18, colors.accent));
        m_emptyButton->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: 1px solid %2; "
                                                    "border-radius: 16px; padding: 6px 18px; }")
                                         .arg(colors.accent.name(), colors.border.name()));
    }
    m_content->setCurrentWidget(m_emptyView);
}

// Gives each row a fresh cell widget for its buttons. A button is left out, not disabled, when its
// action isn't available, so editButton() and deleteButton() can return null. The handlers keep
// the object's pointer, not the row number, and so stay right when the order of rows changes.
void ObjectGeneratorList::fillActions()
{
    const int actions = m_model->actionsColumn();
    for (int row = 0; row < m_model->rowCount(); ++row) {
        KTObject* object = m_model->objectAt(row);
        auto* cell = new QWidget();
        auto* buttons = new QHBoxLayout(cell);
        buttons->setContentsMargins(4, 0, 4, 0);
        buttons->setSpacing(8);
        if (m_config.updateObject && m_config.editDialogBuilder) {
            QPushButton* edit = rowButton(
                QStringLiteral("edit"), AppColors::of(this).textSecondary, say(m_config.texts.editTitle), cell);
            edit->setObjectName(QStringLiteral("edit"));
            connect(edit, &QPushButton::clicked, this,
                [this, object] { runDetached(editObject(*object), QStringLiteral("ObjectGeneratorList.edit")); });
            buttons->addWidget(edit);
        }
        // Judged at the time of the rebuild; deleteObject() asks again at the click, because the
        // answer may have changed since.
        if (!m_config.deletionBlocker(*object)) {
            QPushButton* remove =
                rowButton(QStringLiteral("delete"), list_colors::red700, say(m_config.texts.deleteTitle), cell);
            remove->setObjectName(QStringLiteral("delete"));
            connect(remove, &QPushButton::clicked, this,
                [this, object] { runDetached(deleteObject(*object), QStringLiteral("ObjectGeneratorList.delete")); });
            buttons->addWidget(remove);
        }
        buttons->addStretch(1);
        // The view takes ownership of the cell, which was created without a parent.
        m_table->setIndexWidget(m_model->index(row, actions), cell);
    }
}

// Records the width each column wants before fitColumns() narrows it. Later resizes start from
// these numbers, so a column cut in a narrow window can grow back when the window does.
void ObjectGeneratorList::sizeColumns()
{
    m_table->resizeColumnsToContents();
    m_contentWidths.clear();
    for (int column = 0; column < m_model->columnCount(); ++column)
        m_contentWidths.push_back(m_table->columnWidth(column));
    fitColumns();
}

void ObjectGeneratorList::fitColumns()
{
    // A resize can arrive before the first sizing, when no widths are recorded yet.
    if (static_cast<int>(m_contentWidths.size()) != m_model->columnCount())
        return;
    // The name says which row is which and keeps the most; the row buttons are never cut.
    std::vector<int> floors(m_contentWidths.size(), kMinimumColumnWidth);
    // There is always a first element, as the actions column is counted too. If it were the only
    // one, the actions floor set below would replace this one, so the order matters.
    floors.front() = kMinimumNameWidth;
    const auto actions = static_cast<std::size_t>(m_model->actionsColumn());
    floors[actions] = m_contentWidths[actions];
    const std::vector<int> widths = fitColumnWidths(m_contentWidths, floors, m_table->viewport()->width());
    for (int column = 0; column < static_cast<int>(widths.size()); ++column)
        m_table->setColumnWidth(column, widths[static_cast<std::size_t>(column)]);
}

// Watches the viewport, not the table, because its width already leaves out a vertical scroll bar.
// The event isn't swallowed, so the view still handles it.
bool ObjectGeneratorList::eventFilter(QObject* watched, QEvent* event)
{
    if (m_table && watched == m_table->viewport() && event->type() == QEvent::Resize)
        fitColumns();
    return QWidget::eventFilter(watched, event);
}

QPushButton* ObjectGeneratorList::editButton(int row) const
{
    QWidget* cell = m_table->indexWidget(m_model->index(row, m_model->actionsColumn()));
    return cell ? cell->findChild<QPushButton*>(QStringLiteral("edit")) : nullptr;
}

QPushButton* ObjectGeneratorList::deleteButton(int row) const
{
    QWidget* cell = m_table->indexWidget(m_model->index(row, m_model->actionsColumn()));
    return cell ? cell->findChild<QPushButton*>(QStringLiteral("delete")) : nullptr;
}

void ObjectGeneratorList::sortBy(const QString& columnId, bool ascending)
{
    m_sortColumnId = columnId;
    m_ascending = ascending;
    rebuild();
}

// Ends with its own rebuild() because QLineEdit sends textChanged only when the field held text.
void ObjectGeneratorList::clearSearch()
{
    m_search->clear();
    m_query.clear();
    rebuild();
}

// Goes through rebuild(), not just the two buttons, so that the call with false also shows what
// the finished dialog changed.
void ObjectGeneratorList::setBusy(bool busy)
{
    m_busy = busy;
    rebuild();
}

// The time on screen depends on the type: errors and warnings have their own, other types get the
// success time. Without a messages panel the message is dropped.
void ObjectGeneratorList::showMessage(MessageType type, const QString& title, const QString& description) const
{
    MessagesPanel* messages = workspaceMessages();
    if (!messages)
        return;
    messages->showMessage(UserMessage(type, title, description,
        type == MessageType::error         ? MessagesPanel::kErrorTime
            : type == MessageType::warning ? MessagesPanel::kWarningTime
                                           : MessagesPanel::kSuccessTime));
}

// Runs from the dialog to the stored object. Busy covers both; cancelling, a failing builder and
// success all end at the last setBusy(false), unless the list is gone. An error from the dialog is
// only logged, whereas storeNewObject() reports its errors to the user.
QCoro::Task<> ObjectGeneratorList::addObject()
{
    if (!m_generator) {
        Console::print(QStringLiteral("Cannot add object: no valid generator"));
        co_return;
    }
    // The coroutine's frame can outlive the widget, so after a co_await this has to be tested
    // before members are used.
    QPointer<ObjectGeneratorList> self(this);
    setBusy(true);
    std::unique_ptr<KTObject> object;
    try {
        AddDialog add = m_config.addDialogBuilder(this, m_document, *m_generator);
        // Checks the name while the dialog is still open: a returned text is the complaint,
        // nullopt lets the name pass. Without this rule, a clash shows only in what addObject()
        // returns to storeNewObject().
        if (m_config.uniqueNames && add.nameField) {
            add.dialog->addRule(add.nameField,
                [this, self = QPointer<ObjectGeneratorList>(this)](const QString& name) -> std::optional<QString> {
                    if (self && isNameTaken(name))
                        return say(m_config.texts.duplicateName, name);
                    return std::nullopt;
                });
        }
        QCoro::Task<std::optional<int>> answering = answerOf(add.dialog);
        const std::optional<int> answer = co_await std::move(answering);
        // An empty answer compares unequal to Accepted, so a dialog that ended without one counts
        // as cancelled.
        if (answer == QDialog::Accepted)
            object = add.takeObject();
    } catch (const std::exception& error) {
        Console::print(QStringLiteral("ObjectGeneratorList: Error calling addObject: ") + errorText(error));
    }
    if (!self)
        co_return;
    if (object) {
        QCoro::Task<> storing = storeNewObject(std::move(object));
        co_await std::move(storing);
    }
    if (self)
        setBusy(false);
}

// Asks the configuration again instead of reading the table, whose rows may be narrowed by a
// search. Both sides are compared by nameKey(), and a deleted object doesn't block its name.
bool ObjectGeneratorList::isNameTaken(const QString& name) const
{
    if (!m_generator)
        return false;
    const QString key = nameKey(name);
    const std::vector<KTObject*> objects = m_config.getObjects(*m_generator);
    return std::any_of(objects.begin(), objects.end(),
        [&key](const KTObject* object) { return !object->isDeleted() && nameKey(object->name()) == key; });
}

// Tells by the returned pointer what became of the object: the same one back was stored, another
// means the new one was not taken, and null is treated as a failure.
QCoro::Task<> ObjectGeneratorList::storeNewObject(std::unique_ptr<KTObject> object)
{
    const auto strings = appStrings();
    // Name and address are taken before the move empties the pointer. The address only serves the
    // comparison below and is never dereferenced, since the object may be gone by then.
    const QString name = object->name();
    const KTObject* given = object.get();
    try {
        KTObject* stored = m_config.addObject(m_document, *m_generator, std::move(object));
        if (stored == given) {
            Console::print(m_config.entityName + QStringLiteral(" added: ") + name);
        } else if (stored) {
            // The collection kept the object it already had under that name.
            showMessage(
                MessageType::error, strings->sublecturesTabAddFailedTitle(), say(m_config.texts.duplicateName, name));
        } else {
            throw ArgumentError(QStringLiteral("“") + name + QStringLiteral("” was not stored"));
        }
    } catch (const std::exception& error) {
        const QString description = say(m_config.texts.errorAdding, errorText(error));
        Console::print(description);
        showMessage(MessageType::error, strings->sublecturesTabAddFailedTitle(), description);
    }
    co_return;
}

// Takes the same course as addObject(), but on an existing object: updateObject() runs only after
// an accepted dialog, and a builder that returns null ends the edit without a message.
QCoro::Task<> ObjectGeneratorList::editObject(KTObject& object)
{
    if (!m_generator) {
        Console::print(QStringLiteral("Cannot edit object: no valid generator"));
        co_return;
    }
    const auto strings = appStrings();
    QPointer<ObjectGeneratorList> self(this);
    setBusy(true);
    try {
        ObjectDialog* dialog = m_config.editDialogBuilder(this, m_document, *m_generator, object);
        if (dialog) {
            QCoro::Task<std::optional<int>> answering = answerOf(dialog);
            const std::optional<int> answer = co_await std::move(answering);
            if (self && answer == QDialog::Accepted && m_config.updateObject) {
                m_config.updateObject(*m_generator, object);
                Console::print(m_config.entityName + QStringLiteral(" updated: ") + object.name());
            }
        }
    } catch (const std::exception& error) {
        const QString description = say(m_config.texts.errorEditing, errorText(error));
        Console::print(description);
        showMessage(MessageType::error, strings->sublecturesTabEditFailedTitle(), description);
    }
    if (self)
        setBusy(false);
}

// Asks before it changes anything: a blocker ends it with a warning, and the question gains a
// paragraph when hasDependencies() says so. A false from the configuration's deleteObject() means
// the object was not removed and is shown as an error, as an exception is.
QCoro::Task<> ObjectGeneratorList::deleteObject(KTObject& object)
{
    if (!m_generator) {
        Console::print(QStringLiteral("Cannot delete object: no valid generator"));
        co_return;
    }
    const auto strings = appStrings();
    if (const std::optional<QString> blocker = m_config.deletionBlocker(object)) {
        showMessage(MessageType::warning, strings->objectGeneratorListCannotDelete(), *blocker);
        co_return;
    }
    QString question = say(m_config.texts.deleteConfirm);
    if (m_config.hasDependencies(object))
        question += QStringLiteral("\n\n") + m_config.dependencyWarning(object);
    auto* alert = new AlertDialog(say(m_config.texts.deleteTitle), this);
    alert->addContent(plainLabel(question, alert));
    alert->addAction(strings->cancel(), 0);
    alert->addAction(strings->delete_(), kDeleteAnswer, true)
        ->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 16px; "
                                       "padding: 6px 18px; }")
                            .arg(list_colors::red700.name()));
    QPointer<ObjectGeneratorList> self(this);
    QCoro::Task<std::optional<int>> asking = showAlert(alert);
    const std::optional<int> answer = co_await std::move(asking);
    // An alert closed without an answer also differs from kDeleteAnswer, so nothing is deleted.
    if (!self || answer != kDeleteAnswer)
        co_return;
    setBusy(true);
    // Taken first because the messages need the name after the deletion.
    const QString name = object.name();
    try {
        if (m_config.deleteObject(*m_generator, object)) {
            Console::print(m_config.entityName + QStringLiteral(" deleted: ") + name);
            showMessage(
                MessageType::success, say(m_config.texts.entityDeleted), say(m_config.texts.entityRemoved, name));
        } else {
            showMessage(MessageType::error, strings->objectGeneratorListDeleteFailed(),
                say(m_config.texts.deleteNotRemoved, name));
        }
    } catch (const std::exception& error) {
        const QString description = say(m_config.texts.errorDeleting, errorText(error));
        Console::print(description);
        showMessage(MessageType::error, strings->objectGeneratorListDeleteFailed(), description);
    }
    setBusy(false);
}

}  // namespace kt
