// Readers and writers of the reference keys of sessions and relations: references are stored as
// decimal id texts, and readers take whatever scalar they find as its text.
#pragma once

#include <optional>
#include <string_view>

#include <QString>
#include <QStringList>

#include "kt01/utils/json.h"

namespace kt::session_json {

// The value as text: a text itself, a number or boolean its JSON form; none for missing or null.
// Raises TypeError for a list or an object.
std::optional<QString> readIdText(const Json& obj, std::string_view key);
// The scalar as text (see readIdText; null gives "null"); `what` names it in the TypeError.
QString scalarText(const Json& value, const QString& what);
// A list of id texts; none for a missing or null key. Raises TypeError for a value that is not a
// list or an element that is not a scalar.
std::optional<QStringList> readIdList(const Json& obj, std::string_view key);
// An integer that fits the model's int fields; RangeError beyond that.
int readSmallInt(const Json& obj, std::string_view key, int fallback);
// A session's place: "day" (fallback -1, unplaced) within the time limits' days, "hour" within
// their slots of a day; RangeError beyond.
int readDay(const Json& obj);
int readSlot(const Json& obj);
// A session's "length" (fallback 1): at most a day's minutes; RangeError beyond.
int readLength(const Json& obj);

}  // namespace kt::session_json
