/*
 * Compares the PHP version linked at construction with the one remembered in the preferences and
 * lets the user settle a difference. The constructor takes the version from PhpEnvironments, so
 * the current installation must be published before a guard is made. Choosing to stay updates the
 * preference here, while switching back only calls the function the caller gave.
 */
#include "php/PhpGuard.h"

#include "QZAlert/QZAlert.h"
#include "foundation/Async.h"
#include "foundation/Log.h"
#include "foundation/Preferences.h"
#include "foundation/StringExtension.h"
#include "php/PhpEnvironments.h"

namespace {

// PhpEnvironments::validateSwitch() writes the same key after a switch; if the two spellings
// differed, the guard would compare with an outdated version.
const QString lastGlobalVersionKey = QStringLiteral("last_global_php_version");

void storeLastGlobalVersion(const QString &version)
{
    Preferences::shared().setValue(lastGlobalVersionKey, version);
}

void presentMismatchAlert(const QString &current, const QString &previous, const PhpGuard::SwitchBack &switchBack)
{
    QZAlert()
        .withInformation(localized(QStringLiteral("startup.version_mismatch.title")),
                         localized(QStringLiteral("startup.version_mismatch.subtitle")).arg(current, previous),
                         localized(QStringLiteral("startup.version_mismatch.desc")))
        .withPrimary(localized(QStringLiteral("startup.version_mismatch.button_switch_back")).arg(previous),
                     [previous, switchBack](QZAlertVC &alert) {
                         alert.close(QZAlertVC::FirstButton);
                         // Queued instead of called, so the button's handler can return before the
                         // switch begins.
                         Async::post([previous, switchBack] { switchBack(previous); });
                     })
        .withTertiary(localized(QStringLiteral("startup.version_mismatch.button_stay")).arg(current),
                      [current](QZAlertVC &alert) {
                          // The next comparison then finds both versions equal and shows no alert.
                          storeLastGlobalVersion(current);
                          alert.close(QZAlertVC::FirstButton);
                      })
        .show();
}

} // namespace

PhpGuard::PhpGuard()
{
    const auto install = PhpEnvironments::shared().currentInstall();
    if (install && install->version()) {
        m_currentVersion = install->version()->shortText();
        Log::info(QStringLiteral("The currently linked version of PHP is: ") + *m_currentVersion + QStringLiteral("."));
    } else {
        Log::warning(QStringLiteral("PHP Guard is unable to determine the current PHP version!"));
    }
}

void PhpGuard::compareToLastGlobalVersion(SwitchBack switchBack) const
{
    // With no linked version nothing is stored, so the remembered one is kept for a later start.
    if (!m_currentVersion)
        return;
    const QString previous = Preferences::shared().value(lastGlobalVersionKey).toString();
    if (previous.isEmpty()) {
        storeLastGlobalVersion(*m_currentVersion);
        Log::warning(QStringLiteral("PHP Guard is saving the currently linked PHP version (first time only)."));
        return;
    }
    Log::info(QStringLiteral("Previously, the globally linked PHP version was: ") + previous + QStringLiteral("."));
    if (previous == *m_currentVersion) {
        Log::info(QStringLiteral("PHP Guard did not notice any changes in the linked PHP version."));
        return;
    }
    Log::info(QStringLiteral("PHP Guard noticed a different PHP version. An alert will be displayed!"));
    // Captures copies and not `this`, because the guard may be gone when the alert is shown.
    Async::post([current = *m_currentVersion, previous, switchBack = std::move(switchBack)] {
        presentMismatchAlert(current, previous, switchBack);
    });
}
