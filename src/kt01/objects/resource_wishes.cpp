/*
 * Keeps a wish matrix in step with the school's time grid, by binding the grid or reshaping the
 * matrix.
 */
#include "kt01/objects/resource_wishes.h"

#include "kt01/objects/school.h"
#include "kt01/time/time_collection.h"
#include "kt01/time/wisher.h"

namespace kt::resource_wishes {

// While the school is loading or has no grid, the wisher is left as it is.
void bindNewGrid(Wisher* wisher, const School* school)
{
    if (wisher && school && !school->isLoading() && school->getTimeCollection())
        wisher->setTimeCollection(school->getTimeCollection());
}

// Unlike bindNewGrid, this passes the grid on even during loading or when it is null.
void bindToSchool(Wisher* wisher, const School* school)
{
    if (wisher && school)
        wisher->setTimeCollection(school->getTimeCollection());
}

void reshapeIfMisfit(Wisher& wisher, const TimeCollection& collection)
{
    const Wisher::Matrix& wishes = wisher.getWishes();
    bool misfit = static_cast<int>(wishes.size()) != collection.getDays();
    // The day count is compared first and ends the loop early, so the index stays inside wishes.
    for (int day = 0; !misfit && day < collection.getDays(); ++day)
        misfit = static_cast<int>(wishes[static_cast<std::size_t>(day)].size()) != collection.getNumSlots(day);
    if (misfit)
        wisher.timeChanged();
}

}  // namespace kt::resource_wishes
