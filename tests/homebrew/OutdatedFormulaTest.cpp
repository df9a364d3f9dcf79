/*
 * Checks the decoding of one entry from Homebrew's list of outdated formulae. Each test takes the
 * same valid entry, whole or with one member changed; pinned_version alone may be missing or null.
 */
#include "homebrew/OutdatedFormula.h"

#include "JsonDocuments.h"

namespace {

// Current and installed versions differ, 8.1.27 against 8.1.26, so mixing up the two would show.
const char *const validEntry = R"({"name": "php@8.1", "installed_versions": ["8.1.26"],
    "current_version": "8.1.27", "pinned": true, "pinned_version": "8.1.26"})";

} // namespace

TEST(OutdatedFormulaTest, ReadsItsMembers)
{
    EXPECT_EQ(OutdatedFormula::fromJson(jsonObject(validEntry)),
              (OutdatedFormula{"php@8.1", {"8.1.26"}, "8.1.27", true, "8.1.26"}));
}

TEST(OutdatedFormulaTest, PinnedVersionMissingOrNullGivesNoValue)
{
    // The entry still says it is pinned, so the decoder accepts a pinned formula that names no
    // pinned version.
    const MemberChange absent[] = {{"pinned_version"}, {"pinned_version", "null"}};
    for (const auto &change : absent) {
        SCOPED_TRACE(change.label());
        EXPECT_EQ(OutdatedFormula::fromJson(change.appliedTo(jsonObject(validEntry))).pinned_version, std::nullopt);
    }
}

TEST(OutdatedFormulaTest, RefusesAMissingNullOrMistypedMember)
{
    // The digits 0 and 1 are refused for pinned, as is a lone text where installed_versions needs
    // a list. An optional pinned_version that is present must still be text: 8.1 as a number
    // fails.
    const MemberChange broken[] = {
        {"name"},
        {"name", "null"},
        {"name", "[\"php@8.1\"]"},
        {"installed_versions"},
        {"installed_versions", "null"},
        {"installed_versions", "\"8.1.26\""},
        {"installed_versions", "[8.1]"},
        {"current_version"},
        {"current_version", "null"},
        {"current_version", "8.1"},
        {"pinned"},
        {"pinned", "null"},
        {"pinned", "0"},
        {"pinned", "1"},
        {"pinned", "\"false\""},
        {"pinned_version", "8.1"},
        {"pinned_version", "true"},
    };
    for (const auto &change : broken) {
        SCOPED_TRACE(change.label());
        EXPECT_THROW(OutdatedFormula::fromJson(change.appliedTo(jsonObject(validEntry))), DecodingError);
    }
}
