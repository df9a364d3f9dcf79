#pragma once

#include "app/InterApp.h"
#include "platform/Notifications.h"

#include <QObject>
#include <QStringList>

class App;
class Brew;
class Log;
class Paths;
class PhpEnvironments;
class Valet;

// The one object the program starts with: it sets the log level from the command line and
// the marker file, logs the banner, binds the program-wide objects, and once launching has
// finished asks whether notifications may be shown and starts the start-up.
class AppDelegate : public QObject
{
    Q_OBJECT

public:
    // "--v" raises the log level to performance, "--cli" or a file at ~/.config/kestrin/verbose
    // to the cli level; arguments count only when equal as a whole.
    explicit AppDelegate(const QStringList &arguments);
    ~AppDelegate() override;

    // The program's one delegate while it exists; none before it is made and after it is gone.
    static AppDelegate *current();

    App &state() const { return *m_state; }
    Paths &paths() const { return *m_paths; }
    Valet &valet() const { return *m_valet; }
    Brew &brew() const { return *m_brew; }
    // None until the start-up checks have passed.
    PhpEnvironments *phpEnvironments = nullptr;
    Log &logger() const { return *m_logger; }

    // Called once, from the event loop, when the program has started.
    void applicationDidFinishLaunching();
    // The kestrin:// URLs given to the program, from its command line or another launch:
    // only the first counts, and only while the integrations preference is on. One that comes
    // while the start-up runs waits until it has finished (it reads what the command needs, the
    // installed versions). GUI thread.
    void openUrls(const QStringList &urls);
    // The command of a URL: the text after its leading "kestrin://".
    static QString command(const QString &url);
    // Calls, in table order, every action whose command starts the text, with the text's last
    // non-empty piece between "/"; a text that no command starts is logged and ignored.
    static void handleInterAppCommand(const QString &command, const QList<InterApp::Action> &actions);

    // Logs what a permission request found; nothing else depends on it.
    static void logNotificationAuthorization(const Notifications::Authorization &authorization);
    // Writes the program's icon into its cache folder for the notifications; its file URI.
    static QString writtenAppIcon();

private:
    void runHeldCommands();

    bool m_startingUp = false;
    QStringList m_heldCommands;
    Log *m_logger;
    App *m_state;
    Paths *m_paths;
    Valet *m_valet;
    Brew *m_brew;
};
