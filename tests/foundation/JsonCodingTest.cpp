/*
 * Tests how JsonCoding turns JSON into integers, optional members, string lists and documents, and
 * that it throws DecodingError for a wrong type or range instead of converting. Most values come
 * from parsed text, since the parser decides whether a number is kept as an integer or a double.
 * Doubles built in code cover values that JSON text cannot write, such as NaN.
 */
#include "foundation/JsonCoding.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

#include <limits>

namespace {

// The value of "v" in {"v": <raw>}, through the same parser as Homebrew's output.
QJsonValue parsed(const char *raw)
{
    // The raw text is pasted in as the value of a member, so it must be one complete JSON value.
    // Broken text is reported here and yields an undefined value.
    const auto document = QJsonDocument::fromJson(QByteArray("{\"v\": ") + raw + "}");
    EXPECT_TRUE(document.isObject()) << raw;
    return document.object().value(QStringLiteral("v"));
}

} // namespace

TEST(JsonCodingTest, IntegersAreWholeAndFit64Bits)
{
    const struct
    {
        const char *raw;
        qint64 value;
    } accepted[] = {
        {"12", 12},
        {"-7", -7},
        {"12.0", 12},
        {"1e3", 1000},
        {"9007199254740993", 9007199254740993}, // beyond a double's exact range
        {"9223372036854775807", std::numeric_limits<qint64>::max()},
        {"-9223372036854775808", std::numeric_limits<qint64>::min()},
    };
    for (const auto &entry : accepted) {
        SCOPED_TRACE(entry.raw);
        EXPECT_EQ(JsonCoding::asInteger(parsed(entry.raw), QStringLiteral("v")), entry.value);
    }
    // Fractions, other types (even the string "12") and numbers just outside the range are all
    // refused: 9223372036854775808 is one more than the largest qint64.
    for (const char *raw :
         {"12.5", "-0.5", "1e-3", "\"12\"", "true", "null", "[]", "{}", "9223372036854775808", "1e19", "-1e19"}) {
        SCOPED_TRACE(raw);
        EXPECT_THROW(JsonCoding::asInteger(parsed(raw), QStringLiteral("v")), DecodingError);
    }
}

TEST(JsonCodingTest, IntegersBuiltAsDoublesAreCheckedTheSameWay)
{
    EXPECT_EQ(JsonCoding::asInteger(QJsonValue(404.0), QStringLiteral("v")), 404);
    EXPECT_EQ(JsonCoding::asInteger(QJsonValue(-0x1p63), QStringLiteral("v")), std::numeric_limits<qint64>::min());
    // The largest qint64, 2^63 - 1, has no exact double and rounds up to 2^63. A bound checked
    // against that rounded value would let 2^63 through, while -2^63 is exact and fits.
    EXPECT_THROW(JsonCoding::asInteger(QJsonValue(0x1p63), QStringLiteral("v")), DecodingError);
    EXPECT_THROW(JsonCoding::asInteger(QJsonValue(404.5), QStringLiteral("v")), DecodingError);
    // NaN compares false with every bound, so a range check alone may not catch it.
    EXPECT_THROW(JsonCoding::asInteger(QJsonValue(std::numeric_limits<double>::quiet_NaN()), QStringLiteral("v")),
                 DecodingError);
}

TEST(JsonCodingTest, OptionalMembersAreAbsentWhenMissingOrNullAndStrictOtherwise)
{
    const auto object = QJsonDocument::fromJson(R"({"null": null, "text": "x", "number": 3})").object();
    EXPECT_EQ(JsonCoding::optionalString(object, QStringLiteral("missing")), std::nullopt);
    EXPECT_EQ(JsonCoding::optionalString(object, QStringLiteral("null")), std::nullopt);
    EXPECT_EQ(JsonCoding::optionalString(object, QStringLiteral("text")), "x");
    // A member that is present with the wrong type is an error and is not treated as absent.
    EXPECT_THROW(JsonCoding::optionalString(object, QStringLiteral("number")), DecodingError);
    EXPECT_EQ(JsonCoding::optionalInteger(object, QStringLiteral("null")), std::nullopt);
    EXPECT_EQ(JsonCoding::optionalInteger(object, QStringLiteral("number")), 3);
    EXPECT_THROW(JsonCoding::optionalInteger(object, QStringLiteral("text")), DecodingError);
}

TEST(JsonCodingTest, StringListsHoldOnlyStringsInOrder)
{
    const auto object = QJsonDocument::fromJson(R"({"good": ["b", "a"], "mixed": ["a", 1], "flat": "a"})").object();
    // The order is that of the text, b before a, with no sorting.
    EXPECT_EQ(JsonCoding::requireStringList(object, QStringLiteral("good")), QStringList({"b", "a"}));
    EXPECT_THROW(JsonCoding::requireStringList(object, QStringLiteral("mixed")), DecodingError);
    EXPECT_THROW(JsonCoding::requireStringList(object, QStringLiteral("flat")), DecodingError);
    // Unlike the optional readers, a required list has no absent state, so a missing member
    // throws.
    EXPECT_THROW(JsonCoding::requireStringList(object, QStringLiteral("missing")), DecodingError);
}

TEST(JsonCodingTest, ParseRefusesTextThatIsNotJson)
{
    EXPECT_TRUE(JsonCoding::parse("[1, 2]").isArray());
    EXPECT_TRUE(JsonCoding::parse("{\"a\": 1}").isObject());
    // Besides empty, broken and plain text, this refuses a bare string at the top level and 1e400,
    // which is too large for a double.
    for (const char *text : {"", "Error: No available formula with the name \"php\".", "[1,", "\"php\"", "[1e400]"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(JsonCoding::parse(text), DecodingError);
    }
}
