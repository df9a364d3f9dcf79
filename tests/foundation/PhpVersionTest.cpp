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
    for (const char *bad : {"8", "8.3.1", "8.3\n", "8.2' ; touch /tmp/x ; '", "8.2 --dry-run", "../8.2", "8.2/../x", "", "\uFF18.\uFF13"})
        EXPECT_FALSE(PhpVersion::from(QString::fromUtf8(bad))) << bad;
}
