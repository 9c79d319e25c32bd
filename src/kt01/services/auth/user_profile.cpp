/*
 * Translates an account between the service's JSON and a value type. Reading passes through one
 * reader, which takes the keys in turn and gives its verdict on the member types at the end, so a
 * reply is accepted or refused as a whole. Writing puts null where an optional field is absent.
 */
#include "kt01/services/auth/user_profile.h"

#include "kt01/services/auth/reply_reader.h"

namespace kt {

std::optional<UserProfile> UserProfile::fromJson(const Json& object)
{
    if (!object.is_object())
        return std::nullopt;
    ReplyReader reader(object);
    UserProfile profile;
    profile.customerId = reader.text("customerId").value_or(QString());
    profile.email = reader.text("email").value_or(QString());
    profile.name = reader.text("name").value_or(QString());
    profile.surname = reader.text("surname").value_or(QString());
    profile.address = reader.text("address");
    profile.phone = reader.text("phone");
    profile.schoolName = reader.text("schoolName");
    profile.taxId = reader.text("taxId");
    profile.totpEnabled = reader.flag("totpEnabled");
    if (const std::optional<QString> created = reader.text("createdAt")) {
        const QDateTime parsed = QDateTime::fromString(*created, Qt::ISODateWithMs);
        // Text that is no date leaves createdAt empty and the profile readable, unlike a member of
        // the wrong JSON type.
        if (parsed.isValid())
            profile.createdAt = parsed;
    }
    // Must follow the last read: a key read below this check could not refuse the reply.
    if (!reader.isWellFormed())
        return std::nullopt;
    return profile;
}

Json UserProfile::toJson() const
{
    Json object = Json::object();
    object["customerId"] = customerId;
    object["email"] = email;
    object["name"] = name;
    object["surname"] = surname;
    object["address"] = json::optionalText(address);
    object["phone"] = json::optionalText(phone);
    object["schoolName"] = json::optionalText(schoolName);
    object["taxId"] = json::optionalText(taxId);
    object["totpEnabled"] = totpEnabled;
    object["createdAt"] = createdAt ? Json(toUtf8(createdAt->toString(Qt::ISODateWithMs))) : Json(nullptr);
    return object;
}

QString UserProfile::toString() const
{
    return QStringLiteral("UserProfile(customerId: %1, email: %2)").arg(customerId, email);
}

}  // namespace kt
