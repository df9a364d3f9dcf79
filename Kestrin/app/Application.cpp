/*
 * Finds out which built-in and user-listed applications are installed, and opens folders with
 * them. Detection makes an object for each name, asks its isInstalled() and keeps it only on a
 * yes. The question goes to the desktop, or to a shell command when the scripted shell is in
 * place; opening always goes through the desktop.
 */
#include "app/Application.h"

#include "foundation/ActiveShell.h"
#include "foundation/Async.h"
#include "foundation/Helpers.h"
#include "foundation/Log.h"
#include "foundation/ShellError.h"
#include "platform/Platform.h"
#include "platform/Workspace.h"

Application::Application(QString name, AppType type, QStringList linuxNames)
    : name(std::move(name)), type(type), linuxNames(std::move(linuxNames))
{}

QStringList Application::candidates() const
{
    if (!linuxNames.isEmpty())
        return linuxNames;
    // A name the user listed: as written, in lower case, and with hyphens for blanks, the
    // usual forms of a desktop entry or an executable.
    QStringList names{name, name.toLower(), name.toLower().replace(QLatin1Char(' '), QLatin1Char('-'))};
    // "Sublime Merge" gives three forms: itself, "sublime merge" and "sublime-merge". A name like
    // "phpstorm" gives the same form three times, which leaves one.
    names.removeDuplicates();
    return names;
}

bool Application::isInstalled() const
{
    // This way asks for the name alone and leaves candidates() aside. The quoting keeps "Visual
    // Studio Code" a single argument.
    if (ActiveShell::shared().isScripted()) {
        try {
            const auto output =
                ActiveShell::shared().attach(QStringLiteral("/usr/bin/open -Ra ") + shellQuote(name), {}, 2);
            return output.err.isEmpty();
        } catch (const ShellError &) {
            return false;
        }
    }
    return Workspace::shared().hasApplication(name, candidates());
}

// The lambda takes copies and not `this`, so the object may be destroyed before the worker gets to
// run.
void Application::openDirectory(const QString &file) const
{
    // The platform starts the application; that is no work for the GUI thread.
    Async::detach([name = name, candidates = candidates(), file] {
        Workspace::shared().openWithApplication(name, candidates, file);
    });
}

QList<std::shared_ptr<Application>> Application::detectPresetApplications()
{
    using T = AppType;
    // The Linux names replace the forms candidates() would derive: "Visual Studio Code" is looked
    // for as code or code_code, not as visual-studio-code.
    const QList<std::shared_ptr<Application>> known{
        std::make_shared<Application>(QStringLiteral("PhpStorm"), T::editor,
                                      QStringList{QStringLiteral("jetbrains-phpstorm"), QStringLiteral("phpstorm"),
                                                  QStringLiteral("phpstorm_phpstorm")}),
        std::make_shared<Application>(QStringLiteral("Visual Studio Code"), T::editor,
                                      QStringList{QStringLiteral("code"), QStringLiteral("code_code")}),
        std::make_shared<Application>(QStringLiteral("Sublime Text"), T::editor,
                                      QStringList{QStringLiteral("sublime_text"), QStringLiteral("subl")}),
        std::make_shared<Application>(QStringLiteral("Sublime Merge"), T::git_gui,
                                      QStringList{QStringLiteral("sublime_merge"), QStringLiteral("smerge")}),
        // A macOS terminal; Linux has no application of that name.
        std::make_shared<Application>(QStringLiteral("iTerm"), T::terminal,
                                      QStringList{QStringLiteral("iterm"), QStringLiteral("iterm2")}),
    };
    QList<std::shared_ptr<Application>> installed;
    for (const auto &application : known) {
        if (application->isInstalled())
            installed.append(application);
    }
    return installed;
}

// User names come without Linux names, so candidates() derives their forms. They are not compared
// with the built-in ones: an installed application listed again gets a second entry.
QList<std::shared_ptr<Application>> Application::detectApplications(const QStringList &userNames)
{
    auto detected = detectPresetApplications();
    for (const auto &name : userNames) {
        auto application = std::make_shared<Application>(name, AppType::user_supplied);
        if (application->isInstalled())
            detected.append(application);
    }
    return detected;
}
