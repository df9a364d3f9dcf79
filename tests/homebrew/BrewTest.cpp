/*
 * Checks which version is read from the output of brew --version and what is logged about it. Each
 * case scripts one output on a made-up machine, plants a wrong version in the shared Brew object,
 * lets it determine the version, and compares the stored value and the log. The shared object is
 * reset around every case so that no version carries over.
 */
#include "homebrew/Brew.h"

#include "foundation/LogCapture.h"
#include "php/PhpMachine.h"

#include <gtest/gtest.h>

namespace {

struct VersionCase
{
    const char *output;
    std::optional<VersionNumber> version;
    // False for unreadable output as well: without a version there is no warning about its age.
    bool olderThanFour;
};

// The quotes keep the case with empty output visible in a failure message.
void PrintTo(const VersionCase &c, std::ostream *out)
{
    *out << '"' << c.output << '"';
}

class BrewVersionTest : public testing::TestWithParam<VersionCase>
{
protected:
    void SetUp() override { Brew::resetShared(); }
    void TearDown() override { Brew::resetShared(); }
};

TEST_P(BrewVersionTest, KeepsTheFirstVersionHomebrewNames)
{
    const auto &c = GetParam();
    auto document = MadeUpMachine::document(QStringLiteral("brew-php-81-82-83"));
    MachineEdit::printLine(document, QStringLiteral("/opt/homebrew/bin/brew --version"), QString::fromLatin1(c.output));
    MadeUpMachine machine(document);
    // A stale version from an earlier attempt does not survive an unreadable answer.
    Brew::shared().setVersion(VersionNumber(9, 9, 9));

    // Capturing starts after the machine is built, so log lines from its set-up stay out.
    LogCapture log;
    Brew::shared().determineVersion();
    const auto lines = log.lines();

    EXPECT_EQ(Brew::shared().version(), c.version);
    const QString outdated =
        QStringLiteral("[W] Managing PHP versions is only officially supported with Homebrew 4 or newer!");
    // Comparing with the flag fails on a missing warning and on a needless one.
    EXPECT_EQ(lines.contains(outdated), c.olderThanFour);
    if (c.version)
        EXPECT_TRUE(lines.contains(QStringLiteral("The user has Homebrew ") + c.version->text()
                                   + QStringLiteral(" installed.")));
    else
        EXPECT_TRUE(lines.contains(QStringLiteral("[W] The Homebrew version could not be determined.")));
}

// Text after the version is ignored, so 4.2.1-52-gabc gives 4.2.1. 4.0.0 is the boundary without a
// warning, and 10.1.0 would fail if versions were compared as text. The twenty-digit number does
// not fit a 64-bit integer and counts as unreadable.
INSTANTIATE_TEST_SUITE_P(Outputs, BrewVersionTest,
                         testing::Values(VersionCase{"Homebrew 4.2.1\nHomebrew/homebrew-core (git revision 1a2b)\n",
                                                     VersionNumber(4, 2, 1), false},
                                         VersionCase{"Homebrew 4.2.1-52-gabc\n", VersionNumber(4, 2, 1), false},
                                         VersionCase{"Homebrew 3.6.21\n", VersionNumber(3, 6, 21), true},
                                         VersionCase{"Homebrew 4.0.0\n", VersionNumber(4, 0, 0), false},
                                         VersionCase{"Homebrew 10.1.0\n", VersionNumber(10, 1, 0), false},
                                         VersionCase{"Homebrew 4.2\n", VersionNumber(4, 2), false},
                                         VersionCase{"", std::nullopt, false},
                                         VersionCase{"Homebrew, no version here\n", std::nullopt, false},
                                         VersionCase{"Homebrew 99999999999999999999.1\n", std::nullopt, false}));

} // namespace
