// A walk over every message of the catalogue by key, for checks and tools that treat messages
// generically (the catalogue's own tests format every key of every language through it).
#pragma once

#include <span>
#include <string_view>

#include <QString>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/services/localization/message_value.h"

namespace kt {

class S;

struct MessageInfo {
    std::string_view key;
    // One letter per value, in the order the message takes them: n a whole number, t any value.
    std::string_view valueKinds;
    bool plural;
    // Calls the message's accessor with exactly as many values as it takes.
    QString (*formatter)(const S& catalogue, std::span<const MessageValue> values);

    // The message in the catalogue's language. Raises ArgumentError for a wrong number of values
    // and TypeError for a value that is not a whole number where the kind is n.
    QString format(const S& catalogue, std::span<const MessageValue> values) const
    {
        if (values.size() != valueKinds.size())
            throw ArgumentError(QStringLiteral("The message %1 takes %2 values, not %3")
                                    .arg(QString::fromLatin1(key.data(), qsizetype(key.size())))
                                    .arg(valueKinds.size())
                                    .arg(values.size()));
        return formatter(catalogue, values);
    }
};

// Every message in catalogue order (the order of the English message file).
std::span<const MessageInfo> messageIndex();

}  // namespace kt
