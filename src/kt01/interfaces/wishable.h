// Implemented by the objects that carry a wish grid: teachers, rooms, student groups, meetings,
// course lectures and group lectures. The wishes panel edits the grid through it. Implementers
// are KTObjects: id, name, getTimeCollection and notifyListeners come from there, through
// dynamic_cast<KTObject*>.
#pragma once

#include <memory>

namespace kt {

class Wisher;

class Wishable {
public:
    virtual ~Wishable() = default;

    // The object's wish grid, or nullptr; owned by the object.
    virtual Wisher* getWisher() const = 0;
    // Stores the grid (or none), which the object then owns.
    virtual void setWisher(std::unique_ptr<Wisher> wisher) = 0;
};

}  // namespace kt
