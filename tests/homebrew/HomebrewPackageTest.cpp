/*
 * Checks how one package of Homebrew's info answer is decoded, with its nested kegs, and how an
 * array of packages is. Tests for single members alter a valid object and call fromJson directly,
 * while the array tests go through decodeInfo. Only linked_keg may be absent or null, and a fault
 * at any depth tested here surfaces as a DecodingError.
 */
#include "homebrew/HomebrewPackage.h"

#include "JsonDocuments.h"

#include <QJsonArray>

namespace {

const char *const validPackage = R"({"name": "php", "full_name": "php", "aliases": ["php@8.3"],
    "installed": [{"version": "8.3.4", "built_as_bottle": true, "installed_as_dependency": false,
                   "installed_on_request": true}],
    "linked_keg": "8.3.4"})";

// Runs HomebrewPackage::fromJson on the elements of a top-level array, so one element's
// DecodingError leaves no partial list behind.
QList<HomebrewPackage> decodeInfo(const QJsonValue &document)
{
    return JsonCoding::decodeArray(document, QStringLiteral("packages"), HomebrewPackage::fromJson);
}

} // namespace

TEST(HomebrewPackageTest, ReadsARecordedInfoAnswer)
{
    const auto packages = decodeInfo(homebrewFixture(QStringLiteral("info-php.json")));
    // Stops the test here when the count is wrong, because first() needs a list that isn't empty.
    ASSERT_EQ(packages.size(), 1);
    EXPECT_EQ(packages.first(),
              (HomebrewPackage{"php", {"php@8.3"}, {HomebrewInstalled{"8.3.4", true, false, true}}, "8.3.4"}));
}

TEST(HomebrewPackageTest, KeepsTheOrderOfAliasesAndKegs)
{
    auto object = jsonObject(validPackage);
    // Both changes are applied in turn to the same object, so the decoded package carries the new
    // aliases and the new kegs. Neither list is in ascending order, which would expose a decoder
    // that sorts.
    object = MemberChange{"aliases", R"(["php@8.3", "php8", "php@8"])"}.appliedTo(object);
    object = MemberChange{"installed", R"([
        {"version": "8.3.4", "built_as_bottle": true, "installed_as_dependency": false, "installed_on_request": true},
        {"version": "8.3.2", "built_as_bottle": false, "installed_as_dependency": true, "installed_on_request": false}
    ])"}
                 .appliedTo(object);
    const auto package = HomebrewPackage::fromJson(object);
    EXPECT_EQ(package.aliases, QStringList({"php@8.3", "php8", "php@8"}));
    EXPECT_EQ(package.installed,
              (QList<HomebrewInstalled>{{"8.3.4", true, false, true}, {"8.3.2", false, true, false}}));
}

TEST(HomebrewPackageTest, LinkedKegMissingOrNullGivesNoValue)
{
    // The first entry has no raw text and removes the key; the second sets it to a JSON null. Both
    // must read as no value.
    const MemberChange absent[] = {{"linked_keg"}, {"linked_keg", "null"}};
    for (const auto &change : absent) {
        SCOPED_TRACE(change.label());
        const auto package = HomebrewPackage::fromJson(change.appliedTo(jsonObject(validPackage)));
        EXPECT_EQ(package.linked_keg, std::nullopt);
        // An absent linked_keg must not disturb the members beside it.
        EXPECT_EQ(package.full_name, "php");
    }
}

TEST(HomebrewPackageTest, RefusesAMissingNullOrMistypedMember)
{
    // Lists are checked down to their elements: [8.3] and [null] are arrays but hold no texts, and
    // the keg without built_as_bottle fails the package around it. Being optional does not excuse
    // linked_keg from its type, so 8.3 and false are refused while null is not.
    const MemberChange broken[] = {
        {"full_name"},
        {"full_name", "null"},
        {"full_name", "42"},
        {"aliases"},
        {"aliases", "null"},
        {"aliases", "\"php@8.3\""},
        {"aliases", "[8.3]"},
        {"aliases", "[null]"},
        {"installed"},
        {"installed", "null"},
        {"installed", "{}"},
        {"installed", "[\"8.3.4\"]"},
        {"installed", R"([{"version": "8.3.4", "installed_as_dependency": false, "installed_on_request": true}])"},
        {"linked_keg", "8.3"},
        {"linked_keg", "false"},
        {"linked_keg", "[\"8.3.4\"]"},
    };
    for (const auto &change : broken) {
        SCOPED_TRACE(change.label());
        EXPECT_THROW(HomebrewPackage::fromJson(change.appliedTo(jsonObject(validPackage))), DecodingError);
    }
}

TEST(HomebrewPackageTest, MatchesKeysExactly)
{
    for (const char *spelling : {"Full_name", "fullName", "FULL_NAME"}) {
        SCOPED_TRACE(spelling);
        auto object = jsonObject(validPackage);
        // The valid text moves to the other spelling, so a lookup that ignored case would find
        // Full_name or FULL_NAME and wrongly succeed.
        object.insert(QString::fromUtf8(spelling), object.take(QStringLiteral("full_name")));
        EXPECT_THROW(HomebrewPackage::fromJson(object), DecodingError);
    }
}

TEST(HomebrewPackageTest, OneBrokenKegFailsTheWholeDocument)
{
    // The second package is complete except for one keg's built_as_bottle.
    const auto complete = jsonObject(validPackage);
    const auto broken = MemberChange{"installed", R"([{"version": "8.2.17", "installed_as_dependency": false,
        "installed_on_request": true}])"}
                            .appliedTo(complete);
    // Two complete packages decode, which shows that the failure below comes from the broken keg
    // and not from the array.
    EXPECT_EQ(decodeInfo(QJsonArray{complete, complete}).size(), 2);
    EXPECT_THROW(decodeInfo(QJsonArray{complete, broken}), DecodingError);
}
