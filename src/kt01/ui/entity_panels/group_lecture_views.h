// The detail areas of a group lecture and of a group sub-lecture: a tab set of their own whose
// pages come from the panel factory. Which pages show follows the lecture's flags (performed,
// multi, synchronised) and changes as soon as the lecture notifies. GroupLectureTabbedPanel and
// GroupSubLectureTabbedView are what the factory places in the tab container.
//
// Ownership: a view owns its page widgets; the panels in them are the factory's, given back with
// releasePanel when a page goes. The lecture belongs to its group, the document and the bus
// outlive the view.
#pragma once

#include <functional>
#include <vector>

#include <QList>
#include <QPointer>
#include <QWidget>

#include "kt01/ui/panels/base_panel.h"
#include "kt01/ui/panels/panel_descriptor.h"
#include "kt01/utils/notifier.h"

class QTabWidget;

namespace kt {

class GroupLecture;
class GroupSubLecture;
class MessageBus;
class PanelFactory;

// A tab set of factory pages for one lecture, built again when the lecture notifies and the page
// list it asks for has changed.
class LecturePagesView : public QWidget {
    Q_OBJECT
public:
    using PageList = std::function<QList<PanelDescriptor>()>;

    LecturePagesView(DataEnvironment& dataEnvironment, MessageBus& messageBus, GroupLecture& lecture, PageList pages,
        QWidget* parent = nullptr);
    ~LecturePagesView() override;

    // The factory rows of the pages shown, in tab order.
    QStringList pageTypes() const;
    QStringList tabLabels() const;
    QTabWidget* tabs() const { return m_tabs; }
    // The panel of a page, or nullptr where the factory's placeholder shows.
    BasePanel* panelAt(int index) const;

private:
    void rebuild();
    void releasePages();

    DataEnvironment& m_dataEnvironment;
    MessageBus& m_messageBus;
    GroupLecture& m_lecture;
    PageList m_pages;
    Subscription m_subscription;
    QTabWidget* m_tabs = nullptr;
    QList<PanelDescriptor> m_shown;
    std::vector<QPointer<BasePanel>> m_panels;
};

class GroupLectureTabbedView : public LecturePagesView {
    Q_OBJECT
public:
    GroupLectureTabbedView(
        GroupLecture& lecture, DataEnvironment& dataEnvironment, MessageBus& messageBus, QWidget* parent = nullptr);

    // Timetable while all pages show; options always; professors and rooms unless it is a
    // multi-lecture; relationships; synchronisation once it has been synchronised.
    static QList<PanelDescriptor> pagesFor(const GroupLecture& lecture);
};

// The group lecture's only tab.
class GroupLectureTabbedPanel : public BasePanel {
    Q_OBJECT
public:
    GroupLectureTabbedPanel(
        DataEnvironment& dataEnvironment, MessageBus& messageBus, GroupLecture& lecture, QWidget* parent = nullptr);
    static void registerWithFactory(PanelFactory& factory);

    GroupLectureTabbedView* view() const { return m_view; }

private:
    GroupLectureTabbedView* m_view;
};

// The group sub-lecture's only tab: its options, and its professors and rooms while performed.
class GroupSubLectureTabbedView : public BasePanel {
    Q_OBJECT
public:
    GroupSubLectureTabbedView(
        DataEnvironment& dataEnvironment, MessageBus& messageBus, GroupSubLecture& lecture, QWidget* parent = nullptr);
    static void registerWithFactory(PanelFactory& factory);

    static QList<PanelDescriptor> pagesFor(const GroupSubLecture& lecture);
    LecturePagesView* view() const { return m_view; }

private:
    LecturePagesView* m_view;
};

}  // namespace kt
