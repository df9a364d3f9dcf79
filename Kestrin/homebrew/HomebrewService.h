#pragma once

#include <QJsonValue>
#include <QString>

#include <memory>
#include <optional>

// One entry of `brew services info ... --json`. Decoded services are shared, immutable objects,
// so lists of them are filtered and handed around without copying.
struct HomebrewService
{
    QString name;
    QString service_name;
    bool running = false;
    bool loaded = false;
    std::optional<qint64> pid;
    std::optional<QString> user;
    std::optional<QString> status;
    std::optional<QString> log_path;
    std::optional<QString> error_log_path;

    // Throws DecodingError when a required member does not decode, or an optional one is
    // present, not null, and of another type.
    static std::shared_ptr<const HomebrewService> fromJson(const QJsonValue &value);
};
