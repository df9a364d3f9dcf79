#pragma once

#include "php/QuietPeriod.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>

#include <functional>

// Watches one file or folder and calls its handler 1 second after the first change of a burst;
// changes until then are answered by that call, and a change within 1 second after it by one
// more. A file replaced by rename (an atomic save, `sed -i`) stays watched.
//
// Lives on the GUI thread, where the handler is called; a handler with slow work hands it to a
// worker.
class FSNotifier : public QObject
{
    Q_OBJECT

public:
    static constexpr double quietSeconds = 1.0;

    // Starts watching at once. A path that cannot be watched is logged and gives no calls.
    FSNotifier(const QString &path, std::function<void()> onChange);
    ~FSNotifier() override;

    const QString &path() const { return m_path; }
    // Whether the path is being watched now.
    bool isWatching() const;

private:
    void changed(const QString &path);

    const QString m_path;
    QFileSystemWatcher m_watcher;
    QuietPeriod m_quietPeriod;
};
