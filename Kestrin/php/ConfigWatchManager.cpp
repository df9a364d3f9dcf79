/*
 * Turns file system events in a PHP configuration folder into two callbacks: didChange for altered
 * files and reloadWatchers for a different set of ini files. The constructor registers one
 * ConfigFSNotifier per path with a single shared QFileSystemWatcher and records the ini entries it
 * finds. pathChanged() then matches each event to a notifier that is still monitoring, and either
 * asks for a rebuild or feeds the quiet period, whose handler reports the last path.
 */
#include "php/ConfigWatchManager.h"

#include "foundation/ActiveFileSystem.h"
#include "foundation/Log.h"
#include "foundation/StringExtension.h"
#include "foundation/TestableFileSystem.h"
#include "php/PhpConfigurationFile.h"

#include <QFileInfo>
#include <QUrl>

namespace {

QString fileUrl(const QString &path)
{
    return QUrl::fromLocalFile(path).toString();
}

// Walks the folder depth first and appends paths relative to `folder`: a.ini and sub/b.ini give
// "a.ini" and "sub/b.ini". `relative` is empty at the top level and grows with each recursion.
void listIniEntries(FileSystemProtocol &files, const QString &folder, const QString &relative, QStringList &entries)
{
    QStringList names;
    try {
        names = files.getShallowContentsOfDirectory(relative.isEmpty() ? folder : folder + QLatin1Char('/') + relative);
    } catch (const KestrinError &) {
        // A folder that is missing or cannot be listed counts as empty; entries found before it
        // stay.
        return;
    }
    for (const auto &name : names) {
        const QString entry = relative.isEmpty() ? name : relative + QLatin1Char('/') + name;
        // Matches ".ini" anywhere in the relative path, so "a.ini.bak" is listed too.
        if (entry.contains(QLatin1String(".ini")))
            entries.append(entry);
        if (files.isDirectory(folder + QLatin1Char('/') + entry))
            listIniEntries(files, folder, entry, entries);
    }
}

// The enumeration's order is the file system's own.
bool sameEntries(QStringList one, QStringList other)
{
    // The parameters are copies, so sorting them leaves the callers' lists in their own order.
    one.sort();
    other.sort();
    return one == other;
}

} // namespace

bool ConfigFSNotifier::startMonitoring(Behaviour behaviour)
{
    // A repeated call returns the current state and leaves the behaviour as first set. After
    // stopMonitoring() the answer is false, and the notifier can't be started again.
    if (m_started || !m_parent)
        return m_monitoring;
    m_started = true;
    m_behaviour = behaviour;
    m_monitoring = m_parent->fileSystemWatcher().addPath(m_url);
    return m_monitoring;
}

void ConfigFSNotifier::stopMonitoring()
{
    if (m_monitoring && m_parent)
        m_parent->fileSystemWatcher().removePath(m_url);
    m_monitoring = false;
    // pathChanged() accepts only notifiers whose parent is the manager itself, so clearing this
    // drops events that were already under way.
    m_parent = nullptr;
}

ConfigWatchManager::ConfigWatchManager(const QString &url)
    : m_url(url), m_quietPeriod(quietSeconds, 0, [this] {
          // Both members are read when the handler runs, so didChange can be set after
          // construction, and the path passed is the latest one stored.
          if (didChange)
              didChange(m_lastChangedPath);
      })
{
    if (ActiveFileSystem::sharedAs<TestableFileSystem>())
        qFatal("    ConfigWatchManager is currently incompatible with a testable filesystem!\"\n"
               "    You are not allowed to instantiate these while using a testable filesystem.");

    connect(&m_fileSystemWatcher, &QFileSystemWatcher::fileChanged, this, &ConfigWatchManager::pathChanged);
    connect(&m_fileSystemWatcher, &QFileSystemWatcher::directoryChanged, this, &ConfigWatchManager::pathChanged);

    addWatcher(url + QStringLiteral("/php.ini"), ConfigFSNotifier::Behaviour::reloadsMenu);
    addWatcher(url + QStringLiteral("/conf.d"), ConfigFSNotifier::Behaviour::reloadsWatchers);
    // Listed after conf.d is under watch, so that a file added in between still raises an event.
    m_watchedIniEntries = iniEntries();
    // Watching a folder reports entries that come and go, not writes inside its files, so each ini
    // file needs a watch of its own.
    for (const auto &entry : m_watchedIniEntries)
        addWatcher(url + QStringLiteral("/conf.d/") + entry, ConfigFSNotifier::Behaviour::reloadsMenu);

    Log::performance(QStringLiteral("A watcher exists for the following config paths:"));
    Log::performance(describedList(watchedPaths()));
}

ConfigWatchManager::~ConfigWatchManager()
{
    // The notifiers are shared and may outlive the manager. They are stopped here, while
    // m_fileSystemWatcher still exists.
    for (const auto &watcher : m_watchers)
        watcher->stopMonitoring();
    Log::performance(QStringLiteral("deinit: Kestrin.ConfigWatchManager.deinit"));
}

QStringList ConfigWatchManager::watchedPaths() const
{
    QStringList paths;
    for (const auto &watcher : m_watchers)
        paths.append(watcher->url());
    return paths;
}

QStringList ConfigWatchManager::iniEntries() const
{
    QStringList entries;
    listIniEntries(ActiveFileSystem::shared(), m_url + QStringLiteral("/conf.d"), QString(), entries);
    return entries;
}

void ConfigWatchManager::addWatcher(const QString &path, ConfigFSNotifier::Behaviour behaviour)
{
    if (!ActiveFileSystem::shared().anyExists(path)) {
        Log::warning(QStringLiteral("No watcher was created for ") + path
                     + QStringLiteral(" because the requested file does not exist."));
        return;
    }
    auto watcher = std::make_shared<ConfigFSNotifier>(this, path);
    if (!watcher->startMonitoring(behaviour))
        Log::warning(QStringLiteral("No watcher was created for ") + path
                     + QStringLiteral(" because it cannot be watched."));
    m_watchers.append(watcher);
}

void ConfigWatchManager::pathChanged(const QString &path)
{
    std::shared_ptr<ConfigFSNotifier> watcher;
    for (const auto &candidate : m_watchers)
        if (candidate->url() == path && candidate->parent() == this && candidate->isMonitoring())
            watcher = candidate;
    if (!watcher)
        return;

    // A rename over a watched file ends its watch; the new file at the path is watched instead.
    if (!m_fileSystemWatcher.files().contains(path) && !m_fileSystemWatcher.directories().contains(path)
        && QFileInfo::exists(path))
        m_fileSystemWatcher.addPath(path);

    // With a.ini and b.ini watched, a new c.ini makes the lists differ and asks for a rebuild at
    // once, past the quiet period. Replacing b.ini by a rename leaves them equal and falls through
    // as an ordinary change. The folder is listed again only when the two cheaper checks pass.
    // m_watchedIniEntries is not refreshed, so this manager goes on reporting the difference.
    if (watcher->behaviour() == ConfigFSNotifier::Behaviour::reloadsWatchers && !configWriteInProgress.load()
        && !sameEntries(iniEntries(), m_watchedIniEntries)) {
        if (reloadWatchers)
            reloadWatchers();
        return;
    }

    Log::performance(QStringLiteral("Something has changed in: ") + fileUrl(path));
    // Stored before event(), since the handler reads it and would otherwise report the previous
    // path if it ran at once.
    m_lastChangedPath = path;
    m_quietPeriod.event();
}
