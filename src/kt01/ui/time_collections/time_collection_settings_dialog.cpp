/*
 * Fills three boxes with a collection's start time and number of days, then checks the choice and
 * writes it to that collection, or to every collection of the school when the edited one is the
 * master. The constructor sets up the boxes, and save() runs refusal(), which only reads, before
 * apply(), which writes. Both work from the same shift in minutes, the chosen start less the
 * edited collection's present morning start, and both ask keepsSlots() whether a target is shifted
 * or rebuilt. A change to either rule must reach both methods, or settings would pass a check that
 * doesn't match what is applied.
 */
#include "kt01/ui/time_collections/time_collection_settings_dialog.h"

#include <algorithm>

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

#include "generated/messages.h"
#include "kt01/objects/school.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/time/time_collection.h"
#include "kt01/ui/theme/app_colors.h"

namespace kt {

namespace {

constexpr int kMinuteStep = 5;
constexpr int kDefaultSlotsPerDay = 8;
constexpr int kMinutesPerDay = 24 * 60;

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

QWidget* labelledRow(const QString& label, const std::vector<QWidget*>& controls, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    auto* caption = new QLabel(label, row);
    caption->setMinimumWidth(110);
    line->addWidget(caption);
    for (QWidget* control : controls) {
        // The boxes are created without a parent, so the row becomes their owner here.
        control->setParent(row);
        line->addWidget(control);
    }
    line->addStretch(1);
    return row;
}

int firstStart(const TimeCollection& collection, int day)
{
    return collection.getInterval(day, 0).getStartMinutes();
}

// Needs at least one slot on the day, because the index is the count less one. The callers test
// getNumSlots() first, and firstStart() relies on the same test.
int lastEnd(const TimeCollection& collection, int day)
{
    return collection.getInterval(day, collection.getNumSlots(day) - 1).getEndMinutes();
}

// Whether the collection keeps its slots (shifted) rather than being rebuilt.
bool keepsSlots(const TimeCollection& collection, bool daysChanged)
{
    // Day 0 stands for the whole collection here: without days, or without slots on the first one,
    // there is nothing to shift and the target is rebuilt.
    return !daysChanged && collection.getDays() > 0 && collection.getNumSlots(0) > 0;
}

}  // namespace

TimeCollectionSettingsDialog::TimeCollectionSettingsDialog(
    TimeCollection& collection, School& school, std::function<void()> onApplied, QWidget* parent)
    : ObjectDialog(appStrings()->timeCollectionSettingsDialogTitle(),
        appStrings()->timeCollectionSettingsDialogApplyAndReset(), 420, parent)
    , m_collection(collection)
    , m_school(school)
    , m_onApplied(std::move(onApplied))
{
    const auto strings = appStrings();
    auto* note = new QLabel(strings->timeCollectionSettingsDialogResetWarning(), this);
    note->setWordWrap(true);
    addRow(note);

    const KTTime start = collection.getMorningStart();
    int hour = start.getHour();
    // Rounds to the nearest entry of the minute box: 52 gives 54 / 5 * 5 = 50, and 58 gives 60,
    // which the next lines turn into minute 0 of the following hour.
    int minute = (start.getMinute() + kMinuteStep / 2) / kMinuteStep * kMinuteStep;
    if (minute == 60) {
        minute = 0;
        ++hour;
    }
    // The box index is the hour less kFirstHour, so an hour outside the list has to be pulled in
    // first; a 5:00 start is shown as 06.
    hour = std::clamp(hour, kFirstHour, kLastHour);
    m_hour = new QComboBox();
    for (int h = kFirstHour; h <= kLastHour; ++h)
        m_hour->addItem(twoDigits(h), h);
    m_hour->setCurrentIndex(hour - kFirstHour);
    m_minute = new QComboBox();
    for (int m = 0; m < 60; m += kMinuteStep)
        m_minute->addItem(twoDigits(m), m);
    m_minute->setCurrentIndex(minute / kMinuteStep);
    addRow(labelledRow(strings->timeCollectionSettingsDialogStartTimeLabel(), {m_hour, m_minute}, this));

    m_days = new QComboBox();
    for (int d = kMinDays; d <= kMaxDays; ++d)
        m_days->addItem(strings->timeCollectionSettingsDialogDaysCount(d), d);
    // A count outside the list is clamped as well. A collection with 0 days shows 5, which later
    // counts as a changed number of days and leads to a rebuild.
    m_days->setCurrentIndex(std::clamp(collection.getDays(), kMinDays, kMaxDays) - kMinDays);
    addRow(labelledRow(strings->timeCollectionSettingsDialogDaysInWeekLabel(), {m_days}, this));

    m_error = new QLabel(this);
    m_error->setWordWrap(true);
    QPalette palette = m_error->palette();
    palette.setColor(QPalette::WindowText, AppColors::of(this).danger);
    m_error->setPalette(palette);
    m_error->hide();
    addRow(m_error);
}

int TimeCollectionSettingsDialog::startHour() const
{
    return m_hour->currentData().toInt();
}

int TimeCollectionSettingsDialog::startMinute() const
{
    return m_minute->currentData().toInt();
}

int TimeCollectionSettingsDialog::days() const
{
    return m_days->currentData().toInt();
}

QString TimeCollectionSettingsDialog::errorText() const
{
    // isHidden() reflects only the label's own hide() and show(), whereas isVisible() would also
    // be false while the dialog itself is not on screen.
    return m_error->isHidden() ? QString() : m_error->text();
}

bool TimeCollectionSettingsDialog::isMaster() const
{
    const TimeCollection* master = m_school.getTimeCollection();
    // An equal id counts as the master even when the two are different objects.
    return master && (master == &m_collection || master->id == m_collection.id);
}

std::vector<TimeCollection*> TimeCollectionSettingsDialog::targets() const
{
    if (isMaster())
        return m_school.timeCollections();
    return {&m_collection};
}

// Works out the result of the settings without changing anything, so that a refusal leaves every
// collection as it was. The checks against the master come first, then the check that each shifted
// target stays within its day.
std::optional<QString> TimeCollectionSettingsDialog::refusal() const
{
    const auto strings = appStrings();
    const TimeCollection* master = m_school.getTimeCollection();
    const bool daysChanged = days() != m_collection.getDays();
    const int newStart = startHour() * 60 + startMinute();
    // Negative for an earlier start: going from 8:00 to 7:30 gives 450 - 480 = -30.
    const int shift = newStart - m_collection.getMorningStart().getDayMinute();
    if (master && !isMaster()) {
        const KTTime masterStart = master->getMorningStart();
        if (newStart < masterStart.getDayMinute())
            return strings->timeCollectionSettingsDialogStartTimeTooEarly(masterStart.toString());
        // With a changed day count the present end says nothing about the new day, so it is
        // reckoned from the default slot count: a start at 480 with 45-minute slots ends at 480 +
        // 8 * 45 = 840, or 14:00. Otherwise the present end moves with the start.
        const int newEnd = daysChanged ? newStart + kDefaultSlotsPerDay * m_collection.getSlotDuration()
                                       : m_collection.getAfternoonEnd().getDayMinute() + shift;
        const KTTime masterEnd = master->getAfternoonEnd();
        if (newEnd > masterEnd.getDayMinute())
            return strings->timeCollectionSettingsDialogEndTimeExceeds(masterEnd.toString());
    }
    // A collection that keeps its slots moves by the same amount as the edited one; none of its
    // days may leave the day (a late collection pushed past midnight by a later master start).
    for (const TimeCollection* target : targets()) {
        if (!keepsSlots(*target, daysChanged))
            continue;
        const int start = target->getMorningStart().getDayMinute() + shift;
        // A start must lie before midnight, while a slot may end exactly at 1440. With a shift of
        // 60, a collection starting at 23:30 comes to 1470 and is refused.
        bool inside = start >= 0 && start < kMinutesPerDay;
        for (int day = 0; day < target->getDays() && inside; ++day) {
            if (target->getNumSlots(day) > 0)
                inside = firstStart(*target, day) + shift >= 0 && lastEnd(*target, day) + shift <= kMinutesPerDay;
        }
        if (!inside)
            return strings->timeCollectionSettingsDialogOutsideDay(target->getName());
    }
    return std::nullopt;
}

void TimeCollectionSettingsDialog::apply()
{
    const bool daysChanged = days() != m_collection.getDays();
    // Taken once before the loop, because the edited collection is among the targets and its
    // morning start changes on the way; reading it again later would give a shift of 0.
    const int shift = startHour() * 60 + startMinute() - m_collection.getMorningStart().getDayMinute();
    for (TimeCollection* target : targets()) {
        if (!keepsSlots(*target, daysChanged)) {
            // Rebuilt targets take the chosen time itself and not the shift, so they all start
            // together.
            target->setStartHour(startHour());
            target->setStartMinute(startMinute());
            target->initialize(days());
            continue;
        }
        const int start = target->getMorningStart().getDayMinute() + shift;
        // refusal() has already limited this to 0 to 1439, so the split gives a valid time: 510
        // becomes hour 8 and minute 30.
        target->setStartHour(start / 60);
        target->setStartMinute(start % 60);
        for (int day = 0; day < target->getDays(); ++day) {
            // Each day moves from its own first slot, so days that begin at different times keep
            // their difference. Days without slots are skipped, as firstStart() would have nothing
            // to read.
            if (target->getNumSlots(day) > 0)
                target->moveStart(day, firstStart(*target, day) + shift);
        }
    }
}

QCoro::Task<bool> TimeCollectionSettingsDialog::save()
{
    if (const std::optional<QString> refused = refusal()) {
        m_error->setText(*refused);
        m_error->show();
        co_return false;
    }
    m_error->hide();
    apply();
    if (m_onApplied)
        m_onApplied();
    co_return true;
}

}  // namespace kt
