#pragma once

#include "php/ConfigFSNotifier.h"
#include "php/QuietPeriod.h"

#include <QFileSystemWatcher>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// Watches the configuration folder of the linked PHP: its php.ini and every ini file below
// conf.d reload the menu, at most once per 0.75 seconds (with one more reload after a change
// inside that time); a file added to, removed from or renamed in conf.d asks for the watchers to
// be rebuilt. A change of conf.d that leaves its ini files as they were, or comes while the
// program writes a php.ini, counts as a change of a file: that is how the program's own atomic
// writes are told apart. Files replaced by rename stay watched.
//
// Lives on the GUI thread, where the handlers are called. Watches the live file system only.
class ConfigWatchManager : public QObject
{
    Q_OBJECT

public:
    static constexpr double quietSeconds = 0.75;

    // Stops the program when the shared file system is the in-memory double: the caller checks first.
    explicit ConfigWatchManager(const QString &url);
    ~ConfigWatchManager() override;

    const QString &url() const { return m_url; }
    const QList<std::shared_ptr<ConfigFSNotifier>> &watchers() const { return m_watchers; }
    QStringList watchedPaths() const;

    // Called with the path that changed, debounced.
    std::function<void(const QString &path)> didChange;
    // Called when conf.d has other ini files than those watched.
    std::function<void()> reloadWatchers;

    // Watches the path when it exists; otherwise logs a warning and adds nothing.
    void addWatcher(const QString &path, ConfigFSNotifier::Behaviour behaviour);

    QFileSystemWatcher &fileSystemWatcher() { return m_fileSystemWatcher; }

private:
    void pathChanged(const QString &path);
    // The ini files below conf.d, relative to it, in the enumeration's order.
    QStringList iniEntries() const;

    const QString m_url;
    QFileSystemWatcher m_fileSystemWatcher;
    QList<std::shared_ptr<ConfigFSNotifier>> m_watchers;
    QStringList m_watchedIniEntries;
    QString m_lastChangedPath;
    QuietPeriod m_quietPeriod;
};
