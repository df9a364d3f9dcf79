#pragma once

#include <QMap>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace QZAppUpdater {

// A published cask file, read line by line without evaluating it: the single-quoted value of
// each "key 'value'" line, the later of two equal keys winning. One exists only when the text
// passed every rule, so the four accessors always find their key.
class QZCaskFile
{
public:
    QMap<QString, QString> properties;

    QString version() const { return properties.value(QStringLiteral("version")); }
    QString url() const { return properties.value(QStringLiteral("url")); }
    QString sha256() const { return properties.value(QStringLiteral("sha256")); }
    QString name() const { return properties.value(QStringLiteral("name")); }

    // How a text breaks into lines. The update package splits only at a lone line feed, so a
    // carriage return before it keeps two lines together; the menu-bar program splits at every
    // line feed.
    enum class LineEnds { loneLineFeed, everyLineFeed };

    // Reads `text` by the rules; a broken rule is told to `report` once and gives nothing.
    static std::optional<QZCaskFile> parse(const QString &text, LineEnds lineEnds,
                                           const std::function<void(const QString &)> &report);

    // Reads a "file" URL's file, or fetches an https address with curl (10 seconds at most);
    // another address is refused. Blocks the caller. Failures go to the package's log.
    static std::optional<QZCaskFile> from(const QUrl &url);
};

} // namespace QZAppUpdater
