// The account as the service describes it (the reply of the profile operations).
#pragma once

#include <optional>

#include <QDateTime>
#include <QString>

#include "kt01/utils/json.h"

namespace kt {

struct UserProfile {
    QString customerId;
    QString email;
    QString name;
    QString surname;
    std::optional<QString> address;
    std::optional<QString> phone;
    std::optional<QString> schoolName;
    std::optional<QString> taxId;
    bool totpEnabled = false;
    // Absent when the reply has none or it is not an ISO-8601 date-time.
    std::optional<QDateTime> createdAt;

    // Missing or null keys read as their defaults; a member of another JSON type makes the whole
    // profile unreadable (no value).
    static std::optional<UserProfile> fromJson(const Json& object);
    // All ten keys in their fixed order; "createdAt" as ISO-8601 text or null.
    Json toJson() const;
    // "UserProfile(customerId: <id>, email: <e-mail>)".
    QString toString() const;
};

}  // namespace kt
