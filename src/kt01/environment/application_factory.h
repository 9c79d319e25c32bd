// Makes the school of a document from the "school" object of its file.
#pragma once

#include <memory>

#include "kt01/utils/json.h"

namespace kt {

class School;

class ApplicationFactory {
public:
    // The school read from a JSON object (which may raise). Anything else (a list, null) raises
    // TypeError: an empty school in its place would be written over the file at the next save.
    // The object is handed over: its records are released as they are read.
    static std::unique_ptr<School> createSchoolFromJson(Json&& json);
};

}  // namespace kt
