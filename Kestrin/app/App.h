#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class Application;
class DomainListWindowController;

// The program-wide state: the names of the open windows, which decide whether the program shows
// a Dock icon, and the program's own build information.
class App : public QObject
{
    Q_OBJECT

public:
    // Created on first use, on the main thread.
    ~App() override;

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

    // One controller per window kind, created by the window's first show and kept for the rest
    // of the process: closing the window only withdraws its name from the open windows.
    std::unique_ptr<DomainListWindowController> domainListWindowController;

    // The editors, Git clients, terminals and user-listed applications that the start-up found,
    // in the order they were detected.
    QList<std::shared_ptr<Application>> detectedApplications;

signals:
    void openWindowsChanged();

private:
    App();
    void applyActivationPolicy();

    QStringList m_openWindows;
};
