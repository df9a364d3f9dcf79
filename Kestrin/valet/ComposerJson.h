#pragma once

#include "valet/PhpVersionSource.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <optional>
#include <utility>

// The members of a project's composer.json that tell its PHP requirement and its framework.
class ComposerJson
{
public:
    struct Platform
    {
        std::optional<QString> php;
    };

    struct Config
    {
        std::optional<Platform> platform;
    };

    // Package to constraint, "require" and "require-dev".
    std::optional<QMap<QString, QString>> dependencies;
    std::optional<QMap<QString, QString>> devDependencies;
    // "config".
    std::optional<Config> configuration;

    // Fails with DecodingError on malformed JSON or a member of the wrong type.
    static ComposerJson fromJson(const QByteArray &json);

    // The platform PHP version when set, else the required one, else "???"; as written.
    std::pair<QString, PhpVersionSource> getPhpVersion() const;

    // The entries of "require" that name a framework package or PHP itself.
    QMap<QString, QString> getNotableDependencies() const;
};
