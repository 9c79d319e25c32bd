/*
 * Checks the typed readers that take values out of a JSON object and the parser that builds such
 * objects from text. The readers accept or refuse a value by its kind and name the key in the
 * error, and the parser must give the same result as the JSON library while enforcing limits on
 * depth and number of values. Several reader tests build their input with the library's own parse,
 * so that they do not depend on the parser tested further down.
 */
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <limits>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/utils/json.h"
#include "kt01/utils/json_limits.h"

using kt::Json;
namespace json = kt::json;

TEST(JsonReaders, IntegerKeyRejectsOtherKinds)
{
    const Json doc = Json::parse(R"({"a": 3, "b": "3", "c": 3.5, "d": null, "e": true})");
    EXPECT_EQ(json::readInt(doc, "a", 0), 3);
    EXPECT_THROW(json::readInt(doc, "b", 0), kt::TypeError);
    EXPECT_THROW(json::readInt(doc, "c", 0), kt::TypeError);
    // A null counts as a missing key and gives the default, whereas a value of the wrong kind
    // throws.
    EXPECT_EQ(json::readInt(doc, "d", 7), 7);
    EXPECT_EQ(json::readInt(doc, "missing", 9), 9);
    EXPECT_THROW(json::readInt(doc, "e", 0), kt::TypeError);
}

TEST(JsonReaders, StringsBooleansAndOptionals)
{
    const Json doc = Json::parse(R"({"s": "Åsa", "n": 1, "b": false, "z": null})");
    EXPECT_EQ(json::readString(doc, "s"), QStringLiteral("Åsa"));
    EXPECT_THROW(json::readString(doc, "n"), kt::TypeError);
    EXPECT_FALSE(json::readBool(doc, "b", true));
    // An integer is not taken for a boolean, even though the key has a default to fall back on.
    EXPECT_THROW(json::readBool(doc, "n", true), kt::TypeError);
    EXPECT_FALSE(json::readOptionalString(doc, "z").has_value());
    EXPECT_EQ(json::readOptionalInt(doc, "n"), 1);
    // The one widening allowed here: an integer may be read as a double.
    EXPECT_DOUBLE_EQ(json::readDouble(doc, "n", 0.0), 1.0);
}

TEST(JsonReaders, ParseRejectsMalformedAndTooDeepInput)
{
    EXPECT_THROW(json::parse("{\"a\":"), kt::FormatException);
    // Well formed but 1000 levels deep, so only the depth limit can refuse it.
    const QByteArray deep = QByteArray(1000, '[') + QByteArray(1000, ']');
    EXPECT_THROW(json::parse(deep), kt::FormatException);
    EXPECT_EQ(json::parse("[[1]]")[0][0], 1);
}

TEST(JsonReaders, ParseBuildsWhatTheLibraryBuilds)
{
    const char* texts[] = {
        R"({"zeta": 1, "alpha": [true, false, null], "mid": {"b": 2.5, "a": -7, "c": "x\u00e9"}})",
        R"([{"k": [[], {}, [1, [2, [3]]]]}, 18446744073709551615, -9223372036854775808, 1e-3])",
        // A repeated key keeps its first place and the last value.
        R"({"a": 1, "b": {"x": 1}, "a": {"deep": [1, 2]}, "c": 3, "b": [4]})",
        // The same in objects of about the size where the reader starts indexing the keys.
        R"({"k1": 1, "k2": 2, "k3": 3, "k4": 4, "k5": 5, "k6": 6, "k7": 7, "k8": 8, "k9": 9, "k10": 10,
            "k11": 11, "k12": 12, "k13": 13, "k14": 14, "k15": 15, "k1": -1})",
        R"({"k1": 1, "k2": 2, "k3": 3, "k4": 4, "k5": 5, "k6": 6, "k7": 7, "k8": 8, "k9": 9, "k10": 10,
            "k11": 11, "k12": 12, "k13": 13, "k14": 14, "k15": 15, "k16": 16, "k17": 17, "k2": -2, "k17": -17})",
        // Containers inside containers, each followed by more members and elements.
        R"([{"a": [{"b": [1, {"c": 2}], "d": 3}, [4, {"e": [5]}], 6], "f": {"g": [], "h": {}}, "i": 7}, [8], 9])",
        R"("just a text")",
        R"(42)",
        R"({})",
    };
    for (const char* text : texts) {
        const Json parsed = json::parse(QByteArray(text));
        EXPECT_EQ(parsed, Json::parse(text)) << text;
        // The dump also catches what equality lets pass, such as 1 against 1.0, which compare
        // equal but are written differently.
        EXPECT_EQ(parsed.dump(), Json::parse(text).dump()) << text;
    }
    // A fixed text, so the rule for repeated keys does not rest on the library's behaviour alone.
    EXPECT_EQ(json::parse(R"({"a": 1, "b": 2, "a": 3})").dump(), std::string(R"({"a":3,"b":2})"));
}

TEST(JsonReaders, AnObjectOfManyKeysKeepsEachInItsFirstPlace)
{
    // Large enough to show a slow key lookup: comparing each new key with all earlier ones would
    // take about 20 billion comparisons.
    const int keys = 200000;
    QByteArray text = "{";
    for (int i = 0; i < keys; ++i)
        text += "\"k" + QByteArray::number(i) + "\":" + QByteArray::number(i) + ',';
    // Repeats the first key at the very end: its value must change to -1 while its place stays the
    // first, and the size stays at 200000.
    text += "\"k0\":-1}";
    const Json parsed = json::parse(text);
    ASSERT_EQ(parsed.size(), std::size_t(keys));
    EXPECT_EQ(parsed.begin().key(), "k0");
    EXPECT_EQ(parsed.at("k0"), -1);
    EXPECT_EQ(std::prev(parsed.end()).key(), "k199999");
    EXPECT_EQ(parsed.at("k199999"), 199999);
}

TEST(JsonReaders, ParseCountsTheValuesBeforeBuildingAny)
{
    // Gives the dumped result, or the message if a limit is hit, so both outcomes compare as text.
    // The last limit allows five values.
    const auto outcome = [](const char* text) -> std::string {
        try {
            return json::parse(QByteArray(text), json::ParseLimits{256, 1000, 5}).dump();
        } catch (const json::ParseLimitError& error) {
            EXPECT_EQ(error.limit, json::ParseLimitError::Limit::values);
            return error.message().toStdString();
        }
    };
    // The text itself, each member and each element count; keys and separators in texts do not.
    EXPECT_EQ(outcome(R"({"a": [1, 2], "b": {}})"), R"({"a":[1,2],"b":{}})");
    // The object, the list, its three numbers and the empty object make six; the text before it
    // has one number less and just fits.
    EXPECT_EQ(outcome(R"({"a": [1, 2, 3], "b": {}})"), "Invalid JSON: more than 5 values");
    // The outer list and its four elements make five. A blank between brackets is no element, and
    // the comma and bracket inside the text are not counted.
    EXPECT_EQ(outcome(R"([[], [ ], {}, "a,b:[c"])"), R"([[],[],{},"a,b:[c"])");
    EXPECT_EQ(outcome(R"([[], [], {}, [], 7])"), "Invalid JSON: more than 5 values");
    // Object, 1, outer list, inner list and null make five, whatever signs the key contains.
    EXPECT_EQ(outcome(R"({"[,:": 1, "x": [[null]]})"), R"({"[,:":1,"x":[[null]]})");
}

TEST(JsonReaders, AReaderThatRefusesAValueNamesItsKey)
{
    const Json doc = Json::parse(R"({"n": 1, "s": "x", "l": [1]})");
    // Each reader is given a value it must refuse, and the full message is compared. An element of
    // a list has no key, so its error carries the name passed in by the caller, here that of the
    // list.
    const struct {
        const char* label;
        std::function<void()> read;
        const char* message;
    } cases[] = {
        {"text", [&] { json::readString(doc, "n"); }, "type 'int' is not a subtype of type 'String' of 'n'"},
        {"optional text", [&] { json::readOptionalString(doc, "n"); },
            "type 'int' is not a subtype of type 'String' of 'n'"},
        {"integer", [&] { json::readInt(doc, "s", 0); }, "type 'String' is not a subtype of type 'int' of 's'"},
        {"optional integer", [&] { json::readOptionalInt(doc, "s"); },
            "type 'String' is not a subtype of type 'int' of 's'"},
        {"bounded integer", [&] { json::readBoundedInt(doc, "n", 5, 9, 0); }, R"("n" out of range: 1 (must be 5..9))"},
        {"optional bounded integer", [&] { json::readOptionalBoundedInt(doc, "s", 0, 9); },
            "type 'String' is not a subtype of type 'int' of 's'"},
        {"list", [&] { json::asList(doc["n"], std::string_view("n")); },
            "type 'int' is not a subtype of type 'List' of 'n'"},
        {"text of a list", [&] { json::asString(doc["l"][0], std::string_view("l")); },
            "type 'int' is not a subtype of type 'String' of 'l'"},
    };
    for (const auto& c : cases) {
        try {
            c.read();
            // Reached only if the reader returned instead of throwing.
            ADD_FAILURE() << c.label << ": read";
        } catch (const kt::KTException& error) {
            EXPECT_EQ(error.message(), QString::fromUtf8(c.message)) << c.label;
        }
    }
}

TEST(JsonReaders, AnIntegerBeyondTheSignedRangeIsARangeError)
{
    // "big" is one above the largest signed 64-bit value. It is a valid integer that the parser
    // keeps as unsigned, so the refusal comes from readInt, and as a RangeError and not a
    // TypeError.
    const Json doc =
        json::parse(R"({"big": 9223372036854775808, "max": 9223372036854775807, "low": -9223372036854775808})");
    EXPECT_EQ(json::readInt(doc, "max", 0), std::numeric_limits<qint64>::max());
    EXPECT_EQ(json::readInt(doc, "low", 0), std::numeric_limits<qint64>::min());
    try {
        json::readInt(doc, "big", 0);
        ADD_FAILURE() << "read";
    } catch (const kt::RangeError& error) {
        EXPECT_EQ(error.message(),
            QStringLiteral(
                R"("big" out of range: 9223372036854775808 (must be -9223372036854775808..9223372036854775807))"));
    }
}

TEST(JsonReaders, ParseDepthLimitCountsTheOpenContainers)
{
    const auto nested = [](int depth, const QByteArray& inner) {
        return QByteArray(depth, '[') + inner + QByteArray(depth, ']');
    };
    // 256 brackets on each side and one digit dump to 513 characters; one more level is refused.
    EXPECT_EQ(json::parse(nested(256, "1")).dump().size(), std::size_t(256 * 2 + 1));
    EXPECT_THROW(json::parse(nested(257, "1")), kt::FormatException);
    EXPECT_THROW(json::parse(nested(258, "")), kt::FormatException);
    // Objects count as well: inside 256 lists, the object is the 257th open container.
    EXPECT_THROW(json::parse(QByteArray(256, '[') + "{\"k\": 1}" + QByteArray(256, ']')), kt::FormatException);
    // Too large for a double: the number is refused and not turned into infinity.
    EXPECT_THROW(json::parse("[1e400]"), kt::FormatException);
    EXPECT_THROW(json::parse("{\"a\": 1} x"), kt::FormatException);
}

TEST(JsonWriting, KeepsInsertionOrderAndQStringConversion)
{
    Json j = Json::object();
    // The keys are added against alphabetical order, so an object that sorted them would fail the
    // check below.
    j["zeta"] = QStringLiteral("ü");
    j["alpha"] = 1;
    EXPECT_EQ(j.dump(), std::string("{\"zeta\":\"ü\",\"alpha\":1}"));
}
