// Readable candidate slots in test failure messages ("d2@540(idx 1)").
#pragma once

#include <ostream>

#include "kt01/solver_cpsat/compiled_model.h"

namespace kt {

inline void PrintTo(const CandidateSlot& slot, std::ostream* out)
{
    *out << slot.toString().toStdString();
}

}  // namespace kt
