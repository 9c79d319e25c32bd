// The problems view: a header (title, one count badge per severity, the countdown to the next
// automatic check, a collapse button; dragging it resizes the panel), a filter bar (severity
// chips, a search field, entity-type chips) and the findings that pass the filters. Everything
// that outlives the widget (filters, search text, height, findings) lives in the ProblemsPanel
// model; the widget follows the model's notifications.
#pragma once

#include <array>
#include <functional>

#include <QWidget>

#include "kt01/objects/problem_severity.h"
#include "kt01/utils/notifier.h"

class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;
class QToolButton;
class QAction;
class QHBoxLayout;

namespace kt {

class AutoCheckCountdown;
class CountPill;
class IconLabel;
class ProblemsListModel;
class ProblemsPanel;

class ProblemsPanelWidget : public QWidget {
    Q_OBJECT
public:
    // The entity-type chips: label text and filter value (none for "All").
    struct EntityChip {
        QString label;
        std::optional<QString> value;
    };
    static std::vector<EntityChip> entityChips();

    ProblemsPanelWidget(ProblemsPanel* panel, std::function<void()> onCollapse, QWidget* parent = nullptr);
    ~ProblemsPanelWidget() override;

    ProblemsPanel* panel() const { return m_panel; }
    QSize sizeHint() const override;

    // The header drag: begin stores the model's height, move asks for that height minus the
    // pointer's vertical travel since the start (upwards makes the panel taller).
    void beginHeaderDrag();
    void moveHeaderDrag(double verticalTravel);

    // The severity colour and icon name, shared with the rail.
    static QColor severityColour(ProblemSeverity severity, const QWidget* at);
    static QString severityIconName(ProblemSeverity severity);

    // Parts the tests drive.
    CountPill* badge(ProblemSeverity severity) const;
    QToolButton* severityChip(ProblemSeverity severity) const;
    const std::vector<QToolButton*>& entityChipButtons() const { return m_entityChips; }
    QLineEdit* searchField() const { return m_search; }
    QAction* clearSearchAction() const { return m_clearSearch; }
    QToolButton* collapseButton() const { return m_collapse; }
    QListView* listView() const { return m_list; }
    ProblemsListModel* listModel() const { return m_model; }
    AutoCheckCountdown* countdown() const { return m_countdown; }
    bool showsEmptyState() const;
    QString emptyStateText() const;
    QString emptyStateIconName() const;
    bool emptyStateShowsIcon() const;
    QWidget* header() const { return m_header; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildFilterBar();
    QWidget* buildList();
    void refresh();
    void toggleSeverity(ProblemSeverity severity, bool visible);
    void chooseEntityChip(std::size_t index, bool checked);
    void updateEmptyState();

    ProblemsPanel* m_panel;
    std::function<void()> m_onCollapse;
    double m_dragStartHeight = 0;
    Subscription m_subscription;

    QWidget* m_header = nullptr;
    QHBoxLayout* m_headerRow = nullptr;
    std::array<CountPill*, 3> m_badges{};
    AutoCheckCountdown* m_countdown = nullptr;
    QToolButton* m_collapse = nullptr;
    std::array<QToolButton*, 3> m_severityChips{};
    QLineEdit* m_search = nullptr;
    QAction* m_clearSearch = nullptr;
    std::vector<QToolButton*> m_entityChips;
    QStackedWidget* m_stack = nullptr;
    QListView* m_list = nullptr;
    ProblemsListModel* m_model = nullptr;
    QWidget* m_empty = nullptr;
    IconLabel* m_emptyIcon = nullptr;
    QLabel* m_emptyText = nullptr;
};

}  // namespace kt
