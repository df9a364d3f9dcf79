#pragma once

#include <QString>

#include <memory>
#include <optional>

// One of Valet's nginx site files, named after the full domain of its site. It tells where a
// proxy forwards to and which PHP version a site is isolated to.
class NginxConfigurationFile
{
public:
    // Takes the domain and the top-level domain from the file name; reads nothing.
    NginxConfigurationFile(const QString &filePath, QString contents);

    // The file at `filePath` ("~" allowed), or null with a warning when it cannot be read.
    static std::shared_ptr<NginxConfigurationFile> from(const QString &filePath);

    QString contents;
    QString domain;
    QString tld;

    // The address of the first proxy_pass line that ends in a port, without trailing slashes.
    std::optional<QString> proxy() const;
    // The version after ISOLATED_PHP_VERSION=, as one digit, ".", one digit.
    std::optional<QString> isolatedVersion() const;

private:
    // Each pattern runs once; the outer optional tells "not yet computed" from "none".
    mutable std::optional<std::optional<QString>> m_proxy;
    mutable std::optional<std::optional<QString>> m_isolatedVersion;
};
