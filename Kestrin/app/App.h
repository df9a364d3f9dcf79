#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class PhpVersionManagerWindowController;
class PhpExtensionManagerWindowController;
class PhpConfigManagerWindowController;
class PhpDoctorWindowController;

// The program-wide state: the names of the open windows, which decide whether the program shows
// a Dock icon, and the program's own build information.
class App : public QObject
{
    Q_OBJECT

public:
    // Created on first use, on the main thread.
    static App &shared();
    ~App() override;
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

    // The PHP management windows' controllers: each made by the first show of its window and
    // kept for the rest of the process.
    std::unique_ptr<PhpVersionManagerWindowController> phpVersionManagerWindowController;
    std::unique_ptr<PhpExtensionManagerWindowController> phpExtensionManagerWindowController;
    std::unique_ptr<PhpConfigManagerWindowController> phpConfigManagerWindowController;
    std::unique_ptr<PhpDoctorWindowController> phpDoctorWindowController;

signals:
    void openWindowsChanged();

private:
    App() = default;
    void applyActivationPolicy();

    QStringList m_openWindows;
};
