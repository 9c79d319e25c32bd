// Helpers shared by the readers and writers of the school's resource records (teachers, rooms,
// meetings, stand-by duties, categories): references held as decimal id texts, lists of such
// texts, and the "imported" / "additional" / "importParameters" tail every record carries.
#pragma once

#include <optional>
#include <string_view>

#include <QString>
#include <QStringList>

#include "kt01/utils/json.h"

namespace kt {

class KTObject;

namespace model_json {

// The decimal text under which other objects refer to an id.
inline QString idText(qint64 id)
{
    return QString::number(id);
}
// An id text read back as a number; a text that is not a decimal integer reads as 0, the id no
// object of the school carries, so the lookup finds nothing.
qint64 idFromText(const QString& text);
// The id whose decimal text is exactly the text ("07" and "+7" name no id), or none. Lets a
// lookup compare numbers instead of writing every candidate's id as text.
std::optional<qint64> idNamedBy(const QString& text);

// A list whose every element must be a text; missing or null gives an empty list. Raises
// TypeError for a value that is not a list or an element that is not a text.
QStringList readTextList(const Json& obj, std::string_view key);
// A list whose elements, of whatever JSON kind, are taken as text (numbers in their decimal
// form); missing or null gives an empty list. Raises TypeError for a value that is not a list.
QStringList readAnyTextList(const Json& obj, std::string_view key);

// How a reader treats an "importParameters" value that is neither an object nor null.
enum class ImportParameters { strict, lenient };

// Appends "imported", "additional" and "importParameters" (a copy) to the record.
void writeRecordTail(Json& json, const KTObject& object);
// Reads "imported" (setImported), "additional" (setAdditional) and "importParameters": every
// entry is stored with its value as text and the object is marked modified once per entry.
// A strict reader raises TypeError for parameters of the wrong kind; a lenient one ignores them.
void readRecordTail(KTObject& object, const Json& json, ImportParameters mode);

// Any JSON number as an integer, a fraction truncated towards zero (35.9 -> 35); the fallback
// for a missing or null key. Raises TypeError for a value that is not a number.
qint64 readTruncatedInt(const Json& obj, std::string_view key, qint64 fallback);

// The elements of a list of records, each read by `read`; missing or null gives nothing.
// Raises TypeError for a value that is not a list or an element that is not an object: a
// record of another kind ([] for a student group) would otherwise read as a blank one.
template <typename T, typename Reader>
std::vector<T> readRecords(const Json& obj, std::string_view key, Reader read)
{
    std::vector<T> records;
    const Json* list = json::member(obj, key);
    if (!list)
        return records;
    const QString what = QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
    for (const Json& element : json::asList(*list, what))
        records.push_back(read(json::asObject(element, what)));
    return records;
}

// The records as a JSON array, each in its own document form (toJson), in the given order.
// Takes records held by value or through a pointer, plain or owning.
template <typename Records>
Json writeRecords(const Records& records)
{
    Json array = Json::array();
    for (const auto& record : records) {
        if constexpr (requires { record->toJson(); })
            array.push_back(record->toJson());
        else
            array.push_back(record.toJson());
    }
    return array;
}

}  // namespace model_json
}  // namespace kt
