// Copies the wish cells of one object's wish grid onto another's and, between two teachers,
// the teacher's constraint profile. Stateless: it writes into the target's grid in place and
// returns the counts for the caller to show. Cells already set in the target are kept.
#pragma once

namespace kt {

class KTObject;
class Wisher;

struct CopyWishesResult {
    // Wish cells written into the target.
    int copied = 0;
    // Source cells that could not be written.
    int skipped = 0;
    // Whether the target teacher was given the source teacher's professor profile.
    bool profileCopied = false;
};

class CopyWishesService {
public:
    // Copies the source's non-good cells into the target's good cells of the same position;
    // between two teachers also the source's profile. Empty for an object onto itself.
    static CopyWishesResult copy(const KTObject& source, KTObject& target);

    // The object's wish grid: its own for objects that carry one, the course lecture's for a
    // group lecture; none for other objects or when asking fails.
    static Wisher* wisherOf(const KTObject& object);

private:
    static void copyCells(const Wisher& source, Wisher& target, CopyWishesResult& result);
    static void copyProfile(const KTObject& source, KTObject& target, CopyWishesResult& result);
};

}  // namespace kt
