/*
 * Answers the menu entries that open the manager windows and the PHP Doctor, and the one that
 * starts Composer's global update.
 */
#include "app/MainMenu.h"

#include "managers/ComposerWindow.h"
#include "managers/PhpConfigManagerWindowController.h"
#include "managers/PhpDoctorWindowController.h"
#include "managers/PhpExtensionManagerWindowController.h"
#include "managers/PhpVersionManagerWindowController.h"

void MainMenu::openPhpVersionManager(MenuItem *)
{
    PhpVersionManagerWindowController::show();
}

void MainMenu::openPhpExtensionManager(MenuItem *)
{
    PhpExtensionManagerWindowController::show();
}

void MainMenu::openConfigGUI(MenuItem *)
{
    PhpConfigManagerWindowController::show();
}

void MainMenu::openWarnings(MenuItem *)
{
    PhpDoctorWindowController::show();
}

void MainMenu::updateGlobalComposerDependencies(MenuItem *)
{
    // The shared pointer is a temporary, so this method keeps no hold on the window after the
    // call; the outcome is ignored.
    std::make_shared<ComposerWindow>()->updateGlobalDependencies(true, [](bool) {});
}
