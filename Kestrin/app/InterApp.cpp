#include "app/InterApp.h"

#include "app/MainMenu.h"
#include "app/MenuItem.h"
#include "foundation/Async.h"
#include "foundation/Log.h"
#include "foundation/VersionNumber.h"
#include "valet/Valet.h"

#include <QMetaObject>

namespace {

using MenuAction = void (MainMenu::*)(MenuItem *);

// Whether a command does anything where Valet is not installed.
enum class Needs { nothing, valet };

// Sends a menu action in a queued step, as a click on its item would.
std::function<void(const QString &)> queuedMenuAction(MenuAction action, Needs needs)
{
    return [action, needs](const QString &) {
        // Tested when the command arrives, not when the table is built, so installing Valet while
        // the program runs is enough to enable these commands.
        if (needs == Needs::valet && !Valet::shared().installed())
            return;
        // The operation gets a null item, so one that reads its sender would need a null check
        // before it is listed below.
        Async::post([action] { (MainMenu::shared().*action)(nullptr); });
    };
}

void switchPhp(const QString &version)
{
    // Only a version such as 8.3 may reach the switch, its commands and its alerts.
    if (!VersionNumber::isMajorMinorText(version)) {
        // The log and the alert both get this escaped copy, not the raw text.
        const QString shown = InterApp::printable(version);
        Log::warning(QStringLiteral("Ignored kestrin://switch/php/ with \"%1\": that is not a PHP version such as 8.3.")
                         .arg(shown));
        Async::post([shown] { MainMenu::presentSwitchUnavailableAlert(shown); });
        return;
    }
    Async::post([version] { MainMenu::switchToAnyPhpVersionOnMainActor(version); });
}

} // namespace

const QList<InterApp::Action> &InterApp::actions()
{
    // Commands are matched by their start, so no entry should be the beginning of another. The
    // slash that ends the switch command leaves the version as the last piece: switch/php/8.3
    // passes 8.3.
    static const QList<Action> table{
        {QStringLiteral("list"), queuedMenuAction(&MainMenu::openDomainList, Needs::valet)},
        {QStringLiteral("services/stop"), queuedMenuAction(&MainMenu::stopValetServices, Needs::valet)},
        {QStringLiteral("services/restart/all"), queuedMenuAction(&MainMenu::restartValetServices, Needs::valet)},
        {QStringLiteral("services/restart/nginx"), queuedMenuAction(&MainMenu::restartNginx, Needs::nothing)},
        {QStringLiteral("services/restart/php"), queuedMenuAction(&MainMenu::restartPhpFpm, Needs::nothing)},
        {QStringLiteral("services/restart/dnsmasq"), queuedMenuAction(&MainMenu::restartDnsMasq, Needs::nothing)},
        {QStringLiteral("locate/config"), queuedMenuAction(&MainMenu::openActiveConfigFolder, Needs::nothing)},
        {QStringLiteral("locate/composer"), queuedMenuAction(&MainMenu::openGlobalComposerFolder, Needs::nothing)},
        {QStringLiteral("locate/valet"), queuedMenuAction(&MainMenu::openValetConfigFolder, Needs::valet)},
        {QStringLiteral("phpinfo"), queuedMenuAction(&MainMenu::openPhpInfo, Needs::nothing)},
        {QStringLiteral("switch/php/"), switchPhp},
    };
    return table;
}

QString InterApp::printable(const QString &text, qsizetype limit)
{
    QString shown;
    for (const QChar c : text.left(limit)) {
        if (c.isPrint())
            shown.append(c);
        else
            shown.append(QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0')));
    }
    // Marks a cut: with a limit of 80, a text of 81 characters gets the dots and one of 80 does
    // not.
    if (text.size() > limit)
        shown.append(QStringLiteral("..."));
    return shown;
}
