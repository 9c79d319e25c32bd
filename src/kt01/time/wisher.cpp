#include "kt01/time/wisher.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/time/kt_interval.h"
#include "kt01/time/time_collection.h"
#include "kt01/time/time_limits.h"
#include "kt01/utils/logging_system.h"

namespace kt {

namespace {
int rowCount(const Wisher::Matrix& matrix)
{
    return static_cast<int>(matrix.size());
}

// A cell of a wish row: integers as they are, fractions truncated toward zero, anything else
// good (0) after a warning. Numbers beyond an int raise.
int readCell(const Json& cell)
{
    if (cell.is_number_integer() || cell.is_number_unsigned())
        return time_limits::toBoundedInt(json::asInt(cell, QStringLiteral("wish")), QStringLiteral("wish value"));
    if (cell.is_number_float()) {
        const double truncated = std::trunc(cell.get<double>());
        if (!std::isfinite(truncated) || std::fabs(truncated) > time_limits::kMaxMagnitude)
            throw RangeError(QStringLiteral("wish value out of range: %1").arg(cell.get<double>()));
        return static_cast<int>(truncated);
    }
    LoggingSystem::logWarning(QStringLiteral("Wisher.fromJson: Invalid slot value type %1, defaulting to good (0)")
                                  .arg(json::typeName(cell)));
    return WishValue::good;
}
}  // namespace

void Wisher::setTimeCollection(TimeCollection* collection)
{
    m_timeCollection = collection;
    if (m_wishes.empty())
        timeChanged();
}

void Wisher::timeChanged()
{
    if (!m_timeCollection)
        return;
    // A reshape keeps the wish of every cell both shapes have; new cells are good.
    m_wishes.resize(static_cast<std::size_t>(std::max(m_timeCollection->getDays(), 0)));
    for (int day = 0; day < m_timeCollection->getDays(); ++day)
        m_wishes[day].resize(
            static_cast<std::size_t>(std::max(m_timeCollection->getNumSlots(day), 0)), WishValue::good);
}

void Wisher::timeChanged(const SlotLayout& before)
{
    if (!m_timeCollection)
        return;
    const TimeCollection& collection = *m_timeCollection;
    Matrix moved(static_cast<std::size_t>(std::max(collection.getDays(), 0)));
    for (int day = 0; day < collection.getDays(); ++day) {
        const std::vector<SlotSpan> none;
        const std::vector<SlotSpan>& oldSpans = day < static_cast<int>(before.size()) ? before[day] : none;
        std::vector<int>& row = moved[day];
        row.reserve(static_cast<std::size_t>(std::max(collection.getNumSlots(day), 0)));
        for (int slot = 0; slot < collection.getNumSlots(day); ++slot) {
            const int start = collection.getInterval(day, slot).getStartMinutes();
            const auto covering = std::find_if(oldSpans.begin(), oldSpans.end(),
                [start](const SlotSpan& span) { return span.start <= start && start < span.end; });
            row.push_back(covering == oldSpans.end() ? WishValue::good
                                                     : getWish(day, static_cast<int>(covering - oldSpans.begin())));
        }
    }
    m_wishes = std::move(moved);
}

int Wisher::getWish(int day, int slot) const
{
    if (day < 0 || day >= rowCount(m_wishes) || slot < 0 || slot >= static_cast<int>(m_wishes[day].size()))
        return WishValue::good;
    return m_wishes[day][slot];
}

void Wisher::setWish(int day, int slot, int value)
{
    if (day < 0 || day >= rowCount(m_wishes)) {
        LoggingSystem::logWarning(QStringLiteral("Wisher.setWish: Invalid day index %1 (valid range: 0-%2)")
                                      .arg(day)
                                      .arg(rowCount(m_wishes) - 1));
        return;
    }
    const int length = static_cast<int>(m_wishes[day].size());
    if (slot < 0 || slot >= length) {
        LoggingSystem::logWarning(QStringLiteral("Wisher.setWish: Invalid slot index %1 for day %2 (valid range: 0-%3)")
                                      .arg(slot)
                                      .arg(day)
                                      .arg(length - 1));
        return;
    }
    m_wishes[day][slot] = value;
    notifyListeners();
}

int Wisher::getWishForInterval(const KTInterval& interval) const
{
    const int day = interval.getDay();
    if (!m_timeCollection || day < 0 || day >= rowCount(m_wishes))
        return WishValue::good;
    const std::optional<int> first = m_timeCollection->getSlotContainingHour(day, interval.getStartMinutes());
    const std::optional<int> last = m_timeCollection->getSlotContainingHour(day, interval.getEndMinutes() - 1);
    if (!first || !last)
        return WishValue::good;
    const std::vector<int>& row = m_wishes[day];
    int worst = WishValue::good;
    for (int slot = *first; slot <= *last && slot < static_cast<int>(row.size()); ++slot) {
        if (row[slot] > worst && row[slot] <= WishValue::impossible)
            worst = row[slot];
    }
    return worst;
}

Json Wisher::toJson() const
{
    Json json = Json::object();
    json["wishes"] = m_wishes;
    return json;
}

void Wisher::readWishes(const Json& json)
{
    m_wishes.clear();
    const Json* wishes = json::member(json, "wishes");
    if (!wishes) {
        LoggingSystem::logWarning(
            QStringLiteral("Wisher.fromJson: wishes field is missing or null, creating empty wisher"));
        return;
    }
    if (!wishes->is_array()) {
        LoggingSystem::logWarning(
            QStringLiteral("Wisher.fromJson: wishes field is not a List (type: %1), creating empty wisher")
                .arg(json::typeName(*wishes)));
        return;
    }
    try {
        if (std::optional<Matrix> matrix = readMatrix(*wishes))
            m_wishes = std::move(*matrix);
    } catch (const KTException& error) {
        LoggingSystem::logError(QStringLiteral("Wisher.fromJson: Error deserializing wishes data: ") + error.message());
    }
}

std::optional<Wisher::Matrix> Wisher::readMatrix(const Json& wishes)
{
    if (wishes.size() > static_cast<std::size_t>(time_limits::kMaxDays)) {
        LoggingSystem::logWarning(
            QStringLiteral("Wisher.fromJson: too many days (%1, at most %2), creating empty wisher")
                .arg(wishes.size())
                .arg(time_limits::kMaxDays));
        return std::nullopt;
    }
    Matrix matrix;
    matrix.reserve(wishes.size());
    for (const Json& day : wishes) {
        if (day.is_array() && day.size() > static_cast<std::size_t>(time_limits::kMaxSlotsPerDay)) {
            LoggingSystem::logWarning(
                QStringLiteral("Wisher.fromJson: too many slots on day %1 (%2, at most %3), creating empty wisher")
                    .arg(matrix.size())
                    .arg(day.size())
                    .arg(time_limits::kMaxSlotsPerDay));
            return std::nullopt;
        }
        matrix.push_back(readRow(day));
    }
    return matrix;
}

std::vector<int> Wisher::readRow(const Json& day)
{
    if (!day.is_array()) {
        LoggingSystem::logWarning(
            QStringLiteral("Wisher.fromJson: Invalid day data type %1, using empty list").arg(json::typeName(day)));
        return {};
    }
    std::vector<int> row;
    row.reserve(day.size());
    for (const Json& cell : day)
        row.push_back(readCell(cell));
    return row;
}

}  // namespace kt
