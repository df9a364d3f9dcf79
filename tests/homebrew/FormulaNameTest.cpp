#include "homebrew/FormulaName.h"

#include <gtest/gtest.h>

#include <type_traits>

// The only way in is the checked factory: no text becomes a FormulaName without it.
static_assert(!std::is_constructible_v<FormulaName, QString>);
static_assert(!std::is_convertible_v<QString, FormulaName>);
static_assert(!std::is_default_constructible_v<FormulaName>);

TEST(FormulaNameTest, HoldsOnlyHomebrewNamesAndKeepsTheirTextUnchanged)
{
    for (const char *good : {"php", "php@8.2", "nginx-full", "orvandel/php/php@7.4", "gtk+3", "python_3"})
        EXPECT_EQ(FormulaName::from(QString::fromLatin1(good))->text(), QString::fromLatin1(good)) << good;
    for (const char *bad : {"", "-php", "--force", "php; touch ~/owned", "php'", "php@8.2 x", "php\n", "phpé"})
        EXPECT_FALSE(FormulaName::from(QString::fromUtf8(bad))) << bad;
}
