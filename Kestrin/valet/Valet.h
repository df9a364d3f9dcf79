#pragma once

#include "foundation/SharedInstance.h"
#include "foundation/VersionNumber.h"

#include <QJsonValue>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>

class ValetProxy;
class ValetSite;

// The local Valet installation: whether it is there, its version and what that version
// supports, its configuration file, and the sites and proxies of the last scan.
//
// Work on a worker thread builds each new value on its own and assigns it once, on the GUI
// thread, then emits the value's signal there. Readers on any thread get a copy.
class Valet : public QObject, public SharedInstance<Valet>
{
    Q_OBJECT

public:
    // Valet's ~/.config/valet/config.json as far as the program reads it.
    struct Configuration
    {
        QString tld;
        // The parked folders.
        QStringList paths;
        std::optional<QString> loopback;
        // The folder of the default site, member "default".
        std::optional<QString> defaultSite;

        // Members the program does not read are ignored. A missing "tld" or "paths", or any of
        // the four of another type, throws DecodingError.
        static Configuration fromJson(const QJsonValue &value);

        bool operator==(const Configuration &other) const = default;
    };

    enum class FeatureFlag { isolatedSites };

    // Versions below this one work, but the user is told to upgrade.
    static const QString minimumVersion;

    ~Valet() override;

    // Whether the Valet executable is in Homebrew's bin folder and ~/.config/valet exists.
    // Worked out on the first read and kept: installing or removing Valet later goes unnoticed.
    bool installed();

    std::optional<VersionNumber> version() const;
    void setVersion(const std::optional<VersionNumber> &version);
    // The version that the output of `valet --version` names ("Laravel Valet 4.7.1"); none when
    // it does not name Laravel Valet or gives no version number after it.
    static std::optional<VersionNumber> readVersion(const QString &output);
    // The last configuration read successfully; none before the first.
    std::optional<Configuration> config() const;
    QList<std::shared_ptr<ValetSite>> sites() const;
    QList<std::shared_ptr<ValetProxy>> proxies() const;
    // True while a reload of the sites runs, so that another caller skips its own.
    bool isBusy() const;
    QList<FeatureFlag> features() const;

    // Whether Valet holds a key file (not a folder) for the full domain, so that it serves it securely.
    static bool hasCertificate(const QString &domain, const QString &tld);

    // Reads the configuration file; a failure is logged and keeps the previous configuration.
    // Answers whether this read succeeded.
    bool loadConfiguration();
    // Adds what the version's major number supports.
    void determineFeatures();
    // Determines the features and tells the user when the version is older than the minimum.
    // `phpIsLinked`: whether a PHP version is linked; without one nothing is validated.
    void validateVersion(bool phpIsLinked);
    // Rescans through the active domain scanner: the sites of the parked folders sorted by path,
    // the default site in front when they do not list it, and the proxies of the nginx files.
    void reloadSites();
    // Whether Valet's PHP-FPM pool of the linked PHP version is in place; with no linked
    // version there is nothing to check and the answer is true. Runs a shell command: call it
    // from a worker.
    bool phpFpmConfigurationValid(const std::optional<VersionNumber> &linkedPhpVersion);

    // Puts `updated` (a changed copy: objects that workers may read are never changed in place)
    // where `current` is listed and publishes the list whole. Nothing when it is not listed.
    void replaceSite(const std::shared_ptr<ValetSite> &current, std::shared_ptr<ValetSite> updated);
    void replaceProxy(const std::shared_ptr<ValetProxy> &current, std::shared_ptr<ValetProxy> updated);

signals:
    void versionChanged();
    void configChanged();
    void sitesChanged();
    void proxiesChanged();
    void isBusyChanged();
    void featuresChanged();

private:
    friend SharedInstance<Valet>;
    Valet();

    using Signal = void (Valet::*)();
    // Runs `assign` under the lock on the GUI thread, then emits each of `changed` there.
    void publish(const std::function<void()> &assign, std::initializer_list<Signal> changed);

    mutable QMutex m_mutex;
    std::optional<VersionNumber> m_version;
    std::optional<Configuration> m_config;
    QList<std::shared_ptr<ValetSite>> m_sites;
    QList<std::shared_ptr<ValetProxy>> m_proxies;
    bool m_isBusy = false;
    QList<FeatureFlag> m_features;
    std::optional<bool> m_installed;
};
