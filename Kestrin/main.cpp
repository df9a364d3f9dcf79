#include "KestrinBuild.h"
#include "app/App.h"
#include "app/AppDelegate.h"
#include "app/DemoMachine.h"
#include "platform/TerminationSignals.h"

#include <QApplication>
#include <QTimer>

#include <memory>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrin"));
    QApplication::setApplicationVersion(QString::fromLatin1(KestrinBuild::version));
    // Every window and alert shows it.
    QApplication::setWindowIcon(App::icon());
    // A tray program: closing its last window does not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    // Ctrl+C and kill quit as the menu's Quit does: the event loop ends and everything is tidied up.
    TerminationSignals::routeTo([] { QApplication::quit(); });

    const QStringList arguments = QApplication::arguments();
    std::unique_ptr<DemoMachine> demo;
    if (DemoMachine::requested(arguments))
        demo = std::make_unique<DemoMachine>();

    AppDelegate delegate(arguments);
    // Launching has finished once the event loop runs.
    QTimer::singleShot(0, &delegate, &AppDelegate::applicationDidFinishLaunching);
    return QApplication::exec();
}
