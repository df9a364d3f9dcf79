// Shows one PHP management window on the bundled made-up machine, so that a developer can take
// its picture (see capture-managers.sh). Usage: managers_preview
// versions|install|extensions|extensions-search|limits|doctor|doctor-warnings|composer
#include "app/App.h"
#include "demo/DemoMachine.h"
#include "foundation/Async.h"
#include "foundation/StringExtension.h"
#include "homebrew/Brew.h"
#include "homebrew/ModifyPhpVersionCommand.h"
#include "managers/ComposerWindow.h"
#include "managers/PhpConfigManagerWindowController.h"
#include "managers/PhpDoctorView.h"
#include "managers/PhpDoctorWidget.h"
#include "managers/PhpDoctorWindowController.h"
#include "managers/PhpExtensionManagerWidget.h"
#include "managers/PhpExtensionManagerWindowController.h"
#include "managers/PhpVersionManagerView.h"
#include "managers/PhpVersionManagerWindowController.h"
#include "php/PhpEnvironments.h"

#include "PreviewTheme.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>

namespace {

// An install that stays at one step for a while, for the picture of its progress.
class SlowInstall : public ModifyPhpVersionCommand
{
public:
    using ModifyPhpVersionCommand::ModifyPhpVersionCommand;

protected:
    // Only reports progress and waits. The inherited perform() isn't called, so no formula is
    // installed.
    void perform(const BrewCommandProgressHandler &onProgress) override
    {
        report(onProgress, 0.2, localized(QStringLiteral("phpman.steps.wait")),
               localized(QStringLiteral("phpman.steps.preparing")));
        Async::sleep(1);
        report(onProgress, 0.6, getCommandTitle(), localized(QStringLiteral("phpman.steps.pouring")));
        // Sixty times as long as the first wait, so that the window rests at 0.6 for the picture.
        Async::sleep(60);
    }
};

// Runs after main has read the PHP versions and set the current install. A name that matches no
// branch opens nothing, and the program idles until its quit timer fires.
void open(const QString &what)
{
    if (what == QLatin1String("versions") || what == QLatin1String("install")) {
        // Has to come before the controller is used, as the branch for "install" takes the view
        // from it.
        PhpVersionManagerWindowController::show();
        if (what == QLatin1String("install")) {
            auto *view = App::shared().phpVersionManagerWindowController->view;
            // Alerts are swallowed, so that none covers the window or waits for an answer.
            view->presentAlert = [](const ManagerAlert &) {};
            // Replaces the factory for install commands, so that the view gets a SlowInstall with
            // the same title and formulae. It must be set before the timer below starts the
            // install.
            view->makeModifyCommand = [](const QString &title, const QList<BrewPhpFormula> &installing,
                                         const QList<BrewPhpFormula> &upgrading) {
                return std::make_shared<SlowInstall>(title, installing, upgrading, PhpGuard());
            };
            // Gives the window four seconds to fill its list first. The lambda holds a plain
            // pointer, so the view must still exist when the timer fires.
            QTimer::singleShot(4000, [view] {
                view->install({FormulaName::from(QStringLiteral("orvandel/php/php@8.4")).value(),
                               QStringLiteral("PHP 8.4"), std::nullopt, std::nullopt, false});
            });
        }
    } else if (what == QLatin1String("extensions") || what == QLatin1String("extensions-search")) {
        PhpExtensionManagerWindowController::show();
        // A search that matches nothing.
        if (what == QLatin1String("extensions-search"))
            App::shared().phpExtensionManagerWindowController->widget->searchField()->setText(QStringLiteral("mongo"));
    } else if (what == QLatin1String("limits")) {
        PhpConfigManagerWindowController::show();
    } else if (what == QLatin1String("doctor")) {
        PhpDoctorWindowController::show();
    } else if (what == QLatin1String("doctor-warnings")) {
        // Static, so that the view outlives this function: the widget made from it stays on screen
        // after open() has returned. The warnings are supplied here rather than found by checks,
        // which makes the picture the same each time.
        static PhpDoctorView view(
            [] {
                // The two entries cover different shapes: one has two paragraphs and a link, the
                // other a single paragraph and no link. The argument of the second holds two
                // paths, with a line break and bullet between them.
                return QList<DoctorWarning>{
                    {QStringLiteral("A helper script is not on your PATH"),
                     {QStringLiteral("Kestrin writes `ks83` and friends into `~/.config/kestrin/bin`, but that folder "
                                     "is not on your PATH."),
                      QStringLiteral("Add it to your shell's profile to run a PHP version by its short name.")},
                     QStringLiteral("https://example.org/docs/helpers")},
                    {QStringLiteral("warnings.files_missing.title"),
                     {localized(QStringLiteral("warnings.files_missing.description"))
                          .arg(QStringLiteral("/opt/homebrew/etc/php/8.2/php-fpm.conf\n• "
                                              "/opt/homebrew/etc/php/8.2/php-fpm.d/valet-fpm.conf"))},
                     std::nullopt}};
            },
            {});
        auto *widget = new PhpDoctorWidget(view);
        widget->setWindowTitle(localized(QStringLiteral("warnings.window.title")));
        // Fits the window to its contents before it appears.
        widget->adjustSize();
        widget->show();
    } else if (what == QLatin1String("composer")) {
        // The callback ignores the outcome, since only the window is wanted.
        std::make_shared<ComposerWindow>()->updateGlobalDependencies(true, [](bool) {});
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    usePreviewTheme();
    const QString what = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("versions");
    // Made before the reads below and kept until main returns, so it is there for as long as the
    // windows are.
    DemoMachine demo;
    // What the start-up reads before the menu offers these windows.
    Async::run(
        [] {
            // The result of this function, the linked installation, is handed to the second one,
            // which runs only when these reads are done.
            Brew::shared().determineVersion();
            PhpEnvironments::shared().determinePhpAlias();
            PhpEnvironments::shared().reloadPhpVersions();
            return PhpEnvironments::linkedInstallation();
        },
        [what](std::shared_ptr<ActivePhpInstallation> linked) {
            // Set before the window opens, so that the window finds a current install when it is
            // built.
            PhpEnvironments::shared().setCurrentInstall(linked);
            open(what);
        });
    // Closes the program without a user. The install scene starts four seconds after its window
    // opens, so this must stay well above that.
    QTimer::singleShot(30000, &app, &QApplication::quit);
    const int status = app.exec();
    // The shared App is reset while the application and the demo machine still exist; both are
    // destroyed only when main returns. The status is kept in a variable for that reason.
    App::resetShared();
    return status;
}
