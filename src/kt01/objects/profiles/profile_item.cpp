/*
 * Holds what the items share: storing an integer value, deciding whether the item is in force,
 * writing it as JSON or text, and helpers that mark the wish matrix within its bounds. Changing a
 * value or the enabled flag leads to updateActivation, which checks the value and enters the item
 * in its profile's active list or removes it.
 */
#include "kt01/objects/profiles/profile_item.h"

#include "kt01/objects/profiles/profile.h"
#include "kt01/time/time_collection.h"

namespace kt {

namespace {

// An unset value matches none of the three types and becomes JSON null.
Json valueJson(const ProfileValue& value)
{
    if (const int* number = std::get_if<int>(&value))
        return *number;
    if (const KTTime* time = std::get_if<KTTime>(&value))
        return time->toJson();
    if (const bool* flag = std::get_if<bool>(&value))
        return *flag;
    return nullptr;
}

QString valueText(const ProfileValue& value)
{
    if (const int* number = std::get_if<int>(&value))
        return QString::number(*number);
    if (const KTTime* time = std::get_if<KTTime>(&value))
        return time->toString();
    if (const bool* flag = std::get_if<bool>(&value))
        return *flag ? QStringLiteral("true") : QStringLiteral("false");
    return QStringLiteral("null");
}

}  // namespace

// Only integers are stored here. A value of another type leaves the stored number alone and at
// most triggers a new evaluation, if the item asks for it.
void ProfileItem::setValue(const ProfileValue& value)
{
    if (const int* number = std::get_if<int>(&value)) {
        m_value = *number;
        updateActivation();
    } else if (reevaluatesForeignValues()) {
        updateActivation();
    }
}

void ProfileItem::setEnabled(bool enabled)
{
    m_enabled = enabled;
    updateActivation();
}

// An item is in force only when it is enabled and checkValue returns an empty text. Before it has
// a profile nothing happens, so whoever attaches it must evaluate it afterwards.
void ProfileItem::updateActivation()
{
    if (!m_profile)
        return;
    if (m_enabled && checkValue().isEmpty())
        m_profile->activate(this);
    else
        m_profile->deActivate(this);
}

int ProfileItem::gridDays() const
{
    const TimeCollection* tc = grid();
    // Having no grid reads as 0 days, the same as an empty one.
    return tc ? tc->getDays() : 0;
}

const TimeCollection* ProfileItem::grid() const
{
    return m_profile ? m_profile->getTimeCollection() : nullptr;
}

Json ProfileItem::toJson() const
{
    Json json = Json::object();
    json["type"] = className();
    json["isMust"] = isMust;
    json["enabled"] = m_enabled;
    json["severity"] = severity;
    json["priority"] = priority;
    json["value"] = valueJson(getValue());
    writeExtraJson(json);
    return json;
}

QString ProfileItem::toString() const
{
    return getName() + QStringLiteral(": ") + valueText(getValue())
        + (m_enabled ? QStringLiteral(" (enabled)") : QStringLiteral(" (disabled)"));
}

namespace profile_marks {

// A day outside the matrix has length 0, so a loop over its slots simply does not run.
int rowLength(const ProfileMatrix& matrix, int day)
{
    return day >= 0 && day < static_cast<int>(matrix.size()) ? static_cast<int>(matrix[day].size()) : 0;
}

void raise(ProfileMatrix& matrix, int day, int slot, int value)
{
    if (day < 0 || day >= static_cast<int>(matrix.size()))
        return;
    std::vector<int>& row = matrix[day];
    if (slot < 0 || slot >= static_cast<int>(row.size()))
        return;
    // Marks only ever go up, so several items can mark one cell in any order and the highest value
    // stays: 1 after 2 leaves 2.
    if (row[slot] < value)
        row[slot] = value;
}

void blockDay(ProfileMatrix& matrix, int day)
{
    if (day < 0 || day >= static_cast<int>(matrix.size()))
        return;
    // Lifts each cell to at least 2; a cell already at 3 keeps its 3.
    for (int& cell : matrix[day])
        cell = std::max(cell, 2);
}

std::optional<std::pair<int, int>> slotSpan(const TimeCollection* tc, int day, int slot)
{
    // The slot limit is that of the given day, since days may differ in length.
    if (!tc || day < 0 || day >= tc->getDays() || slot < 0 || slot >= tc->getNumSlots(day))
        return std::nullopt;
    const KTInterval& interval = tc->getInterval(day, slot);
    return std::make_pair(interval.getStartMinutes(), interval.getEndMinutes());
}

bool isClassSlot(const TimeCollection* tc, int day, int slot)
{
    // A slot outside the grid, or a missing grid, counts as no class slot.
    if (!tc || day < 0 || day >= tc->getDays() || slot < 0 || slot >= tc->getNumSlots(day))
        return false;
    return tc->getSlotType(day, slot) == TimeCollection::kClassSlot;
}

QString limitText(const QString& head, const QString& word, int value, const QString& tail)
{
    // Values below 1 read as switched off. Otherwise the pieces are joined without added spaces,
    // so the word and the tail bring their own: "max ", 3 and " days" give "max 3 days" after the
    // head.
    if (value < 1)
        return head + QStringLiteral(": deactivated");
    return head + QStringLiteral(": ") + word + QString::number(value) + tail;
}

}  // namespace profile_marks

}  // namespace kt
