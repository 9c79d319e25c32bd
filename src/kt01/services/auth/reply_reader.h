// Reads the members of an account-service reply. A member of the wrong JSON type reads as absent
// and marks the reply as malformed, so the operation gives its failure record instead of raising.
#pragma once

#include <optional>
#include <string_view>

#include <QString>

#include "kt01/utils/json.h"

namespace kt {

class ReplyReader {
public:
    explicit ReplyReader(const Json& body)
        : m_body(body)
    {
    }

    // A text member; absent when missing, null or of another type.
    std::optional<QString> text(std::string_view key);
    // A boolean member; false when missing, null or of another type.
    bool flag(std::string_view key);
    // True while no member read so far had the wrong type.
    bool isWellFormed() const { return m_wellFormed; }

    // The reply's "message" when it is a text, else its "error" when it is a text, else fallback.
    static QString failureText(const Json& body, const QString& fallback);

private:
    const Json& m_body;
    bool m_wellFormed = true;
};

}  // namespace kt
