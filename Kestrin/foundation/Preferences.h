#pragma once

#include "foundation/CustomPrefs.h"
#include "foundation/PreferenceName.h"

#include <QList>
#include <QMap>
#include <QMutex>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>
#include <optional>

class QSettings;

// The user's settings, answered from a cache that every write through the store rebuilds,
// with registered defaults for keys that were never stored. Also holds the custom
// configuration file once it has been loaded.
class Preferences
{
public:
    using Cache = QMap<PreferenceName, std::optional<QVariant>>;

    // Registers the defaults, handles the first launch or migrates an old key, and fills the
    // cache. `settingsFile` names an INI file; empty means the program's standard settings.
    explicit Preferences(const QString &settingsFile = QString());
    ~Preferences();
    Preferences(const Preferences &) = delete;
    Preferences &operator=(const Preferences &) = delete;

    // Created on first use; outside tests it then loads the custom configuration file in the background.
    static Preferences &shared();
    // Forgets the shared store; the next use creates it on `settingsFile`. Under tests an empty
    // name means a private temporary file, so that no test reads or writes the user's settings,
    // and the shared store does not load the custom configuration file.
    static void resetShared(const QString &settingsFile = QString());

    // The cached value of a boolean name; any other name is a programming fault that stops the program.
    static bool isEnabled(PreferenceName name);
    // Stores `value` under the name's key, or removes it when there is none (the default applies
    // again), flushes, and rebuilds the cache.
    static void update(PreferenceName name, const std::optional<QVariant> &value);

    Cache cachedPreferences() const;
    CustomPrefs customPreferences() const;

    // A key that is not cached, as stored or else as registered; an invalid value when neither.
    QVariant value(const QString &key) const;
    // Stores a key that is not cached (or removes it when there is no value) and flushes. A
    // write that fails keeps the file as it was and is published through PreferencesEvents.
    void setValue(const QString &key, const std::optional<QVariant> &value);

    // Reads every typed name from the settings: booleans as booleans, texts as text or nothing.
    QList<QPair<PreferenceName, std::optional<QVariant>>> cacheValues() const;
    void handleFirstTimeLaunch();
    void migrateIconTypePreference();

    // Creates ~/.config/kestrin, copies an outdated file there, and parses the file when there is one.
    void loadCustomPreferences();
    // Copies ~/.kestrin.conf.json to ~/.config/kestrin/config.json when only the former exists.
    static void moveOutdatedConfigurationFile();
    // Replaces the custom configuration with the file's content and hands its exports to the
    // shell; a file that does not read leaves the empty configuration.
    void parseCustomPreferences(const QString &path);

private:
    void registerDefaults();
    void store(PreferenceName name, const std::optional<QVariant> &value);
    void rebuildCache();

    mutable QMutex m_mutex;
    std::unique_ptr<QSettings> m_settings;
    QVariantMap m_registered;
    CustomPrefs m_customPreferences = CustomPrefs::empty();
    Cache m_cachedPreferences;
    bool m_writeFailed = false;
};
