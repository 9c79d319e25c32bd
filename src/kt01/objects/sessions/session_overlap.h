// Whether two placed sessions meet in time: the one rule that the collision check, the
// fix-sessions grid and the solver's result writer share.
#pragma once

namespace kt {

class Session;

// Same day, and intersecting wall-clock minutes at their own places when a grid gives either of
// them a start; otherwise (no grid) intersecting slot ranges over their lengths. Sessions that
// only touch do not overlap.
bool sessionsOverlapInTime(const Session& a, const Session& b);

}  // namespace kt
