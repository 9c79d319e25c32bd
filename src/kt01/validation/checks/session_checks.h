// The rules that compare placed sessions with each other, shared by the collision check and by
// the views that ask whether two sessions overlap.
#pragma once

namespace kt {

class Session;

namespace checks {

// The same real room (a present, non-empty text that is not a negative number), or a teacher in
// common between two lecture sessions. Student groups are not compared.
bool shareResource(const Session& a, const Session& b);

}  // namespace checks
}  // namespace kt
