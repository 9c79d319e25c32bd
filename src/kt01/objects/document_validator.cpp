/*
 * Enforces the document limits at two stages. The raw text is scanned before parsing, and a limit
 * error found there is turned into the same wording that the later stage uses. The second stage
 * walks a school that is already built, first its top-level lists and then every nested value.
 * Parsing does not start the second stage, so the list kinds and the total across the lists are
 * checked only when validateSchoolJson is called.
 */
#include "kt01/objects/document_validator.h"

#include <array>

#include "kt01/utils/json_limits.h"

namespace kt {
namespace {

// The eleven object lists of a school, in checking order.
constexpr std::array<const char*, 11> kListKeys{"timeCollections", "roomCategories", "professorProfiles",
    "lectureProfiles", "professors", "rooms", "courses", "sessions", "meetings", "standBys", "lectureRelations"};

QString quoted(std::string_view key)
{
    return QLatin1Char('"') + QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())) + QLatin1Char('"');
}

QString tooManyEntries(std::string_view key, qsizetype entries)
{
    return QStringLiteral("Too many entries in %1: %2 (max 100000).").arg(quoted(key)).arg(entries);
}

// The length of a UTF-8 text in UTF-16 code units, without decoding it: every lead byte starts
// one code point, and the four-byte ones need a surrogate pair.
qsizetype utf16Length(const std::string& utf8)
{
    // Continuation bytes have the form 10xxxxxx and are skipped. For "aé€😀" the 1 + 2 + 3 + 4 = 10
    // bytes give 1 + 1 + 1 + 2 = 5 units.
    qsizetype units = 0;
    for (const unsigned char byte : utf8) {
        if ((byte & 0xC0) != 0x80)
            units += byte >= 0xF0 ? 2 : 1;
    }
    return units;
}

QString depthMessage()
{
    return QStringLiteral("Document is nested too deeply (max 64 levels).");
}

QString lengthMessage()
{
    return QStringLiteral("A text field exceeds the maximum length of 1048576 characters.");
}

QString tooManyKeys(std::string_view key, qsizetype entries)
{
    return QStringLiteral("Too many keys in %1: %2 (max 100000).").arg(quoted(key)).arg(entries);
}

// The top-level value is the document around the school.
std::string containerKey(const json::ParseLimitError& error)
{
    // Returned by value: the temporary lives until the end of the caller's full expression, long
    // enough for the message functions that take it as a view.
    return error.key.isEmpty() ? std::string("document") : error.key.toStdString();
}

QString parseLimitMessage(const json::ParseLimitError& error)
{
    switch (error.limit) {
    case json::ParseLimitError::Limit::depth:
        return depthMessage();
    case json::ParseLimitError::Limit::stringLength:
        return lengthMessage();
    case json::ParseLimitError::Limit::listEntries:
        return tooManyEntries(containerKey(error), error.entries);
    case json::ParseLimitError::Limit::objectMembers:
        return tooManyKeys(containerKey(error), error.entries);
    case json::ParseLimitError::Limit::values:
        // Leaves the switch for the message below, which is the one limit without a counterpart in
        // validateSchoolJson.
        break;
    }
    return QStringLiteral("Document holds too many values (max 10000000).");
}

}  // namespace

QString DocumentValidationException::toString() const
{
    return QStringLiteral("DocumentValidationException: ") + message();
}

void DocumentValidator::validateSchoolJson(const Json& school)
{
    // The lists go first, so a top-level list of the wrong kind or size is reported before any
    // violation deeper in the school.
    checkLists(school);
    checkBounds(school, 0, "school");
}

void DocumentValidator::checkDocumentLimits(const QByteArray& utf8, int schoolDepth)
{
    try {
        // Containers deeper than the limit are refused here; a scalar one level below the
        // deepest accepted container is left to validateSchoolJson's exact walk.
        json::checkLimits(
            utf8, json::ParseLimits{kMaxDepth + schoolDepth, kMaxStringLength, kMaxValues, kMaxListEntries});
    } catch (const json::ParseLimitError& error) {
        throw DocumentValidationException(parseLimitMessage(error));
    }
}

Json DocumentValidator::parseDocument(const QByteArray& utf8, int schoolDepth)
{
    checkDocumentLimits(utf8, schoolDepth);
    return json::parse(utf8);
}

void DocumentValidator::checkLists(const Json& school)
{
    // Adds up the entries of the school's own lists, not of lists nested in records. Five full
    // lists of 100000 reach exactly 500000 and pass; one more entry in a sixth is refused.
    qsizetype total = 0;
    for (const char* key : kListKeys) {
        const Json* value = json::member(school, key);
        if (!value)
            continue;
        if (!value->is_array())
            throw DocumentValidationException(
                QStringLiteral("Field %1 must be a list but was %2.").arg(quoted(key), json::typeName(*value)));
        const auto entries = static_cast<qsizetype>(value->size());
        if (entries > kMaxListEntries)
            throw DocumentValidationException(tooManyEntries(key, entries));
        total += entries;
    }
    if (total > kMaxTotalEntries)
        throw DocumentValidationException(
            QStringLiteral("Document contains too many entities: %1 (max 500000).").arg(total));
}

// The school is depth 0, its members are depth 1 and the entries of its lists depth 2. Depth is
// tested before anything else, so the recursion goes at most one call beyond kMaxDepth.
void DocumentValidator::checkBounds(const Json& value, int depth, std::string_view key)
{
    if (depth > kMaxDepth)
        throw DocumentValidationException(depthMessage());
    if (value.is_string()) {
        // The byte count is the cheap first test, and the units are counted only when it is
        // exceeded. A text of 1000000 "é" has 2000000 bytes but 1000000 units, so it is accepted.
        const auto& text = value.get_ref<const std::string&>();
        // A UTF-8 text never has more UTF-16 units than bytes.
        if (static_cast<qsizetype>(text.size()) > kMaxStringLength && utf16Length(text) > kMaxStringLength)
            throw DocumentValidationException(lengthMessage());
        return;
    }
    if (!value.is_structured())
        return;
    // The size is tested before descending, so an oversized container is refused without visiting
    // its entries.
    const auto entries = static_cast<qsizetype>(value.size());
    if (entries > kMaxListEntries)
        throw DocumentValidationException(value.is_array() ? tooManyEntries(key, entries) : tooManyKeys(key, entries));
    if (value.is_array()) {
        for (const Json& element : value)
            checkBounds(element, depth + 1, key);
    } else {
        // Members pass on their own key, while list elements above keep the list's key because
        // they have none.
        for (const auto& [memberKey, member] : value.items())
            checkBounds(member, depth + 1, memberKey);
    }
}

}  // namespace kt
