#pragma once

#include "foundation/PhpVersion.h"
#include "foundation/SharedInstance.h"
#include "homebrew/FormulaName.h"
#include "homebrew/HomebrewPackage.h"
#include "php/ActivePhpInstallation.h"
#include "php/PhpInstallation.h"
#include "php/PhpSwitcherDelegate.h"

#include <QMap>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

// The PHP versions Homebrew has installed: which one the plain `php` formula stands for, which
// can be switched to and which the installed Valet does not support, one installation record per
// switchable version, the linked PHP, and the busy flag the status menu watches.
//
// Background work builds each new value on its own and assigns it once, on the GUI thread, where
// the signals are emitted. Readers on any thread get a copy.
class PhpEnvironments : public QObject, public SharedInstance<PhpEnvironments>
{
    Q_OBJECT

public:
    // Keyed by the major.minor text.
    using Installations = QMap<QString, std::shared_ptr<PhpInstallation>>;

    ~PhpEnvironments() override;

    // Forgets the shared instance and the alias (tests only); the next use starts again.
    static void resetShared();

    // The version the plain `php` formula stands for; empty until determinePhpAlias() has run.
    static QString brewPhpAlias();
    // The Homebrew formula of a major.minor version: "php" for the alias, else "php@" + version.
    static QString formulaFor(const PhpVersion &version);
    // The same formula as a name for command lines: made of the version's digits, always valid.
    static FormulaName formulaNameFor(const PhpVersion &version);

    bool isBusy() const { return m_isBusy; }
    // Every assignment emits isBusyChanged, also of the value the flag already has.
    void setBusy(bool busy);

    // Told when a switch requested through the menu has ended; set by each such request.
    PhpSwitcherDelegate *delegate() const { return m_delegate; }
    void setDelegate(PhpSwitcherDelegate *delegate) { m_delegate = delegate; }

    // Newest first; checked where Homebrew's listing was read.
    QList<PhpVersion> availablePhpVersions() const;
    QList<PhpVersion> incompatiblePhpVersions() const;
    Installations cachedPhpInstallations() const;
    std::shared_ptr<ActivePhpInstallation> currentInstall() const;
    // None when no PHP is linked.
    void setCurrentInstall(std::shared_ptr<ActivePhpInstallation> install);
    // How many installations have been published so far; a read begun at one count passes it to
    // setCurrentInstallUnlessReplaced().
    quint64 currentInstallCount() const;
    // Publishes `install` only when nothing was published since `count`, so that a slow read
    // cannot put back what a switch has replaced meanwhile; true when it was published.
    bool setCurrentInstallUnlessReplaced(quint64 count, std::shared_ptr<ActivePhpInstallation> install);
    std::optional<HomebrewPackage> homebrewPackage() const;
    // The linked PHP read afresh, or none when Homebrew's bin folder has no php-config. Blocks
    // while the linked tools run.
    static std::shared_ptr<ActivePhpInstallation> linkedInstallation();

    // Asks Homebrew what the plain `php` formula is and its keg which version it really holds.
    // What cannot be read is logged and leaves the earlier value. Blocks: call it from a worker.
    void determinePhpAlias();
    // Lists the installed kegs and replaces the version lists and installation records whole.
    // Returns the switchable versions. Blocks: call it from a worker.
    QSet<PhpVersion> reloadPhpVersions();
    // The detectable versions that lines of the opt folder's listing name ("php@8.2"), when
    // `checkBinaries` only those whose keg has bin/php; `generateHelpers` writes each one's
    // terminal helper script.
    static QSet<PhpVersion> extractPhpVersions(const QStringList &lines, bool checkBinaries, bool generateHelpers);
    // Newest first, component by component as numbers (8.10 before 8.9).
    static QList<PhpVersion> newestFirst(const QSet<PhpVersion> &versions);
    // Whether the linked PHP is `version` after a switch; when it is, remembers it as the last
    // globally linked version.
    bool validateSwitch(const QString &version) const;

signals:
    void isBusyChanged();
    void currentInstallChanged();

private:
    friend SharedInstance<PhpEnvironments>;
    PhpEnvironments();

    // Runs `assign` under the lock on the GUI thread, then emits `changed` there, if given.
    void publish(const std::function<void()> &assign, void (PhpEnvironments::*changed)() = nullptr);

    mutable QMutex m_mutex;
    std::atomic<bool> m_isBusy{false};
    std::atomic<PhpSwitcherDelegate *> m_delegate{nullptr};
    QList<PhpVersion> m_availablePhpVersions;
    QList<PhpVersion> m_incompatiblePhpVersions;
    Installations m_cachedPhpInstallations;
    std::shared_ptr<ActivePhpInstallation> m_currentInstall;
    quint64 m_currentInstallCount = 0;
    std::optional<HomebrewPackage> m_homebrewPackage;
};
