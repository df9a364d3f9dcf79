#include "app/AppDelegate.h"

#include "app/App.h"
#include "app/MainMenu.h"
#include "foundation/ActiveFileSystem.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/Preferences.h"
#include "homebrew/Brew.h"
#include "valet/Valet.h"

#include <QDir>
#include <QPixmap>
#include <QStandardPaths>
#include <QUrl>

#include <utility>

namespace {

// A plain pointer that owns nothing: the constructor sets it and the destructor clears it, so
// current() gives null instead of a deleted object.
AppDelegate *currentDelegate = nullptr;

void raiseLogLevel(Log::Verbosity level, const QString &line)
{
    // The level changes first, so the line that announces it is logged under the new level.
    Log::shared().setVerbosity(level);
    Log::shared().prepareLogFile();
    Log::info(line);
}

} // namespace

AppDelegate::AppDelegate(const QStringList &arguments) : m_logger(&Log::shared())
{
    // The checks run one after the other and each sets the level anew, so with both "--v" and
    // "--cli" the cli level is the one that stays.
    if (arguments.contains(QStringLiteral("--v")))
        raiseLogLevel(Log::Verbosity::performance, QStringLiteral("Extra verbose mode has been activated."));
    if (arguments.contains(QStringLiteral("--cli")))
        raiseLogLevel(Log::Verbosity::cli, QStringLiteral("Extra CLI mode has been activated via --cli flag."));
    if (ActiveFileSystem::shared().fileExists(QStringLiteral("~/.config/kestrin/verbose")))
        raiseLogLevel(Log::Verbosity::cli,
                      QStringLiteral("Extra CLI mode is on (`~/.config/kestrin/verbose` exists)."));

    const QString rule(34, QLatin1Char('='));
    Log::info(rule);
    Log::info(QStringLiteral("KESTRIN, made by Maelstrand"));
    Log::info(QStringLiteral("Version ") + App::version());
    Log::info(rule);

    // Creates the shared objects now, in this order, if nothing has yet.
    m_state = &App::shared();
    m_paths = &Paths::shared();
    m_valet = &Valet::shared();
    m_brew = &Brew::shared();
    // Set last, once the members are bound, so current() does not hand out a half-built delegate.
    currentDelegate = this;
}

AppDelegate::~AppDelegate()
{
    // A delegate made later may have taken the place; then the pointer is no longer this object's
    // to clear.
    if (currentDelegate == this)
        currentDelegate = nullptr;
}

QString AppDelegate::writtenAppIcon()
{
    // The program draws its icon rather than installing it, so a notification server is given
    // a file of it; none when the file cannot be written (the notification goes without).
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    const QString file = folder + QStringLiteral("/kestrin.png");
    // mkpath also succeeds for a folder that exists. When it fails, the icon is not drawn at all,
    // and both failures return an empty string.
    if (!QDir().mkpath(folder) || !App::icon().pixmap(64, 64).save(file, "PNG")) {
        Log::warning(QStringLiteral("The program's icon could not be written for its notifications: ") + file);
        return {};
    }
    return QUrl::fromLocalFile(file).toString();
}

AppDelegate *AppDelegate::current()
{
    return currentDelegate;
}

void AppDelegate::applicationDidFinishLaunching()
{
    Notifications::shared().setAppIcon(writtenAppIcon());
    Notifications::shared().requestAuthorization(&AppDelegate::logNotificationAuthorization);
    m_startingUp = true;
    // The flag and the connection come before startup(), so a URL that arrives meanwhile is held
    // and a signal sent during that call is not missed. The connection ends after its first
    // signal.
    connect(&MainMenu::shared(), &MainMenu::startupFinished, this, &AppDelegate::runHeldCommands,
            Qt::SingleShotConnection);
    MainMenu::shared().startup();
}

void AppDelegate::runHeldCommands()
{
    m_startingUp = false;
    // The member is emptied before the loop, so a command that leads back to openUrls cannot
    // change the list being walked.
    const QStringList held = std::exchange(m_heldCommands, {});
    for (const auto &command : held)
        handleInterAppCommand(command, InterApp::actions());
}

void AppDelegate::logNotificationAuthorization(const Notifications::Authorization &authorization)
{
    if (!authorization.granted)
        Log::warning(QStringLiteral("Kestrin does not have permission to show notifications."));
    else if (authorization.route == Notifications::Route::trayBalloon && !authorization.error)
        Log::info(QStringLiteral("There is no notification server: notifications show as balloons of the tray icon."));
    // Checked apart from the branches above, so an error is logged in addition to the missing
    // permission.
    if (authorization.error) {
        Log::error(QStringLiteral("Kestrin encounted an error determining notification permissions:"));
        Log::error(*authorization.error);
    }
}

void AppDelegate::openUrls(const QStringList &urls)
{
    if (!Preferences::isEnabled(PreferenceName::allowProtocolForIntegrations)) {
        Log::info(QStringLiteral("Acting on commands via kestrin:// has been disabled."));
        return;
    }
    if (urls.isEmpty())
        return;
    const QString first = command(urls.first());
    // The integrations preference has been checked by now and is not asked again when a held
    // command runs.
    if (m_startingUp) {
        Log::info(QStringLiteral("kestrin://%1 runs once the start-up has finished.").arg(InterApp::printable(first)));
        m_heldCommands.append(first);
        return;
    }
    handleInterAppCommand(first, InterApp::actions());
}

QString AppDelegate::command(const QString &url)
{
    const QString scheme = QStringLiteral("kestrin://");
    return url.startsWith(scheme) ? url.mid(scheme.size()) : url;
}

void AppDelegate::handleInterAppCommand(const QString &command, const QList<InterApp::Action> &actions)
{
    bool matched = false;
    for (const auto &action : actions) {
        // The loop goes on after a match, so a table entry that is the beginning of another runs
        // as well for the longer command.
        if (!command.startsWith(action.command, Qt::CaseSensitive))
            continue;
        matched = true;
        // Empty pieces are dropped, so "one/two/" still hands "two" to the action. A command
        // without "/" hands over its whole text, and one of slashes alone an empty string.
        const QStringList pieces = command.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        action.action(pieces.isEmpty() ? QString() : pieces.last());
    }
    if (!matched)
        Log::warning(
            QStringLiteral("Ignored kestrin://%1: Kestrin knows no such command.").arg(InterApp::printable(command)));
}
