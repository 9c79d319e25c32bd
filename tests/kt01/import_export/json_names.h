// The names of the entries of a written document's list, for the import tests that compare them.
#pragma once

#include <string>
#include <vector>

#include "kt01/utils/json.h"

namespace kt::test {

// The "name" of every entry, in list order.
inline std::vector<std::string> namesOf(const Json& list)
{
    std::vector<std::string> names;
    for (const Json& entry : list)
        names.push_back(entry["name"].get<std::string>());
    return names;
}

}  // namespace kt::test
