#pragma once

#include "foundation/VersionNumber.h"
#include "php/PhpInstallation.h"

#include <QString>

#include <optional>

// The PHP that Homebrew has linked into its bin folder: its version, whether its php-config
// complains, the three limits the menu shows, and the ini files it loads. Filled once by running
// the linked tools, then only read.
class ActivePhpInstallation
{
public:
    // Display texts: a size such as 128MB, "∞" for no limit, "⚠️" for a value in another
    // notation, "???" for all three when the linked PHP is in an error state.
    struct Limits
    {
        QString memory_limit;
        QString upload_max_filesize;
        QString post_max_size;

        bool operator==(const Limits &) const = default;
    };

    // Blocks while the linked tools run. Only made when prefix/bin/php-config exists.
    ActivePhpInstallation();

    const std::optional<VersionNumber> &version() const { return m_version; }
    const std::optional<Limits> &limits() const { return m_limits; }
    const PhpInstallation::IniFiles &iniFiles() const { return m_iniFiles; }
    bool hasErrorState() const { return m_hasErrorState; }

    QList<std::shared_ptr<PhpExtension>> extensions() const { return PhpInstallation::extensionsOf(m_iniFiles); }
    // None while the version is unknown: there is then no formula to name.
    std::optional<QString> formula() const;

    // What the linked PHP answers for the php.ini key `key`, as it printed it. Blocks while it runs.
    static QString iniValue(const QString &key);
    // The display text of the linked PHP's value of the php.ini key `key`.
    static QString getByteCount(const QString &key);

private:
    void getVersion();

    std::optional<VersionNumber> m_version;
    std::optional<Limits> m_limits;
    PhpInstallation::IniFiles m_iniFiles;
    bool m_hasErrorState = false;
};
