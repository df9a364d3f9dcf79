/*
 * Checks that a PhpVersion comes only out of a factory that yields an empty result for unfit text,
 * and that its ordering, equality and hash agree. The second test calls value() on the factory's
 * result unchecked, so its texts must be of the shape the first test accepts.
 */
#include "foundation/PhpVersion.h"

#include <gtest/gtest.h>

#include <type_traits>

// The only way in is the checked factory: no text becomes a PhpVersion without it.
static_assert(!std::is_constructible_v<PhpVersion, QString>);
static_assert(!std::is_convertible_v<QString, PhpVersion>);
static_assert(!std::is_default_constructible_v<PhpVersion>);

TEST(PhpVersionTest, HoldsOnlyMajorMinorDigitsAndKeepsTheirTextUnchanged)
{
    for (const char *good : {"8.3", "5.6", "8.10", "10.0"})
        EXPECT_EQ(PhpVersion::from(QString::fromLatin1(good))->text(), QString::fromLatin1(good)) << good;
    // The trailing line break catches a pattern whose end anchor would let one through. The last
    // entry is made of full-width digits, hence fromUtf8 here.
    for (const char *bad :
         {"8", "8.3.1", "8.3\n", "8.2' ; touch /tmp/x ; '", "8.2 --dry-run", "../8.2", "8.2/../x", "", "\uFF18.\uFF13"})
        EXPECT_FALSE(PhpVersion::from(QString::fromUtf8(bad))) << bad;
}

TEST(PhpVersionTest, OrdersByNumberAndTellsApartTextsOfTheSameNumber)
{
    struct Case
    {
        const char *a;
        const char *b;
        std::strong_ordering order;
    };
    const Case cases[] = {
        {"8.10", "8.9", std::strong_ordering::greater},
        {"7.4", "8.0", std::strong_ordering::less},
        {"10.0", "9.9", std::strong_ordering::greater},
        {"8.3", "8.3", std::strong_ordering::equal},
        // The same number in two texts: two versions, so that a set keeps both and sorting is stable.
        {"8.01", "8.1", std::strong_ordering::less},
    };
    for (const auto &c : cases) {
        const auto a = PhpVersion::from(QString::fromLatin1(c.a)).value();
        const auto b = PhpVersion::from(QString::fromLatin1(c.b)).value();
        EXPECT_TRUE((a <=> b) == c.order) << c.a << " " << c.b;
        // Comparing 0 with the expected order turns it round: greater for 8.10 against 8.9 becomes
        // less for 8.9 against 8.10.
        EXPECT_TRUE((b <=> a) == (0 <=> c.order)) << c.b << " " << c.a;
        EXPECT_EQ(a == b, c.order == std::strong_ordering::equal) << c.a << " " << c.b;
        EXPECT_EQ(qHash(a) == qHash(b), c.order == std::strong_ordering::equal) << c.a << " " << c.b;
    }
}
