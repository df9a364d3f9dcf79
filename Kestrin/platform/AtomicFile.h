#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Replacing a file's content whole or not at all.
namespace AtomicFile {

// Writes `bytes` to a temporary file beside `path` and renames it over `path` once every byte
// is out. On failure the file at `path` is as it was; the reason is returned, none on success.
std::optional<QString> write(const QString &path, const QByteArray &bytes);

} // namespace AtomicFile
