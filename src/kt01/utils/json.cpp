#include "kt01/utils/json.h"
#include "kt01/utils/json_limits.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <QDateTime>
#include <QVariantList>
#include <QVariantMap>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/utils/timestamp.h"

namespace kt::json {

namespace {
QString keyText(std::string_view key)
{
    return QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
}

[[noreturn]] void raiseType(const Json& value, const QString& expected, const QString& what)
{
    throw TypeError(
        QStringLiteral("type '%1' is not a subtype of type '%2' of '%3'").arg(typeName(value), expected, what));
}

[[noreturn]] void raiseOutOfRange(const QString& what, const QString& shown, qint64 min, qint64 max)
{
    throw RangeError(QStringLiteral("\"%1\" out of range: %2 (must be %3..%4)").arg(what, shown).arg(min).arg(max));
}

// What a value is called in an error: the caller's text, or a key written as text only when an
// error is raised. Reading a large school reads millions of values; a text made for each was
// one allocation each.
QString whatText(const QString& what)
{
    return what;
}
QString whatText(std::string_view key)
{
    return keyText(key);
}

template <typename What>
qint64 integerOf(const Json& value, const What& what)
{
    // Unsigned numbers count as integers too: ask for them first, or 2^63 would read as -2^63.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
            raiseOutOfRange(whatText(what), QString::number(number), std::numeric_limits<qint64>::min(),
                std::numeric_limits<qint64>::max());
        return static_cast<qint64>(number);
    }
    if (value.is_number_integer())
        return value.get<qint64>();
    raiseType(value, QStringLiteral("int"), whatText(what));
}

template <typename What>
qint64 boundedIntegerOf(const Json& value, const What& what, qint64 min, qint64 max)
{
    if (value.is_number_unsigned()
        && value.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
        raiseOutOfRange(whatText(what), QString::number(value.get<std::uint64_t>()), min, max);
    const qint64 number = integerOf(value, what);
    if (number < min || number > max)
        raiseOutOfRange(whatText(what), QString::number(number), min, max);
    return number;
}

template <typename What>
QString textOf(const Json& value, const What& what)
{
    if (!value.is_string())
        raiseType(value, QStringLiteral("String"), whatText(what));
    return fromUtf8(value.get_ref<const std::string&>());
}

template <typename What>
const Json& listOf(const Json& value, const What& what)
{
    if (!value.is_array())
        raiseType(value, QStringLiteral("List"), whatText(what));
    return value;
}
}  // namespace

const Json* member(const Json& obj, std::string_view key)
{
    if (!obj.is_object())
        return nullptr;
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null())
        return nullptr;
    return &*it;
}

QString typeName(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::null:
        return QStringLiteral("Null");
    case Json::value_t::boolean:
        return QStringLiteral("bool");
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
        return QStringLiteral("int");
    case Json::value_t::number_float:
        return QStringLiteral("double");
    case Json::value_t::string:
        return QStringLiteral("String");
    case Json::value_t::array:
        return QStringLiteral("List");
    case Json::value_t::object:
        return QStringLiteral("Map");
    default:
        return QStringLiteral("unknown");
    }
}

qint64 asInt(const Json& value, const QString& what)
{
    return integerOf(value, what);
}

QString asString(const Json& value, const QString& what)
{
    return textOf(value, what);
}

QString asString(const Json& value, std::string_view key)
{
    return textOf(value, key);
}

const Json& asList(const Json& value, const QString& what)
{
    return listOf(value, what);
}

const Json& asList(const Json& value, std::string_view key)
{
    return listOf(value, key);
}

const Json& asObject(const Json& value, const QString& what)
{
    if (!value.is_object())
        raiseType(value, QStringLiteral("Map"), what);
    return value;
}

qint64 asBoundedInt(const Json& value, const QString& what, qint64 min, qint64 max)
{
    return boundedIntegerOf(value, what, min, max);
}

qint64 readBoundedInt(const Json& obj, std::string_view key, qint64 min, qint64 max, qint64 fallback)
{
    const Json* v = member(obj, key);
    return v ? boundedIntegerOf(*v, key, min, max) : fallback;
}

std::optional<qint64> readOptionalBoundedInt(const Json& obj, std::string_view key, qint64 min, qint64 max)
{
    const Json* v = member(obj, key);
    if (!v)
        return std::nullopt;
    return boundedIntegerOf(*v, key, min, max);
}

qint64 readInt(const Json& obj, std::string_view key, qint64 fallback)
{
    const Json* v = member(obj, key);
    return v ? integerOf(*v, key) : fallback;
}

std::optional<qint64> readOptionalInt(const Json& obj, std::string_view key)
{
    const Json* v = member(obj, key);
    if (!v)
        return std::nullopt;
    return integerOf(*v, key);
}

double readDouble(const Json& obj, std::string_view key, double fallback)
{
    const Json* v = member(obj, key);
    if (!v)
        return fallback;
    if (!v->is_number())
        raiseType(*v, QStringLiteral("num"), keyText(key));
    return v->get<double>();
}

bool readBool(const Json& obj, std::string_view key, bool fallback)
{
    const Json* v = member(obj, key);
    if (!v)
        return fallback;
    if (!v->is_boolean())
        raiseType(*v, QStringLiteral("bool"), keyText(key));
    return v->get<bool>();
}

QString readString(const Json& obj, std::string_view key, const QString& fallback)
{
    const Json* v = member(obj, key);
    return v ? textOf(*v, key) : fallback;
}

std::optional<QString> readOptionalString(const Json& obj, std::string_view key)
{
    const Json* v = member(obj, key);
    if (!v)
        return std::nullopt;
    return textOf(*v, key);
}

Json optionalText(const std::optional<QString>& text)
{
    return text ? Json(*text) : Json(nullptr);
}

Json textArray(const QStringList& texts)
{
    Json list = Json::array();
    for (const QString& text : texts)
        list.push_back(text);
    return list;
}

namespace {

// Deeply nested foreign input must fail cleanly rather than exhaust the stack later.
constexpr std::size_t kMaxDepth = 256;

[[noreturn]] void raiseTooDeep()
{
    throw FormatException(QStringLiteral("Invalid JSON: nesting deeper than %1 levels").arg(kMaxDepth));
}

// Builds the document from the parser's events. The members of an object are gathered with
// movable keys and handed to the ordered object in one go: growing the ordered object member by
// member would copy every finished member (and all it holds) at each reallocation, which made
// reading a document cost a multiple of its size. A repeated key keeps its first place and
// takes the last value, as the object's own insertion does; keys are found through a hash
// index, since comparing each key with all earlier ones made a large object take quadratic
// time. The children of all open containers wait on two shared stacks, innermost last, so a
// container is gathered without a list of its own that grows as it fills (several allocations
// and moves for every record of a document). The depth limit counts the open containers at each
// event.
class DocumentBuilder {
public:
    // A repeated key keeps its first place and takes the last value. The records that make up
    // most documents have a dozen keys or so, searched faster in order than through a hash
    // table made for each; larger objects are indexed.
    static constexpr std::size_t kUnindexedMembers = 16;

    Json take() { return std::move(m_root); }

    bool null() { return add(Json(nullptr)); }
    bool boolean(bool value) { return add(Json(value)); }
    bool number_integer(Json::number_integer_t value) { return add(Json(value)); }
    bool number_unsigned(Json::number_unsigned_t value) { return add(Json(value)); }
    bool number_float(Json::number_float_t value, const std::string&) { return add(Json(value)); }
    bool string(std::string& value) { return add(Json(std::move(value))); }
    bool binary(Json::binary_t& value) { return add(Json::binary(std::move(value))); }

    bool start_object(std::size_t) { return open(true); }
    bool key(std::string& key)
    {
        checkDepth();
        m_open.back().key = std::move(key);
        return true;
    }
    bool end_object()
    {
        const Open closed = close();
        const std::span<Member> gathered(m_members.begin() + std::ptrdiff_t(closed.first), m_members.end());
        Json object = Json::object();
        auto& members = object.get_ref<Json::object_t&>();
        // Reserved up front, the members never move, so the index may view their keys.
        members.reserve(gathered.size());
        if (gathered.size() <= kUnindexedMembers) {
            for (auto& [key, value] : gathered) {
                // Named apart: clang before 16 cannot capture a structured binding.
                const std::string& name = key;
                const auto found = std::find_if(
                    members.begin(), members.end(), [&name](const auto& member) { return member.first == name; });
                if (found != members.end())
                    found->second = std::move(value);
                else
                    members.emplace_back(std::move(key), std::move(value));
            }
            m_members.resize(closed.first);
            return add(std::move(object));
        }
        std::unordered_map<std::string_view, std::size_t> positions;
        positions.reserve(gathered.size());
        for (auto& [key, value] : gathered) {
            if (const auto found = positions.find(key); found != positions.end()) {
                (members.begin() + static_cast<std::ptrdiff_t>(found->second))->second = std::move(value);
                continue;
            }
            members.emplace_back(std::move(key), std::move(value));
            positions.emplace(members.back().first, members.size() - 1);
        }
        m_members.resize(closed.first);
        return add(std::move(object));
    }
    bool start_array(std::size_t) { return open(false); }
    bool end_array()
    {
        const Open closed = close();
        const auto first = m_elements.begin() + std::ptrdiff_t(closed.first);
        Json::array_t elements(std::make_move_iterator(first), std::make_move_iterator(m_elements.end()));
        m_elements.erase(first, m_elements.end());
        return add(Json(std::move(elements)));
    }

    template <typename Exception>
    bool parse_error(std::size_t, const std::string&, const Exception& error)
    {
        throw error;
    }

private:
    using Member = std::pair<std::string, Json>;
    struct Open {
        bool isObject = false;
        std::size_t first = 0;  // where its members or elements begin on their stack
        std::string key;
    };

    void checkDepth() const
    {
        if (m_open.size() > kMaxDepth)
            raiseTooDeep();
    }
    bool open(bool isObject)
    {
        checkDepth();
        m_open.push_back(Open{isObject, isObject ? m_members.size() : m_elements.size(), {}});
        return true;
    }
    Open close()
    {
        Open closed = std::move(m_open.back());
        m_open.pop_back();
        return closed;
    }
    bool add(Json value)
    {
        if (m_open.empty()) {
            m_root = std::move(value);
            return true;
        }
        checkDepth();
        Open& parent = m_open.back();
        if (parent.isObject)
            m_members.emplace_back(std::move(parent.key), std::move(value));
        else
            m_elements.push_back(std::move(value));
        return true;
    }

    std::vector<Open> m_open;
    std::vector<Member> m_members;
    Json::array_t m_elements;
    Json m_root;
};

}  // namespace

Json parse(const QByteArray& utf8)
{
    try {
        DocumentBuilder builder;
        Json::sax_parse(utf8.constBegin(), utf8.constEnd(), &builder);
        return builder.take();
    } catch (const Json::parse_error& error) {
        throw FormatException(QStringLiteral("Invalid JSON: ") + QString::fromUtf8(error.what()));
    } catch (const Json::out_of_range& error) {
        // A number beyond what a double holds (1e400) is malformed input too.
        throw FormatException(QStringLiteral("Invalid JSON: ") + QString::fromUtf8(error.what()));
    }
}

namespace {

// The end of the string that starts after the opening quote at `p`; raises when the string
// holds more than `maxUnits` UTF-16 code units. Escapes count as the one unit they stand for
// (a surrogate pair is written as two escapes); in raw UTF-8 every lead byte starts a code
// point and four-byte ones need two units.
const char* skipString(const char* p, const char* end, qsizetype maxUnits)
{
    qsizetype units = 0;
    while (p < end && *p != '"') {
        const auto byte = static_cast<unsigned char>(*p);
        if (byte == '\\') {
            p += (p + 1 < end && p[1] == 'u') ? 6 : 2;
            ++units;
        } else {
            if ((byte & 0xC0) != 0x80)
                units += byte >= 0xF0 ? 2 : 1;
            ++p;
        }
        if (units > maxUnits)
            throw ParseLimitError(ParseLimitError::Limit::stringLength,
                QStringLiteral("Invalid JSON: a text longer than %1 characters").arg(maxUnits));
    }
    return p < end ? p + 1 : end;
}

bool isJsonSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Whether a value starts at the next token: the text goes on and the token is no ']' (which
// closes a list that is empty).
bool valueFollows(const char* p, const char* end)
{
    while (p < end && isJsonSpace(*p))
        ++p;
    return p < end && *p != ']';
}

// Counts the values of the text as the parser would build them: the top-level value, one for
// each member (its ':') and each list element (the first after '[', the others after ',').
class ValueCounter {
public:
    explicit ValueCounter(qsizetype max)
        : m_max(max)
    {
    }
    void add()
    {
        if (++m_count > m_max)
            throw ParseLimitError(
                ParseLimitError::Limit::values, QStringLiteral("Invalid JSON: more than %1 values").arg(m_max));
    }

private:
    qsizetype m_max;
    qsizetype m_count = 0;
};

// A list or object the scan is inside: what it is, the key it stands under and its entries.
struct OpenContainer {
    char bracket;  // '{' or '['
    std::string_view key;
    qsizetype entries = 0;
};

// Refuses a container that holds more entries than the limit; counted to its end, so that the
// message gives the real number. The scan builds nothing, so a list of millions costs no memory.
void checkEntries(const OpenContainer& container, qsizetype maxEntries)
{
    if (container.entries <= maxEntries)
        return;
    const bool list = container.bracket == '[';
    ParseLimitError error(list ? ParseLimitError::Limit::listEntries : ParseLimitError::Limit::objectMembers,
        QStringLiteral("Invalid JSON: more than %1 entries in one %2")
            .arg(maxEntries)
            .arg(list ? QLatin1String("list") : QLatin1String("object")));
    error.key = QString::fromUtf8(container.key.data(), static_cast<qsizetype>(container.key.size()));
    error.entries = container.entries;
    throw error;
}

}  // namespace

// Syntax is left to the parser: a malformed text passes the scan when it is within the limits
// and then fails to parse; the parser builds no more of it than the scan counted.
void checkLimits(const QByteArray& utf8, const ParseLimits& limits)
{
    const qsizetype noLimit = std::numeric_limits<qsizetype>::max();
    std::vector<OpenContainer> open;
    std::string_view lastKey;  // the key of the member being read in the innermost object
    bool keyNext = false;
    ValueCounter values(limits.maxValues);
    const char* p = utf8.constData();
    const char* const end = p + utf8.size();
    if (valueFollows(p, end))
        values.add();
    while (p < end) {
        const char c = *p++;
        switch (c) {
        case '{':
        case '[': {
            if (static_cast<qsizetype>(open.size()) > limits.maxDepth)
                throw ParseLimitError(ParseLimitError::Limit::depth,
                    QStringLiteral("Invalid JSON: nesting deeper than %1 levels").arg(limits.maxDepth));
            // A list inside a list is named by the outer one's key.
            const std::string_view key = open.empty() ? std::string_view()
                : open.back().bracket == '{'          ? lastKey
                                                      : open.back().key;
            open.push_back({c, key});
            keyNext = c == '{';
            if (c == '[' && valueFollows(p, end)) {
                values.add();
                open.back().entries = 1;
            }
            break;
        }
        case '}':
        case ']':
            if (!open.empty()) {
                checkEntries(open.back(), limits.maxEntries);
                open.pop_back();
            }
            keyNext = false;
            break;
        case ',':
            keyNext = !open.empty() && open.back().bracket == '{';
            if (!open.empty() && open.back().bracket == '[') {
                values.add();
                ++open.back().entries;
            }
            break;
        case ':':
            keyNext = false;
            values.add();
            if (!open.empty())
                ++open.back().entries;
            break;
        case '"': {
            const char* const start = p;
            p = skipString(p, end, keyNext ? noLimit : limits.maxStringLength);
            if (keyNext)
                lastKey = std::string_view(start, static_cast<std::size_t>(std::max<std::ptrdiff_t>(p - start - 1, 0)));
            keyNext = false;
            break;
        }
        default:
            break;
        }
    }
    // An unclosed container is the parser's to refuse, but its entries are counted all the same.
    for (const OpenContainer& container : open)
        checkEntries(container, limits.maxEntries);
}

Json parse(const QByteArray& utf8, const ParseLimits& limits)
{
    checkLimits(utf8, limits);
    return parse(utf8);
}

namespace {
Json fromVariantMap(const QVariantMap& map)
{
    Json object = Json::object();
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        object[toUtf8(it.key())] = fromVariant(it.value());
    return object;
}

Json fromVariantList(const QVariantList& list)
{
    Json array = Json::array();
    for (const QVariant& item : list)
        array.push_back(fromVariant(item));
    return array;
}
}  // namespace

Json fromVariant(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return nullptr;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UInt:
    case QMetaType::UShort:
        return value.toLongLong();
    case QMetaType::ULongLong:
        return value.toULongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::QVariantMap:
        return fromVariantMap(value.toMap());
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        return fromVariantList(value.toList());
    case QMetaType::QDateTime:
        return toUtf8(Timestamp::fromMicroseconds(value.toDateTime().toMSecsSinceEpoch() * 1000).toIso());
    default:
        return toUtf8(value.toString());
    }
}

}  // namespace kt::json
