/*
 * Passes enabling, disabling and the state query to a platform login item, built anew each time
 * from the bundle identifier, application name and executable path, so no state is kept here.
 */
#include "app/LoginItemManager.h"

#include "app/App.h"
#include "platform/LoginItem.h"

#include <QCoreApplication>

namespace {

LoginItem item()
{
    return LoginItem(App::bundleIdentifier(), QCoreApplication::applicationName(),
                     QCoreApplication::applicationFilePath());
}

} // namespace

void LoginItemManager::enable() const
{
    item().registerItem();
}

void LoginItemManager::disable() const
{
    item().unregisterItem();
}

bool LoginItemManager::isEnabled() const
{
    return item().isRegistered();
}

bool LoginItemManager::isSupported()
{
    return LoginItem::isSupported();
}
