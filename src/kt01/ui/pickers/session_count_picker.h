// Chooses a lecture's weekly number of sessions from 1 to a maximum. A stored count outside that
// range is shown as the current choice until the user picks another, so the picker never shows a
// value that is not stored.
#pragma once

#include <functional>

#include <QWidget>

class QComboBox;

namespace kt {

class SessionCountPicker : public QWidget {
    Q_OBJECT
public:
    using Callback = std::function<void(int count)>;

    SessionCountPicker(int currentCount, int maxCount, Callback onChanged, QWidget* parent = nullptr);

    QComboBox* comboBox() const { return m_combo; }
    // The count the drop-down shows.
    int shownCount() const;

private:
    void onActivated(int index);

    QComboBox* m_combo = nullptr;
    Callback m_onChanged;
    // The index of the stored count that is not a regular choice, or -1.
    int m_extraIndex = -1;
};

}  // namespace kt
