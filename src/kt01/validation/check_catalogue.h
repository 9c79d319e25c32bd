// The names and descriptions of every timetable check, and the factory that makes a check by
// name. The rules live in checks/, one file per topic; a catalogued check that no topic claims
// reports nothing.
#pragma once

#include <memory>
#include <vector>

#include <QString>

#include "kt01/validation/checks/check_support.h"

namespace kt {

// Every check of the program, in the catalogue's order.
const std::vector<CheckDescription>& checkCatalogue();

// A fresh check object for the name; raises ArgumentError for a name not in the catalogue.
std::shared_ptr<ValidationCheck> createCheck(const QString& name);

}  // namespace kt
