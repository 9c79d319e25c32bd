// A note attached to one cell (day, slot) of the week grid. A value; no id, notifies nobody.
#pragma once

#include <QString>

#include "kt01/utils/json.h"

namespace kt {

class Comment {
public:
    // Raises ArgumentError "Day must be non-negative" / "Hour must be non-negative".
    Comment(int day, int hour, QString comment);

    // Requires "day" and "hour" (integers) and "comment" (text); raises FormatException
    // "Missing required field: day" or "Field "day" must be an integer, got String" and the like.
    static Comment fromJson(const Json& json);
    // {"day", "hour", "comment"}
    Json toJson() const;

    int day() const { return m_day; }
    int hour() const { return m_hour; }
    const QString& comment() const { return m_comment; }

    // "Comment(day: 1, hour: 2, comment: 'text')"
    QString toString() const;

    bool operator==(const Comment&) const = default;

private:
    int m_day;
    int m_hour;
    QString m_comment;
};

size_t qHash(const Comment& comment, size_t seed = 0);

}  // namespace kt
