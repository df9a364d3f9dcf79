// Shows the status menu of the demo machine with two presets, a loaded revert snapshot and the
// PHP Doctor's warnings, with the presets submenu open beside it, for a look at them; with
// --about, the About box instead; with --unreadable-limits, alone, on a machine whose PHP answers
// limits that are no sizes (the limits widget's warning).
#include "demo/DemoMachine.h"
#include "app/MainMenu.h"
#include "app/StatusMenu.h"
#include "foundation/ActiveFileSystem.h"
#include "foundation/JsonCoding.h"
#include "foundation/Preferences.h"
#include "foundation/StringExtension.h"
#include "foundation/TestableFileSystem.h"
#include "php/PhpEnvironments.h"
#include "php/PresetHelper.h"
#include "php/WarningManager.h"

#include "PreviewTheme.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    usePreviewTheme();
    const bool unreadableLimits = application.arguments().contains(QStringLiteral("--unreadable-limits"));
    auto document = DemoMachine::bundledDocument();
    if (unreadableLimits)
        // Read after the others, it sets what the linked PHP answers for the three limits.
        document.filesystem.insert(QStringLiteral("/opt/homebrew/etc/php/8.3/conf.d/zz-limits.ini"),
                                   std::make_shared<FakeFile>(FakeFileType::text,
                                                              QStringLiteral("memory_limit = lots\n"
                                                                             "post_max_size = lots\n"
                                                                             "upload_max_filesize = lots\n")));
    DemoMachine demo(document);
    auto &files = dynamic_cast<TestableFileSystem &>(ActiveFileSystem::shared());
    files.files.insert(files.homeDirectory + QStringLiteral("/.config/kestrin/config.json"),
                       std::make_shared<FakeFile>(FakeFileType::text, QStringLiteral(R"({"presets": [
        {"name": "Laravel &amp; Vite", "php": "8.2", "extensions": {"xdebug": false}, "configuration": {"memory_limit": "1G"}},
        {"name": "Tests with coverage", "extensions": {"xdebug": true}, "configuration": {"xdebug.mode": "coverage", "memory_limit": "2G"}}
    ]})")));
    Preferences::shared().parseCustomPreferences(QStringLiteral("~/.config/kestrin/config.json"));

    auto &environments = PhpEnvironments::shared();
    environments.determinePhpAlias();
    environments.reloadPhpVersions();
    environments.setCurrentInstall(PhpEnvironments::linkedInstallation());
    PresetHelper::setRollbackPreset(Preset::fromJson(JsonCoding::parse(
        R"({"name": "AutomaticRevertSnapshot", "php": "8.3", "extensions": {}, "configuration": {"memory_limit": "128M"}})")));
    WarningManager::shared().checkEnvironment();

    if (application.arguments().contains(QStringLiteral("--about"))) {
        MainMenu::shared().openAbout();
        QTimer::singleShot(3000, &application, &QApplication::quit);
        return application.exec();
    }

    StatusMenu menu;
    menu.addMenuItems();
    menu.popup(QPoint(20, 10));
    QMenu *presets = nullptr;
    for (auto *action : menu.actions())
        if (action->menu() && action->text() == localized(QStringLiteral("mi_presets_title")))
            presets = action->menu();
    QTimer::singleShot(300, [&] {
        if (presets && !unreadableLimits)
            presets->popup(QPoint(menu.geometry().right() + 10, 10));
    });
    QTimer::singleShot(3000, &application, &QApplication::quit);
    return application.exec();
}
