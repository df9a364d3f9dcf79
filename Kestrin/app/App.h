#pragma once

#include "foundation/SharedInstance.h"

#include <QIcon>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class Application;
class DomainListWindowController;
class PhpVersionManagerWindowController;
class PhpExtensionManagerWindowController;
class PhpConfigManagerWindowController;
class PhpDoctorWindowController;
class ConfigWatchManager;
class FSNotifier;
class HotKey;
class OnboardingWindowController;
class PreferencesWindowController;
class WarningManager;

// The program-wide state: the names of the open windows, which decide whether the program shows
// a Dock icon, and the program's own build information. `App::shared()` creates it on first use,
// on the main thread.
class App : public QObject, public SharedInstance<App>
{
    Q_OBJECT

public:
    ~App() override;

    static QString bundleIdentifier();
    static QString shortVersion();
    static QString bundleVersion();
    // The short version, a blank and the build number in parentheses: "6.2 (1200)".
    static QString version();
    // The processor's machine name, such as "x86_64" or "arm64".
    static QString architecture();
    // The program's own icon, which its windows and alerts show: the elephant in white on a
    // rounded square of PHP's violet, drawn at the sizes desktops ask for.
    static QIcon icon();
    // Ends the program's event loop, closing every open alert and sheet on the way: each runs a
    // loop of its own that would hold the quit back, and a one-button sheet refuses to close.
    static void quit();

    // Names of the windows that are open now, each once, in the order they opened.
    const QStringList &openWindows() const { return m_openWindows; }

    // Called each time a window is shown and when it is about to close.
    void registerWindow(const QString &name);
    void removeWindow(const QString &name);

    // One controller per window kind, created by the window's first show and kept for the rest
    // of the process: closing the window only withdraws its name from the open windows.
    std::unique_ptr<DomainListWindowController> domainListWindowController;

    // The editors, Git clients, terminals and user-listed applications that the start-up found,
    // in the order they were detected.
    QList<std::shared_ptr<Application>> detectedApplications;

    // The registered global shortcut; replacing or clearing it releases (and so unregisters)
    // the previous one.
    HotKey *shortcutHotkey() const { return m_shortcutHotkey.get(); }
    void setShortcutHotkey(std::unique_ptr<HotKey> hotKey);

    // Reads the saved shortcut and registers it, with the action that opens the menu.
    void loadGlobalHotkey();
    // What the global shortcut does: opens the status menu, on the GUI thread.
    static std::function<void()> openMenuAction();

    // The windows made once and kept for the rest of the run; empty until their first showing.
    PreferencesWindowController *preferencesWindowController() const { return m_preferencesWindowController.get(); }
    void setPreferencesWindowController(std::unique_ptr<PreferencesWindowController> controller);
    OnboardingWindowController *onboardingWindowController() const { return m_onboardingWindowController.get(); }
    void setOnboardingWindowController(std::unique_ptr<OnboardingWindowController> controller);

    // The PHP management windows' controllers: each made by the first show of its window and
    // kept for the rest of the process.
    std::unique_ptr<PhpVersionManagerWindowController> phpVersionManagerWindowController;
    std::unique_ptr<PhpExtensionManagerWindowController> phpExtensionManagerWindowController;
    std::unique_ptr<PhpConfigManagerWindowController> phpConfigManagerWindowController;
    std::unique_ptr<PhpDoctorWindowController> phpDoctorWindowController;
    // The diagnostic warnings, kept with the state.
    WarningManager &warnings;
    // Named file watchers kept alive here; the Homebrew bin folder's is "homebrewBinaries".
    QMap<QString, std::shared_ptr<FSNotifier>> watchers;
    // The watcher of the linked PHP's configuration folder; replaced on the GUI thread only.
    std::shared_ptr<ConfigWatchManager> watchManager;

    // Watches Homebrew's bin folder: a change there reloads the PHP versions and the linked PHP.
    // GUI thread.
    void watchHomebrewBinaries();
    // Starts the watcher of the linked PHP's configuration folder, or restarts it when the
    // folder changed or when forced; without a linked PHP a running watcher keeps running. The
    // checks run on the calling thread, any thread; the watchers change on the GUI thread.
    static void handlePhpConfigWatcher(bool forceReload);
    // The GUI-thread step of the above, for a known folder.
    void watchConfigFolder(const QString &folder, bool forceReload);
    void startConfigWatchManager(const QString &url);
    // A watched configuration file changed: the linked PHP, icon, menu and services are read again.
    void configFileDidChange(const QString &path);
    // A file changed on a machine the watchers cannot watch (the demo's made-up disk): the
    // program reacts as the watchers make it react to that path on a real disk. Any thread.
    static void announceChange(const QString &path);

signals:
    void openWindowsChanged();

private:
    friend SharedInstance<App>;
    App();
    void applyActivationPolicy();
    // Destroys every window controller this object keeps.
    void releaseWindows();

    QStringList m_openWindows;
    std::unique_ptr<HotKey> m_shortcutHotkey;
    std::unique_ptr<PreferencesWindowController> m_preferencesWindowController;
    std::unique_ptr<OnboardingWindowController> m_onboardingWindowController;
};
