#pragma once

#include <QStringList>
#include <QUrl>

#include <memory>

// The desktop's view of the running applications, and the opening of addresses and files. A
// test puts a double in place.
class Workspace
{
public:
    virtual ~Workspace() = default;

    // The bundle identifiers of the running applications that have one. Linux applications
    // have none, so the list there is empty.
    virtual QStringList runningApplicationIdentifiers() = 0;
    // Opens a web address in the default browser, or a file URL with the file's default application.
    virtual void open(const QUrl &url);
    // Shows the file or folder at `path` in the file manager, selected where the file manager
    // can select it, else by opening the folder that holds it.
    virtual void reveal(const QString &path);
    // Opens a terminal in the folder `path`.
    virtual void openTerminal(const QString &path);
    // Opens `path` with the application called `name`. `candidates` are the names the
    // application goes by where there are no application bundles: desktop entries (without
    // ".desktop") and executables, tried in order. The path is one argument, never a shell word.
    virtual void openWithApplication(const QString &name, const QStringList &candidates, const QString &path);
    // Whether that application is installed.
    virtual bool hasApplication(const QString &name, const QStringList &candidates);
    // Starts a program detached from this one, by executing it; false when it could not start.
    virtual bool launch(const QString &program, const QStringList &arguments);

    static Workspace &shared();
    // The same workspace, for a caller that puts a layer of its own on top of it.
    static std::shared_ptr<Workspace> current();
    static void set(std::shared_ptr<Workspace> workspace);
    // Drops the current workspace; the next use creates the system's again.
    static void reset();
};
