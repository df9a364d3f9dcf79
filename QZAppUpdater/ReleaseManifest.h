#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace QZAppUpdater {

// The update folder's "update.json": where the release archive is and the SHA-256 digest it
// must have. The menu-bar program writes it, the updater reads it.
struct ReleaseManifest
{
    QString url;
    QString sha256;

    // A JSON object with the strings "url" and "sha256" (other members ignored); nothing when
    // either is missing or no string, or when the digest is not 64 lower-case hexadecimal digits.
    static std::optional<ReleaseManifest> fromJson(const QByteArray &json);

    // The one line the writers produce: { "url": "…", "sha256": "…" }, each value as JSON string
    // contents (quotes, backslashes and control characters escaped, everything else as it is).
    static QString text(const QString &url, const QString &sha256);

    // Whether `digest` is 64 lower-case hexadecimal digits, the form the archive's digest takes.
    static bool isDigest(const QString &digest);
};

} // namespace QZAppUpdater
