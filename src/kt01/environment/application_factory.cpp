#include "kt01/environment/application_factory.h"

#include "kt01/objects/school.h"

namespace kt {

std::unique_ptr<School> ApplicationFactory::createSchoolFromJson(const Json& json)
{
    return School::fromJson(json::asObject(json, QStringLiteral("school")));
}

}  // namespace kt
