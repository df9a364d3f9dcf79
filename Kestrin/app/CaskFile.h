#pragma once

#include <QMap>
#include <QString>
#include <QUrl>

#include <optional>

// A release channel's published cask file, read into its single-quoted properties. One exists
// only when the text passed every rule, so "version", "sha256", "url" and "name" are present.
class CaskFile
{
public:
    QMap<QString, QString> properties;

    QString property(const QString &key) const { return properties.value(key); }

    // Reads a "file" URL's file, or fetches an https address through the shared shell (curl,
    // 10 seconds at most, failing on HTTP errors); another address is refused. Blocks: call it
    // from a worker. Every failure is one error line in the log.
    static std::optional<CaskFile> from(const QUrl &url);
    // The rules alone, on a text already had.
    static std::optional<CaskFile> fromText(const QString &text);
};
