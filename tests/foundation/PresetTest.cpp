/*
 * Checks how a Preset is read from JSON, written back, compared and described to the user. The
 * tests parse literal JSON through one helper and hand the object to Preset::fromJson, which
 * throws DecodingError on a wrong shape. A key without a value runs through all of it: JSON null
 * becomes an empty optional, stays apart from the empty text, counts as a setting in the menu and
 * is printed as (empty) in the revert description.
 */
#include "foundation/JsonCoding.h"
#include "foundation/Preset.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// A parse error marks the test as failed but doesn't stop it: the caller then goes on with an
// empty object, so further failures after this one may only be consequences.
QJsonObject object(const char *json)
{
    QJsonParseError error;
    const auto document = QJsonDocument::fromJson(QByteArray(json), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << json;
    return document.object();
}

// Input and expected output are kept apart because some members are read but not written back,
// such as a null php or an unknown note.
struct RoundTrip
{
    const char *label;
    const char *read;
    const char *written;
};

class PresetRoundTripTest : public testing::TestWithParam<RoundTrip>
{};

TEST_P(PresetRoundTripTest, ReadsAndWritesBackTheSameMembers)
{
    const auto preset = Preset::fromJson(object(GetParam().read));
    // JSON objects compare by members and values, so neither spacing nor the order of the members
    // matters.
    EXPECT_EQ(preset.toJson(), object(GetParam().written));
    // Reading the written form again must give an equal preset, which shows that whatever was
    // dropped on the first pass was no part of the record.
    EXPECT_EQ(Preset::fromJson(preset.toJson()), preset);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, PresetRoundTripTest,
    testing::Values(RoundTrip{"WithoutPhp", R"({"name": "Empty", "extensions": {}, "configuration": {}})",
                              R"({"name": "Empty", "extensions": {}, "configuration": {}})"},
                    // A null version is no version, and is not written.
                    RoundTrip{"NullPhp", R"({"name": "Null", "php": null, "extensions": {}, "configuration": {}})",
                              R"({"name": "Null", "extensions": {}, "configuration": {}})"},
                    // A null value stays a key without a value; members the record does not know are dropped.
                    RoundTrip{"NullValueAndUnknownMember",
                              R"({"name": "Full", "php": "8.3", "extensions": {"xdebug": false, "redis": true},
                      "configuration": {"memory_limit": "512M", "error_log": null, "empty": ""}, "note": 1})",
                              R"({"name": "Full", "php": "8.3", "extensions": {"xdebug": false, "redis": true},
                      "configuration": {"memory_limit": "512M", "error_log": null, "empty": ""}})"}),
    [](const auto &info) { return std::string(info.param.label); });

TEST(PresetTest, FieldsReadFromJson)
{
    const auto preset = Preset::fromJson(object(R"({"name": "Full", "php": "8.3", "extensions": {"xdebug": false},
                                                    "configuration": {"memory_limit": "512M", "error_log": null}})"));
    EXPECT_EQ(preset.name, "Full");
    EXPECT_EQ(preset.version, "8.3");
    EXPECT_EQ(preset.extensions, (QMap<QString, bool>{{"xdebug", false}}));
    EXPECT_EQ(preset.configuration.value("memory_limit"), "512M");
    // A lookup of a missing key would give nullopt as well, so the key's presence has to be
    // settled before its value is checked.
    ASSERT_TRUE(preset.configuration.contains("error_log"));
    EXPECT_EQ(preset.configuration.value("error_log"), std::nullopt);
    EXPECT_EQ(Preset::fromJson(object(R"({"name": "No php", "extensions": {}, "configuration": {}})")).version,
              std::nullopt);
}

// Name, extensions and configuration are required, while php may be missing or null but not a
// number. No value is converted to the wanted type: "on" is no boolean and 512 is no text.
TEST(PresetTest, MalformedObjectsDoNotRead)
{
    for (const auto *json : {
             R"({"name": "No extensions", "configuration": {}})",
             R"({"name": "No configuration", "extensions": {}})",
             R"({"extensions": {}, "configuration": {}})",
             R"({"name": 3, "extensions": {}, "configuration": {}})",
             R"({"name": "Numeric php", "php": 8.3, "extensions": {}, "configuration": {}})",
             R"({"name": "Text state", "extensions": {"xdebug": "on"}, "configuration": {}})",
             R"({"name": "Numeric value", "extensions": {}, "configuration": {"memory_limit": 512}})",
             R"({"name": "List", "extensions": [], "configuration": {}})",
         })
        EXPECT_THROW(Preset::fromJson(object(json)), DecodingError) << json;
    // The value as a whole must be an object too; a bare text is refused in the same way.
    EXPECT_THROW(Preset::fromJson(QJsonValue(QStringLiteral("preset"))), DecodingError);
}

TEST(PresetTest, NoValueDiffersFromTheEmptyText)
{
    const Preset withNull{"P", "8.3", {{"xdebug", true}}, {{"error_log", std::nullopt}}};
    Preset withEmpty = withNull;
    // The key stays and now holds an empty text in place of no value, so a comparison that treated
    // both as empty would fail here.
    withEmpty.configuration["error_log"] = QString();
    EXPECT_NE(withNull, withEmpty);
    EXPECT_EQ(withNull, (Preset{"P", "8.3", {{"xdebug", true}}, {{"error_log", std::nullopt}}}));

    Preset otherVersion = withNull;
    otherVersion.version = std::nullopt;
    EXPECT_NE(withNull, otherVersion);
}

} // namespace

TEST(PresetTextTest, MenuItemHtmlCountsWhatThePresetChangesAndShowsTheNameAsText)
{
    // The tags around Dev disappear, while the name's own entities come out escaped once: &amp;
    // must not turn into &amp;amp;. The null display_errors counts like any other setting, which
    // gives 2 settings beside 1 extension.
    const auto noVersion =
        Preset::fromJson(object(R"({"name": "<i>Dev</i> &amp; &lt;Ops&gt;", "extensions": {"xdebug": true},
        "configuration": {"memory_limit": "1G", "display_errors": null}})"));
    const QString html = noVersion.menuItemHtml();
    EXPECT_EQ(html.toStdString(),
              QStringLiteral(
                  "<span style=\"font-family: '-apple-system'; font-size: 12px;\"><b>Dev &amp; &lt;Ops&gt;</b><br/>"
                  "<i style=\"font-size: 11px;\">1 extension, 2 settings</i></span>")
                  .toStdString());

    // Changes a copy step by step to reach the other wordings: a version adds the line about
    // switching, no extensions takes the plural "0 extensions", and removing one of two settings
    // leaves the singular "1 setting".
    auto switching = noVersion;
    switching.name = QStringLiteral("Legacy");
    switching.version = QStringLiteral("7.4");
    switching.extensions.clear();
    switching.configuration.remove(QStringLiteral("display_errors"));
    EXPECT_TRUE(
        switching.menuItemHtml().contains(QStringLiteral("Switches to PHP 7.4<br/>0 extensions, 1 setting</i>")));
}

TEST(PresetTextTest, RevertDescriptionListsTheVersionExtensionsAndValues)
{
    // With no version, extensions or values there is nothing to describe, and the result is empty,
    // without headings.
    EXPECT_EQ(Preset::fromJson(object(R"({"name": "x", "extensions": {}, "configuration": {}})")).revertDescription(),
              QString());

    const auto snapshot = Preset::fromJson(object(R"({"name": "AutomaticRevertSnapshot", "php": "8.2",
        "extensions": {"intl": false, "xdebug": true}, "configuration": {"display_errors": null, "memory_limit": "128M"}})"));
    // Expects the sections in a fixed order with a blank line between them. Each php.ini line ends
    // in a space before its line break, so an editor that strips trailing blanks must not touch
    // these literals.
    EXPECT_EQ(snapshot.revertDescription(),
              QStringLiteral("Switches back to PHP 8.2.\n\nExtensions:\n• intl: off\n• xdebug: on\n\n"
                             "php.ini values:\n• display_errors=(empty) \n• memory_limit=128M \n"));
}
