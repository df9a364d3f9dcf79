#pragma once

#include "foundation/PhpVersion.h"
#include "foundation/VersionNumber.h"
#include "php/PhpConfigurationFile.h"
#include "php/PhpExtension.h"

#include <QList>
#include <QString>

#include <memory>

// One PHP version that Homebrew keeps as a keg in its opt folder (php@X.Y): its full version,
// whether its tools are there and load, and its php.ini files. Filled once by running the keg's
// tools, then only read; a fresh picture is a fresh object.
class PhpInstallation
{
public:
    using IniFiles = QList<std::shared_ptr<PhpConfigurationFile>>;

    // `version` is the major.minor version of an installed keg. Blocks while the keg's tools run.
    explicit PhpInstallation(const PhpVersion &version);

    // The version of the keg it was read from.
    const PhpVersion &phpVersion() const { return m_phpVersion; }
    const VersionNumber &versionNumber() const { return m_versionNumber; }
    const IniFiles &iniFiles() const { return m_iniFiles; }
    bool isMissingBinary() const { return m_isMissingBinary; }
    bool isHealthy() const { return m_isHealthy; }

    QList<std::shared_ptr<PhpExtension>> extensions() const { return extensionsOf(m_iniFiles); }
    QString formula() const;

    // The ini files that `php` (an absolute path whose version part is major.minor digits)
    // reports as loaded and scanned, in its order; a file that cannot be read is left out.
    static IniFiles loadIniFiles(const QString &php);
    // Every extension line of every file, file after file, nothing merged.
    static QList<std::shared_ptr<PhpExtension>> extensionsOf(const IniFiles &iniFiles);

private:
    void determineVersion(const QString &phpConfig);
    void determineHealth(const QString &php);

    PhpVersion m_phpVersion;
    VersionNumber m_versionNumber;
    IniFiles m_iniFiles;
    bool m_isMissingBinary = false;
    bool m_isHealthy = true;
};
