#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// An external application that can open a site's folder: an editor, a Git client, a terminal,
// or one the user lists under "scan_apps" in the custom configuration file.
class Application
{
public:
    enum class AppType { editor, browser, git_gui, terminal, user_supplied };

    // `linuxNames`: the desktop entries and executables the application goes by on Linux, where
    // there are no application bundles; without them the name itself is looked for.
    Application(QString name, AppType type, QStringList linuxNames = {});

    // The name `open -a` takes on macOS, such as "Visual Studio Code".
    const QString name;
    const AppType type;
    const QStringList linuxNames;

    // Blocks (call it from a worker). With the scripted shell in place, installed means that
    // the run of "/usr/bin/open -Ra <name>" printed nothing on standard error; otherwise the
    // desktop answers. A run that times out or fails counts as not installed.
    bool isInstalled() const;
    // Returns at once; the folder opens with the application in the background, the path
    // and the application handed over as separate arguments. Nothing is reported.
    void openDirectory(const QString &file) const;

    // The built-in applications that are installed, tested one after the other, in list order.
    static QList<std::shared_ptr<Application>> detectPresetApplications();
    // The built-in ones, then each of `userNames` that is installed, as user_supplied.
    static QList<std::shared_ptr<Application>> detectApplications(const QStringList &userNames);

private:
    QStringList candidates() const;
};
