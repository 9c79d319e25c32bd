// Makes the school of a document: read from the "school" object of a file, or a new empty one.
#pragma once

#include <memory>

#include "kt01/utils/json.h"

namespace kt {

class School;

class ApplicationFactory {
public:
    // The school read from a JSON object (which may raise); anything else gives an empty school.
    static std::unique_ptr<School> createSchoolFromJson(const Json& json);
    static std::unique_ptr<School> createDefaultSchool();
};

}  // namespace kt
