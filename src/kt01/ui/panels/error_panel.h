// Shown in place of a panel that cannot serve the current selection: a one-sentence message and
// the technical details behind a toggle. It keeps no panel state and does not follow changes.
#pragma once

#include "kt01/ui/panels/base_panel.h"

class QLabel;
class QPushButton;
class QFrame;

namespace kt {

class ErrorPanel : public BasePanel {
    Q_OBJECT
public:
    ErrorPanel(DataEnvironment& dataEnvironment, QString message, QString details, QWidget* parent = nullptr);

    const QString& message() const { return m_message; }
    const QString& details() const { return m_details; }
    bool detailsShown() const { return m_detailsShown; }
    // Flips between the collapsed and the expanded view, as the toggle button does.
    void toggleDetails();

    QPushButton* detailsToggle() const { return m_toggle; }
    // The selectable details text; visible only while the details are shown.
    QLabel* detailsLabel() const { return m_detailsLabel; }

private:
    void updateToggle();

    QString m_message;
    QString m_details;
    bool m_detailsShown = false;
    QPushButton* m_toggle = nullptr;
    QFrame* m_detailsBox = nullptr;
    QLabel* m_detailsLabel = nullptr;
};

}  // namespace kt
