/*
 * Checks which of a fixed list of versions satisfy a constraint, with the strict flag off and on.
 * A table of constraints runs through one parameterised test that builds the collection, filters
 * it twice and compares the results as text. Further tests cover an empty collection, the reading
 * of versions out of longer texts, and equality. The table is written against the shared list, so
 * a version added there has to be added to the rows it satisfies.
 */
#include "php/PhpVersionNumberCollection.h"

#include <gtest/gtest.h>

namespace {

QStringList texts(const QList<VersionNumber> &versions)
{
    QStringList result;
    for (const auto &version : versions)
        result.append(version.text());
    return result;
}

// Patchless 8.1 sits beside 8.1.0 and 8.1.2, where the strict flag and the 999 rule tell them apart.
const QStringList installed{"7.4.33", "8.0.30", "8.1", "8.1.0", "8.1.2", "8.2.10", "8.3.4"};

struct MatchCase
{
    const char *constraint;
    QStringList whenLoose;
    QStringList whenStrict;
};

// GoogleTest finds this overload by argument-dependent lookup, so a failing row is named by its
// constraint instead of a byte dump.
void PrintTo(const MatchCase &c, std::ostream *out)
{
    *out << '"' << c.constraint << '"';
}

class MatchingTest : public testing::TestWithParam<MatchCase>
{};

TEST_P(MatchingTest, KeepsTheSatisfyingVersionsInOrder)
{
    const auto &row = GetParam();
    const auto collection = PhpVersionNumberCollection::make(installed);
    EXPECT_EQ(texts(collection.matching(QString::fromUtf8(row.constraint), false)), row.whenLoose) << "strict off";
    EXPECT_EQ(texts(collection.matching(QString::fromUtf8(row.constraint), true)), row.whenStrict) << "strict on";
}

// For >8.1, loose reads the bound as 8.1.999, so 8.1.2 stays out and 8.2.10 is the first match;
// strict reads it as 8.1.0, so 8.1.2 gets in. The same rule works on the installed side: a bare
// 8.1 passes a loose ^8.1.2 as 8.1.999 but fails the strict one as 8.1.0. The tilde depends on how
// many parts are given: ~8.1 lets 8.3.4 through, while ~8.1.2 stays within 8.1.
INSTANTIATE_TEST_SUITE_P(
    EveryForm, MatchingTest,
    testing::Values(
        MatchCase{"*", installed, installed},
        // wildCardPatch: also the bare 8.1, which is read before versionOnly.
        MatchCase{"8.1", {"8.1", "8.1.0", "8.1.2"}, {"8.1", "8.1.0", "8.1.2"}},
        MatchCase{"8.1.*", {"8.1", "8.1.0", "8.1.2"}, {"8.1", "8.1.0", "8.1.2"}},
        MatchCase{"8.*",
                  {"8.0.30", "8.1", "8.1.0", "8.1.2", "8.2.10", "8.3.4"},
                  {"8.0.30", "8.1", "8.1.0", "8.1.2", "8.2.10", "8.3.4"}},
        // versionOnly: the patch counts only when strict.
        MatchCase{"8.1.0", {"8.1", "8.1.0", "8.1.2"}, {"8.1", "8.1.0"}}, MatchCase{"8.2.3", {"8.2.10"}, {}},
        MatchCase{"^8.1", {"8.1", "8.1.0", "8.1.2", "8.2.10", "8.3.4"}, {"8.1", "8.1.0", "8.1.2", "8.2.10", "8.3.4"}},
        MatchCase{"^8.1.2", {"8.1", "8.1.2", "8.2.10", "8.3.4"}, {"8.1.2", "8.2.10", "8.3.4"}},
        MatchCase{"~7.4", {"7.4.33"}, {"7.4.33"}},
        MatchCase{"~8.1", {"8.1", "8.1.0", "8.1.2", "8.2.10", "8.3.4"}, {"8.1", "8.1.0", "8.1.2", "8.2.10", "8.3.4"}},
        MatchCase{"~8.1.2", {"8.1", "8.1.2"}, {"8.1.2"}},
        MatchCase{">=8.1", {"8.1", "8.1.0", "8.1.2", "8.2.10", "8.3.4"}, {"8.1", "8.1.0", "8.1.2", "8.2.10", "8.3.4"}},
        MatchCase{">=8.1.2", {"8.1", "8.1.0", "8.1.2", "8.2.10", "8.3.4"}, {"8.1.2", "8.2.10", "8.3.4"}},
        // A missing patch is 999 when loose, 0 when strict, on either side.
        MatchCase{">8.1", {"8.2.10", "8.3.4"}, {"8.1.2", "8.2.10", "8.3.4"}},
        MatchCase{"<=8.1", {"7.4.33", "8.0.30", "8.1", "8.1.0", "8.1.2"}, {"7.4.33", "8.0.30", "8.1", "8.1.0"}},
        MatchCase{"<8.1", {"7.4.33", "8.0.30", "8.1.0", "8.1.2"}, {"7.4.33", "8.0.30"}},
        // No form reads these: a two-part requirement, a branch name, nothing.
        MatchCase{"^7.4|^8.0", {}, {}}, MatchCase{">=7.4 <8.0", {}, {}}, MatchCase{"dev-main", {}, {}},
        MatchCase{"", {}, {}}));

TEST(PhpVersionNumberCollectionTest, AnEmptyCollectionMatchesNothing)
{
    const auto empty = PhpVersionNumberCollection::make({});
    EXPECT_TRUE(empty.matching("*", false).isEmpty());
    EXPECT_TRUE(empty.matching("^8.1", false).isEmpty());
}

TEST(PhpVersionNumberCollectionTest, ReadsOneVersionPerTextInOrder)
{
    const auto collection = PhpVersionNumberCollection::make({"8.3", "PHP 7.4.33 (cli)", "php@8.2"});
    EXPECT_EQ(texts(collection.versions()), QStringList({"8.3", "7.4.33", "8.2"}));
    // A single text without a version fails the whole collection; the readable 8.3 beside it does
    // not save it.
    EXPECT_THROW(PhpVersionNumberCollection::make({"8.3", "no version here"}), VersionParseError);
}

TEST(PhpVersionNumberCollectionTest, EqualityKeepsAPatchApartFromNone)
{
    // A missing patch counts as 0 in a strict comparison, yet equality still keeps 8.3 and 8.3.0
    // apart. Order and repeats count too.
    EXPECT_NE(PhpVersionNumberCollection::make({"8.3"}), PhpVersionNumberCollection::make({"8.3.0"}));
    EXPECT_EQ(PhpVersionNumberCollection::make({"8.3.4"}), PhpVersionNumberCollection::make({"PHP 8.3.4 (cli)"}));
    EXPECT_NE(PhpVersionNumberCollection::make({"8.3", "8.2"}), PhpVersionNumberCollection::make({"8.2", "8.3"}));
    EXPECT_NE(PhpVersionNumberCollection::make({"8.3"}), PhpVersionNumberCollection::make({"8.3", "8.3"}));
}

} // namespace
