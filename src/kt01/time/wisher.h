// The time wishes of one resource: for every day and slot of its time collection, how welcome a
// session is there. Teachers, meetings, course lectures and student groups own one (rooms a
// subclass); it is observable but not a model object and is stored inside its owner's JSON.
// The time collection pointer is non-owning (the School owns collections).
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "kt01/time/slot_layout.h"
#include "kt01/utils/json.h"
#include "kt01/utils/notifier.h"

namespace kt {

class KTInterval;
class TimeCollection;

// The wish scale of wish grids: the higher, the less welcome. This is not the profile
// preference scale (which runs the other way); never mix the two.
struct WishValue {
    static constexpr int good = 0;
    static constexpr int possible = 1;
    static constexpr int impossible = 2;
    // Only in combined wishes: a resource of the session is busy there.
    static constexpr int busy = 4;
};

class Wisher : public Notifier {
public:
    using Matrix = std::vector<std::vector<int>>;

    Wisher() = default;

    TimeCollection* getTimeCollection() const { return m_timeCollection; }
    // Binds the collection; an empty matrix is then shaped after it (timeChanged), a non-empty
    // one is kept as it is, whatever its shape.
    void setTimeCollection(TimeCollection* collection);
    // Reshapes the matrix after the bound collection (nothing without one): cells both shapes
    // have keep their wish, new cells are good (0).
    // Does not notify.
    void timeChanged();
    // Reshapes the matrix after the bound collection, whose slots lay as `before` says until an
    // edit inserted, removed or merged some, keeping every wish at its time of day: a cell of the
    // new grid takes the wish of the old cell of its day that covered its start; a start that no
    // old cell covered is good. Nothing without a collection; does not notify.
    void timeChanged(const SlotLayout& before);

    // The stored value; 0 for a position outside the matrix.
    virtual int getWish(int day, int slot) const;
    // Stores the value (not validated) and notifies; a position outside the matrix is logged as
    // a warning and changes nothing.
    void setWish(int day, int slot, int value);
    // The worst of good, possible and impossible over the slots of the collection that the
    // interval covers on its day; 0 without a collection or when the interval maps to no slot.
    // Values above impossible never raise the result.
    int getWishForInterval(const KTInterval& interval) const;

    // The rows, one per day, each one value per slot of that day (ragged).
    const Matrix& getWishes() const;

    // {"wishes": [[...], ...]}
    Json toJson() const;
    // A new wisher (of class W, a Wisher or a subclass) without a collection, read tolerantly:
    // every fault gives an empty matrix or a zero cell with a logged warning; never raises.
    template <typename W = Wisher>
    static std::unique_ptr<W> fromJson(const Json& json)
    {
        auto wisher = std::make_unique<W>();
        static_cast<Wisher*>(wisher.get())->readWishes(json);
        return wisher;
    }

protected:
    void readWishes(const Json& json);

private:
    // The rows of "wishes", or nothing after a logged warning when the value cannot be used.
    static std::optional<Matrix> readMatrix(const Json& wishes);
    static std::vector<int> readRow(const Json& day);

    // The grid to change: made the wisher's own first when it is shared.
    Matrix& ownWishes();
    // Stores the grid; one without a wish is swapped for the shared one of its shape.
    void storeWishes(Matrix wishes);

    TimeCollection* m_timeCollection = nullptr;
    // A grid without a wish (every cell good) is shared by all wishers of its shape until one
    // of them sets a wish: most groups, teachers and lectures never get one, and a school of
    // 100,000 groups held 30 MB of grids of zeros. Null for a grid without rows.
    std::shared_ptr<Matrix> m_wishes;
    bool m_sharedGrid = false;
};

}  // namespace kt
