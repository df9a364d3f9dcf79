/*
 * Turns change signals for one path into handler calls: both signals lead to changed(), which
 * renews a lost watch where it can and then passes the event to the quiet period, which holds the
 * handler.
 */
#include "php/FSNotifier.h"

#include "foundation/Log.h"

#include <QFileInfo>
#include <QUrl>

FSNotifier::FSNotifier(const QString &path, std::function<void()> onChange)
    : m_path(path), m_quietPeriod(quietSeconds, quietSeconds, std::move(onChange))
{
    if (!QFileInfo::exists(path) || !m_watcher.addPath(path))
        Log::warning(QStringLiteral("No watcher was created for ") + path
                     + QStringLiteral(" because it cannot be watched."));
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &FSNotifier::changed);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &FSNotifier::changed);
}

FSNotifier::~FSNotifier()
{
    Log::performance(QStringLiteral("FSNotifier for ") + QUrl::fromLocalFile(m_path).toString()
                     + QStringLiteral(" will be deinitialized."));
}

bool FSNotifier::isWatching() const
{
    // The watcher lists files and folders separately, and the path may be either.
    return m_watcher.files().contains(m_path) || m_watcher.directories().contains(m_path);
}

void FSNotifier::changed(const QString &path)
{
    // A rename over the path ends the watch of the file that was there.
    if (!isWatching() && QFileInfo::exists(path))
        m_watcher.addPath(path);
    // Reported even when the path no longer exists, so a deletion counts as a change too.
    m_quietPeriod.event();
}
