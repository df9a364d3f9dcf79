#include "support/MadeUpMachine.h"
#include "support/RecordingShell.h"

#include "app/Actions.h"

#include <gtest/gtest.h>

TEST(ActionsTest, RestartingNginxRestartsItsServiceWithAdministratorRights)
{
    MadeUpMachine machine(QStringLiteral("valet4-sites"));
    const auto shell = std::make_shared<RecordingShell>();
    ActiveShell::set(shell);

    Actions::restartNginx();

    EXPECT_EQ(shell->lines(), QStringList{QStringLiteral("sudo /opt/homebrew/bin/brew services restart nginx")});
}
