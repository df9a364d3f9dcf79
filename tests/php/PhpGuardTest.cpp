/*
 * PhpGuard compares the linked PHP version with the one remembered in the preferences, and these
 * tests follow each outcome of that comparison. A test prepares the machine, the remembered
 * version and a fake alert presenter, then calls compareToLastGlobalVersion with a callback that
 * records or rejects a switch back. Alert and callback are queued, so the background work has to
 * finish before the results are read. The presenter is installed through a static call and must be
 * reset when a test ends.
 */
#include "PhpMachine.h"

#include "QZAlert/FakeAlertPresenter.h"
#include "foundation/LogCapture.h"
#include "foundation/Preferences.h"
#include "foundation/StringExtension.h"
#include "php/PhpGuard.h"

#include <gtest/gtest.h>

namespace {

using Button = FakeAlertPresenter::Button;

const QString key = QStringLiteral("last_global_php_version");

QString stored()
{
    return Preferences::shared().value(key).toString();
}

// PHP 8.3 linked; the guard's alerts are answered by a fake presenter.
class PhpGuardTest : public testing::Test
{
protected:
    // Without this, the presenter of one test would still be installed when the next one starts.
    void TearDown() override { QZAlertPresenter::reset(); }

    // The answers are the buttons to press, in order; an empty list suits a test that expects no
    // alert. The caller keeps the returned pointer to look at the alerts afterwards.
    std::shared_ptr<FakeAlertPresenter> answering(QList<Button> answers)
    {
        auto presenter = std::make_shared<FakeAlertPresenter>(std::move(answers));
        QZAlertPresenter::set(presenter);
        return presenter;
    }

    // Compares and lets the queued alert and switch-back run; returns the versions switched back to.
    QStringList compare(const PhpGuard &guard)
    {
        QStringList switchedTo;
        guard.compareToLastGlobalVersion([&](const QString &version) { switchedTo.append(version); });
        // Must run before the return: the callback holds a reference to the local list and may be
        // called only now.
        MadeUpMachine::finishBackgroundWork();
        return switchedTo;
    }

    PhpMachine machine{QStringLiteral("brew-php-81-82-83")};
};

// Relies on nothing being stored under the key yet, which is why the preference is not set here as
// it is in the other tests.
TEST_F(PhpGuardTest, TheFirstRunRemembersTheLinkedVersionWithoutAnAlert)
{
    auto presenter = answering({});
    LogCapture log;
    const PhpGuard guard;
    EXPECT_EQ(guard.currentVersion(), QStringLiteral("8.3"));

    EXPECT_TRUE(compare(guard).isEmpty());
    EXPECT_EQ(stored(), "8.3");
    EXPECT_TRUE(presenter->alerts.isEmpty());
    const auto lines = log.lines();
    EXPECT_TRUE(lines.contains("The currently linked version of PHP is: 8.3."));
    EXPECT_TRUE(lines.contains("[W] PHP Guard is saving the currently linked PHP version (first time only)."));
}

// Both sides of the comparison hold only major and minor, so moving from one 8.3 patch release to
// another leaves "8.3" equal to "8.3".
TEST_F(PhpGuardTest, TheSameVersionAnyPatchIsNoChange)
{
    Preferences::shared().setValue(key, QStringLiteral("8.3"));
    auto presenter = answering({});
    LogCapture log;

    EXPECT_TRUE(compare(PhpGuard()).isEmpty());
    EXPECT_EQ(stored(), "8.3");
    EXPECT_TRUE(presenter->alerts.isEmpty());
    const auto lines = log.lines();
    EXPECT_TRUE(lines.contains("Previously, the globally linked PHP version was: 8.3."));
    EXPECT_TRUE(lines.contains("PHP Guard did not notice any changes in the linked PHP version."));
}

TEST_F(PhpGuardTest, AVersionChangedBehindTheProgramsBackIsAskedAbout)
{
    struct Case
    {
        Button pressed;
        QStringList switchedTo;
        QString storedAfter;
    };
    // With 8.2 remembered and 8.3 linked, switching back hands "8.2" to the callback and leaves
    // the preference alone. Staying calls nothing and stores "8.3", so the same difference is not
    // asked about again.
    for (const auto &c : {Case{Button::Primary, {"8.2"}, "8.2"}, Case{Button::Tertiary, {}, "8.3"}}) {
        SCOPED_TRACE(c.pressed == Button::Primary ? "switch back" : "stay");
        // Set in each round, because a round that ends with "stay" leaves 8.3 behind and the next
        // comparison would then find no change.
        Preferences::shared().setValue(key, QStringLiteral("8.2"));
        auto presenter = answering({c.pressed});
        const PhpGuard guard;

        // The compare() helper is not used here because it finishes the queued work at once, and
        // the next check has to look between queuing and showing.
        QStringList switchedTo;
        guard.compareToLastGlobalVersion([&](const QString &version) { switchedTo.append(version); });
        EXPECT_TRUE(presenter->alerts.isEmpty()) << "queued, not shown at once";
        MadeUpMachine::finishBackgroundWork();
        EXPECT_EQ(switchedTo, c.switchedTo);
        EXPECT_EQ(stored(), c.storedAfter);

        ASSERT_EQ(presenter->alerts.size(), 1);
        const auto &alert = presenter->alerts.first();
        EXPECT_EQ(alert.title, localized("startup.version_mismatch.title"));
        EXPECT_EQ(alert.subtitle, localized("startup.version_mismatch.subtitle").arg("8.3", "8.2"));
        EXPECT_EQ(alert.description, localized("startup.version_mismatch.desc"));
        EXPECT_EQ(alert.primaryTitle, localized("startup.version_mismatch.button_switch_back").arg("8.2"));
        EXPECT_EQ(alert.tertiaryTitle, localized("startup.version_mismatch.button_stay").arg("8.3"));
        EXPECT_FALSE(alert.secondaryShown);
        EXPECT_NE(alert.response, 0) << "closed by the button";
    }
}

// Stands outside the fixture because that one always brings a machine with PHP 8.3 linked.
TEST(PhpGuardWithoutPhpTest, WithoutALinkedPhpNothingIsRememberedOrAsked)
{
    PhpMachine machine(QStringLiteral("brew-php-unlinked"));
    auto presenter = std::make_shared<FakeAlertPresenter>();
    QZAlertPresenter::set(presenter);
    Preferences::shared().setValue(key, QStringLiteral("8.2"));
    LogCapture log;
    const PhpGuard guard;

    EXPECT_FALSE(guard.currentVersion());
    guard.compareToLastGlobalVersion([](const QString &) { ADD_FAILURE() << "no switch back"; });
    MadeUpMachine::finishBackgroundWork();
    // The remembered version survives a time without a linked PHP instead of being overwritten
    // with nothing.
    EXPECT_EQ(stored(), "8.2");
    EXPECT_TRUE(presenter->alerts.isEmpty());
    EXPECT_TRUE(log.lines().contains("[W] PHP Guard is unable to determine the current PHP version!"));
    // No TearDown does this here. The checks above are EXPECTs, which do not leave the test when
    // they fail, so this line is still reached.
    QZAlertPresenter::reset();
}

} // namespace
