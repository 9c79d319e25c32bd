/*
 * Rejects anything but a JSON object, then moves its records on into School::fromJson.
 */
#include "kt01/environment/application_factory.h"

#include "kt01/objects/school.h"

namespace kt {

std::unique_ptr<School> ApplicationFactory::createSchoolFromJson(Json&& json)
{
    json::asObject(json, QStringLiteral("school"));
    return School::fromJson(std::move(json));
}

}  // namespace kt
