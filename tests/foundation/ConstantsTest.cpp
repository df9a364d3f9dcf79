/*
 * Pins the values that Constants hands out: PHP versions, the versions per Valet major and web
 * addresses, along with two choices made at run time, the cask file by bundle identifier and the
 * experimental versions by date. Expected version sets are built from plain text by versions().
 * The last test replaces the current time through the global Clock and must reset it, because
 * tests in one process share it.
 */
#include "foundation/Constants.h"

#include "foundation/Clock.h"

#include <gtest/gtest.h>

namespace {

// Returns a set, so the comparisons below depend neither on the order in which versions are listed
// nor on repeats.
QSet<QString> versions(std::initializer_list<const char *> texts)
{
    QSet<QString> result;
    for (const char *text : texts)
        result.insert(QString::fromLatin1(text));
    return result;
}

} // namespace

TEST(Constants, DetectsTheElevenPhpVersions)
{
    EXPECT_EQ(Constants::detectablePhpVersions(),
              versions({"5.6", "7.0", "7.1", "7.2", "7.3", "7.4", "8.0", "8.1", "8.2", "8.3", "8.4"}));
}

TEST(Constants, ValetSupportHasOneRowPerKnownMajor)
{
    const auto &support = Constants::valetPhpVersionSupport();
    // Lists compare in order, so the keys have to come out ascending, not just be the right three.
    EXPECT_EQ(support.keys(), QList<qint64>({2, 3, 4}));
    EXPECT_EQ(support.value(2), versions({"5.6", "7.0", "7.1", "7.2", "7.3", "7.4", "8.0", "8.1", "8.2"}));
    EXPECT_EQ(support.value(3), versions({"7.0", "7.1", "7.2", "7.3", "7.4", "8.0", "8.1", "8.2", "8.3", "8.4"}));
    EXPECT_EQ(support.value(4), versions({"7.1", "7.2", "7.3", "7.4", "8.0", "8.1", "8.2", "8.3", "8.4"}));
    // Unknown Valet releases support nothing.
    EXPECT_TRUE(support.value(1).isEmpty());
    // value() gives a default-constructed, empty set for an absent key, so callers need no check
    // of their own for a major without a row.
    EXPECT_TRUE(support.value(5).isEmpty());
    // Every supported version is one that is looked for at all.
    for (const auto &row : support)
        EXPECT_TRUE(Constants::detectablePhpVersions().contains(row));
}

TEST(Constants, WebAddressesKeepTheirPaths)
{
    const struct
    {
        const QUrl &url;
        const char *expected;
    } cases[] = {
        {Constants::sponsorPageUrl(), "https://kestrin.maelstrand.com/sponsor"},
        {Constants::faqPageUrl(), "https://kestrin.maelstrand.com/faq"},
        {Constants::sponsorNowPageUrl(), "https://kestrin.maelstrand.com/sponsor/now"},
        {Constants::releasesPageUrl(), "https://github.com/maelstrand/kestrin/releases"},
        {Constants::stableCaskFileUrl(),
         "https://raw.githubusercontent.com/maelstrand/homebrew-cask/master/Casks/kestrin.rb"},
        {Constants::developmentCaskFileUrl(),
         "https://raw.githubusercontent.com/maelstrand/homebrew-cask/master/Casks/kestrin-dev.rb"},
        {Constants::earlyAccessCaskFileUrl(),
         "https://kestrin.maelstrand.com/builds/early-access/sponsors/kestrin-eap.rb"},
        {Constants::earlyAccessReleaseNotesUrl(), "https://kestrin.maelstrand.com/early-access/release-notes"},
    };
    for (const auto &c : cases) {
        EXPECT_TRUE(c.url.isValid()) << c.expected;
        // Comparing the whole text catches a path that was lost or replaced while the address was
        // put together, which isValid() alone would let through.
        EXPECT_EQ(c.url.toString(), QLatin1String(c.expected));
    }
}

TEST(Constants, CaskFileIsChosenByBundleIdentifier)
{
    // The order of the checks matters for an identifier that fits two of them: ".eap.dev" gets the
    // early access file, not the development one. An unknown suffix such as ".ui-tests" falls back
    // to the stable file.
    const struct
    {
        const char *bundleIdentifier;
        const QUrl &expected;
    } cases[] = {
        {"com.maelstrand.kestrin", Constants::stableCaskFileUrl()},
        {"com.maelstrand.kestrin.dev", Constants::developmentCaskFileUrl()},
        {"com.maelstrand.kestrin.eap", Constants::earlyAccessCaskFileUrl()},
        {"com.maelstrand.kestrin.eap.dev", Constants::earlyAccessCaskFileUrl()},
        {"com.maelstrand.kestrin.ui-tests", Constants::stableCaskFileUrl()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Constants::caskFileUrl(QLatin1String(c.bundleIdentifier)), c.expected) << c.bundleIdentifier;

    // Without an argument the identifier of the running build is used, so this holds whichever
    // variant the tests are built as.
    EXPECT_EQ(Constants::caskFileUrl(), Constants::caskFileUrl(QString::fromLatin1(KestrinBuild::bundleIdentifier)));
}

TEST(Constants, PhpVersionsAreExperimentalUntilTheirReleaseDay)
{
    // The cases step around this day in local time: 30 November 23:59:59 still gives {"8.4"}, one
    // second later, at 1 December 00:00, the set is empty.
    const QDate release(2024, 12, 1);
    const struct
    {
        QDateTime now;
        QSet<QString> expected;
    } cases[] = {
        {QDateTime(release.addDays(-30), QTime(12, 0)), versions({"8.4"})},
        {QDateTime(release.addDays(-1), QTime(23, 59, 59)), versions({"8.4"})},
        // Released at local midnight: from that moment on it counts as released.
        {QDateTime(release, QTime(0, 0)), {}},
        {QDateTime(release.addYears(1), QTime(9, 0)), {}},
    };
    for (const auto &c : cases) {
        Clock::set(c.now);
        EXPECT_EQ(Constants::experimentalPhpVersions(), c.expected) << c.now.toString(Qt::ISODate).toStdString();
    }
    // A failed EXPECT_EQ does not end the test, so this line is reached either way and the last
    // fixed time does not leak into later tests.
    Clock::reset();
}
