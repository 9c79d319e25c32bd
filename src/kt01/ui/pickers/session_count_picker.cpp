/*
 * Fills a labelled drop-down whose entries carry their count as item data, so the number is read
 * back from that data and not from the translated text. A stored count outside the range gets an
 * extra entry, whose index the constructor remembers. When the user chooses, onActivated drops
 * that entry if another was picked and then passes the count to the callback.
 */
#include "kt01/ui/pickers/session_count_picker.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

#include "generated/messages.h"
#include "kt01/services/localization/app_strings.h"

namespace kt {

SessionCountPicker::SessionCountPicker(int currentCount, int maxCount, Callback onChanged, QWidget* parent)
    : QWidget(parent)
    , m_onChanged(std::move(onChanged))
{
    const auto strings = appStrings();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new QLabel(strings->sessionCountPickerSessionsPerWeek(), this));
    m_combo = new QComboBox(this);
    for (int count = 1; count <= maxCount; ++count)
        m_combo->addItem(strings->sessionCountPickerSessions(count), count);
    if (currentCount >= 1 && currentCount <= maxCount) {
        m_combo->setCurrentIndex(currentCount - 1);
    } else {
        // Keeps the entries ascending: with a maximum of 5, a stored 0 goes to index 0 and a
        // stored 7 to index 5, after the last.
        m_extraIndex = currentCount < 1 ? 0 : m_combo->count();
        m_combo->insertItem(m_extraIndex, strings->sessionCountPickerSessions(currentCount), currentCount);
        m_combo->setCurrentIndex(m_extraIndex);
    }
    row->addWidget(m_combo);
    row->addStretch(1);
    // Qt emits activated for a user's choice only, so setting the index in code reports nothing;
    // choosing the current entry again does report.
    connect(m_combo, &QComboBox::activated, this, &SessionCountPicker::onActivated);
}

int SessionCountPicker::shownCount() const
{
    return m_combo->currentData().toInt();
}

void SessionCountPicker::onActivated(int index)
{
    // Read before the removal below, which can shift the entries: with an extra 0 in front, 3 sits
    // at index 3 and afterwards at index 2.
    const int count = m_combo->itemData(index).toInt();
    if (m_extraIndex >= 0 && index != m_extraIndex) {
        // Another count was chosen: the stored one that was out of range is no longer offered.
        m_combo->removeItem(m_extraIndex);
        m_extraIndex = -1;
    }
    if (m_onChanged)
        m_onChanged(count);
}

}  // namespace kt
