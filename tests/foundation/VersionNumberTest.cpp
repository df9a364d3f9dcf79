/*
 * Checks how version numbers are read, printed, matched against constraints and compared. Parsing
 * takes a whole text in one given form, make searches tool output for the first match, and a
 * Constraint decides whether a candidate fits. versionCompare stands apart, working on dotted
 * texts rather than on parsed versions. The optional patch needs the most care: equality keeps 8.1
 * and 8.1.0 apart, while constraints fill in a number for an absent patch, and strict changes
 * which number.
 */
#include "foundation/VersionNumber.h"

#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

using MatchType = VersionNumber::MatchType;

// Used by the test framework to show a version in failure messages. It is found through the
// argument's type, so it has to stay outside the unnamed namespace below. Leaving out an absent
// patch keeps 8|1 and 8|1|0 distinct in a message.
void PrintTo(const VersionNumber &version, std::ostream *out)
{
    *out << version.major() << "|" << version.minor();
    if (version.patch())
        *out << "|" << *version.patch();
}

namespace {

// Reads a version in the default form and throws on text that does not parse, so a mistyped table
// row fails its test instead of comparing a wrong version.
VersionNumber candidate(const char *text)
{
    const auto version = VersionNumber::parse(QString::fromLatin1(text));
    if (!version)
        throw std::invalid_argument(text);
    return *version;
}

} // namespace

// Reading one whole text against one form.

struct ParseCase
{
    const char *text;
    MatchType type;
    std::optional<VersionNumber> expected;
};

// Without this the framework would print the raw bytes of the struct. The optional result is
// printed through the version's own PrintTo above.
void PrintTo(const ParseCase &c, std::ostream *out)
{
    *out << '"' << c.text << "\" form " << static_cast<int>(c.type) << " -> " << testing::PrintToString(c.expected);
}

class VersionNumberParse : public testing::TestWithParam<ParseCase>
{};

TEST_P(VersionNumberParse, ReadsTheFormsComponents)
{
    const ParseCase &c = GetParam();
    const auto parsed = VersionNumber::parse(QString::fromUtf8(c.text), c.type);
    EXPECT_EQ(parsed, c.expected);
}

// The loose separators explain the odd rows. For 812 in the exact form, major first takes all
// three digits, then gives them back until a separator and a minor fit: major 8, separator 1,
// minor 2. In "8.1." the last dot fills the optional second separator and leaves no patch.
INSTANTIATE_TEST_SUITE_P(
    Table, VersionNumberParse,
    testing::Values(ParseCase{"8.1", MatchType::versionOnly, VersionNumber(8, 1)},
                    ParseCase{"8.1.2", MatchType::versionOnly, VersionNumber(8, 1, 2)},
                    ParseCase{"8.10.0", MatchType::versionOnly, VersionNumber(8, 10, 0)},
                    // A minor is always required, and a fourth component matches no form.
                    ParseCase{"8.1.2.3", MatchType::versionOnly, std::nullopt},
                    ParseCase{"8.1.2.3", MatchType::wildCardPatch, std::nullopt},
                    ParseCase{"8", MatchType::versionOnly, std::nullopt},
                    ParseCase{"^8", MatchType::caretVersionRange, std::nullopt},
                    ParseCase{">=8", MatchType::greaterThanOrEqual, std::nullopt},
                    ParseCase{"", MatchType::versionOnly, std::nullopt},
                    // Anchored at the start and at the very end: no leading text, no trailing line end.
                    ParseCase{" 8.1", MatchType::versionOnly, std::nullopt},
                    ParseCase{"8.1\n", MatchType::versionOnly, std::nullopt},
                    ParseCase{"8.1", MatchType::caretVersionRange, std::nullopt},
                    // The separators are any single character.
                    ParseCase{"8x1", MatchType::versionOnly, VersionNumber(8, 1)},
                    ParseCase{"8-1", MatchType::versionOnly, VersionNumber(8, 1)},
                    ParseCase{"8.1.", MatchType::versionOnly, VersionNumber(8, 1)},
                    ParseCase{"8.1x", MatchType::versionOnly, VersionNumber(8, 1)},
                    ParseCase{"812", MatchType::versionOnly, VersionNumber(8, 2)},
                    ParseCase{"812", MatchType::wildCardMinor, VersionNumber(81, 0)},
                    ParseCase{"81", MatchType::wildCardMinor, VersionNumber(8, 0)},
                    // A "*" component reads as minor 0 or as no patch.
                    ParseCase{"8.*", MatchType::wildCardMinor, VersionNumber(8, 0)},
                    ParseCase{"8.1.*", MatchType::wildCardPatch, VersionNumber(8, 1)},
                    ParseCase{"8.1", MatchType::wildCardPatch, VersionNumber(8, 1)},
                    ParseCase{"8.1.2", MatchType::wildCardPatch, std::nullopt},
                    ParseCase{"^8.1.2", MatchType::caretVersionRange, VersionNumber(8, 1, 2)},
                    ParseCase{"~7.4", MatchType::tildeVersionRange, VersionNumber(7, 4)},
                    ParseCase{">=8.0", MatchType::greaterThanOrEqual, VersionNumber(8, 0)},
                    ParseCase{">8.0.1", MatchType::greaterThan, VersionNumber(8, 0, 1)},
                    ParseCase{"<=8.2", MatchType::smallerThanOrEqual, VersionNumber(8, 2)},
                    ParseCase{"<8.0", MatchType::smallerThan, VersionNumber(8, 0)},
                    // A major too large for 64 bits gives nothing; an unreadable minor gives 0.
                    ParseCase{"99999999999999999999.1", MatchType::versionOnly, std::nullopt},
                    ParseCase{"8.99999999999999999999", MatchType::versionOnly, VersionNumber(8, 0)}));

TEST(VersionNumber, EveryFormHasItsPatternAsRawValue)
{
    // The length pins each pattern without spelling it out, so an edit that changes a pattern's
    // size must be repeated here. rawValue and matchType also have to undo each other by exact
    // text: one added space gives no form.
    const struct
    {
        MatchType type;
        qsizetype length;
    } forms[] = {
        {MatchType::versionOnly, 46},       {MatchType::wildCardPatch, 45},      {MatchType::wildCardMinor, 30},
        {MatchType::caretVersionRange, 48}, {MatchType::tildeVersionRange, 47},  {MatchType::greaterThanOrEqual, 48},
        {MatchType::greaterThan, 47},       {MatchType::smallerThanOrEqual, 48}, {MatchType::smallerThan, 47},
    };
    for (const auto &form : forms) {
        const QString raw = VersionNumber::rawValue(form.type);
        EXPECT_EQ(raw.size(), form.length) << qPrintable(raw);
        EXPECT_EQ(VersionNumber::matchType(raw), form.type) << qPrintable(raw);
        EXPECT_EQ(VersionNumber::matchType(raw + QLatin1Char(' ')), std::nullopt);
    }
    // Spelled out in full for one form. The \z matters: $ would also match before a trailing line
    // end and let such a text through.
    EXPECT_EQ(VersionNumber::rawValue(MatchType::versionOnly),
              QStringLiteral(R"(^(?<major>\d+).(?<minor>\d+).?(?<patch>\d+)?\z)"));
    EXPECT_EQ(VersionNumber::matchType(QString()), std::nullopt);
}

TEST(VersionNumber, TextFormsShowThePatchOnlyWhereAsked)
{
    // text prints what is stored, shortText drops the patch and longText writes an absent one as
    // 0, so 8.1 and 8.1.0 share a long form although they are not equal.
    const struct
    {
        VersionNumber version;
        const char *text;
        const char *shortText;
        const char *longText;
    } cases[] = {
        {VersionNumber(8, 1), "8.1", "8.1", "8.1.0"},
        {VersionNumber(8, 1, 2), "8.1.2", "8.1", "8.1.2"},
        {VersionNumber(8, 10, 0), "8.10.0", "8.10", "8.10.0"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.version.text(), QLatin1String(c.text));
        EXPECT_EQ(c.version.shortText(), QLatin1String(c.shortText));
        EXPECT_EQ(c.version.longText(), QLatin1String(c.longText));
    }
}

TEST(VersionNumber, AMissingPatchDiffersFromPatchZero)
{
    EXPECT_NE(VersionNumber(8, 1), VersionNumber(8, 1, 0));
    EXPECT_EQ(VersionNumber(8, 1, 0), VersionNumber(8, 1, 0));
    EXPECT_EQ(VersionNumber(8, 1), VersionNumber(8, 1));

    // Two of the three values are equal, so the set keeps two. The hash has to agree with equality
    // for this, or a lookup could miss a stored version.
    const QSet<VersionNumber> versions = {VersionNumber(8, 1), VersionNumber(8, 1, 0), VersionNumber(8, 1, 0)};
    EXPECT_EQ(versions.size(), 2);
    EXPECT_TRUE(versions.contains(VersionNumber(8, 1)));
    EXPECT_FALSE(versions.contains(VersionNumber(8, 1, 1)));
}

// Finding the first version-like run in tool output.

TEST(VersionNumber, MakeReadsTheFirstVersionLikeRun)
{
    // Unlike parse, make ignores text around the version. It stops at what the form can take, so
    // 4.2.1-52-gabc gives 4.2.1, and with two versions in the output the earlier one wins.
    const struct
    {
        const char *output;
        VersionNumber expected;
    } cases[] = {
        {"PHP 8.3.4 (cli) (built: Mar 12 2024)", VersionNumber(8, 3, 4)},
        {"Homebrew 4.2.1", VersionNumber(4, 2, 1)},
        {"Homebrew 4.2.1-52-gabc", VersionNumber(4, 2, 1)},
        {"php@8.2", VersionNumber(8, 2)},
        {"Laravel Valet 4.1.0\nPHP 8.3.4", VersionNumber(4, 1, 0)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(VersionNumber::make(QString::fromLatin1(c.output)), c.expected) << c.output;
}

TEST(VersionNumber, MakeThrowsWithoutAReadableRun)
{
    // A lone 8 is not enough, since a minor is required. In the last text a version-like run is
    // present, but its major does not fit in 64 bits, and that throws as well instead of giving a
    // wrong number.
    for (const char *output : {"", "no version here", "8", "PHP 8 (cli)", "99999999999999999999.1"})
        EXPECT_THROW(VersionNumber::make(QString::fromLatin1(output)), VersionParseError) << output;
}

TEST(VersionNumber, ParseErrorIsAKestrinError)
{
    // Callers can catch the base type. Catching by reference keeps the thrown object's real type,
    // which the dynamic_cast then checks; a copy into the base would lose it.
    try {
        VersionNumber::make(QStringLiteral("none"));
        FAIL() << "no error thrown";
    } catch (const KestrinError &error) {
        EXPECT_NE(dynamic_cast<const VersionParseError *>(&error), nullptr);
    }
}

// The constraint rule, every form, with strict on and off.

struct ConstraintCase
{
    const char *constraint;
    const char *candidate;
    bool strict;
    bool satisfied;
};

void PrintTo(const ConstraintCase &c, std::ostream *out)
{
    *out << '"' << c.constraint << "\" by " << c.candidate << (c.strict ? " strict" : " not strict")
         << (c.satisfied ? ": satisfied" : ": not satisfied");
}

class VersionConstraint : public testing::TestWithParam<ConstraintCase>
{};

// The order of the forms matters where a text fits two of them: 8.1 is settled as a wildcard
// before the exact form could refuse 8.1.5 under strict. 8.1.0 does not fit the wildcard and goes
// on to the exact comparison, where strict refuses 8.1.3.
TEST_P(VersionConstraint, DecidesByTheFirstFormThatAccepts)
{
    const ConstraintCase &c = GetParam();
    const VersionNumber::Constraint constraint(QString::fromLatin1(c.constraint));
    EXPECT_EQ(constraint.isSatisfiedBy(candidate(c.candidate), c.strict), c.satisfied);
}

INSTANTIATE_TEST_SUITE_P(
    Table, VersionConstraint,
    testing::Values(
        // "*" takes everything; texts of no form, or of two parts, take nothing.
        ConstraintCase{"*", "5.6", false, true}, ConstraintCase{"*", "8.4.1", true, true},
        ConstraintCase{"", "8.0", false, false}, ConstraintCase{"^7.4|^8.0", "8.0", false, false},
        ConstraintCase{">=7.4 <8.0", "7.4", false, false}, ConstraintCase{"dev-main", "8.0", false, false},
        // 8.1 is a wildcard patch (tried before the exact version): any patch, strict or not.
        ConstraintCase{"8.1", "8.1.5", true, true}, ConstraintCase{"8.1", "8.1.5", false, true},
        ConstraintCase{"8.1", "8.1", true, true}, ConstraintCase{"8.1", "8.2.0", false, false},
        ConstraintCase{"8x1", "8.1.4", true, true}, ConstraintCase{"8.1.*", "8.1.9", true, true},
        ConstraintCase{"8.1.*", "8.2", false, false}, ConstraintCase{"8.*", "8.9", true, true},
        ConstraintCase{"8.*", "9.0", false, false},
        // 8.1.0 is an exact version: strict compares patches (missing as 0), not strict ignores them.
        ConstraintCase{"8.1.0", "8.1.0", true, true}, ConstraintCase{"8.1.0", "8.1", true, true},
        ConstraintCase{"8.1.0", "8.1.3", true, false}, ConstraintCase{"8.1.0", "8.1.3", false, true},
        ConstraintCase{"8.1.0", "8.2.0", false, false},
        // Caret.
        ConstraintCase{"^8.1", "8.1", false, true}, ConstraintCase{"^8.1", "8.1.5", false, true},
        ConstraintCase{"^8.1", "8.4", false, true}, ConstraintCase{"^8.1", "8.0", false, false},
        ConstraintCase{"^8.1", "9.0", false, false}, ConstraintCase{"^8.1.3", "8.1.3", true, true},
        ConstraintCase{"^8.1.3", "8.1.10", true, true}, ConstraintCase{"^8.1.3", "8.2", true, true},
        ConstraintCase{"^8.1.3", "8.1.2", false, false}, ConstraintCase{"^8.1.3", "8.1", false, true},
        ConstraintCase{"^8.1.3", "8.1", true, false},
        // Tilde.
        ConstraintCase{"~8.1", "8.1", false, true}, ConstraintCase{"~8.1", "8.9", false, true},
        ConstraintCase{"~8.1", "8.10", false, true}, ConstraintCase{"~8.1", "9.0", false, false},
        ConstraintCase{"~8.1", "8.0", false, false}, ConstraintCase{"~8.1.2", "8.1.2", true, true},
        ConstraintCase{"~8.1.2", "8.1.7", false, true}, ConstraintCase{"~8.1.2", "8.1.1", false, false},
        ConstraintCase{"~8.1.2", "8.2.0", false, false}, ConstraintCase{"~8.1.2", "8.1", false, true},
        ConstraintCase{"~8.1.2", "8.1", true, false},
        // Greater: not strict, a missing patch counts as 999 on either side.
        ConstraintCase{">8.1", "8.1.30", false, false}, ConstraintCase{">8.1", "8.1", false, false},
        ConstraintCase{">8.1", "8.2", false, true}, ConstraintCase{">8.1", "8.1.1", true, true},
        ConstraintCase{">8.1", "8.1", true, false}, ConstraintCase{">8.1", "8.1.0", true, false},
        ConstraintCase{">8.0.1", "8.0.2", true, true}, ConstraintCase{">8.0.1", "8.0.1", false, false},
        ConstraintCase{">=8.0", "8.0.0", true, true}, ConstraintCase{">=8.0", "9.0", false, true},
        ConstraintCase{">=8.0", "7.4", false, false}, ConstraintCase{">=8.1", "8.1", false, true},
        ConstraintCase{">=8.1", "8.1.0", false, true}, ConstraintCase{">=8.1", "8.1.30", false, true},
        // Smaller: strict counts a missing patch as 0, so <8.1 takes no 8.1.x.
        ConstraintCase{"<8.1", "8.1.0", false, true}, ConstraintCase{"<8.1", "8.1", false, false},
        ConstraintCase{"<8.1", "8.0.99", false, true}, ConstraintCase{"<8.1", "8.1.0", true, false},
        ConstraintCase{"<8.1", "8.1", true, false}, ConstraintCase{"<8.1", "8.0", true, true},
        ConstraintCase{"<8.0", "7.4", false, true}, ConstraintCase{"<8.0", "8.0", false, false},
        ConstraintCase{"<=8.1", "8.1.30", false, true}, ConstraintCase{"<=8.1", "8.0", false, true},
        ConstraintCase{"<=8.1", "8.2", false, false}, ConstraintCase{"<=8.2", "8.2.0", true, true},
        ConstraintCase{"<=8.2", "8.2.1", true, false}));

TEST(VersionNumber, OneConstraintAnswersForManyCandidates)
{
    // One object serves all candidates, so checking one must not affect the next. 7.4.33 falls
    // below the range and 9.0.0 has another major.
    const VersionNumber::Constraint constraint(QStringLiteral("^8.1"));
    QStringList satisfied;
    for (const char *text : {"7.4.33", "8.1.2", "8.3.4", "9.0.0"}) {
        if (constraint.isSatisfiedBy(candidate(text), false))
            satisfied << QLatin1String(text);
    }
    EXPECT_EQ(satisfied, QStringList({QStringLiteral("8.1.2"), QStringLiteral("8.3.4")}));
}

// Comparing dotted version texts.

TEST(VersionCompare, ComparesComponentsAsNumbersWithZeroPadding)
{
    // Text order would get several rows wrong: 10.0 sorts before 9.9 as text, and 8.10 before 8.9.
    // The last row has majors beyond 64 bits that differ by one, so converting components to
    // 64-bit integers would not do.
    const struct
    {
        const char *a;
        const char *b;
        std::strong_ordering expected;
    } cases[] = {
        {"8.1", "8.1.0", std::strong_ordering::equal},
        {"8.1.0", "8.1", std::strong_ordering::equal},
        {"7", "7.0.0", std::strong_ordering::equal},
        {"8.3", "8.3", std::strong_ordering::equal},
        {"8.2", "8.1.9", std::strong_ordering::greater},
        {"10.0", "9.9", std::strong_ordering::greater},
        {"8.10", "8.9", std::strong_ordering::greater},
        {"5.4.1", "5.4.10", std::strong_ordering::less},
        {"8.1", "8.1.1", std::strong_ordering::less},
        {"2.16.2", "2.9.99", std::strong_ordering::greater},
        {"99999999999999999999.1", "99999999999999999998.9", std::strong_ordering::greater},
    };
    for (const auto &c : cases)
        EXPECT_TRUE(versionCompare(QLatin1String(c.a), QLatin1String(c.b)) == c.expected) << c.a << " vs " << c.b;
}

TEST(VersionCompare, OrdersVersionListsNewestFirst)
{
    QStringList versions = {QStringLiteral("7.4"), QStringLiteral("8.10"), QStringLiteral("5.6"), QStringLiteral("8.9"),
                            QStringLiteral("8.0")};
    // std::sort needs false for equal elements; testing for greater alone gives that and puts the
    // newest first.
    std::sort(versions.begin(), versions.end(),
              [](const QString &a, const QString &b) { return versionCompare(a, b) == std::strong_ordering::greater; });
    EXPECT_EQ(versions,
              QStringList({QStringLiteral("8.10"), QStringLiteral("8.9"), QStringLiteral("8.0"), QStringLiteral("7.4"),
                           QStringLiteral("5.6")}));
}

// A stricter gate than parse: 8.3.1 is a readable version but fails here, as does anything before
// the major or after the minor, a line end included.
TEST(VersionNumberText, OnlyMajorMinorDigitsPass)
{
    for (const char *good : {"8.3", "10.12", "5.6"})
        EXPECT_TRUE(VersionNumber::isMajorMinorText(QString::fromLatin1(good))) << good;
    // fromUtf8 matters for the last text: its full-width digits would turn into other characters
    // under fromLatin1, and the row would no longer test digits outside ASCII.
    for (const char *bad : {"8", "8.3.1", "8.3\n", " 8.3", "8.x", "8.3;rm", "", "８.３"})
        EXPECT_FALSE(VersionNumber::isMajorMinorText(QString::fromUtf8(bad))) << bad;
}
