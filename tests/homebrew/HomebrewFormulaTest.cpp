/*
 * Checks that a formula's identity is its name together with its privileges, and that
 * HomebrewFormula::php() picks the formula matching the linked PHP. Each parameterised case builds
 * a made-up machine, may override what its php-config prints, and may read the plain formula's
 * alias before asking. HomebrewFormula::php() takes no arguments, so the order matters: machine
 * first, alias second, question last.
 */
#include "homebrew/HomebrewFormula.h"

#include "php/PhpMachine.h"
#include "support/KnownFormula.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

TEST(HomebrewFormulaTest, NameAndElevationBothDecideEquality)
{
    const HomebrewFormula elevated(knownFormula("nginx"), Privileges::administrator);
    const HomebrewFormula plain(knownFormula("nginx"), Privileges::user);
    EXPECT_EQ(elevated, HomebrewFormula(knownFormula("nginx"), Privileges::administrator));
    EXPECT_NE(elevated, plain);
    EXPECT_NE(elevated, HomebrewFormula(knownFormula("nginx-full"), Privileges::administrator));
    // Equal formulae must hash alike, or the QSet below would keep both administrator copies.
    // Three go in and two stay, since the user one differs in privileges.
    EXPECT_EQ(qHash(elevated), qHash(HomebrewFormula(knownFormula("nginx"), Privileges::administrator)));
    EXPECT_EQ(
        QSet<HomebrewFormula>({elevated, plain, HomebrewFormula(knownFormula("nginx"), Privileges::administrator)})
            .size(),
        2);
    EXPECT_EQ(plain.description(), "nginx");
}

struct PhpFormulaCase
{
    const char *machine;
    const char *linkedVersion; // replaces what the linked php-config prints, when given
    // False skips determinePhpAlias(), and then the answer is plain "php" even when 8.2.26 is
    // linked.
    bool aliasRead;
    const char *formula;
};

// GoogleTest finds this by its name and argument type when it prints a parameter. A null
// linkedVersion needs its own words, because streaming a null char pointer is undefined.
void PrintTo(const PhpFormulaCase &c, std::ostream *out)
{
    *out << c.machine << " linked " << (c.linkedVersion ? c.linkedVersion : "as made")
         << (c.aliasRead ? "" : ", alias unread");
}

class HomebrewFormulaPhpTest : public testing::TestWithParam<PhpFormulaCase>
{};

TEST_P(HomebrewFormulaPhpTest, NamesTheLinkedPhpsFormula)
{
    const auto &c = GetParam();
    auto document = MadeUpMachine::document(QString::fromLatin1(c.machine));
    if (c.linkedVersion)
        document.commandOutput.insert(QStringLiteral("/opt/homebrew/bin/php-config --version"),
                                      QString::fromLatin1(c.linkedVersion));
    PhpMachine machine(document);
    if (c.aliasRead)
        PhpMachine::environments().determinePhpAlias();

    const auto formula = HomebrewFormula::php();
    EXPECT_EQ(formula.name(), QString::fromLatin1(c.formula));
    EXPECT_TRUE(formula.elevated());
}

INSTANTIATE_TEST_SUITE_P(Machines, HomebrewFormulaPhpTest,
                         testing::Values(PhpFormulaCase{"brew-php-81-82-83", "8.2.26\n", true, "php@8.2"},
                                         PhpFormulaCase{"brew-php-81-82-83", nullptr, true, "php"},
                                         PhpFormulaCase{"brew-php-81-82-83", "8.2.26\n", false, "php"},
                                         PhpFormulaCase{"brew-php-alias-84", "8.3.14\n", true, "php@8.3"},
                                         PhpFormulaCase{"brew-php-unlinked", nullptr, true, "php"}));

} // namespace
