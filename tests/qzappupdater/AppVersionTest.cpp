/*
 * Checks how a version is read from text and how two versions compare. The table test feeds whole
 * texts to AppVersion::from, the next passes build texts straight to the constructor, and the
 * ordering test parses both sides through v before comparing them.
 */
#include "QZAppUpdater/AppVersion.h"

#include <gtest/gtest.h>

namespace {

using QZAppUpdater::AppVersion;

struct ParseCase
{
    const char *text;
    const char *version; // nullptr: no version found
    std::optional<qint64> build;
    std::optional<QString> suffix;
};

TEST(QZAppVersionTest, FindsTheVersionBuildAndSuffixInAText)
{
    // A version needs at least two numbers, so 6 alone gives none. The 20-digit build does not fit
    // a qint64 and is dropped, while the version before it is kept.
    const ParseCase cases[] = {
        {"6.1.0_1234", "6.1.0", 1234, std::nullopt},
        {"6.1.0-beta_12", "6.1.0", 12, QStringLiteral("beta")},
        {"6.1,7", "6.1", 7, std::nullopt},
        {"V6.1.0", "6.1.0", std::nullopt, std::nullopt},
        {"6.1-RC1", "6.1", std::nullopt, std::nullopt},
        {"6.1_12345678901234567890", "6.1", std::nullopt, std::nullopt},
        {"6", nullptr, std::nullopt, std::nullopt},
        {"no digits", nullptr, std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const auto version = AppVersion::from(QString::fromLatin1(c.text));
        ASSERT_EQ(version.has_value(), c.version != nullptr);
        if (!version)
            continue;
        EXPECT_EQ(version->version, QString::fromLatin1(c.version));
        EXPECT_EQ(version->build, c.build);
        EXPECT_EQ(version->suffix, c.suffix);
    }
}

TEST(QZAppVersionTest, BuildTextsAreReadAsSignedDecimalNumbers)
{
    EXPECT_EQ(AppVersion(QStringLiteral("1.0"), QStringLiteral("+12"), std::nullopt).build, 12);
    EXPECT_EQ(AppVersion(QStringLiteral("1.0"), QStringLiteral("-3"), std::nullopt).build, -3);
    EXPECT_EQ(AppVersion(QStringLiteral("1.0"), QStringLiteral(""), std::nullopt).build, std::nullopt);
    EXPECT_EQ(AppVersion(QStringLiteral("1.0"), QStringLiteral("0x1f"), std::nullopt).build, std::nullopt);
}

// Callers must pass a text that holds a version, since the result is dereferenced.
AppVersion v(const char *text)
{
    return *AppVersion::from(QString::fromLatin1(text));
}

TEST(QZAppVersionTest, OrdersByVersionTextThenBuildWithoutPadding)
{
    // left is below right; right is never below left.
    const std::pair<const char *, const char *> below[] = {
        {"1.9_5", "2.0_1"}, {"6.1_1200", "6.1,1300"}, {"6.9", "6.10"}, {"1.0", "1.0.0"}, {"1.2", "1.2_1"},
    };
    // Numbers compare by value, so 6.9 is below 6.10 although the character 9 sorts after 1. With
    // 6.1 equal on both sides, 1200 against 1300 decides, whichever separator precedes the build.
    for (const auto &[left, right] : below) {
        SCOPED_TRACE(std::string(left) + " < " + right);
        EXPECT_TRUE(v(left) < v(right));
        EXPECT_FALSE(v(right) < v(left));
        EXPECT_FALSE(v(left) == v(right));
    }
    // An absent build sorts as 0 and yet differs from build 0.
    EXPECT_FALSE(v("1.2") < v("1.2_0"));
    EXPECT_FALSE(v("1.2_0") < v("1.2"));
    EXPECT_FALSE(v("1.2") == v("1.2_0"));
    // The suffix takes no part in equality.
    EXPECT_TRUE(v("1.2-beta_3") == v("1.2_3"));
}

} // namespace
