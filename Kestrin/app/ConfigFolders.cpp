/*
 * Builds paths below Paths::etcPath() and has the desktop reveal them: the shared php folder or
 * one version's php.ini.
 */
#include "app/ConfigFolders.h"

#include "foundation/Paths.h"
#include "platform/Workspace.h"

void ConfigFolders::openGenericPhpConfigFolder()
{
    Workspace::shared().reveal(Paths::etcPath() + QStringLiteral("/php/"));
}

void ConfigFolders::openPhpConfigFolder(const QString &version)
{
    Workspace::shared().reveal(Paths::etcPath() + QStringLiteral("/php/") + version + QStringLiteral("/php.ini"));
}
