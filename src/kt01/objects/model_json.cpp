/*
 * Turns JSON record values into model values and back: decimal id texts into numbers, lists into
 * texts, numbers into integers, and the tail that records share. Both list readers run through one
 * template and differ only in how an element becomes a text. A missing key gives an empty list or
 * the caller's fallback, while a value of the wrong kind is left to raise, unless a lenient caller
 * asks to have it skipped.
 */
#include "kt01/objects/model_json.h"

#include <cmath>
#include <limits>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/objects/kt_object.h"

namespace kt::model_json {

namespace {

QString keyText(std::string_view key)
{
    return QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
}

QString scalarText(const Json& value)
{
    // A string is taken without its JSON quotes; any other value is dumped as JSON, so 12 becomes
    // "12" and true becomes "true".
    if (value.is_string())
        return fromUtf8(value.get_ref<const std::string&>());
    return fromUtf8(value.dump());
}

template <typename ElementText>
QStringList readList(const Json& obj, std::string_view key, ElementText elementText)
{
    QStringList texts;
    const Json* list = json::member(obj, key);
    if (!list)
        return texts;
    for (const Json& element : json::asList(*list, key))
        texts.append(elementText(element, key));
    return texts;
}

}  // namespace

qint64 idFromText(const QString& text)
{
    bool ok = false;
    const qint64 id = text.toLongLong(&ok);
    return ok ? id : 0;
}

std::optional<qint64> idNamedBy(const QString& text)
{
    // Read digit by digit rather than written back as text: a large school's reading asks this of
    // every id it lists, and a text made per question was one allocation each.
    const bool negative = text.startsWith(u'-');
    const QStringView digits = QStringView(text).mid(negative ? 1 : 0);
    constexpr qsizetype kMaxDigits = 19;
    // Any number of 19 digits fits into quint64, so this length check keeps the loop below from
    // overflowing. "-0" and "007" are refused here.
    if (digits.isEmpty() || digits.size() > kMaxDigits || (digits.front() == u'0' && (negative || digits.size() > 1)))
        return std::nullopt;
    quint64 magnitude = 0;
    for (const QChar digit : digits) {
        if (digit < u'0' || digit > u'9')
            return std::nullopt;
        magnitude = magnitude * 10 + (digit.unicode() - u'0');
    }
    // The negative range reaches one further: 9223372036854775808 is accepted only with a minus
    // sign.
    const quint64 limit = quint64(std::numeric_limits<qint64>::max()) + (negative ? 1 : 0);
    if (magnitude > limit)
        return std::nullopt;
    // Negating in unsigned arithmetic also works for the smallest qint64, whose magnitude has no
    // positive qint64.
    return negative ? qint64(0 - magnitude) : qint64(magnitude);
}

QStringList readTextList(const Json& obj, std::string_view key)
{
    return readList(obj, key, [](const Json& element, std::string_view what) { return json::asString(element, what); });
}

QStringList readAnyTextList(const Json& obj, std::string_view key)
{
    return readList(obj, key, [](const Json& element, std::string_view) { return scalarText(element); });
}

void writeRecordTail(Json& json, const KTObject& object)
{
    json["imported"] = object.isImported();
    json["additional"] = object.additional();
    json["importParameters"] = object.importParametersJson();
}

void readRecordTail(KTObject& object, const Json& json, ImportParameters mode)
{
    object.setImported(json::readBool(json, "imported", false));
    object.setAdditional(json::readString(json, "additional"));
    const Json* params = json::member(json, "importParameters");
    if (!params)
        return;
    if (!params->is_object()) {
        // Called only for the TypeError it raises.
        if (mode == ImportParameters::strict)
            json::asObject(*params, QStringLiteral("importParameters"));
        return;
    }
    for (const auto& [key, value] : params->items()) {
        object.setImportParameter(fromUtf8(key), scalarText(value));
        object.markModified();
    }
}

qint64 readTruncatedInt(const Json& obj, std::string_view key, qint64 fallback)
{
    const Json* value = json::member(obj, key);
    if (!value)
        return fallback;
    if (value->is_number_float()) {
        // The negated comparison below refuses NaN as well as infinities, so the cast is reached
        // only with a value that fits.
        const double truncated = std::trunc(value->get<double>());
        // 2^63 is the first double beyond the integer range.
        if (!(std::fabs(truncated) < 9223372036854775808.0))
            throw RangeError(QStringLiteral("%1 is out of range: %2").arg(keyText(key)).arg(truncated));
        return static_cast<qint64>(truncated);
    }
    return json::asInt(*value, keyText(key));
}

}  // namespace kt::model_json
