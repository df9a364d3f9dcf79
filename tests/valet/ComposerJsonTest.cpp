/*
 * Feeds JSON texts to ComposerJson::fromJson through two tables of cases. Rows of the first table
 * must decode, and are checked for the PHP requirement, the place it came from and the notable
 * packages. Rows of the second must throw a DecodingError. Each row carries a name that serves
 * both as the test's name and as its printed form.
 */
#include "QtPrinters.h"

#include "foundation/JsonCoding.h"
#include "valet/ComposerJson.h"

#include <gtest/gtest.h>

namespace {

using Source = PhpVersionSource;
using Packages = QMap<QString, QString>;

struct Valid
{
    const char *name;
    const char *json;
    QString requirement;
    Source source;
    Packages notable;
};

// GoogleTest finds this through the argument's namespace, so it must stay beside the type;
// failures then show the row's name instead of its raw bytes.
void PrintTo(const Valid &row, std::ostream *out)
{
    *out << row.name;
}

class ComposerJsonValidTest : public testing::TestWithParam<Valid>
{};

TEST_P(ComposerJsonValidTest, GivesTheRequirementAndTheNotablePackages)
{
    const auto &row = GetParam();
    const auto composer = ComposerJson::fromJson(row.json);
    // The requirement and its source come back together, so that a right version taken from the
    // wrong place still fails.
    const auto [requirement, source] = composer.getPhpVersion();
    EXPECT_EQ(requirement, row.requirement);
    EXPECT_EQ(source, row.source);
    EXPECT_EQ(composer.getNotableDependencies(), row.notable);
}

// The platform's PHP goes before the required one: with "^8.1" required and "8.0.2" as platform
// the answer is "8.0.2", yet the notable packages still list php as "^8.1". Entries of require-dev
// add nothing, so its "^8.3" and statamic/cms do not show up in the first row. Row names become
// test names and must therefore be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Variants, ComposerJsonValidTest,
    testing::Values(
        Valid{"RequireOnlyCounts",
              R"({"require": {"php": "^8.1", "laravel/framework": "^10.0", "guzzlehttp/guzzle": "^7.2"},
                  "require-dev": {"statamic/cms": "^4.0", "php": "^8.3"}})",
              "^8.1",
              Source::require,
              {{"php", "^8.1"}, {"laravel/framework", "^10.0"}}},
        Valid{"PlatformOnly",
              R"({"config": {"platform": {"php": "8.0.2", "ext-intl": "1.0"}, "sort-packages": true}})",
              "8.0.2",
              Source::platform,
              {}},
        Valid{"PlatformBeatsRequire",
              R"({"require": {"php": "^8.1"}, "config": {"platform": {"php": "8.0.2"}}})",
              "8.0.2",
              Source::platform,
              {{"php", "^8.1"}}},
        Valid{"ConfigWithoutPlatformPhp",
              R"({"require": {"php": ">=7.4 <8.3"}, "config": {"platform": {}}})",
              ">=7.4 <8.3",
              Source::require,
              {{"php", ">=7.4 <8.3"}}},
        Valid{"FrameworksOfBothTables",
              R"({"require": {"statamic/cms": "^4.0", "laravel/framework": "^10.0", "slim/slim": "4"}})",
              "???",
              Source::unknown,
              {{"statamic/cms", "^4.0"}, {"laravel/framework", "^10.0"}, {"slim/slim", "4"}}},
        Valid{"EmptyRequireObject", R"({"require": {}})", "???", Source::unknown, {}},
        Valid{"NothingOfInterest", R"({"name": "kes/site", "autoload": {"psr-4": []}})", "???", Source::unknown, {}},
        Valid{"NullMembersAreAbsent", R"({"require": null, "config": null})", "???", Source::unknown, {}},
        // Composer writes an empty require-dev as an empty list.
        Valid{"EmptyListAsRequireDev",
              R"({"require": {"php": "^8.2", "laravel/lumen": "^10"}, "require-dev": []})",
              "^8.2",
              Source::require,
              {{"php", "^8.2"}, {"laravel/lumen", "^10"}}}),
    [](const auto &info) { return std::string(info.param.name); });

// One text that must be refused, be it broken JSON or a member of the wrong type.
struct Invalid
{
    const char *name;
    const char *json;
};

void PrintTo(const Invalid &row, std::ostream *out)
{
    *out << row.name;
}

class ComposerJsonInvalidTest : public testing::TestWithParam<Invalid>
{};

TEST_P(ComposerJsonInvalidTest, FailsAsAWhole)
{
    // The throw must come from decoding itself, before a getter is called, so a bad member cannot
    // leave a half-filled object behind.
    EXPECT_THROW(ComposerJson::fromJson(GetParam().json), DecodingError);
}

// A valid part does not rescue the rest: the empty list as require fails although the platform
// names PHP 8.1, and a bad require-dev fails although its packages are not reported. An empty list
// is accepted for require-dev, but not for require or config.
INSTANTIATE_TEST_SUITE_P(
    Variants, ComposerJsonInvalidTest,
    testing::Values(Invalid{"Malformed", R"({"require": {"php": "^8.1",})"}, Invalid{"Empty", ""},
                    Invalid{"TopLevelList", R"([{"require": {}}])"},
                    Invalid{"EmptyListAsRequire", R"({"require": [], "config": {"platform": {"php": "8.1"}}})"},
                    Invalid{"ConstraintNotAString", R"({"require": {"php": 8.1}})"},
                    Invalid{"FilledListAsRequireDev",
                            R"({"require": {"php": "^8.1"}, "require-dev": ["phpunit/phpunit"]})"},
                    Invalid{"RequireDevConstraintNotAString", R"({"require-dev": {"phpunit/phpunit": true}})"},
                    Invalid{"ConfigAsList", R"({"config": []})"},
                    Invalid{"PlatformAsText", R"({"config": {"platform": "8.1"}})"},
                    Invalid{"PlatformPhpAsNumber", R"({"config": {"platform": {"php": 8.1}}})"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
