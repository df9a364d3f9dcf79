/*
 * Turns an error's alert key into localized texts, looked up as the key plus ".title" and
 * ".description", and shows them with one button that closes the alert.
 */
#include "app/ErrorAlert.h"

#include "QZAlert/QZAlert.h"
#include "foundation/AlertableError.h"
#include "foundation/StringExtension.h"

void ErrorAlert::show(const AlertableError &error)
{
    const QString key = error.alertKey();
    QZAlert()
        .withInformation(localized(key + QStringLiteral(".title")), localized(key + QStringLiteral(".description")),
                         QString())
        .withPrimary(localized(QStringLiteral("generic.ok")),
                     [](QZAlertVC &alert) { alert.close(QZAlertVC::FirstButton); })
        .show();
}
