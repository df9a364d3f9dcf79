/*
 * Carries out what the menu items ask for: service restarts, Xdebug modes, extensions, presets,
 * updates and opening folders or pages. Slow work such as running commands is handed to a worker,
 * and changes to the menu come back through onGuiThreadWhileAlive or asyncExecution. Most
 * operations ignore their sender; the Xdebug, extension and preset toggles cast it to their own
 * item type to learn what was clicked. Changes to PHP settings end in a restart of PHP-FPM, for
 * extensions only if a preference asks for it.
 */
#include "app/MainMenu.h"

#include "QZAlert/QZAlert.h"
#include "app/AppUpdater.h"
#include "app/ConfigFolders.h"
#include "app/ErrorAlert.h"
#include "app/ExtensionMenuItem.h"
#include "app/LocalNotification.h"
#include "app/PhpInfoPage.h"
#include "app/PresetMenuItem.h"
#include "app/XdebugMenuItem.h"
#include "foundation/Async.h"
#include "foundation/Constants.h"
#include "foundation/Helpers.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/Preferences.h"
#include "foundation/StringExtension.h"
#include "homebrew/BrewServices.h"
#include "homebrew/HomebrewPermissionError.h"
#include "php/PhpConfigurationFile.h"
#include "php/PhpEnvironments.h"
#include "php/Xdebug.h"
#include "platform/Workspace.h"
#include "valet/ServicesManager.h"

namespace {

QString text(const char *key)
{
    return localized(QString::fromLatin1(key));
}

// Shows a file or folder of the user's in the file manager; "~" stands for the home folder.
void revealInFileManager(QString path)
{
    // Every "~" in the path is replaced, not just a leading one, so callers pass paths with a
    // single one at the start. The parameter is taken by value because replace() changes it in
    // place.
    Workspace::shared().reveal(path.replace(QLatin1Char('~'), Paths::homePath()));
}

} // namespace

void MainMenu::linkPhpBinary(MenuItem *)
{
    // The user is not told of a failure; the exit status and the trimmed error output only go to
    // the log.
    Async::detach([] {
        const auto output = brew(QStringLiteral("link php --overwrite --force"), Privileges::user);
        if (!output.succeeded())
            Log::error(QStringLiteral("`brew link php` failed (exit status %1): %2")
                           .arg(output.exitCode)
                           .arg(output.err.trimmed()));
    });
}

void MainMenu::displayUnlinkedInfo(MenuItem *)
{
    onGuiThreadWhileAlive([](MainMenu &) {
        showInformation(text("phpman.unlinked.title"), text("phpman.unlinked.desc"), text("phpman.unlinked.detail"));
    });
}

void MainMenu::fixHomebrewPermissions(MenuItem *)
{
    const bool confirmed = QZAlert()
                               .withInformation(text("alert.fix_homebrew_permissions.title"),
                                                text("alert.fix_homebrew_permissions.subtitle"),
                                                text("alert.fix_homebrew_permissions.desc"))
                               .withPrimary(text("alert.fix_homebrew_permissions.ok"),
                                            [](QZAlertVC &alert) { alert.close(QZAlertVC::FirstButton); })
                               .withSecondary(text("alert.fix_homebrew_permissions.cancel"),
                                              [](QZAlertVC &alert) { alert.close(QZAlertVC::SecondButton); })
                               .didSelectPrimary();
    // Leaves before the busy state is set, so a cancelled prompt has nothing to undo.
    if (!confirmed)
        return;

    // The prompt blocks until it is answered, so the repair runs on a worker; the menu shows
    // itself busy meanwhile and applies the behaviours once the outcome is known.
    PhpEnvironments::shared().setBusy(true);
    // Both outcomes go through this one function, with an empty optional standing for success.
    const auto finish = [](const std::optional<KestrinError> &error) {
        MainMenu::shared().finishHomebrewPermissionFix(error);
    };
    Async::run([] { BrewServices::fixHomebrewPermissions(); }, [finish] { finish(std::nullopt); },
               [finish](const KestrinError &error) { finish(error); });
}

// The repair is already over when this runs. The error is passed through asyncExecution so that
// its usual success and failure handling, with the listed refreshes, can be used for work done
// elsewhere.
void MainMenu::finishHomebrewPermissionFix(const std::optional<KestrinError> &error)
{
    asyncExecution(
        [error] {
            // Throwing the stored error again is what selects the failure handler below; without
            // an error the step does nothing and the success message follows.
            if (error)
                throw *error;
        },
        {AsyncBehaviour::setsBusyUI, AsyncBehaviour::reloadsPhpInstallation, AsyncBehaviour::updatesMenuBarContents,
         AsyncBehaviour::broadcastServicesUpdate},
        [] {
            showInformation(text("alert.fix_homebrew_permissions_done.title"),
                            text("alert.fix_homebrew_permissions_done.subtitle"),
                            text("alert.fix_homebrew_permissions_done.desc"));
        },
        // The texts say what the user can do whatever the error was.
        [](const KestrinError &) {
            ErrorAlert::show(HomebrewPermissionError(HomebrewPermissionError::Kind::administratorScriptFailed));
        });
}

void MainMenu::restartPhpFpm(MenuItem *)
{
    // Detached, so a caller such as editXdebugMode() goes on before PHP-FPM has restarted.
    Async::detach([] { BrewServices::restartPhpFpm(); });
}

void MainMenu::restartNginx(MenuItem *)
{
    Async::detach([] { BrewServices::restartNginx(); });
}

void MainMenu::restartDnsMasq(MenuItem *)
{
    Async::detach([] { BrewServices::restartDnsMasq(); });
}

void MainMenu::restartValetServices(MenuItem *)
{
    Async::detach([] {
        // An empty list means that all went well, which is announced only if the preference allows
        // it. Otherwise its entries are joined for the message, so a and b read "a, b".
        const auto failed = BrewServices::restartValetServices();
        if (failed.isEmpty())
            LocalNotification::send(text("notification.services_restarted"),
                                    text("notification.services_restarted_desc"), PreferenceName::notifyAboutServices);
        else
            // A failure is told whatever the preference: the user believes the services run.
            LocalNotification::send(
                text("notification.services_restart_failed"),
                text("notification.services_restart_failed_desc").arg(failed.join(QStringLiteral(", "))));
    });
}

void MainMenu::stopValetServices(MenuItem *)
{
    Async::detach([] {
        // Follows the rule of the restart above: success depends on the preference, while a
        // failure is sent without one and is therefore always posted.
        const auto failed = BrewServices::stopValetServices();
        if (failed.isEmpty())
            LocalNotification::send(text("notification.services_stopped"), text("notification.services_stopped_desc"),
                                    PreferenceName::notifyAboutServices);
        else
            LocalNotification::send(
                text("notification.services_stop_failed"),
                text("notification.services_stop_failed_desc").arg(failed.join(QStringLiteral(", "))));
    });
}

void MainMenu::disableAllXdebugModes(MenuItem *)
{
    // No mode makes editXdebugMode() write "off", whatever was active before.
    editXdebugMode(std::nullopt);
}

void MainMenu::toggleXdebugMode(MenuItem *sender)
{
    // The cast gives null for a null sender as well as for an item of another kind, and nothing is
    // changed then.
    const auto *item = qobject_cast<XdebugMenuItem *>(sender);
    if (!item)
        return;
    Log::info(QStringLiteral("Switching Xdebug to mode: ") + item->mode);
    editXdebugMode(item->mode);
}

void MainMenu::editXdebugMode(const std::optional<QString> &mode)
{
    const QString key = QStringLiteral("xdebug.mode");
    const auto install = PhpEnvironments::shared().currentInstall();
    // Only a file that already sets the key is edited; the setting is not added where it is
    // missing. Without an installation the file is null too, so install may be dereferenced once
    // the check below has passed.
    const auto file = install ? PhpConfigurationFile::fileThatSets(install->iniFiles(), key) : nullptr;
    if (!file) {
        Log::info(QStringLiteral("xdebug.mode could not be found in any .ini file, aborting."));
        return;
    }

    // Remains the value when no mode was given or when the last active mode is switched off, since
    // the joined list would be empty.
    QString value = QStringLiteral("off");
    if (mode) {
        QStringList modes = Xdebug::activeModes(install->iniFiles());
        // removeOne() tells whether the mode was active, which makes this a toggle. With debug and
        // develop active, choosing develop leaves "debug", and choosing coverage gives
        // "debug,develop,coverage".
        if (!modes.removeOne(*mode))
            modes.append(*mode);
        if (!modes.isEmpty())
            value = modes.join(QLatin1Char(','));
    }

    try {
        file->replace(key, value);
    } catch (const KestrinError &error) {
        Log::error(QStringLiteral("There was an issue replacing `xdebug.mode` in ") + file->filePath());
        PhpConfigurationFile::presentChangeFailure({error.message()});
        // Returns before the menu rebuild and the restart, which are of use only after a
        // successful write.
        return;
    }

    Log::performance(QStringLiteral("Refreshing menu..."));
    onGuiThreadWhileAlive([](MainMenu &menu) { menu.rebuild(); });
    // PHP-FPM reads its .ini files when it starts, so running processes keep the old mode until
    // this restart.
    restartPhpFpm();
}

void MainMenu::toggleExtension(MenuItem *sender)
{
    const auto *item = qobject_cast<ExtensionMenuItem *>(sender);
    // The extension goes along: a rebuild may delete the item before the worker starts.
    Async::detach([extension = item ? item->phpExtension : nullptr] { toggleExtensionThenRestart(extension); });
}

// Toggles first and restarts second, so that the restarted PHP-FPM loads the changed line. A null
// extension skips the toggle and goes on to the preference check.
void MainMenu::toggleExtensionThenRestart(const std::shared_ptr<PhpExtension> &extension)
{
    // A line that was not switched changes nothing that a restart would load.
    if (extension && !extension->toggle()) {
        PhpConfigurationFile::presentChangeFailure({extension->notSwitchedProblem()});
        return;
    }
    // With the preference off the line is still switched, but running PHP-FPM processes do not
    // pick it up until they are restarted some other way.
    if (Preferences::isEnabled(PreferenceName::autoServiceRestartAfterExtensionToggle))
        BrewServices::restartPhpFpm();
}

void MainMenu::showPresetHelp(MenuItem *)
{
    // No answer is awaited here; the buttons act through their handlers, and the third one also
    // opens the FAQ page.
    QZAlert()
        .withInformation(text("preset_help_title"), text("preset_help_info"), text("preset_help_desc"))
        .withPrimary(text("generic.ok"), [](QZAlertVC &alert) { alert.close(QZAlertVC::FirstButton); })
        .withTertiary(QString(),
                      [](QZAlertVC &alert) {
                          Workspace::shared().open(Constants::faqPageUrl());
                          alert.close(1);
                      })
        .show();
}

// Supplies PresetHelper::apply() with the operations it needs: switching the PHP version,
// restarting PHP-FPM and notifying the user. The first step holds a pointer to this menu, which
// must therefore outlive the work that uses the steps.
PresetHelper::Steps MainMenu::presetSteps()
{
    return {
        [this](const QString &version) { switchToPhpVersionAndWait(version); },
        [] { BrewServices::restartPhpFpm(); },
        [](const QString &title, const QString &body) {
            LocalNotification::send(title, body, PreferenceName::notifyAboutPresets);
        },
    };
}

void MainMenu::togglePreset(MenuItem *sender)
{
    const auto *item = qobject_cast<PresetMenuItem *>(sender);
    if (!item || !item->preset)
        return;
    // The preset is copied out of the item before the worker starts, so the work does not depend
    // on the item, which a menu rebuild may delete.
    Async::detach([preset = *item->preset, steps = presetSteps()] { PresetHelper::apply(preset, steps); });
}

void MainMenu::rollbackPreset(MenuItem *)
{
    // This copy only serves the wording of the prompt; without a snapshot there is nothing to
    // revert and no prompt appears.
    const auto snapshot = PresetHelper::rollbackPreset();
    if (!snapshot)
        return;
    QZAlert()
        .withInformation(text("alert.revert_description.title"),
                         text("alert.revert_description.subtitle").arg(snapshot->revertDescription()), QString())
        .withPrimary(text("alert.revert_description.ok"),
                     [this](QZAlertVC &alert) {
                         alert.close(1);
                         Async::detach([this, steps = presetSteps()] {
                             // Read again instead of using the copy from the prompt, because the
                             // snapshot may have changed while the alert was open. If it is gone,
                             // no preset is applied.
                             if (const auto current = PresetHelper::rollbackPreset())
                                 PresetHelper::apply(*current, steps);
                             // The file now holds what undoes the revert: the entry goes only
                             // when no snapshot file remains.
                             PresetHelper::loadRollbackPresetFromFile();
                             // Comes last, so that the menu is built from the rollback state just
                             // loaded from the file.
                             onGuiThreadWhileAlive([](MainMenu &menu) { menu.rebuild(); });
                         });
                     })
        .withSecondary(text("alert.revert_description.cancel"),
                       [](QZAlertVC &alert) { alert.close(QZAlertVC::SecondButton); })
        .show();
}

void MainMenu::openPhpInfo(MenuItem *)
{
    // The outer step only starts the rendering and can end before the page is ready. The page is
    // opened by the success callback of the inner Async::run, which receives its URL.
    asyncExecution(
        [] {
            Async::run([] { return PhpInfoPage::render(); }, [](const QUrl &page) { Workspace::shared().open(page); },
                       // Nothing is opened then: the browser would show a missing or empty page.
                       [](const KestrinError &error) {
                           Log::error(error.message());
                           showInformation(text("alert.phpinfo_failed.title"), text("alert.phpinfo_failed.subtitle"),
                                           error.message());
                       });
        },
        {AsyncBehaviour::updatesMenuBarContents});
}

void MainMenu::openActiveConfigFolder(MenuItem *)
{
    // Without a linked PHP there is no folder to choose, so the command does nothing.
    const auto install = PhpEnvironments::shared().currentInstall();
    if (!install)
        return;
    // A linked PHP whose version could not be read has no folder of its own to show.
    if (install->hasErrorState() || !install->version()) {
        ConfigFolders::openGenericPhpConfigFolder();
        return;
    }
    // The version can be dereferenced here because the check above has already sent a missing one
    // to the general folder.
    ConfigFolders::openPhpConfigFolder(install->version()->shortText());
}

void MainMenu::openKestrinConfigurationFile(MenuItem *)
{
    revealInFileManager(QStringLiteral("~/.config/kestrin"));
}

void MainMenu::openGlobalComposerFolder(MenuItem *)
{
    revealInFileManager(QStringLiteral("~/.composer/composer.json"));
}

void MainMenu::openValetConfigFolder(MenuItem *)
{
    revealInFileManager(QStringLiteral("~/.config/valet"));
}

void MainMenu::reloadKestrinMenuInForeground(MenuItem *)
{
    Log::performance(QStringLiteral("The menu will be reloaded..."));
    onGuiThreadWhileAlive([](MainMenu &menu) {
        // Must precede the status bar update, which would otherwise draw the installation known
        // before the reload.
        menu.refreshActiveInstallation();
        // Busy or not, the icon and the menu show the state of now.
        menu.updatePhpVersionInStatusBar();
        // The services are checked on a worker after the icon has been updated, so a slow check
        // does not hold up the menu. The closing log line is written only when that check has
        // finished.
        auto *manager = &ServicesManager::shared();
        Async::run([manager] { manager->reloadServicesStatus(); },
                   [] { Log::performance(QStringLiteral("The menu has been reloaded!")); });
    });
}

void MainMenu::checkForUpdates(MenuItem *)
{
    // Detached, so the menu does not wait for the update check.
    Async::detach([] { AppUpdater::create()->checkForUpdates(true); });
}
