/*
 * Turns the bundled JSON resource into a tree of plain values, from countries through cycles and
 * years down to lecture names. Loading parses the whole text, then each level's fromJson hands its
 * list to the level below through requiredList. Every read passes through one key check, so an
 * error at any depth leaves by exception and no partial tree is returned.
 */
#include "kt01/environment/school_system_data.h"

#include <QFile>

#include "kt01/exceptions/kt_exceptions.h"

namespace kt {
namespace {

const QString kResource = QStringLiteral(":/assets/data/school_systems.json");

// The value under a required key, raising TypeError when it is missing.
const Json& required(const Json& json, std::string_view key)
{
    const Json& object = json::asObject(json, QStringLiteral("school system entry"));
    const Json* value = json::member(object, key);
    if (!value)
        throw TypeError(QStringLiteral("Missing required key \"%1\"").arg(QString::fromLatin1(key.data(), key.size())));
    // The result refers into the caller's JSON, which must outlive its use.
    return *value;
}

QString requiredText(const Json& json, std::string_view key)
{
    return json::asString(required(json, key), QString::fromLatin1(key.data(), key.size()));
}

// Every element of the list under a required key, read by `read`.
template <typename T, typename Read>
std::vector<T> requiredList(const Json& json, std::string_view key, Read read)
{
    // Order is kept and an empty list gives an empty vector.
    std::vector<T> items;
    for (const Json& element : json::asList(required(json, key), QString::fromLatin1(key.data(), key.size())))
        items.push_back(read(element));
    return items;
}

}  // namespace

SchoolYear SchoolYear::fromJson(const Json& json)
{
    SchoolYear year;
    year.name = requiredText(json, "name");
    for (const Json& lecture : json::asList(required(json, "lectures"), QStringLiteral("lectures")))
        year.lectures.append(json::asString(lecture, QStringLiteral("lectures")));
    return year;
}

SchoolCycle SchoolCycle::fromJson(const Json& json)
{
    // Braces evaluate left to right, so a missing name is reported before a missing list.
    return {requiredText(json, "name"), requiredList<SchoolYear>(json, "years", SchoolYear::fromJson)};
}

SchoolSystem SchoolSystem::fromJson(const Json& json)
{
    return {requiredText(json, "country"), requiredList<SchoolCycle>(json, "cycles", SchoolCycle::fromJson)};
}

SchoolSystemData SchoolSystemData::fromJson(const Json& json)
{
    return {requiredList<SchoolSystem>(json, "systems", SchoolSystem::fromJson)};
}

QCoro::Task<SchoolSystemData> SchoolSystemData::load()
{
    // Nothing is awaited here: the read runs within the call, and an exception reaches the caller
    // when the task is awaited.
    QFile file(kResource);
    if (!file.open(QIODevice::ReadOnly))
        throw FileSystemException(QStringLiteral("Cannot read %1: %2").arg(kResource, file.errorString()), kResource);
    const Json json = json::parse(file.readAll());
    co_return fromJson(json::asObject(json, QStringLiteral("school systems")));
}

}  // namespace kt
