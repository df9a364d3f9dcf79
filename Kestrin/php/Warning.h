#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>

// One built-in check of the local set-up and the warning it gives when the problem is present.
// Each warning made is a new one: equal only to its copies.
struct Warning
{
    Warning(std::function<bool()> command, QString name, QString title, std::function<QStringList()> paragraphs,
            std::optional<QString> url)
        : command(std::move(command)),
          name(std::move(name)),
          title(std::move(title)),
          paragraphs(std::move(paragraphs)),
          url(std::move(url))
    {}

    QUuid id = QUuid::createUuid();
    // True when the problem is present. May run commands: call it from a worker.
    std::function<bool()> command;
    // English, for the log only.
    QString name;
    // A localization key.
    QString title;
    // Localization keys or ready texts, worked out each time the warning is shown.
    std::function<QStringList()> paragraphs;
    std::optional<QString> url;

    bool operator==(const Warning &other) const { return id == other.id; }
};

inline size_t qHash(const Warning &warning, size_t seed = 0)
{
    return qHash(warning.id, seed);
}
