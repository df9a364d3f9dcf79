/*
 * Builds three alerts from localized texts and shows them, each with an OK button that just closes
 * it. Only the top-level domain warning has a second button, which saves the user's wish not to
 * see it again. Nothing here checks whether a warning applies or is still wanted; that must be
 * settled before the call.
 */
#include "valet/ValetAlerts.h"

#include "QZAlert/QZAlert.h"
#include "foundation/Preferences.h"
#include "foundation/StringExtension.h"
#include "foundation/VersionNumber.h"
#include "valet/Valet.h"

namespace {

// Gives OK the same result in all three alerts, distinct from the opt-out's ThirdButton.
void closeWithFirstButton(QZAlertVC &alert)
{
    alert.close(QZAlertVC::FirstButton);
}

} // namespace

void presentTldWarningAlert()
{
    QZAlert()
        .withInformation(localized(QStringLiteral("alert.warnings.tld_issue.title")),
                         localized(QStringLiteral("alert.warnings.tld_issue.subtitle")),
                         localized(QStringLiteral("alert.warnings.tld_issue.description")))
        .withPrimary(localized(QStringLiteral("generic.ok")), closeWithFirstButton)
        .withTertiary(localized(QStringLiteral("alert.do_not_tell_again")),
                      [](QZAlertVC &alert) {
                          // Saved before the alert closes, so the choice is already stored when
                          // the alert reports its result.
                          Preferences::update(PreferenceName::warnAboutNonStandardTLD, false);
                          alert.close(QZAlertVC::ThirdButton);
                      })
        .show();
}

void presentMinimumValetVersionAlert(const VersionNumber &version)
{
    // The version found fills the first placeholder and the minimum the second, so a translation
    // must number them in that order.
    QZAlert()
        .withInformation(
            localized(QStringLiteral("alert.min_valet_version.title")),
            localized(QStringLiteral("alert.min_valet_version.info")).arg(version.text(), Valet::minimumVersion),
            QString())
        .withPrimary(localized(QStringLiteral("generic.ok")), closeWithFirstButton)
        .show();
}

void presentBrokenPhpFpmAlert()
{
    QZAlert()
        .withInformation(localized(QStringLiteral("alert.php_fpm_broken.title")),
                         localized(QStringLiteral("alert.php_fpm_broken.info")),
                         localized(QStringLiteral("alert.php_fpm_broken.description")))
        .withPrimary(localized(QStringLiteral("generic.ok")), closeWithFirstButton)
        .show();
}
