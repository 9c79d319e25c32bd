/*
 * Looks up members of a JSON reply by key and checks their type before converting; a mistyped one
 * also leaves a mark on the reader.
 */
#include "kt01/services/auth/reply_reader.h"

namespace kt {

std::optional<QString> ReplyReader::text(std::string_view key)
{
    const Json* value = json::member(m_body, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string()) {
        // The mark is never reset, so a caller can read several members and ask isWellFormed()
        // once afterwards.
        m_wellFormed = false;
        return std::nullopt;
    }
    return fromUtf8(value->get<std::string>());
}

bool ReplyReader::flag(std::string_view key)
{
    const Json* value = json::member(m_body, key);
    if (!value)
        return false;
    if (!value->is_boolean()) {
        m_wellFormed = false;
        return false;
    }
    return value->get<bool>();
}

QString ReplyReader::failureText(const Json& body, const QString& fallback)
{
    // Order decides: {"message": 5, "error": "busy"} gives "busy", as a mistyped "message" is
    // passed over without marking anything.
    for (const std::string_view key : {std::string_view("message"), std::string_view("error")}) {
        const Json* value = json::member(body, key);
        if (value && value->is_string())
            return fromUtf8(value->get<std::string>());
    }
    return fallback;
}

}  // namespace kt
