/*
 * Keeps a tab set in step with a lecture by comparing the pages it should have with the pages it
 * shows. The group lecture and sub-lecture views pass in a function that turns the lecture's flags
 * into panel descriptors; rebuild calls it at construction and on each notification. A differing
 * list replaces all the tabs: releasePages hands the panels back and drops the widgets before new
 * pages are made. Two BasePanel classes wrap such a view so that the factory can build it by name.
 */
#include "kt01/ui/entity_panels/group_lecture_views.h"

#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "generated/messages.h"
#include "kt01/objects/group_multi_lecture.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/panels/panel_factory.h"
#include "kt01/ui/panels/tab_panel_container.h"

namespace kt {

namespace {

// The title key is not yet visible text; rebuild looks up the localized title when it adds the
// tab.
PanelDescriptor page(const char16_t* type, const char16_t* titleKey)
{
    return PanelDescriptor(QString::fromUtf16(type), QString::fromUtf16(titleKey), 0);
}

QVBoxLayout* bareColumn(QWidget* owner)
{
    auto* column = new QVBoxLayout(owner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

}  // namespace

// ---- LecturePagesView ----

LecturePagesView::LecturePagesView(
    DataEnvironment& dataEnvironment, MessageBus& messageBus, GroupLecture& lecture, PageList pages, QWidget* parent)
    : QWidget(parent)
    , m_dataEnvironment(dataEnvironment)
    , m_messageBus(messageBus)
    , m_lecture(lecture)
    , m_pages(std::move(pages))
{
    // The tab widget comes first, because rebuild reads its count and current index.
    m_tabs = new QTabWidget(this);
    m_tabs->setDocumentMode(true);
    m_tabs->setUsesScrollButtons(true);
    m_tabs->tabBar()->setExpanding(false);
    bareColumn(this)->addWidget(m_tabs);
    rebuild();
    m_subscription = m_lecture.subscribe([this] { rebuild(); });
}

// This has to happen in the destructor body: the tab widget and its pages are children that
// QWidget's own destructor deletes afterwards, and the panels must be back with the factory by
// then.
LecturePagesView::~LecturePagesView()
{
    releasePages();
}

void LecturePagesView::rebuild()
{
    const QList<PanelDescriptor> wanted = m_pages();
    // An equal list leaves the pages alone, so a notification caused by an edit inside a page
    // neither tears that page down nor moves the open tab.
    if (wanted == m_shown && m_tabs->count() == wanted.size())
        return;
    // The open page is remembered by type because its index can shift: options is tab 1 behind the
    // timetable, but tab 0 once the timetable goes. This must be read before releasePages clears
    // m_shown.
    const QString current = m_tabs->currentIndex() >= 0 && m_tabs->currentIndex() < m_shown.size()
        ? m_shown.at(m_tabs->currentIndex()).type()
        : QString();
    releasePages();
    m_shown = wanted;
    const auto strings = appStrings();
    // Stays 0, the first tab, when the page that was open is not in the new list.
    int reopen = 0;
    for (const PanelDescriptor& descriptor : wanted) {
        BasePanel* panel = nullptr;
        QWidget* pageWidget =
            makePanelPage(descriptor, m_dataEnvironment, PanelEntity(&m_lecture), m_messageBus, &panel, m_tabs);
        // A null panel is stored as well, so that position i here matches tab i for panelAt.
        m_panels.emplace_back(panel);
        const int index = m_tabs->addTab(pageWidget, localizedPanelTitle(*strings, descriptor.titleKey()));
        if (descriptor.type() == current)
            reopen = index;
    }
    m_tabs->setCurrentIndex(reopen);
}

// The pages go; the factory takes its panels back first, so that a cached panel outlives them.
void LecturePagesView::releasePages()
{
    // A QPointer turns null when its panel is deleted elsewhere, so no dangling pointer is passed
    // on.
    for (const QPointer<BasePanel>& panel : m_panels)
        PanelFactory::releasePanel(panel.data());
    m_panels.clear();
    // removeTab takes a page out without deleting it, so the widget is fetched first and disposed
    // of here. The deletion is deferred because a rebuild can start from a signal of a widget on
    // that very page.
    while (m_tabs->count() > 0) {
        QWidget* old = m_tabs->widget(0);
        m_tabs->removeTab(0);
        old->hide();
        old->deleteLater();
    }
    m_shown.clear();
}

// Read from the descriptors and not from the panels, so a page that shows a placeholder is listed
// too.
QStringList LecturePagesView::pageTypes() const
{
    QStringList types;
    for (const PanelDescriptor& descriptor : m_shown)
        types << descriptor.type();
    return types;
}

QStringList LecturePagesView::tabLabels() const
{
    QStringList labels;
    for (int i = 0; i < m_tabs->count(); ++i)
        labels << m_tabs->tabText(i);
    return labels;
}

// An index outside the tabs, such as -1, also gives nullptr, as does a panel deleted in the
// meantime.
BasePanel* LecturePagesView::panelAt(int index) const
{
    return index >= 0 && index < static_cast<int>(m_panels.size()) ? m_panels[index].data() : nullptr;
}

// ---- Group lecture ----

GroupLectureTabbedView::GroupLectureTabbedView(
    GroupLecture& lecture, DataEnvironment& dataEnvironment, MessageBus& messageBus, QWidget* parent)
    : LecturePagesView(
        dataEnvironment, messageBus, lecture, [target = &lecture] { return pagesFor(*target); }, parent)
{
}

// With all panels on, an ordinary synchronised lecture gets six pages, and a multi-lecture without
// synchronisations gets three: timetable, options and relationships. With them off, options is the
// only page, whatever the other two flags say. The order of the appends is the tab order.
QList<PanelDescriptor> GroupLectureTabbedView::pagesFor(const GroupLecture& lecture)
{
    const bool all = lecture.shouldShowAllPanels();
    const bool multi = dynamic_cast<const GroupMultiLecture*>(&lecture) != nullptr;
    const bool synced = lecture.getNumSynchronisations() > 0;
    QList<PanelDescriptor> pages;
    if (all)
        pages << page(u"FixSessionsPanel", u"timetable");
    pages << page(u"GroupLectureOptionsPanel", u"options");
    if (all && !multi)
        pages << page(u"LectureGeneralPanel", u"professors") << page(u"RoomSelector", u"rooms");
    if (all)
        pages << page(u"LectureRelationshipPanel", u"relationships");
    if (all && synced)
        pages << page(u"SynchronisationPanel", u"synchronisation");
    return pages;
}

GroupLectureTabbedPanel::GroupLectureTabbedPanel(
    DataEnvironment& dataEnvironment, MessageBus& messageBus, GroupLecture& lecture, QWidget* parent)
    : BasePanel(dataEnvironment, false, parent)
    , m_view(new GroupLectureTabbedView(lecture, dataEnvironment, messageBus, this))
{
    // The view already has this panel as its parent; the layout makes it fill the panel and follow
    // its size.
    bareColumn(this)->addWidget(m_view);
}

void GroupLectureTabbedPanel::registerWithFactory(PanelFactory& factory)
{
    factory.registerBuilder(QStringLiteral("GroupLectureTabbedPanel"), [](const PanelBuildContext& context) {
        // Unchecked cast: the context's object has to be a non-null GroupLecture.
        return new GroupLectureTabbedPanel(
            context.dataEnvironment, context.messageBus, *static_cast<GroupLecture*>(context.object));
    });
}

// ---- Group sub-lecture ----

GroupSubLectureTabbedView::GroupSubLectureTabbedView(
    DataEnvironment& dataEnvironment, MessageBus& messageBus, GroupSubLecture& lecture, QWidget* parent)
    : BasePanel(dataEnvironment, false, parent)
    , m_view(new LecturePagesView(
          dataEnvironment, messageBus, lecture, [target = &lecture] { return pagesFor(*target); }, this))
{
    bareColumn(this)->addWidget(m_view);
}

// When the sub-lecture becomes performed, the list grows from one page to three. Options stays
// first, so an open options tab keeps index 0 through the rebuild.
QList<PanelDescriptor> GroupSubLectureTabbedView::pagesFor(const GroupSubLecture& lecture)
{
    QList<PanelDescriptor> pages{page(u"GroupSubLecturePanel", u"options")};
    if (lecture.performs())
        pages << page(u"LectureGeneralPanel", u"professors") << page(u"RoomSelector", u"rooms");
    return pages;
}

void GroupSubLectureTabbedView::registerWithFactory(PanelFactory& factory)
{
    factory.registerBuilder(QStringLiteral("GroupSubLectureTabbedView"), [](const PanelBuildContext& context) {
        return new GroupSubLectureTabbedView(
            context.dataEnvironment, context.messageBus, *static_cast<GroupSubLecture*>(context.object));
    });
}

}  // namespace kt
