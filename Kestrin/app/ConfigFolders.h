#pragma once

#include <QString>

// Shows Homebrew's PHP configuration folders in the file manager.
class ConfigFolders
{
public:
    ConfigFolders() = delete;

    // Homebrew's PHP configuration folder, which holds one folder per version.
    static void openGenericPhpConfigFolder();
    // The php.ini of a major.minor version.
    static void openPhpConfigFolder(const QString &version);
};
