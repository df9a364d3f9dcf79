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

// Sends a menu action in a queued step, as a click on its item would.
std::function<void(const QString &)> later(MenuAction action, bool needsValet)
{
    return [action, needsValet](const QString &) {
        if (needsValet && !Valet::shared().installed())
            return;
        Async::post([action] { (MainMenu::shared().*action)(nullptr); });
    };
}

void switchPhp(const QString &version)
{
    // Only a version such as 8.3 may reach the switch, its commands and its alerts.
    if (!VersionNumber::isMajorMinorText(version)) {
        Log::warning(QStringLiteral("Ignored kestrin://switch/php/ with \"%1\": that is not a PHP version such as 8.3.")
                         .arg(InterApp::printable(version)));
        return;
    }
    Async::post([version] { MainMenu::switchToAnyPhpVersionOnMainActor(version); });
}

} // namespace

const QList<InterApp::Action> &InterApp::actions()
{
    static const QList<Action> table{
        {QStringLiteral("list"), later(&MainMenu::openDomainList, true)},
        {QStringLiteral("services/stop"), later(&MainMenu::stopValetServices, true)},
        {QStringLiteral("services/restart/all"), later(&MainMenu::restartValetServices, true)},
        {QStringLiteral("services/restart/nginx"), later(&MainMenu::restartNginx, false)},
        {QStringLiteral("services/restart/php"), later(&MainMenu::restartPhpFpm, false)},
        {QStringLiteral("services/restart/dnsmasq"), later(&MainMenu::restartDnsMasq, false)},
        {QStringLiteral("locate/config"), later(&MainMenu::openActiveConfigFolder, false)},
        {QStringLiteral("locate/composer"), later(&MainMenu::openGlobalComposerFolder, false)},
        {QStringLiteral("locate/valet"), later(&MainMenu::openValetConfigFolder, true)},
        {QStringLiteral("phpinfo"), later(&MainMenu::openPhpInfo, false)},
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
    if (text.size() > limit)
        shown.append(QStringLiteral("..."));
    return shown;
}
