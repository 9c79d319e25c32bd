// How the wish grids of the school's resources (teachers, rooms, meetings) follow the school's
// master time collection.
#pragma once

namespace kt {

class School;
class TimeCollection;
class Wisher;

namespace resource_wishes {

// A grid given to a resource takes the school's master collection, unless there is no grid or
// school, the school is being read (its reader binds the grids afterwards) or it has no collection.
void bindNewGrid(Wisher* wisher, const School* school);
// A resource attached to a school gives its grid (if any) the school's master collection, also
// while the school is being read: that is how the reader binds the grids.
void bindToSchool(Wisher* wisher, const School* school);
// A grid whose day count, or the slot count of one of its days, no longer matches the collection
// is rebuilt with zeros (Wisher::timeChanged); a fitting grid keeps its values.
void reshapeIfMisfit(Wisher& wisher, const TimeCollection& collection);

}  // namespace resource_wishes
}  // namespace kt
