#include "support/MadeUpMachine.h"
#include "support/RecordingShell.h"

#include "app/Actions.h"
#include "homebrew/BrewDiagnostics.h"
#include "valet/QtPrinters.h"

#include <gtest/gtest.h>

TEST(ActionsTest, RestartingNginxRestartsTheFormulaInUseWithAdministratorRights)
{
    const struct {
        const char *nginxLink; // none: no nginx in the bin folder
        const char *line;
    } cases[] = {
        {nullptr, "sudo /opt/homebrew/bin/brew services restart nginx"},
        {"/opt/homebrew/Cellar/nginx/1.27.3/bin/nginx", "sudo /opt/homebrew/bin/brew services restart nginx"},
        {"/opt/homebrew/Cellar/nginx-full/1.25.3/bin/nginx", "sudo /opt/homebrew/bin/brew services restart nginx-full"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.nginxLink ? c.nginxLink : "no nginx");
        auto document = MadeUpMachine::document(QStringLiteral("valet4-sites"));
        if (c.nginxLink) {
            document.filesystem.insert(QStringLiteral("/opt/homebrew/bin/nginx"),
                                       std::make_shared<FakeFile>(FakeFileType::symlink, QString::fromLatin1(c.nginxLink)));
            document.filesystem.insert(QString::fromLatin1(c.nginxLink), std::make_shared<FakeFile>(FakeFileType::binary));
        }
        MadeUpMachine machine(document);
        BrewDiagnostics::reset();
        const auto shell = std::make_shared<RecordingShell>();
        ActiveShell::set(shell);

        Actions::restartNginx();

        EXPECT_EQ(shell->lines(), QStringList{QString::fromLatin1(c.line)});
    }
    BrewDiagnostics::reset();
}
