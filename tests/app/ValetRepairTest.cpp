/*
 * Runs the repair on a made-up machine and reads back its shell lines: a forced link of php must
 * be among them, and three service restarts must come last.
 */
#include "support/ServicesMachine.h"

#include "app/ValetRepair.h"

#include <gtest/gtest.h>

namespace {

TEST(ValetRepairTest, TheValetRepairLinksThePlainFormulaThenRestartsDnsmasqPhpAndNginx)
{
    ServicesMachine machine;
    ValetRepair::fixMyValet();
    MadeUpMachine::finishBackgroundWork();

    const auto lines = machine.shell->lines();
    // Stops here on a shorter list, since the last check takes three lines from the end.
    ASSERT_GE(lines.size(), 3);
    EXPECT_TRUE(lines.contains(QStringLiteral("/opt/homebrew/bin/brew link php --overwrite --force")));
    EXPECT_EQ(lines.mid(lines.size() - 3),
              (QStringList{sudoBrew + "restart dnsmasq", sudoBrew + "restart php", sudoBrew + "restart nginx"}));
}

} // namespace
