#pragma once

#include <QString>

class ConfigWatchManager;

// One path watched for its configuration watch manager, which delivers its events.
class ConfigFSNotifier
{
public:
    // What an event of the watcher does.
    enum class Behaviour {
        // Tells the manager's change handler.
        reloadsMenu,
        // Rebuilds all configuration watchers.
        reloadsWatchers,
    };

    ConfigFSNotifier(ConfigWatchManager *parent, QString url) : m_parent(parent), m_url(std::move(url)) {}

    const QString &url() const { return m_url; }
    ConfigWatchManager *parent() const { return m_parent; }
    Behaviour behaviour() const { return m_behaviour; }
    bool isMonitoring() const { return m_monitoring; }

    // Starts watching, once; false when the path cannot be watched.
    bool startMonitoring(Behaviour behaviour);
    // Stops watching and forgets the manager: late events are ignored.
    void stopMonitoring();

private:
    ConfigWatchManager *m_parent;
    const QString m_url;
    Behaviour m_behaviour = Behaviour::reloadsMenu;
    bool m_monitoring = false;
    bool m_started = false;
};
