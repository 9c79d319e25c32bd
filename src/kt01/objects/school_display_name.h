// The one rule for the name a school is shown and printed under, shared by the school tree, the
// statistics and every export, so that they never disagree about an unnamed school.
#pragma once

#include <QString>

namespace kt {

class School;

// The school's own name, or `untitled` while it has none (a name of blanks only counts as none).
QString schoolDisplayName(const School& school, const QString& untitled);

}  // namespace kt
