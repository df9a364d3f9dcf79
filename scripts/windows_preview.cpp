// Starts Kestrin on its made-up machine and opens one of its windows or its menu, for
// scripts/capture-windows.sh. Usage: windows_preview prefs <tab 0-3> | onboarding | menu | menu-trouble
#include "app/App.h"
#include "app/AppDelegate.h"
#include "demo/DemoMachine.h"
#include "app/MainMenu.h"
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
        Preferences::update(PreferenceName::globalHotkey,
                            QVariant(QStringLiteral(R"({"function":false,"control":true,"command":false,"shift":false,"option":true,"capsLock":false,"carbonFlags":6144,"characters":"k","keyCode":40})")));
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
                     {HomebrewFormula(FormulaName::from(QStringLiteral("mailpit")).value(), Privileges::user), Service::Status::missing}});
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
