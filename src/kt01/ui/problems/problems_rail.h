// The right-hand column of the work area. Open, it holds the problems view; collapsed, it is a
// 44-pixel strip with the counts of errors, warnings and information items, the turned title and
// a button that opens it again. Open, it takes 30 % of the window's width, between 200 and 340
// pixels. The open flag lives as long as the rail and is never stored.
#pragma once

#include <array>

#include <QWidget>

#include "kt01/utils/notifier.h"

class QToolButton;
class QStackedWidget;

namespace kt {

class CountPill;
class ProblemsPanel;
class ProblemsPanelWidget;

class ProblemsRail : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCollapsedWidth = 44;
    static int openWidthFor(int windowWidth);

    explicit ProblemsRail(ProblemsPanel* panel, QWidget* parent = nullptr);
    ~ProblemsRail() override;

    bool isOpen() const { return m_open; }
    void setOpen(bool open);
    // The width the rail asks for in a window of its current size.
    int railWidth() const;

    ProblemsPanelWidget* panelWidget() const { return m_panelWidget; }
    QToolButton* expandButton() const { return m_expand; }
    // The collapsed strip's pills: errors, warnings, information.
    CountPill* pill(int index) const { return m_pills[static_cast<std::size_t>(index)]; }

    // The left border's colour: the border colour blended 40 % towards the secondary text.
    static QColor edgeColour(const QWidget* at);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildCollapsed();
    void refreshPills();
    void updateWidth();

    ProblemsPanel* m_panel;
    bool m_open = true;
    QStackedWidget* m_stack = nullptr;
    ProblemsPanelWidget* m_panelWidget = nullptr;
    QWidget* m_collapsed = nullptr;
    QToolButton* m_expand = nullptr;
    std::array<CountPill*, 3> m_pills{};
    QWidget* m_watchedWindow = nullptr;
    Subscription m_subscription;
};

}  // namespace kt
