#pragma once

#include <QString>

// Where the program and its updater live, and what a replacement of the program is made of. On
// macOS these are the bundles in /Applications; on Linux the program is a folder named "Kestrin"
// that holds the "Kestrin" executable with "Kestrin Self-Updater" beside it, and it is installed
// in the folder it runs from unless the user names another.
class ApplicationBundle
{
public:
    // The name of the application folder inside the install folder, and of the only folder an
    // update archive may hold.
    static QString applicationFolderName();
    // The name of the updater: a bundle on macOS, the executable on Linux.
    static QString selfUpdaterName();

    // The application folder the running program belongs to.
    static QString runningApplicationFolder();
    // Where an update installs the application folder when the user names no other place.
    static QString defaultInstallFolder();
    // The updater shipped with the running program.
    static QString selfUpdaterSource();

    // The executable that starts the application in `applicationFolder`.
    static QString executableIn(const QString &applicationFolder);
    // The executable that starts the updater at `selfUpdater` (a bundle or the executable itself).
    static QString updaterExecutable(const QString &selfUpdater);
};
