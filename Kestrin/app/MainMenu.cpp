#include "app/MainMenu.h"

#include "QZAlert/QZAlert.h"
#include "app/App.h"
#include "app/HotKey.h"
#include "app/LocalNotification.h"
#include "app/MenuBarImageGenerator.h"
#include "app/MenuItem.h"
#include "app/StatusMenu.h"
#include "foundation/Async.h"
#include "foundation/Constants.h"
#include "foundation/Log.h"
#include "foundation/Preferences.h"
#include "foundation/PreferencesEvents.h"
#include "foundation/ScopeGuard.h"
#include "foundation/StringExtension.h"
#include "homebrew/BrewCommandEvents.h"
#include "php/PhpEnvironments.h"
#include "php/PhpExtensionEvents.h"
#include "php/PhpHelperEvents.h"
#include "php/PresetHelper.h"
#include "php/WarningManager.h"
#include "platform/Notifications.h"
#include "platform/Workspace.h"
#include "valet/ServicesManager.h"
#include "valet/Valet.h"
#include "valet/ValetAlerts.h"
#include "views/OnboardingWindowController.h"
#include "views/PreferencesWindowController.h"

#include <QLabel>
#include <QMessageBox>
#include <QPointer>

#include <memory>

namespace {

QImage asset(const QString &name)
{
    return QImage(QStringLiteral(":/resources/images/%1.png").arg(name));
}

} // namespace

void MainMenu::showInformation(const QString &title, const QString &subtitle, const QString &description)
{
    QZAlert()
        .withInformation(title, subtitle, description)
        .withPrimary(localized(QStringLiteral("generic.ok")),
                     [](QZAlertVC &alert) { alert.close(QZAlertVC::FirstButton); })
        .show();
}

namespace {

// The alert of a write that failed and kept the old files: `key` names its title and
// description, the files are listed as they are, never rendered.
void showWriteFailure(const QString &key, const QStringList &files)
{
    QZAlert alert;
    alert
        .withInformation(localized(key + QStringLiteral(".title")), files.join(QLatin1Char('\n')),
                         localized(key + QStringLiteral(".desc")))
        .withPrimary(localized(QStringLiteral("generic.ok")), [](QZAlertVC &vc) { vc.close(QZAlertVC::FirstButton); });
    alert.windowController().labelSubtitle->setTextFormat(Qt::PlainText);
    alert.show();
}

} // namespace

MainMenu::MainMenu()
{
    m_statusItem.setVisible(true);
    connect(&PhpEnvironments::shared(), &PhpEnvironments::isBusyChanged, this,
            [this] { updatePhpVersionInStatusBar(); });
    // The revert entry and the PHP Doctor's count follow their models once the menu is shown;
    // the start-up builds the first menu when it clears the busy flag.
    const auto rebuildShownMenu = [this] {
        if (m_statusItem.menu())
            rebuild();
    };
    connect(&PresetHelper::shared(), &PresetHelper::rollbackPresetChanged, this, rebuildShownMenu);
    connect(&WarningManager::shared(), &WarningManager::evaluationFinished, this, rebuildShownMenu);
    // Homebrew commands change the installations under the menu.
    auto &commands = BrewCommandEvents::shared();
    connect(&commands, &BrewCommandEvents::linkedInstallationChanged, this, [this] { refreshActiveInstallation(); });
    connect(
        &commands, &BrewCommandEvents::relinkRequested, this,
        [this](const QString &version) { switchToAnyPhpVersionAndWait(version, SwitchQueue::Silence::silent); },
        Qt::DirectConnection);
    connect(
        &commands, &BrewCommandEvents::menuOutdated, this, [this] { rebuild(); }, Qt::QueuedConnection);
    // The menu shows an extension's line as its file now has it (queued: toggles run on workers).
    connect(
        &PhpExtensionEvents::shared(), &PhpExtensionEvents::toggled, this, [this] { rebuild(); }, Qt::QueuedConnection);
    // Writes that keep the old file on a full disk are told once each, however many fail.
    connect(
        &PhpHelperEvents::shared(), &PhpHelperEvents::scriptsNotWritten, this,
        [](const QStringList &scripts) { showWriteFailure(QStringLiteral("alert.helpers_not_written"), scripts); },
        Qt::QueuedConnection);
    connect(
        &PreferencesEvents::shared(), &PreferencesEvents::writeFailed, this,
        [](const QString &file) { showWriteFailure(QStringLiteral("alert.settings_not_written"), {file}); },
        Qt::QueuedConnection);
    // The global shortcut rests while the menu is open; with Valet the service status is read afresh.
    connect(&m_statusItem, &StatusItem::menuWillOpen, this, [] {
        if (auto *hotKey = App::shared().shortcutHotkey())
            hotKey->setPaused(true);
        if (Valet::shared().installed())
            ServicesManager::reloadSharedInBackground();
    });
    // Quitting ends the running switch, not those still waiting for their turn.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] { m_switches.close(); });
    // Without a tray the program has nothing to click: it says so once and waits for one.
    connect(&m_statusItem, &StatusItem::trayMissing, this, [] {
        const auto title = localized(QStringLiteral("notification.no_tray.title"));
        const auto body = localized(QStringLiteral("notification.no_tray.body"));
        Log::warning(title + QLatin1Char(' ') + body);
        if (Notifications::shared().route() == Notifications::Route::freedesktop)
            LocalNotification::send(title, body);
        else
            showInformation(title, body, QString());
    });
    connect(&m_statusItem, &StatusItem::menuDidClose, this, [] {
        if (auto *hotKey = App::shared().shortcutHotkey())
            hotKey->setPaused(false);
    });
}

MainMenu::~MainMenu()
{
    auto &environments = PhpEnvironments::shared();
    if (environments.delegate() == this)
        environments.setDelegate(nullptr);
}

void MainMenu::onGuiThreadWhileAlive(std::function<void(MainMenu &)> step)
{
    Async::post(this, [this, step = std::move(step)] { step(*this); });
}

void MainMenu::rebuild()
{
    auto *menu = new StatusMenu;
    menu->addMenuItems();
    for (auto *action : menu->actions())
        if (auto *item = qobject_cast<MenuItem *>(action))
            item->setTarget(this);
    m_statusItem.setMenu(menu, menu->desktopItems());
}

void MainMenu::updateIcon()
{
    auto &environments = PhpEnvironments::shared();
    // A tray names its program on hover: with the linked version, or what keeps it busy.
    if (environments.isBusy()) {
        m_statusItem.setTitle(localized(QStringLiteral("status_item.tooltip_busy")));
        Log::performance(QStringLiteral("Refreshing icon: currently busy"));
        showBusyIcon();
        return;
    }
    Log::performance(QStringLiteral("Refreshing icon: no longer busy"));
    const auto install = environments.currentInstall();
    const bool versionKnown = install && install->version();
    m_statusItem.setTitle(versionKnown
                              ? localized(QStringLiteral("status_item.tooltip")).arg(install->version()->shortText())
                              : localized(QStringLiteral("status_item.tooltip_no_php")));
    if (!Preferences::isEnabled(PreferenceName::shouldDisplayDynamicIcon)) {
        showTemplateImage(asset(QStringLiteral("StatusBarIconStatic")));
        return;
    }
    // A linked PHP whose version could not be read shows as none would.
    if (!versionKnown) {
        setStatusBarImage(QStringLiteral("???"));
        return;
    }
    const auto &version = *install->version();
    setStatusBarImage(Preferences::isEnabled(PreferenceName::fullPhpVersionDynamicIcon) ? version.longText()
                                                                                        : version.shortText());
}

void MainMenu::setStatusBarImage(const QString &version)
{
    const auto iconType = Preferences::shared().cachedPreferences().value(PreferenceName::iconTypeToDisplay);
    const bool textOnly = iconType && iconType->toString() == QLatin1String("none");
    // A tray's square slot has no room for the wide form: the version alone, as large as fits.
    m_statusItem.setImage(
        textOnly ? MenuBarImageGenerator::textToImage(version) : MenuBarImageGenerator::textWithIconToImage(version),
        true,
        StatusItem::isSquareTrayIcon() ? MenuBarImageGenerator::trayIcon(version, m_statusItem.panelTextColour())
                                       : QIcon());
}

void MainMenu::showBusyIcon()
{
    showTemplateImage(asset(QStringLiteral("StatusBarIcon")));
}

void MainMenu::showTemplateImage(const QImage &image)
{
    m_statusItem.setImage(image, true,
                          StatusItem::isSquareTrayIcon()
                              ? MenuBarImageGenerator::trayIcon(image, m_statusItem.panelTextColour())
                              : QIcon());
}

void MainMenu::asyncExecution(std::function<void()> work, const QList<AsyncBehaviour> &behaviours,
                              std::function<void()> success, std::function<void(const KestrinError &)> failure)
{
    // Only the behaviour that clears the flag afterwards sets it, so no list can leave it set.
    const bool setsBusy = behaviours.contains(AsyncBehaviour::setsBusyUI);
    if (setsBusy)
        PhpEnvironments::shared().setBusy(true);

    // The work and the reads after it run on a worker; the interface thread only shows the outcome.
    Async::detach([context = QPointer<QObject>(this), this, work = std::move(work), behaviours, setsBusy,
                   success = std::move(success), failure = std::move(failure)] {
        auto &environments = PhpEnvironments::shared();
        ScopeGuard notBusy([&] {
            if (setsBusy)
                environments.setBusy(false);
        });
        std::optional<KestrinError> error;
        try {
            work();
        } catch (const KestrinError &thrown) {
            error = thrown;
        } catch (const std::exception &thrown) {
            error = KestrinError(QString::fromUtf8(thrown.what()));
        }
        if (error)
            Log::error(error->message());

        if (behaviours.contains(AsyncBehaviour::reloadsPhpInstallation))
            environments.setCurrentInstall(PhpEnvironments::linkedInstallation());
        if (behaviours.contains(AsyncBehaviour::updatesMenuBarContents))
            Async::post(context, [this] { updatePhpVersionInStatusBar(); });
        if (behaviours.contains(AsyncBehaviour::broadcastServicesUpdate))
            ServicesManager::reloadSharedInBackground();
        notBusy.runNow();
        Async::post([error, success, failure] {
            if (error && failure)
                failure(*error);
            else if (!error && success)
                success();
        });
    });
}

void MainMenu::refreshActiveInstallation(MenuItem *)
{
    if (PhpEnvironments::shared().isBusy()) {
        Log::performance(QStringLiteral("Skipping version refresh due to busy status!"));
        return;
    }
    // The linked tools run on a worker; the icon and the menu follow once the result is in. A
    // switch that ends while they run has published the newer installation: it stays.
    const quint64 since = PhpEnvironments::shared().currentInstallCount();
    Async::run([] { return PhpEnvironments::linkedInstallation(); },
               [menu = QPointer<MainMenu>(this), since](const std::shared_ptr<ActivePhpInstallation> &install) {
                   if (!PhpEnvironments::shared().setCurrentInstallUnlessReplaced(since, install)) {
                       Log::performance(QStringLiteral("Dropped a refresh of the linked PHP that a switch overtook."));
                       return;
                   }
                   if (menu)
                       menu->updatePhpVersionInStatusBar();
               });
}

void MainMenu::updatePhpVersionInStatusBar(MenuItem *)
{
    onGuiThreadWhileAlive([](MainMenu &menu) { menu.updateIcon(); });
    onGuiThreadWhileAlive([](MainMenu &menu) { menu.rebuild(); });
}

void MainMenu::reloadKestrinMenuInBackground(MenuItem *)
{
    asyncExecution(
        [] {
            Log::performance(QStringLiteral("Reloading information about the PHP installation (in the background)..."));
        },
        {AsyncBehaviour::setsBusyUI, AsyncBehaviour::reloadsPhpInstallation, AsyncBehaviour::broadcastServicesUpdate,
         AsyncBehaviour::updatesMenuBarContents});
}

void MainMenu::refreshIcon(MenuItem *)
{
    onGuiThreadWhileAlive([](MainMenu &menu) { menu.updateIcon(); });
}

void MainMenu::showIncompatiblePhpVersionsAlert(MenuItem *)
{
    onGuiThreadWhileAlive([](MainMenu &) {
        QStringList lines;
        for (const auto &version : PhpEnvironments::shared().incompatiblePhpVersions())
            lines.append(QStringLiteral("• PHP ") + version.text());
        showInformation(localized(QStringLiteral("startup.unsupported_versions_explanation.title")),
                        localized(QStringLiteral("startup.unsupported_versions_explanation.subtitle"))
                            .arg(lines.join(QLatin1Char('\n'))),
                        localized(QStringLiteral("startup.unsupported_versions_explanation.desc")));
    });
}

void MainMenu::openLiteModeInfo(MenuItem *)
{
    onGuiThreadWhileAlive([](MainMenu &) {
        showInformation(localized(QStringLiteral("lite_mode_explanation.title")),
                        localized(QStringLiteral("lite_mode_explanation.subtitle")),
                        localized(QStringLiteral("lite_mode_explanation.description")));
    });
}

void MainMenu::openPrefs(MenuItem *)
{
    PreferencesWindowController::show();
}

void MainMenu::showWelcomeTour(MenuItem *)
{
    onGuiThreadWhileAlive([](MainMenu &) { OnboardingWindowController::show(); });
}

void MainMenu::terminateApp(MenuItem *)
{
    App::quit();
}

void MainMenu::openDonate(MenuItem *)
{
    Workspace::shared().open(Constants::sponsorPageUrl());
}

void MainMenu::openAbout(MenuItem *)
{
    static QPointer<QMessageBox> open;
    if (!open) {
        open = new QMessageBox;
        open->setAttribute(Qt::WA_DeleteOnClose);
        open->setWindowTitle(localized(QStringLiteral("mi_about")));
        open->setTextFormat(Qt::RichText);
        open->setText(QStringLiteral("<b>Kestrin</b>"));
        open->setInformativeText(localized(QStringLiteral("about.version")).arg(App::version()));
        open->setIconPixmap(App::icon().pixmap(64, 64));
        open->setStandardButtons(QMessageBox::Ok);
    }
    open->show();
    open->raise();
    open->activateWindow();
}
