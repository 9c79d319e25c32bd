/*
 * Keeps a ragged day-by-slot grid of wishes in step with a time collection and reads it from and
 * writes it to JSON. Complete grids enter through storeWishes, which swaps one without a wish for
 * a grid shared by shape; timeChanged takes the same swap directly when there is nothing to carry
 * over. The first setWish on a shared grid gives the wisher its own copy, so no other wisher sees
 * the change. JSON is built into a local matrix and stored only when complete. Reshaping and
 * reading stay silent; setWish notifies.
 */
#include "kt01/time/wisher.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>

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

using Shape = std::vector<std::size_t>;

Shape shapeOf(const Wisher::Matrix& matrix)
{
    Shape shape;
    shape.reserve(matrix.size());
    for (const std::vector<int>& row : matrix)
        shape.push_back(row.size());
    return shape;
}

// Also true for a grid without rows or with only empty rows, so callers that must tell "no rows"
// apart test for emptiness themselves.
bool withoutWish(const Wisher::Matrix& matrix)
{
    return std::all_of(matrix.begin(), matrix.end(), [](const std::vector<int>& row) {
        return std::all_of(row.begin(), row.end(), [](int cell) { return cell == WishValue::good; });
    });
}

// The grid without a wish of a shape, shared by every wisher that has it. Grids live while a
// wisher holds them; the entries of gone ones are swept as the table grows. Wishers are made
// on the conversion thread too, hence the lock.
std::shared_ptr<Wisher::Matrix> sharedGrid(const Shape& shape)
{
    // The lock guards the table and the sweep mark, not the cells: a shared grid must never be
    // written to, which is why setWish goes through ownWishes.
    static std::mutex mutex;
    static std::map<Shape, std::weak_ptr<Wisher::Matrix>> grids;
    static std::size_t sweepAt = 64;
    const std::lock_guard lock(mutex);
    // A shape not seen before gets an empty weak pointer here, so a new shape and one whose grid
    // has died take the same path below.
    std::weak_ptr<Wisher::Matrix>& entry = grids[shape];
    if (std::shared_ptr<Wisher::Matrix> grid = entry.lock())
        return grid;
    Wisher::Matrix rows;
    rows.reserve(shape.size());
    for (const std::size_t slots : shape)
        rows.emplace_back(slots, WishValue::good);
    auto grid = std::make_shared<Wisher::Matrix>(std::move(rows));
    entry = grid;
    // The new grid is still held by the local pointer, so the sweep cannot drop its entry.
    // Doubling the mark keeps sweeps rare: if 50 of 64 entries survive, the next one waits for
    // 100.
    if (grids.size() >= sweepAt) {
        std::erase_if(grids, [](const auto& held) { return held.second.expired(); });
        sweepAt = std::max<std::size_t>(64, 2 * grids.size());
    }
    return grid;
}

// A cell of a wish row: integers as they are, fractions truncated toward zero, anything else
// good (0) after a warning. Numbers beyond an int raise.
int readCell(const Json& cell)
{
    if (cell.is_number_integer() || cell.is_number_unsigned())
        return time_limits::toBoundedInt(json::asInt(cell, QStringLiteral("wish")), QStringLiteral("wish value"));
    if (cell.is_number_float()) {
        // Truncation drops the fraction on both sides of zero: 1.9 becomes 1 and -1.9 becomes -1.
        // The range check must precede the cast, because converting a double that does not fit an
        // int is undefined.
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

const Wisher::Matrix& Wisher::getWishes() const
{
    // Gives callers a valid reference when the pointer is null; being static, it outlives the
    // call.
    static const Matrix kNone;
    return m_wishes ? *m_wishes : kNone;
}

Wisher::Matrix& Wisher::ownWishes()
{
    // Copies a shared or absent grid once; with the flag cleared, later changes write straight
    // into the wisher's own copy.
    if (!m_wishes || m_sharedGrid) {
        m_wishes = std::make_shared<Matrix>(getWishes());
        m_sharedGrid = false;
    }
    return *m_wishes;
}

void Wisher::storeWishes(Matrix wishes)
{
    // The flag is worked out before the rows are moved away. An empty matrix would pass
    // withoutWish, so it is excluded first and ends as a null pointer with the flag off.
    m_sharedGrid = !wishes.empty() && withoutWish(wishes);
    m_wishes = wishes.empty() ? nullptr
        : m_sharedGrid        ? sharedGrid(shapeOf(wishes))
                              : std::make_shared<Matrix>(std::move(wishes));
}

void Wisher::setTimeCollection(TimeCollection* collection)
{
    m_timeCollection = collection;
    // A wisher read from JSON already has rows and is not reshaped on binding, so its shape may
    // differ from the collection's until timeChanged runs.
    if (getWishes().empty())
        timeChanged();
}

void Wisher::timeChanged()
{
    if (!m_timeCollection)
        return;
    // Negative counts are raised to 0, as the cast to an unsigned size would turn them into huge
    // ones.
    Shape shape(static_cast<std::size_t>(std::max(m_timeCollection->getDays(), 0)));
    for (int day = 0; day < m_timeCollection->getDays(); ++day)
        shape[day] = static_cast<std::size_t>(std::max(m_timeCollection->getNumSlots(day), 0));
    const Matrix& current = getWishes();
    if (shapeOf(current) == shape)
        return;
    // With every cell good there is no wish to carry over, so the shared grid of the new shape
    // replaces the old one without a copy.
    if (withoutWish(current)) {
        m_sharedGrid = !shape.empty();
        m_wishes = m_sharedGrid ? sharedGrid(shape) : nullptr;
        return;
    }
    // A reshape keeps the wish of every cell both shapes have; new cells are good.
    Matrix rows = current;
    // Cells are matched by index, not by time: a day {0, 2, 1} cut to two slots becomes {0, 2},
    // and grown to four becomes {0, 2, 1, 0}.
    rows.resize(shape.size());
    for (std::size_t day = 0; day < shape.size(); ++day)
        rows[day].resize(shape[day], WishValue::good);
    storeWishes(std::move(rows));
}

void Wisher::timeChanged(const SlotLayout& before)
{
    if (!m_timeCollection)
        return;
    const TimeCollection& collection = *m_timeCollection;
    // Filled beside the current grid, because getWish below still reads the old wishes; they are
    // replaced only after the last day.
    Matrix moved(static_cast<std::size_t>(std::max(collection.getDays(), 0)));
    for (int day = 0; day < collection.getDays(); ++day) {
        const std::vector<SlotSpan> none;
        const std::vector<SlotSpan>& oldSpans = day < static_cast<int>(before.size()) ? before[day] : none;
        std::vector<int>& row = moved[day];
        row.reserve(static_cast<std::size_t>(std::max(collection.getNumSlots(day), 0)));
        for (int slot = 0; slot < collection.getNumSlots(day); ++slot) {
            const int start = collection.getInterval(day, slot).getStartMinutes();
            // Spans are half-open, so a start on a boundary belongs to the later one. Splitting
            // 480-540 with wish 2 at 510 gives both halves 2; merging 480-540 (wish 2) with
            // 540-600 (wish 0) gives 2, since only the start at 480 counts.
            const auto covering = std::find_if(oldSpans.begin(), oldSpans.end(),
                [start](const SlotSpan& span) { return span.start <= start && start < span.end; });
            row.push_back(covering == oldSpans.end() ? WishValue::good
                                                     : getWish(day, static_cast<int>(covering - oldSpans.begin())));
        }
    }
    storeWishes(std::move(moved));
}

int Wisher::getWish(int day, int slot) const
{
    const Matrix& wishes = getWishes();
    if (day < 0 || day >= rowCount(wishes) || slot < 0 || slot >= static_cast<int>(wishes[day].size()))
        return WishValue::good;
    return wishes[day][slot];
}

void Wisher::setWish(int day, int slot, int value)
{
    // Both bounds are checked on the current grid before ownWishes is called, so a rejected
    // position neither copies a shared grid nor notifies.
    const Matrix& wishes = getWishes();
    if (day < 0 || day >= rowCount(wishes)) {
        LoggingSystem::logWarning(QStringLiteral("Wisher.setWish: Invalid day index %1 (valid range: 0-%2)")
                                      .arg(day)
                                      .arg(rowCount(wishes) - 1));
        return;
    }
    const int length = static_cast<int>(wishes[day].size());
    if (slot < 0 || slot >= length) {
        LoggingSystem::logWarning(QStringLiteral("Wisher.setWish: Invalid slot index %1 for day %2 (valid range: 0-%3)")
                                      .arg(slot)
                                      .arg(day)
                                      .arg(length - 1));
        return;
    }
    // The copy may replace the grid that the reference above points to, so that reference must not
    // be used after this line. Listeners are told afterwards and read the new value.
    ownWishes()[day][slot] = value;
    notifyListeners();
}

int Wisher::getWishForInterval(const KTInterval& interval) const
{
    const int day = interval.getDay();
    const Matrix& wishes = getWishes();
    if (!m_timeCollection || day < 0 || day >= rowCount(wishes))
        return WishValue::good;
    const std::optional<int> first = m_timeCollection->getSlotContainingHour(day, interval.getStartMinutes());
    // The end is exclusive: with slots 480-540 and 540-600, an interval 480-540 looks up minute
    // 539 and stays in the first slot, where 540 would bring in the second.
    const std::optional<int> last = m_timeCollection->getSlotContainingHour(day, interval.getEndMinutes() - 1);
    if (!first || !last)
        return WishValue::good;
    const std::vector<int>& row = wishes[day];
    int worst = WishValue::good;
    // The row may be shorter than the collection's day, as a bound grid keeps its own shape; slots
    // past its end count as good.
    for (int slot = *first; slot <= *last && slot < static_cast<int>(row.size()); ++slot) {
        // Values above impossible are skipped, not capped: a row 1, 4, 0 gives 1.
        if (row[slot] > worst && row[slot] <= WishValue::impossible)
            worst = row[slot];
    }
    return worst;
}

Json Wisher::toJson() const
{
    Json json = Json::object();
    // A shared grid is written out in full like any other; sharing is found again when the rows
    // are read and stored.
    json["wishes"] = getWishes();
    return json;
}

void Wisher::readWishes(const Json& json)
{
    // Cleared first, so each early return and a caught error leave an empty matrix instead of
    // earlier wishes.
    storeWishes(Matrix());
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
    // One number out of range discards the whole matrix, not just its cell, because nothing is
    // stored until every row has been read.
    try {
        if (std::optional<Matrix> matrix = readMatrix(*wishes))
            storeWishes(std::move(*matrix));
    } catch (const KTException& error) {
        LoggingSystem::logError(QStringLiteral("Wisher.fromJson: Error deserializing wishes data: ") + error.message());
    }
}

std::optional<Wisher::Matrix> Wisher::readMatrix(const Json& wishes)
{
    // Both limits are checked before the rows concerned are built, so oversized input costs no
    // memory for cells.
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
        // A day that is not an array still adds an empty row, which keeps the days after it at
        // their index.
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
