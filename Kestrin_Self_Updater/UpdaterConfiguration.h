#pragma once

#include <QString>
#include <QStringList>

// What the updater is set up to update.
namespace UpdaterConfiguration {

inline QString appName()
{
    return QStringLiteral("Kestrin");
}

// The early-access, development and release builds, in this order.
inline QStringList bundleIdentifiers()
{
    return {QStringLiteral("com.maelstrand.kestrin.eap"), QStringLiteral("com.maelstrand.kestrin.dev"),
            QStringLiteral("com.maelstrand.kestrin")};
}

inline QString selfUpdaterPath()
{
    return QStringLiteral("~/.config/kestrin/updater");
}

// Kestrin names the folder it is installed in when it starts the updater.
inline QString installFolderOption()
{
    return QStringLiteral("--install-folder");
}

} // namespace UpdaterConfiguration
