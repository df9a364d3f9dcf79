// Starts Kestrin on its made-up machine and opens one of its windows or its menu, for
// scripts/capture-windows.sh. Usage: windows_preview prefs <tab 0-3> | onboarding | menu | menu-trouble
// | menu-limits (the limits widget's warning: no limit can be read)
#include "app/App.h"
#include "app/AppDelegate.h"
#include "demo/DemoFileSystem.h"
#include "demo/DemoMachine.h"
#include "app/MainMenu.h"
#include "foundation/ActiveFileSystem.h"
#include "foundation/Paths.h"
#include "foundation/Preferences.h"
#include "valet/ServicesManager.h"
#include "views/OnboardingWindowController.h"
#include "views/PreferencesWindowController.h"

#include "PreviewTheme.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QTabWidget>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    usePreviewTheme();
    const auto arguments = QApplication::arguments();
    const QString what = arguments.value(1, QStringLiteral("prefs"));
    DemoMachine demo;
    // A shortcut to show in the General pane.
    if (arguments.contains(QStringLiteral("--shortcut")))
        Preferences::update(
            PreferenceName::globalHotkey,
            QVariant(QStringLiteral(
                R"({"function":false,"control":true,"command":false,"shift":false,"option":true,"capsLock":false,"carbonFlags":6144,"characters":"k","keyCode":40})")));
    AppDelegate delegate({QStringLiteral("Kestrin"), QStringLiteral("--demo")});
    QTimer::singleShot(0, &delegate, &AppDelegate::applicationDidFinishLaunching);
    QTimer::singleShot(3000, [what, arguments] {
        if (what.startsWith(QLatin1String("prefs")))
            if (auto *tour = App::shared().onboardingWindowController(); tour && tour->window())
                tour->window()->close();
        if (what == QLatin1String("prefs")) {
            PreferencesWindowController::show();
            App::shared().preferencesWindowController()->tabView()->setCurrentIndex(arguments.value(2).toInt());
        } else if (what == QLatin1String("onboarding")) {
            OnboardingWindowController::show();
        } else if (what == QLatin1String("menu-trouble")) {
            QCursor::setPos(700, 10);
            MainMenu::shared().statusItem().openMenu();
            // Once the opening's reload is in: nginx stopped, dnsmasq failing, an extra service
            // missing. The open widget follows.
            QTimer::singleShot(1500, [] {
                ServicesManager::shared().setServices(
                    {{HomebrewFormula::php(), Service::Status::active},
                     {HomebrewFormula::nginx(), Service::Status::inactive},
                     {HomebrewFormula::dnsmasq(), Service::Status::error},
                     {HomebrewFormula(FormulaName::from(QStringLiteral("mailpit")).value(), Privileges::user),
                      Service::Status::missing}});
            });
        } else if (what == QLatin1String("menu-limits")) {
            // Limits that are no sizes: none of the three can be read, after a reload.
            auto &disk = ActiveFileSystem::shared();
            const QString etc = Paths::etcPath() + QStringLiteral("/php/");
            for (const auto &version : DemoFileSystem::entriesOf(etc)) {
                const QString ini = etc + version + QStringLiteral("/php.ini");
                if (disk.fileExists(ini))
                    disk.writeAtomicallyToFile(ini,
                                               QStringLiteral("[PHP]\nmemory_limit = lots\npost_max_size = lots\n"
                                                              "upload_max_filesize = lots\n"));
            }
            MainMenu::shared().reloadKestrinMenuInBackground();
            QTimer::singleShot(2000, [] {
                QCursor::setPos(700, 10);
                MainMenu::shared().statusItem().openMenu();
            });
        } else if (what == QLatin1String("menu")) {
            // The menu as the status item opens it, without a tray: where the pointer is.
            QCursor::setPos(700, 10);
            MainMenu::shared().statusItem().openMenu();
        }
    });
    // Ends by itself once the picture is taken, so the made-up machine's settings are removed.
    QTimer::singleShot(8000, &application, &QApplication::quit);
    return QApplication::exec();
}
