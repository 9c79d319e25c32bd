/*
 * Shows the panels that belong to the tree selection, one tab for each, and remembers their view
 * state. A selection message or a schedule change leads to loadDescriptors, which saves the states
 * on screen, gives the old panels back to the factory, stores the new descriptors and objects and
 * builds the new pages. The descriptors, the panel pointers, the tabs and the stacked pages are
 * parallel lists with one shared index. States are stored under the panel type and the text of the
 * selected objects, so they must be saved before those members are replaced.
 */
#include "kt01/ui/panels/tab_panel_container.h"

#include <QLabel>
#include <QProgressBar>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include "generated/messages.h"
#include "kt01/environment/data_environment.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/panels/base_panel.h"
#include "kt01/ui/panels/panel_factory.h"
#include "kt01/ui/panels/panel_style.h"
#include "kt01/ui/theme/app_colors.h"
#include "kt01/ui/theme/app_theme.h"
#include "kt01/ui/theme/material_icons.h"
#include "kt01/utils/console.h"

namespace kt {

namespace {

const QString kRule = QStringLiteral("=========================================");

void log(const QString& line)
{
    Console::print(line);
}

QLabel* makeFadedText(const QString& text, int pixelSize, double opacity, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Shows type names and translations literally; the default format could take text that looks
    // like markup for rich text.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, withOpacity(AppColors::of(parent).textPrimary, opacity));
    label->setPalette(palette);
    return label;
}

// A centred column: the widgets between two stretches.
QVBoxLayout* centredColumn(QWidget* page)
{
    auto* column = new QVBoxLayout(page);
    column->addStretch(1);
    return column;
}

QFrame* makeStrip(QWidget* parent)
{
    auto* strip = new QFrame(parent);
    // The name limits the style sheet to the strip itself; a bare rule would also give the widgets
    // inside it the background and border.
    strip->setObjectName(QStringLiteral("panelStrip"));
    strip->setStyleSheet(QStringLiteral("#panelStrip { background: %1; border-bottom: 1px solid %2; }")
                             .arg(AppColors::of(parent).surface.name(QColor::HexArgb),
                                 AppColors::of(parent).border.name(QColor::HexArgb)));
    return strip;
}

// Looks for each part anywhere in the type, so a longer type name that contains one matches too.
bool containsAny(const QString& type, std::initializer_list<const char16_t*> parts)
{
    for (const char16_t* part : parts) {
        if (type.contains(QString::fromUtf16(part)))
            return true;
    }
    return false;
}

}  // namespace

// Builds the loading, empty and content pages once; later loads only switch between them and
// refill the tabs. Subscribing comes last, when the widgets that the handlers use exist.
TabPanelContainer::TabPanelContainer(DataEnvironment& dataEnvironment, MessageBus& messageBus, QWidget* parent)
    : QWidget(parent)
    , m_dataEnvironment(dataEnvironment)
    , m_messageBus(messageBus)
{
    m_pages = new QStackedLayout(this);

    m_loadingPage = new QWidget(this);
    auto* loadingColumn = centredColumn(m_loadingPage);
    auto* progress = new QProgressBar(m_loadingPage);
    // An empty range makes the bar show a busy animation instead of a percentage.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedWidth(120);
    loadingColumn->addWidget(progress, 0, Qt::AlignHCenter);
    loadingColumn->addStretch(1);

    m_emptyPage = new QWidget(this);
    auto* emptyColumn = centredColumn(m_emptyPage);
    emptyColumn->addWidget(
        makeIconLabel(icons::infoOutline, 64, withOpacity(AppColors::of(this).textPrimary, 0.5), m_emptyPage), 0,
        Qt::AlignHCenter);
    emptyColumn->addSpacing(16);
    emptyColumn->addWidget(makeFadedText(appStrings()->tabPanelContainerSelectItem(), 16, 0.6, m_emptyPage));
    emptyColumn->addStretch(1);

    m_contentPage = new QWidget(this);
    auto* content = new QVBoxLayout(m_contentPage);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(0);
    m_header = makeStrip(m_contentPage);
    auto* headerLayout = new QHBoxLayout(m_header);
    headerLayout->setContentsMargins(16, 16, 16, 16);
    m_headerTitle = new QLabel(m_header);
    QFont titleFont = m_headerTitle->font();
    titleFont.setPixelSize(16);
    titleFont.setWeight(QFont::Medium);
    m_headerTitle->setFont(titleFont);
    // The strip's style sheet hides the theme's palette from its children: colour the title here.
    m_headerTitle->setStyleSheet(
        QStringLiteral("color: %1;").arg(AppColors::of(this).textPrimary.name(QColor::HexArgb)));
    headerLayout->addWidget(m_headerTitle);
    content->addWidget(m_header);
    auto* tabStrip = makeStrip(m_contentPage);
    auto* tabLayout = new QHBoxLayout(tabStrip);
    tabLayout->setContentsMargins(0, 0, 0, 0);
    m_tabBar = new QTabBar(tabStrip);
    m_tabBar->setExpanding(false);
    m_tabBar->setDrawBase(false);
    tabLayout->addWidget(m_tabBar);
    tabLayout->addStretch(1);
    content->addWidget(tabStrip);
    m_panelStack = new QStackedWidget(m_contentPage);
    content->addWidget(m_panelStack, 1);
    // The bar also emits this when tabs are added or removed, which is why releasePanels and
    // buildTabs block its signals.
    connect(m_tabBar, &QTabBar::currentChanged, this, &TabPanelContainer::onTabChanged);

    m_pages->addWidget(m_loadingPage);
    m_pages->addWidget(m_emptyPage);
    m_pages->addWidget(m_contentPage);
    showPage(m_emptyPage);

    // No replay: a container made after a selection waits for the next one.
    m_selectionToken = m_messageBus.subscribe(
        kTreeSelectionTopic, [this](const MessageBus::Message& map) { handleSelectionMessage(map); });
    m_changes = m_dataEnvironment.changeStream().listen([this](const DataChange& change) { onDataChanged(change); });
}

TabPanelContainer::~TabPanelContainer()
{
    // Has to come first, while the panels, their descriptors and the selected objects are still in
    // place.
    saveCurrentStates();
    // From here on the selection and data handlers return early, so nothing loads new panels
    // during the teardown.
    m_disposing = true;
    m_changes.cancel();
    m_messageBus.unsubscribe(kTreeSelectionTopic, m_selectionToken);
    // Must happen before the base class deletes the child widgets, or cached panels would be
    // destroyed along with their pages.
    releasePanels();
    // The window and its bus are going: panels built for the bus would never be reused.
    PanelFactory::forgetMessageBus(m_messageBus);
}

// ---- Selection ----

void TabPanelContainer::handleSelectionMessage(const MessageBus::Message& map)
{
    // Keeps a std::exception from reaching the bus. When fromMap raises, loadDescriptors is not
    // reached and the panels on screen stay as they are.
    try {
        const TreeSelectionMessage message = TreeSelectionMessage::fromMap(map);
        if (m_disposing)
            return;
        const EntityList& objects = message.selectedEntities();
        log(QStringLiteral("=== TabPanelContainer: Tree Selection ==="));
        log(QStringLiteral("Node Type: ") + treeNodeTypeText(message.nodeType()));
        log(QStringLiteral("Entity Count: ") + QString::number(objects.size()));
        if (!objects.isEmpty()) {
            const PanelEntity first(objects.first());
            log(QStringLiteral("Entity Runtime Type: ") + first.typeName());
            log(QStringLiteral("Entity: ") + first.text());
        }
        log(kRule);

        QList<PanelDescriptor> descriptors = PanelConfiguration::getPanelsForNodeType(message.nodeType());
        log(QStringLiteral("=== Panels for ") + treeNodeTypeText(message.nodeType()) + QStringLiteral(" ==="));
        for (qsizetype i = 0; i < descriptors.size(); ++i) {
            log(QStringLiteral("  %1: %2 (priority: %3)")
                    .arg(i)
                    .arg(descriptors[i].type())
                    .arg(descriptors[i].priority()));
        }
        log(kRule);
        loadDescriptors(std::move(descriptors), objects, message.nodeType());
    } catch (const std::exception& error) {
        log(QStringLiteral("Error handling tree selection message: ") + QString::fromUtf8(error.what()));
    }
}

void TabPanelContainer::onDataChanged(const DataChange& change)
{
    // Only schedule changes rebuild the tabs, and only once a selection has set the node type.
    if (m_disposing || change.entityType() != change_entity::schedule || !m_nodeType)
        return;
    // The same selection is loaded again. The objects are passed by value, so loadDescriptors can
    // replace m_objects without losing its argument.
    loadDescriptors(PanelConfiguration::getPanelsForNodeType(*m_nodeType), m_objects, *m_nodeType);
}

// ---- Loading ----

void TabPanelContainer::loadDescriptors(QList<PanelDescriptor> descriptors, EntityList objects, TreeNodeType nodeType)
{
    if (m_disposing)
        return;
    // A row may publish the node type of a related kind (a room category publishes room): its
    // object gets only the panels that can show it, never an error panel in a tab.
    if (objects.size() == 1) {
        // The check covers a single object only. canServe counts a null object as served, so the
        // log line below is never reached with one.
        KTObject* object = objects.first();
        descriptors.removeIf([object](const PanelDescriptor& descriptor) {
            if (PanelFactory::canServe(descriptor, object))
                return false;
            log(QStringLiteral("Skipping panel ") + descriptor.type() + QStringLiteral(": it cannot show a ")
                + object->className());
            return true;
        });
    }
    // Makes onTabChanged ignore the tab bar while tabs, panels and descriptors do not match each
    // other.
    m_loading = true;
    showPage(m_loadingPage);
    // The order matters: saving and chooseTab read the old descriptors, objects and current tab,
    // which releasePanels and the assignments below take away.
    saveCurrentStates();
    const int selectedTab = chooseTab(descriptors);
    releasePanels();

    m_descriptors = std::move(descriptors);
    m_objects = std::move(objects);
    m_nodeType = nodeType;
    buildTabs(selectedTab);
    m_loading = false;

    if (m_descriptors.isEmpty()) {
        showPage(m_emptyPage);
        return;
    }
    showPage(m_contentPage);
    // The first tab is reported here because buildTabs blocks the signal that would lead to
    // onTabChanged. The content page is already current when the panel restores its state.
    reportShowing(selectedTab);
    m_lastShownTab = selectedTab;
}

void TabPanelContainer::saveCurrentStates()
{
    if (m_descriptors.isEmpty() || !m_nodeType)
        return;
    const std::optional<QString> entityId = currentEntityId();
    for (std::size_t i = 0; i < m_tabPanels.size(); ++i) {
        BasePanel* panel = m_tabPanels[i];
        // A null entry is a placeholder page or a panel deleted in the meantime; a panel without a
        // panelState has no view state to keep.
        if (!panel || !panel->panelState())
            continue;
        const QString& type = m_descriptors[static_cast<qsizetype>(i)].type();
        m_stateCache.saveState(type, entityId, panel->panelState()->captureState());
        log(QStringLiteral("Saved state for panel ") + type + QStringLiteral(" entity: ")
            + entityId.value_or(QStringLiteral("null")));
    }
}

// Keeps the user on the same type of panel when the selection changes. With B current, a next list
// of C, B gives 1; a list without B, or no current tab, gives 0.
int TabPanelContainer::chooseTab(const QList<PanelDescriptor>& next) const
{
    const int current = currentTabIndex();
    if (current < 0 || current >= m_descriptors.size())
        return 0;
    const QString& type = m_descriptors[current].type();
    for (qsizetype i = 0; i < next.size(); ++i) {
        if (next[i].type() == type)
            return static_cast<int>(i);
    }
    return 0;
}

void TabPanelContainer::releasePanels()
{
    // Removing tabs moves the current index, which would otherwise report panels that are just
    // being taken away.
    const QSignalBlocker blocker(m_tabBar);
    while (m_tabBar->count() > 0)
        m_tabBar->removeTab(m_tabBar->count() - 1);
    for (const QPointer<BasePanel>& panel : m_tabPanels) {
        if (panel)
            PanelFactory::releasePanel(panel);
    }
    m_tabPanels.clear();
    while (m_panelStack->count() > 0) {
        QWidget* page = m_panelStack->widget(0);
        m_panelStack->removeWidget(page);
        delete page;  // the panels were taken out of their pages above
    }
    // The old index means nothing for the next tabs; kept, it would make onTabChanged save the
    // state of the wrong panel.
    m_lastShownTab.reset();
}

void TabPanelContainer::buildTabs(int selectedTab)
{
    const auto strings = appStrings();
    const QSignalBlocker blocker(m_tabBar);
    for (const PanelDescriptor& descriptor : m_descriptors) {
        m_tabBar->addTab(localizedPanelTitle(*strings, descriptor.titleKey()));
        // Each descriptor adds one tab, one page and, in buildPanelPage, one panel pointer, which
        // keeps the indexes equal.
        m_panelStack->addWidget(buildPanelPage(descriptor));
    }
    // The tabs were added while the page was hidden: the tab bar then lays them out in its old
    // width and does not ask its layout to measure it again, so a lecture's five tabs would stay
    // squeezed into the room's three. It asks now.
    m_tabBar->updateGeometry();
    // Two or more descriptors show the tab strip. Exactly one shows the header in its place,
    // unless its title key is empty, and then neither appears.
    const bool single = m_descriptors.size() == 1;
    m_tabBar->parentWidget()->setVisible(m_descriptors.size() >= 2);
    const QString title = single ? localizedPanelTitle(*strings, m_descriptors.front().titleKey()) : QString();
    m_headerTitle->setText(title);
    m_header->setVisible(single && !m_descriptors.front().titleKey().isEmpty());
    if (!m_descriptors.isEmpty()) {
        // The tab bar's signals are blocked here, so the stack has to be switched by hand. The
        // index comes from chooseTab and fits this list.
        m_tabBar->setCurrentIndex(selectedTab);
        m_panelStack->setCurrentIndex(selectedTab);
    }
}

QWidget* TabPanelContainer::buildPanelPage(const PanelDescriptor& descriptor)
{
    BasePanel* panel = nullptr;
    QWidget* page =
        makePanelPage(descriptor, m_dataEnvironment, entityForPanel(descriptor), m_messageBus, &panel, m_panelStack);
    // A failed build adds a null pointer rather than nothing, so the panels behind it keep their
    // index.
    m_tabPanels.emplace_back(panel);
    return page;
}

// Returns a page in either case: with the panel, or with a placeholder when createPanel raises a
// std::exception. The caller tells them apart by the panel pointer, which is null for the
// placeholder.
QWidget* makePanelPage(const PanelDescriptor& descriptor, DataEnvironment& dataEnvironment, const PanelEntity& entity,
    MessageBus& messageBus, BasePanel** panel, QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    *panel = nullptr;
    // A type without a row or builder, or an object of the wrong kind, costs only this one tab;
    // the other tabs are still built.
    try {
        *panel = PanelFactory::createPanel(descriptor, dataEnvironment, entity, messageBus);
    } catch (const std::exception& error) {
        log(QStringLiteral("TabPanelContainer: no panel for ") + descriptor.type() + QStringLiteral(": ")
            + QString::fromUtf8(error.what()));
    }
    if (*panel) {
        // The page becomes the panel's parent and so its owner. Qt hides a widget when its parent
        // changes, hence the show() that follows.
        layout->addWidget(*panel);
        (*panel)->show();
        return page;
    }
    layout->addStretch(1);
    layout->addWidget(makeIconLabel(icons::construction, 48, withOpacity(AppColors::of(page).accent, 0.5), page), 0,
        Qt::AlignHCenter);
    layout->addSpacing(16);
    layout->addWidget(makeFadedText(QStringLiteral("Panel: ") + descriptor.type(), 16, 1.0, page));
    layout->addSpacing(8);
    layout->addWidget(makeFadedText(QStringLiteral("Not yet implemented"), 12, 0.6, page));
    layout->addStretch(1);
    // The mark that isShowingPlaceholder reads.
    page->setProperty("ktPlaceholder", true);
    return page;
}

// ---- Tabs ----

void TabPanelContainer::reportShowing(int index)
{
    BasePanel* panel = panelAt(index);
    if (!panel || !panel->panelState())
        return;
    const QString& type = m_descriptors[index].type();
    const std::optional<QString> entityId = currentEntityId();
    // Restored before onPanelShowing, so the panel already has its old scroll position and input
    // when it is told that it shows.
    if (const auto saved = m_stateCache.getState(type, entityId)) {
        log(QStringLiteral("Restored state for panel ") + type + QStringLiteral(" entity: ")
            + entityId.value_or(QStringLiteral("null")));
        panel->panelState()->restoreState(*saved);
    }
    panel->panelState()->onPanelShowing();
}

void TabPanelContainer::reportHidden(int index)
{
    BasePanel* panel = panelAt(index);
    if (!panel || !panel->panelState())
        return;
    // The descriptors and objects are still those the panel was built for, since a load resets
    // m_lastShownTab.
    m_stateCache.saveState(m_descriptors[index].type(), currentEntityId(), panel->panelState()->captureState());
}

void TabPanelContainer::onTabChanged(int index)
{
    if (m_disposing || m_loading || index < 0 || index >= m_descriptors.size())
        return;
    m_panelStack->setCurrentIndex(index);
    // The signal carries only the new index, so the previous one is remembered. Going from tab 0
    // to 2 saves the state of 0, then restores and notifies 2.
    if (m_lastShownTab && *m_lastShownTab != index)
        reportHidden(*m_lastShownTab);
    reportShowing(index);
    m_lastShownTab = index;
    log(QStringLiteral("Tab changed to index ") + QString::number(index));
}

void TabPanelContainer::selectTab(int index)
{
    // The rest happens in onTabChanged through the signal; the current index or one out of range
    // emits none.
    m_tabBar->setCurrentIndex(index);
}

// ---- Queries ----

int TabPanelContainer::currentTabIndex() const
{
    return m_descriptors.isEmpty() ? -1 : m_tabBar->currentIndex();
}

// Gives null for an index out of range and for a placeholder tab alike.
BasePanel* TabPanelContainer::panelAt(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_tabPanels.size())
        return nullptr;
    return m_tabPanels[static_cast<std::size_t>(index)];
}

QString TabPanelContainer::headerTitle() const
{
    // isVisibleTo also works before the window is shown, and gives false while another page than
    // the content is current.
    return m_header->isVisibleTo(this) ? m_headerTitle->text() : QString();
}

bool TabPanelContainer::isShowingEmptyState() const
{
    return m_pages->currentWidget() == m_emptyPage;
}

bool TabPanelContainer::isShowingPlaceholder(int index) const
{
    // The stack returns null for an index out of range, which counts as no placeholder.
    const QWidget* page = m_panelStack->widget(index);
    return page && page->property("ktPlaceholder").toBool();
}

std::optional<QString> TabPanelContainer::currentEntityId() const
{
    if (m_objects.isEmpty())
        return std::nullopt;
    // Objects with the texts A and B give "A_B", so the same objects in another order count as
    // another selection.
    QStringList parts;
    for (KTObject* object : m_objects)
        parts << PanelEntity(object).text();
    return parts.join(QLatin1Char('_'));
}

PanelEntity TabPanelContainer::entityForPanel(const PanelDescriptor& descriptor) const
{
    const QString& type = descriptor.type();
    const QString nodeType = m_nodeType ? treeNodeTypeText(*m_nodeType) : QStringLiteral("null");
    log(QStringLiteral("TabPanelContainer._getEntityForPanel: descriptor=") + type + QStringLiteral(", nodeType=")
        + nodeType);
    // List panels get no object, whatever is selected.
    if (type.contains(QStringLiteral("ObjectGeneratorList"))) {
        log(QStringLiteral("TabPanelContainer._getEntityForPanel: Returning null for ObjectGeneratorList"));
        return {};
    }
    // Only these types take the whole selection. With three objects selected, a
    // ManySchedulablePanel receives all three, while a type not named here falls through and
    // receives the first.
    if (m_objects.size() > 1
        && containsAny(type, {u"SynchronisationPanel", u"ManySchedulablePanel", u"ItineraryPanel"})) {
        log(QStringLiteral("TabPanelContainer._getEntityForPanel: Returning %1 entities for %2")
                .arg(m_objects.size())
                .arg(type));
        return PanelEntity(m_objects);
    }
    const PanelEntity entity(m_objects.isEmpty() ? nullptr : m_objects.first());
    log(QStringLiteral("TabPanelContainer._getEntityForPanel: Returning entity=") + entity.text()
        + QStringLiteral(" for ") + type);
    return entity;
}

void TabPanelContainer::showPage(QWidget* page)
{
    m_pages->setCurrentWidget(page);
}

}  // namespace kt
