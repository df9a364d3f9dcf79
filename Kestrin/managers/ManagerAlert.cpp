/*
 * Builds the alert descriptions that the manager windows show, and the presenter that turns them
 * into sheets. The factories only fill in values; nothing appears until a description is passed to
 * a presenter such as the one from sheetOnWindow.
 */
#include "managers/ManagerAlert.h"

#include "foundation/StringExtension.h"
#include "homebrew/BrewCommandError.h"

// Only the message is a key to look up; the information is shown as passed, so callers localize it
// first.
ManagerAlert ManagerAlert::notice(const QString &messageKey, const QString &information, Alert::Style style)
{
    ManagerAlert alert;
    alert.message = localized(messageKey);
    alert.information = information;
    alert.button = localized(QStringLiteral("generic.ok"));
    alert.style = style;
    return alert;
}

ManagerAlert ManagerAlert::installFailure(const BrewCommandError &error)
{
    const QString lines = error.lastLogLines();
    // Output of nothing but whitespace, such as "\n \n", counts as no output. Otherwise the lines
    // go into the text untrimmed.
    return notice(QStringLiteral("phpman.failures.install.title"),
                  lines.trimmed().isEmpty() ? localized(QStringLiteral("phpman.failures.install.desc_no_output"))
                                            : localized(QStringLiteral("phpman.failures.install.desc")).arg(lines));
}

ManagerAlert ManagerAlert::removal(const QString &message, const QString &information, const QString &button,
                                   std::function<void()> onFirstButton)
{
    ManagerAlert alert;
    alert.message = message;
    alert.information = information;
    alert.button = button;
    alert.destructive = true;
    alert.secondButton = localized(QStringLiteral("generic.cancel"));
    alert.style = Alert::Style::Warning;
    alert.onFirstButton = std::move(onFirstButton);
    return alert;
}

ManagerAlertPresenter sheetOnWindow(std::function<QWidget *()> window)
{
    // The window is asked for at each alert, so the presenter can be made before the window
    // exists.
    return [window = std::move(window)](const ManagerAlert &alert) {
        Alert::confirm(window(), alert.message, alert.information, alert.button, alert.destructive, alert.secondButton,
                       alert.style, alert.onFirstButton);
    };
}
