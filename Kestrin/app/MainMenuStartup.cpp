// The start-up of the main menu: the environment checks (Startup), then the steps that bring the
// program from the busy icon to a working menu (StartupSequence).
#include "app/MainMenu.h"

#include "QZAlert/QZAlert.h"
#include "app/Startup.h"
#include "app/StartupSequence.h"
#include "foundation/Async.h"
#include "foundation/StringExtension.h"

#include <memory>

void MainMenu::startup()
{
    onGuiThreadWhileAlive([](MainMenu &menu) { menu.showBusyIcon(); });
    // Each attempt checks afresh, with the texts and paths of this moment.
    auto attempt = std::make_shared<Startup>(exitProcess);
    // A failed check's Quit ends the event loop, and the program then takes the controller down
    // while this worker still runs: from there on only the GUI thread may look at it.
    Async::detach([context = QPointer<QObject>(this), this, attempt] {
        if (attempt->checkEnvironment()) {
            StartupSequence::run();
            Async::post(context, [this] { emit startupFinished(); });
            return;
        }
        // Quit ends the program; the cannot-start alert would only run after its loop had ended.
        if (attempt->quitChosen())
            return;
        Async::post(context, [this] { presentCannotStartAlert(); });
    });
}

void MainMenu::presentCannotStartAlert()
{
    QZAlert alert;
    alert
        .withInformation(localized(QStringLiteral("alert.cannot_start.title")),
                         localized(QStringLiteral("alert.cannot_start.subtitle")),
                         localized(QStringLiteral("alert.cannot_start.description")))
        .withPrimary(localized(QStringLiteral("alert.cannot_start.retry")),
                     [](QZAlertVC &vc) { vc.close(QZAlertVC::FirstButton); })
        .withSecondary(localized(QStringLiteral("alert.cannot_start.close")), [this](QZAlertVC &vc) {
            vc.close(QZAlertVC::SecondButton);
            exitProcess(1);
        });
    // The new attempt starts once the modal run has ended.
    if (alert.runModal() == QZAlertVC::FirstButton)
        onGuiThreadWhileAlive([](MainMenu &menu) { menu.startup(); });
}
