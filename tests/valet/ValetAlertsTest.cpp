/*
 * Presents Valet's alerts without a window and checks what they would show and what a pressed
 * button does. A fake presenter replaces the shared one, answers with the buttons it was given,
 * and records the texts, visible parts and response. The expected texts come from the same
 * localisation lookup as the alerts.
 */
#include "QZAlert/FakeAlertPresenter.h"
#include "QZAlert/QZAlertVC.h"
#include "foundation/Preferences.h"
#include "foundation/StringExtension.h"
#include "foundation/VersionNumber.h"
#include "valet/ValetAlerts.h"

#include <gtest/gtest.h>

namespace {

class ValetAlertsTest : public testing::Test
{
protected:
    // The warning test switches a preference off, so the shared preferences are renewed on both
    // sides of a test to keep that from reaching another one.
    void SetUp() override { Preferences::resetShared(); }
    void TearDown() override
    {
        QZAlertPresenter::reset();
        Preferences::resetShared();
    }

    // Shows one alert through a presenter that presses `answers`, and returns what it showed.
    static FakeAlertPresenter::Record present(const std::function<void()> &show,
                                              QList<FakeAlertPresenter::Button> answers = {})
    {
        // With no answers given, the alerts here end with the first button, as the tests below
        // expect.
        auto presenter = std::make_shared<FakeAlertPresenter>(answers);
        QZAlertPresenter::set(presenter);
        show();
        EXPECT_EQ(presenter->alerts.size(), 1);
        // If nothing was shown, value(0) gives a default record, so the test goes on to fail its
        // comparisons where indexing would go out of range.
        return presenter->alerts.value(0);
    }
};

TEST_F(ValetAlertsTest, EveryTextHasAnEnglishEntry)
{
    // The check relies on a key without an entry coming back as the key itself.
    for (const char *key :
         {"alert.warnings.tld_issue.title", "alert.warnings.tld_issue.subtitle", "alert.warnings.tld_issue.description",
          "alert.do_not_tell_again", "alert.min_valet_version.title", "alert.min_valet_version.info",
          "alert.php_fpm_broken.title", "alert.php_fpm_broken.info", "alert.php_fpm_broken.description"})
        EXPECT_NE(localized(QString::fromLatin1(key)), QString::fromLatin1(key)) << key;
}

TEST_F(ValetAlertsTest, TheDomainWarningCanBeTurnedOff)
{
    const auto ok = present(presentTldWarningAlert);
    EXPECT_EQ(ok.title, localized("alert.warnings.tld_issue.title"));
    EXPECT_EQ(ok.subtitle, localized("alert.warnings.tld_issue.subtitle"));
    EXPECT_EQ(ok.description, localized("alert.warnings.tld_issue.description"));
    EXPECT_EQ(ok.primaryTitle, "OK");
    EXPECT_TRUE(ok.tertiaryShown);
    EXPECT_EQ(ok.tertiaryTitle, localized("alert.do_not_tell_again"));
    EXPECT_EQ(ok.response, QZAlertVC::FirstButton);
    // Pressing OK must leave the warning on; this is read before the second showing turns it off.
    EXPECT_TRUE(Preferences::isEnabled(PreferenceName::warnAboutNonStandardTLD));

    const auto never = present(presentTldWarningAlert, {FakeAlertPresenter::Button::Tertiary});
    EXPECT_EQ(never.response, QZAlertVC::ThirdButton);
    EXPECT_FALSE(Preferences::isEnabled(PreferenceName::warnAboutNonStandardTLD));
}

TEST_F(ValetAlertsTest, TheMinimumVersionAlertNamesBothVersionsAndHasNoDescription)
{
    const auto shown = present([] { presentMinimumValetVersionAlert(VersionNumber(2, 16)); });
    EXPECT_EQ(shown.title, localized("alert.min_valet_version.title"));
    EXPECT_EQ(shown.subtitle, localized("alert.min_valet_version.info").arg("2.16", "2.16.2"));
    // The comparison above would also hold if the text had lost its place for the second version,
    // since both sides would then lack it. This line catches that.
    EXPECT_TRUE(shown.subtitle.contains("2.16.2"));
    EXPECT_FALSE(shown.descriptionShown);
    EXPECT_FALSE(shown.tertiaryShown);
    EXPECT_EQ(shown.response, QZAlertVC::FirstButton);
}

TEST_F(ValetAlertsTest, TheBrokenPhpFpmAlertHasOneButton)
{
    const auto shown = present(presentBrokenPhpFpmAlert);
    EXPECT_EQ(shown.title, localized("alert.php_fpm_broken.title"));
    EXPECT_EQ(shown.subtitle, localized("alert.php_fpm_broken.info"));
    EXPECT_EQ(shown.description, localized("alert.php_fpm_broken.description"));
    EXPECT_TRUE(shown.descriptionShown);
    EXPECT_FALSE(shown.secondaryShown);
    EXPECT_FALSE(shown.tertiaryShown);
    EXPECT_EQ(shown.response, QZAlertVC::FirstButton);
}

} // namespace
