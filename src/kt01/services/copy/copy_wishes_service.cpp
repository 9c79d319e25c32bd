/*
 * Carries wishes from one object to another in two independent steps: the grid cells, when both
 * objects have a grid, and the profile, when both are teachers. Either step may do nothing without
 * stopping the other, and both write to the same result.
 */
#include "kt01/services/copy/copy_wishes_service.h"

#include "kt01/interfaces/wishable.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/profiles/professor_profile.h"
#include "kt01/time/wisher.h"

namespace kt {

CopyWishesResult CopyWishesService::copy(const KTObject& source, KTObject& target)
{
    CopyWishesResult result;
    if (&source == &target)
        return result;
    Wisher* targetWisher = wisherOf(target);
    const Wisher* sourceWisher = wisherOf(source);
    if (targetWisher && sourceWisher)
        copyCells(*sourceWisher, *targetWisher, result);
    copyProfile(source, target, result);
    return result;
}

Wisher* CopyWishesService::wisherOf(const KTObject& object)
{
    if (const auto* wishable = dynamic_cast<const Wishable*>(&object))
        return wishable->getWisher();
    if (const auto* lecture = dynamic_cast<const GroupLecture*>(&object))
        return lecture->getWisher();
    return nullptr;
}

void CopyWishesService::copyCells(const Wisher& source, Wisher& target, CopyWishesResult& result)
{
    // A copy: the two objects may share one grid (two group lectures of one course lecture).
    const Wisher::Matrix cells = source.getWishes();
    for (std::size_t day = 0; day < cells.size(); ++day) {
        for (std::size_t slot = 0; slot < cells[day].size(); ++slot) {
            const int value = cells[day][slot];
            // Good is the unset state, so such a cell is neither copied nor counted.
            if (value == WishValue::good)
                continue;
            const Wisher::Matrix& existing = target.getWishes();
            // The grids may differ in size: with six source days and five in the target, wishes on
            // day index 5 are skipped. When both objects share one grid, each wish meets itself
            // here and is skipped too.
            const bool inTarget = day < existing.size() && slot < existing[day].size();
            // A cell already set in the target is kept: a copy never turns a wish back to good.
            if (!inTarget || existing[day][slot] != WishValue::good) {
                ++result.skipped;
                continue;
            }
            target.setWish(static_cast<int>(day), static_cast<int>(slot), value);
            ++result.copied;
        }
    }
}

void CopyWishesService::copyProfile(const KTObject& source, KTObject& target, CopyWishesResult& result)
{
    const auto* sourceTeacher = dynamic_cast<const Professor*>(&source);
    auto* targetTeacher = dynamic_cast<Professor*>(&target);
    if (!sourceTeacher || !targetTeacher)
        return;
    const ProfessorProfile* profile = sourceTeacher->getProfile();
    // A source without a profile leaves the target's own in place.
    if (!profile)
        return;
    // The teachers end up referring to the same profile by its id; no second profile is made.
    targetTeacher->setProfileID(QString::number(profile->id));
    result.profileCopied = true;
}

}  // namespace kt
