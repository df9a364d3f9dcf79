/*
 * Runs the Fix My Valet repair from the menu on a made-up Valet 4 machine: confirm, link the plain
 * php formula, restart the services, then report in a done alert that may offer the way back. Each
 * test builds the machine with on(), queues the answers in the order the alerts appear, starts the
 * action and calls settle() before reading shell lines, alerts and notifications. The repair
 * itself posts no switch notification and adds nothing to the switch count; only switching back
 * does.
 */
#include "SwitchFixture.h"

#include "QZAlert/QZAlertVC.h"
#include "foundation/Constants.h"
#include "foundation/LogCapture.h"
#include "foundation/StringExtension.h"

namespace {

using namespace SwitchLines;
using Button = FakeAlertPresenter::Button;

// The order counts, because the tests compare this list with the last three commands that ran.
const QStringList restarts{sudoBrew + QStringLiteral("services restart dnsmasq"),
                           sudoBrew + QStringLiteral("services restart php"),
                           sudoBrew + QStringLiteral("services restart nginx")};

// Valet 4 with 8.1, 8.2 and 8.3, the plain `php` formula being 8.3, and `linked` linked.
TestableConfiguration machineLinking(const QString &linked)
{
    // The linked version is the one the unversioned php-config reports, so its answer is replaced
    // by that of the wanted version's own php-config.
    auto document = MadeUpMachine::document(QStringLiteral("valet4-php-81-82-83"));
    document.commandOutput.insert(QStringLiteral("/opt/homebrew/bin/php-config --version"),
                                  document.commandOutput.value(QStringLiteral("/opt/homebrew/opt/php@") + linked
                                                               + QStringLiteral("/bin/php-config --version")));
    return document;
}

class FixMyValetTest : public SwitchFixture
{};

TEST_F(FixMyValetTest, TheRepairLinksThePlainFormulaRestartsTheServicesAndOffersTheWayBack)
{
    auto &menu = on(machineLinking(QStringLiteral("8.2")));
    // Starting on 8.2 matters: the way back is offered only when the version linked before differs
    // from the plain one.
    ASSERT_EQ(linkedVersion(), QStringLiteral("8.2"));
    // Confirm; on the done alert, the help button first (it keeps the alert open), then stay.
    alerts->answers = {Button::Primary, Button::Tertiary, Button::Secondary};

    menu.fixMyValet();
    settle();

    const auto lines = shell->lines();
    ASSERT_GE(lines.size(), 3);
    EXPECT_TRUE(lines.contains(link(QStringLiteral("php"))));
    // Nothing may follow the restarts, so the linking has to be finished before them.
    EXPECT_EQ(lines.mid(lines.size() - 3), restarts);
    EXPECT_EQ(linkedVersion(), QStringLiteral("8.3"));
    EXPECT_FALSE(environments().isBusy());
    EXPECT_TRUE(notifications.posted().isEmpty()) << "the repair posts no switch notification";
    EXPECT_EQ(switchCount(), 0);

    ASSERT_EQ(alerts->alerts.size(), 2);
    EXPECT_EQ(alerts->alerts[0].subtitle,
              localized(QStringLiteral("alert.fix_my_valet.info")).arg(QStringLiteral("8.3")));
    const auto &done = alerts->alerts[1];
    EXPECT_EQ(done.title, localized(QStringLiteral("alert.fix_my_valet_done.title")));
    EXPECT_EQ(done.primaryTitle,
              localized(QStringLiteral("alert.fix_my_valet_done.switch_back")).arg(QStringLiteral("8.2")));
    EXPECT_EQ(done.secondaryTitle,
              localized(QStringLiteral("alert.fix_my_valet_done.stay")).arg(QStringLiteral("8.3")));
    EXPECT_TRUE(done.tertiaryIsHelpButton);
    EXPECT_EQ(done.response, int(QZAlertVC::SecondButton));
    // The help button opened the FAQ page, and the alert still took the next answer.
    EXPECT_EQ(workspace->opened, QList<QUrl>{Constants::faqPageUrl()});
}

TEST_F(FixMyValetTest, TheDoneAlertSaysWhatDidNotSucceed)
{
    // With false, linking commands do not change the linked version by themselves, so the repair
    // ends with 8.3 still not linked.
    auto &menu = on(machineLinking(QStringLiteral("8.2")), false);
    servicesAnswer({QStringLiteral("dnsmasq")});
    const QString socketLink = "ln -sF /Users/user/.config/valet/valet83.sock /Users/user/.config/valet/valet.sock";
    // Exit status 1 for the socket link is what appears as the detail at the end of the subtitle.
    shell->script(socketLink, 1);
    alerts->answers = {Button::Primary, Button::Secondary};

    menu.fixMyValet();
    settle();

    ASSERT_EQ(alerts->alerts.size(), 2);
    const auto &done = alerts->alerts[1];
    EXPECT_EQ(done.title, localized(QStringLiteral("alert.fix_my_valet_failed.title")));
    // The failures are collected rather than ending the repair at the first: link, services and
    // socket each get a line, in this order.
    EXPECT_EQ(done.subtitle,
              localized(QStringLiteral("alert.fix_my_valet_failed.not_linked")).arg(QStringLiteral("8.3")) + '\n'
                  + localized(QStringLiteral("alert.fix_my_valet_failed.services")).arg(QStringLiteral("dnsmasq"))
                  + '\n'
                  + localized(QStringLiteral("alert.fix_my_valet_failed.socket"))
                        .arg(QStringLiteral("/Users/user/.config/valet/valet.sock"), QStringLiteral("valet83.sock"),
                             QStringLiteral("exit status 1")));
    // A repair that failed must release the busy state too, as the successful one does.
    EXPECT_FALSE(environments().isBusy());
}

TEST_F(FixMyValetTest, SwitchingBackIsAnOrdinaryMenuSwitch)
{
    auto &menu = on(machineLinking(QStringLiteral("8.2")));
    // The first answer confirms the repair; the second takes the switch-back button of the done
    // alert.
    alerts->answers = {Button::Primary, Button::Primary};

    menu.fixMyValet();
    settle();

    EXPECT_EQ(linkedVersion(), QStringLiteral("8.2"));
    EXPECT_GT(shell->lines().lastIndexOf(link(QStringLiteral("php@8.2"))), shell->lines().indexOf(restarts.last()));
    EXPECT_FALSE(environments().isBusy());
    ASSERT_EQ(notifications.posted().size(), 1);
    EXPECT_EQ(notifications.posted().first().first,
              localized(QStringLiteral("notification.version_changed_title")).arg(QStringLiteral("8.2")));
    // Unlike the repair, the way back counts and notifies as a normal switch.
    EXPECT_EQ(switchCount(), 1);
}

TEST_F(FixMyValetTest, WithThePlainVersionLinkedTheDoneAlertHasOneButton)
{
    // The plain formula is already linked, so there is no earlier version to return to and only an
    // OK button remains.
    auto &menu = on(machineLinking(QStringLiteral("8.3")));

    menu.fixMyValet();
    settle();

    ASSERT_EQ(alerts->alerts.size(), 2);
    EXPECT_EQ(alerts->alerts[1].primaryTitle, localized(QStringLiteral("generic.ok")));
    EXPECT_FALSE(alerts->alerts[1].secondaryShown);
    EXPECT_EQ(shell->lines().mid(shell->lines().size() - 3), restarts);
}

TEST_F(FixMyValetTest, NothingRunsWithoutThePlainFormulaOrWithoutConsent)
{
    {
        auto &menu = on(QStringLiteral("valet4-php-81-82-83"));
        // Nothing loaded: the plain formula is not among the versions.
        PhpEnvironments::resetShared();
        environments();
        // Taken after the environments are built anew, so that commands run by that step are not
        // blamed on the repair.
        const auto before = shell->lines();

        menu.fixMyValet();
        settle();
        ASSERT_EQ(alerts->alerts.size(), 1);
        EXPECT_EQ(alerts->alerts.first().title, localized(QStringLiteral("alert.php_formula_missing.title")));
        EXPECT_EQ(shell->lines(), before);
    }
    // The second half counts alerts again, so the one about the missing formula has to go.
    alerts->alerts.clear();
    auto &menu = on(QStringLiteral("valet4-php-81-82-83"));
    alerts->answers = {Button::Secondary};
    LogCapture log;

    menu.fixMyValet();
    settle();
    EXPECT_EQ(alerts->alerts.size(), 1);
    EXPECT_TRUE(log.lines().contains(QStringLiteral("The user has chosen to abort Fix My Valet")));
    EXPECT_TRUE(shell->lines().isEmpty());
}

TEST_F(FixMyValetTest, ConfirmingTheFailedSwitchAlertRepairs)
{
    auto &menu = on(QStringLiteral("valet4-php-81-82-83"), false);
    // Only linking the plain formula works here, so the switch to 8.2 fails while the repair that
    // follows succeeds.
    linkTakesEffect(QStringLiteral("php"));
    // The switch to 8.2 does not take effect: repair, confirm it, acknowledge the done alert.
    alerts->answers = {Button::Primary, Button::Primary, Button::Primary};

    menu.switchToPhpVersion(QStringLiteral("8.2"));
    settle();

    ASSERT_EQ(alerts->alerts.size(), 3);
    EXPECT_EQ(alerts->alerts[0].title,
              localized(QStringLiteral("alert.php_switch_failed.title")).arg(QStringLiteral("8.2")));
    // The linked version was 8.3 all along, so the done alert has no way back and the third
    // Primary just closes it.
    EXPECT_EQ(alerts->alerts[2].title, localized(QStringLiteral("alert.fix_my_valet_done.title")));
    EXPECT_EQ(shell->lines().mid(shell->lines().size() - 3), restarts);
    EXPECT_EQ(linkedVersion(), QStringLiteral("8.3"));
    EXPECT_TRUE(notifications.posted().isEmpty());
    EXPECT_EQ(switchCount(), 0);
}

} // namespace
