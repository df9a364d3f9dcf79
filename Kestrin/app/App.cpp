#include "app/App.h"

#include "KestrinBuild.h"
#include "app/Application.h"
#include "domain-list/DomainListWindowController.h"
#include "platform/Dock.h"
#include "platform/Platform.h"

#include <memory>

namespace {
std::unique_ptr<App> &instance()
{
    static std::unique_ptr<App> app;
    return app;
}
} // namespace

App::App() = default;

App::~App() = default;

App &App::shared()
{
    auto &app = instance();
    if (!app)
        app.reset(new App);
    return *app;
}

void App::resetShared()
{
    instance().reset();
}

QString App::bundleIdentifier()
{
    return QString::fromLatin1(KestrinBuild::bundleIdentifier);
}

QString App::shortVersion()
{
    return QString::fromLatin1(KestrinBuild::version);
}

QString App::bundleVersion()
{
    return QString::fromLatin1(KestrinBuild::buildNumber);
}

QString App::version()
{
    return shortVersion() + QStringLiteral(" (") + bundleVersion() + QLatin1Char(')');
}

QString App::architecture()
{
    return Platform::machineName();
}

void App::registerWindow(const QString &name)
{
    if (!m_openWindows.contains(name)) {
        m_openWindows.append(name);
        emit openWindowsChanged();
    }
    applyActivationPolicy();
}

void App::removeWindow(const QString &name)
{
    if (m_openWindows.removeAll(name) > 0)
        emit openWindowsChanged();
    applyActivationPolicy();
}

// The Dock icon and the menu bar show exactly while a window is open.
void App::applyActivationPolicy()
{
    Dock::setIconVisible(!m_openWindows.isEmpty());
}
