/*
 * Checks which paths are revealed in the file manager: the general PHP folder, and for one version
 * its php.ini.
 */
#include "support/RecordingWorkspace.h"
#include "support/ServicesMachine.h"

#include "app/ConfigFolders.h"

#include <gtest/gtest.h>

namespace {

TEST(ConfigFoldersTest, TheConfigurationFoldersAreShownInTheFileManager)
{
    ServicesMachine machine;
    const auto workspace = RecordingWorkspace::install();

    ConfigFolders::openGenericPhpConfigFolder();
    ConfigFolders::openPhpConfigFolder(QStringLiteral("8.2"));

    EXPECT_EQ(workspace->revealed, (QStringList{"/opt/homebrew/etc/php/", "/opt/homebrew/etc/php/8.2/php.ini"}));
    Workspace::reset();
}

} // namespace
