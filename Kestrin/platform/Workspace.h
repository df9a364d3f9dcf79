#pragma once

#include <QStringList>
#include <QUrl>

#include <memory>

// The desktop's view of the running applications. A test puts a double in place.
class Workspace
{
public:
    virtual ~Workspace() = default;

    // The bundle identifiers of the running applications that have one. Linux applications
    // have none, so the list there is empty.
    virtual QStringList runningApplicationIdentifiers() = 0;
    // Opens a web page in the default browser, or a file in the application for its kind.
    virtual void openUrl(const QUrl &url);

    static Workspace &shared();
    static void set(std::shared_ptr<Workspace> workspace);
    // Drops the current workspace; the next use creates the system's again.
    static void reset();
};
