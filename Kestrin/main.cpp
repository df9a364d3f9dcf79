#include "KestrinBuild.h"
#include "app/App.h"
#include "app/AppDelegate.h"
#include "app/CommandLine.h"
#include "app/DemoMachine.h"
#include "app/InterApp.h"
#include "app/MainMenu.h"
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
// is lost; no object of main() is destroyed then, so its folder is removed at exit instead.
DemoMachine *runningDemo = nullptr;

void removeDemoFolderAtExit()
{
    if (runningDemo)
        runningDemo->removeFolder();
}

} // namespace

int main(int argc, char **argv)
{
    // Help and version are answered without a window system; the rest needs one.
    if (const auto early = CommandLine::earlyRequest(rawArguments(argc, argv))) {
        print(stdout, *early == CommandLine::Request::help ? CommandLine::helpText() : CommandLine::versionText());
        return 0;
    }
    if (!Platform::hasGraphicalSession()) {
        print(stderr, CommandLine::noDisplayText());
        return 1;
    }

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrin"));
    QApplication::setApplicationVersion(QString::fromLatin1(KestrinBuild::version));
    // Every window and alert shows it.
    QApplication::setWindowIcon(App::icon());
    // A tray program: closing its last window does not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    // Ctrl+C and kill quit as the menu's Quit does: the event loop ends and everything is tidied
    // up, open alerts included.
    TerminationSignals::routeTo(App::quit);

    // Qt has taken its own options out of these.
    const QStringList arguments = QApplication::arguments();
    const auto commandLine = CommandLine::parse(arguments);
    if (commandLine.request == CommandLine::Request::refuse) {
        print(stderr, QStringLiteral("Kestrin: ") + commandLine.refusal + QStringLiteral("\n\n") + CommandLine::helpText());
        return 2;
    }

    // The made-up machine runs beside the real one, so each has its own running instance.
    const bool demoRequested = DemoMachine::requested(arguments);
    SingleInstance instance(SingleInstance::defaultFolder(),
                            demoRequested ? QStringLiteral("kestrin-demo.socket") : QStringLiteral("kestrin.socket"));
    switch (instance.claim(commandLine.urls.value(0))) {
    case SingleInstance::Claim::handedOver:
        return 0;
    case SingleInstance::Claim::noAnswer:
        print(stderr, QStringLiteral("Kestrin is already running and did not answer: ") + instance.problem() + QLatin1Char('\n'));
        return 1;
    case SingleInstance::Claim::unavailable:
    case SingleInstance::Claim::primary:
        break;
    }

    std::unique_ptr<DemoMachine> demo;
    if (demoRequested) {
        demo = std::make_unique<DemoMachine>();
        runningDemo = demo.get();
        std::atexit(removeDemoFolderAtExit);
    }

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
        if (!line.isEmpty())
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
