/*
 * Checks the decoding of one installed keg from Homebrew's JSON. The tests start from one valid
 * object and alter a single member, so a DecodingError can only come from that member.
 */
#include "homebrew/HomebrewInstalled.h"

#include "JsonDocuments.h"

namespace {

// The used_options and poured_from_bottle members are extra: the decoder has to pass over them
// without failing.
const char *const validKeg = R"({"version": "8.3.4", "used_options": [], "built_as_bottle": true,
    "poured_from_bottle": true, "installed_as_dependency": false, "installed_on_request": true})";

} // namespace

TEST(HomebrewInstalledTest, ReadsItsFourMembersAndIgnoresTheRest)
{
    EXPECT_EQ(HomebrewInstalled::fromJson(jsonObject(validKeg)), (HomebrewInstalled{"8.3.4", true, false, true}));
}

TEST(HomebrewInstalledTest, RefusesAMissingNullOrMistypedMember)
{
    // Nothing is coerced: 1 and "true" are no booleans, and the number 8.3 is no version text.
    const MemberChange broken[] = {
        {"version"},
        {"version", "null"},
        {"version", "8.3"},
        {"version", "[\"8.3.4\"]"},
        {"built_as_bottle"},
        {"built_as_bottle", "null"},
        {"built_as_bottle", "1"},
        {"built_as_bottle", "\"true\""},
        {"installed_as_dependency"},
        {"installed_as_dependency", "null"},
        {"installed_as_dependency", "0"},
        {"installed_on_request"},
        {"installed_on_request", "null"},
        {"installed_on_request", "\"yes\""},
    };
    for (const auto &change : broken) {
        SCOPED_TRACE(change.label());
        EXPECT_THROW(HomebrewInstalled::fromJson(change.appliedTo(jsonObject(validKeg))), DecodingError);
    }
}

TEST(HomebrewInstalledTest, MatchesKeysExactly)
{
    auto object = jsonObject(validKeg);
    // take() removes the snake_case key and hands its valid value to the new one, so only the
    // spelling of the key can cause the failure.
    object.insert(QStringLiteral("builtAsBottle"), object.take(QStringLiteral("built_as_bottle")));
    EXPECT_THROW(HomebrewInstalled::fromJson(object), DecodingError);
}
