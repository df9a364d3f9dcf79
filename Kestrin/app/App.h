#pragma once

#include <QIcon>
#include <QObject>
#include <QString>
#include <QStringList>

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
    // The program's own icon, which its windows and alerts show: the elephant in white on a
    // rounded square of PHP's violet, drawn at the sizes desktops ask for.
    static QIcon icon();

    // Names of the windows that are open now, each once, in the order they opened.
    const QStringList &openWindows() const { return m_openWindows; }

    // Called each time a window is shown and when it is about to close.
    void registerWindow(const QString &name);
    void removeWindow(const QString &name);

signals:
    void openWindowsChanged();

private:
    App() = default;
    void applyActivationPolicy();

    QStringList m_openWindows;
};
