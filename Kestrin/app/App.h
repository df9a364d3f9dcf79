#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class HotKey;
class OnboardingWindowController;
class PreferencesWindowController;

// The program-wide state: the names of the open windows, which decide whether the program shows
// a Dock icon, and the program's own build information.
class App : public QObject
{
    Q_OBJECT

public:
    // Created on first use, on the main thread.
    static App &shared();
    // Forgets the shared state; the next use creates a fresh one. For tests.
    static void resetShared();

    static QString bundleIdentifier();
    static QString shortVersion();
    static QString bundleVersion();
    // The short version, a blank and the build number in parentheses: "6.2 (1200)".
    static QString version();
    // The processor's machine name, such as "x86_64" or "arm64".
    static QString architecture();

    // Names of the windows that are open now, each once, in the order they opened.
    const QStringList &openWindows() const { return m_openWindows; }

    // Called each time a window is shown and when it is about to close.
    void registerWindow(const QString &name);
    void removeWindow(const QString &name);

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

    ~App() override;

signals:
    void openWindowsChanged();

private:
    App();
    void applyActivationPolicy();

    QStringList m_openWindows;
    std::unique_ptr<HotKey> m_shortcutHotkey;
    std::unique_ptr<PreferencesWindowController> m_preferencesWindowController;
    std::unique_ptr<OnboardingWindowController> m_onboardingWindowController;
};
