#include "kt01/environment/application_factory.h"

#include "kt01/objects/school.h"

namespace kt {

std::unique_ptr<School> ApplicationFactory::createSchoolFromJson(const Json& json)
{
    if (json.is_object())
        return School::fromJson(json);
    return createDefaultSchool();
}

std::unique_ptr<School> ApplicationFactory::createDefaultSchool()
{
    return std::make_unique<School>();
}

}  // namespace kt
