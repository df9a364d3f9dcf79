#include "KestrinBuild.h"
#include "app/App.h"
#include "app/AppDelegate.h"
#include "app/CommandLine.h"
#include "demo/DemoMachine.h"
#include "app/InterApp.h"
#include "app/MainMenu.h"
#include "app/PhpInfoPage.h"
#include "foundation/Async.h"
#include "foundation/Log.h"
#include "platform/OpenUrlEvents.h"
#include "platform/Platform.h"
#include "platform/SingleInstance.h"
#include "platform/TerminationSignals.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

void print(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

QStringList rawArguments(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

// The demo machine of this run. Qt's X11 plugin ends the process with exit() when the display
// is lost; no object of main() is destroyed then, so what the run leaves in the temporary
// folder is removed at exit instead, which a return from main() reaches too.
DemoMachine *runningDemo = nullptr;

void tidyUpAtExit()
{
    PhpInfoPage::removePages();
    if (runningDemo)
        runningDemo->removeFolder();
}

} // namespace

int main(int argc, char **argv)
{
    // The command line is answered without a window system: help, version and a refusal alike.
    const auto commandLine = CommandLine::parse(rawArguments(argc, argv));
    switch (commandLine.request) {
    case CommandLine::Request::help:
        print(stdout, CommandLine::helpText());
        return 0;
    case CommandLine::Request::version:
        print(stdout, CommandLine::versionText());
        return 0;
    case CommandLine::Request::refuse:
        print(stderr,
              QStringLiteral("Kestrin: ") + commandLine.refusal + QStringLiteral("\n\n") + CommandLine::helpText());
        return 2;
    case CommandLine::Request::run:
        break;
    }
    if (!Platform::hasGraphicalSession()) {
        print(stderr, CommandLine::noDisplayText());
        return 1;
    }

    // The made-up machine comes before Qt reads its own folders, which then are the demo's; the
    // configuration folder follows once Qt has read the desktop's look from the user's.
    std::unique_ptr<DemoMachine> demo;
    const bool demoRequested = DemoMachine::requested(rawArguments(argc, argv));
    if (demoRequested) {
        demo = std::make_unique<DemoMachine>();
        runningDemo = demo.get();
    }

    QApplication application(argc, argv);
    if (demo)
        demo->sealConfigurationFolder();
    QApplication::setApplicationName(QStringLiteral("Kestrin"));
    QApplication::setApplicationVersion(QString::fromLatin1(KestrinBuild::version));
    // Every window and alert shows it.
    QApplication::setWindowIcon(App::icon());
    // A tray program: closing its last window does not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    // Ctrl+C and kill quit as the menu's Quit does: the event loop ends and everything is tidied
    // up, open alerts included.
    TerminationSignals::routeTo(App::quit);

    const QStringList arguments = QApplication::arguments();

    // The made-up machine runs beside the real one, so each has its own running instance.
    SingleInstance instance(SingleInstance::defaultFolder(),
                            demoRequested ? QStringLiteral("kestrin-demo.socket") : QStringLiteral("kestrin.socket"));
    switch (instance.claim(commandLine.urls.value(0))) {
    case SingleInstance::Claim::handedOver:
        print(stdout,
              commandLine.urls.isEmpty()
                  ? QStringLiteral("Kestrin is already running and was brought to the front.\n")
                  : QStringLiteral("Kestrin is already running; the command was handed over to it.\n"));
        return 0;
    case SingleInstance::Claim::noAnswer:
        // Never a second instance beside one that is only slow.
        print(stderr,
              QStringLiteral("Kestrin is already running and did not answer: ") + instance.problem()
                  + QStringLiteral(".\n")
                  + (commandLine.urls.isEmpty() ? QString()
                                                : QStringLiteral("The command \"%1\" was not run.\n")
                                                      .arg(InterApp::printable(commandLine.urls.first(), 200))));
        return 1;
    case SingleInstance::Claim::unavailable:
        print(stderr,
              QStringLiteral("Kestrin runs on its own: ") + instance.problem()
                  + QStringLiteral(". Later launches and kestrin:// links cannot reach it.\n"));
        break;
    case SingleInstance::Claim::primary:
        break;
    }

    // Its changes reach the program as the watchers' do on a real machine.
    if (demo)
        demo->announceChangesTo(App::announceChange);
    std::atexit(tidyUpAtExit);

    AppDelegate delegate(arguments);
    if (!instance.isListening())
        Log::warning(QStringLiteral("Kestrin cannot tell later launches to hand over to it: ") + instance.problem());
    QObject::connect(&instance, &SingleInstance::connectionRefused, &delegate, [](const QString &reason) {
        Log::warning(QStringLiteral("Refused a hand-over from another launch: ") + reason);
    });
    QObject::connect(&instance, &SingleInstance::lineReceived, &delegate, [&delegate](const QString &line) {
        if (line == SingleInstance::quitLine()) {
            Log::info(QStringLiteral("The self-updater asked Kestrin to quit."));
            App::quit();
            return;
        }
        Log::info(QStringLiteral("Another launch of Kestrin handed over \"%1\".").arg(InterApp::printable(line)));
        // A launch without a command brings the running one forward: its menu opens.
        if (line.isEmpty())
            App::openMenuAction()();
        else
            delegate.openUrls({line});
    });
    OpenUrlEvents openUrlEvents;
    QObject::connect(&openUrlEvents, &OpenUrlEvents::urlOpened, &delegate,
                     [&delegate](const QString &url) { delegate.openUrls({url}); });

    // Launching has finished once the event loop runs; a URL of the command line comes after.
    QTimer::singleShot(0, &delegate, &AppDelegate::applicationDidFinishLaunching);
    if (!commandLine.urls.isEmpty())
        QTimer::singleShot(0, &delegate, [&delegate, urls = commandLine.urls] { delegate.openUrls(urls); });
    const int status = QApplication::exec();
    // A switch or a restart still running reaches the menu: it goes once they have ended, and
    // with its tray icon while the application they belong to still exists.
    Async::finishWorkers();
    MainMenu::resetShared();
    // The demo goes with main()'s objects, after everything that may still write its settings.
    runningDemo = nullptr;
    return status;
}
