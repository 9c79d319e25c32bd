// Sets a time collection's start time and number of days. Settings made on the school's first
// (master) collection move every collection by the same amount, each keeping its distance from
// the master, or, when the number of days changes, rebuild every collection with the default
// day. Settings made on another collection apply to it alone and must stay within the master's
// day. A changed number of days resets the slots; a changed start only shifts them.
//
// Ownership: a heap dialog opened by the time-collection editor; the collections belong to the
// school.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "kt01/ui/dialogs/object_dialog.h"

class QComboBox;

namespace kt {

class School;
class TimeCollection;

class TimeCollectionSettingsDialog : public ObjectDialog {
    Q_OBJECT
public:
    static constexpr int kFirstHour = 6;
    static constexpr int kLastHour = 21;
    static constexpr int kMinDays = 5;
    static constexpr int kMaxDays = 7;

    // `onApplied` runs after the settings were applied, before the dialog closes.
    TimeCollectionSettingsDialog(
        TimeCollection& collection, School& school, std::function<void()> onApplied, QWidget* parent = nullptr);

    QComboBox* hourBox() const { return m_hour; }
    QComboBox* minuteBox() const { return m_minute; }
    QComboBox* daysBox() const { return m_days; }
    int startHour() const;
    int startMinute() const;
    int days() const;
    // The range error shown, or empty.
    QString errorText() const;

protected:
    QCoro::Task<bool> save() override;

private:
    // The refusal to show, or none when the settings may be applied.
    std::optional<QString> refusal() const;
    std::vector<TimeCollection*> targets() const;
    bool isMaster() const;
    void apply();

    TimeCollection& m_collection;
    School& m_school;
    std::function<void()> m_onApplied;
    QComboBox* m_hour = nullptr;
    QComboBox* m_minute = nullptr;
    QComboBox* m_days = nullptr;
    QLabel* m_error = nullptr;
};

}  // namespace kt
