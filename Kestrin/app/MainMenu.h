#pragma once

#include "foundation/SharedInstance.h"
#include "foundation/KestrinError.h"
#include "php/PhpSwitcherDelegate.h"
#include "php/SwitchQueue.h"
#include "php/PresetHelper.h"
#include "platform/StatusItem.h"

#include <QCoreApplication>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class MenuItem;
class PhpExtension;

// The program's presence in the menu bar: the status item with its icon and menu, the actions
// the menu sends, and the start-up. Other code changes state and then asks for an icon refresh
// or a rebuild here; nothing else touches the status item.
//
// The status item, its menu and the controller's fields are touched on the GUI thread only; the
// functions that run elsewhere (on a worker, on the switch queue's worker) say so. A refresh
// request may come from any thread: it queues its step on the GUI thread and returns, so the
// icon and the menu change after the requester's current work.
class MainMenu : public QObject, public PhpSwitcherDelegate, public SharedInstance<MainMenu>
{
    Q_OBJECT

public:
    // The side effects asyncExecution applies around a piece of work.
    enum class AsyncBehaviour { setsBusyUI, reloadsPhpInstallation, updatesMenuBarContents, broadcastServicesUpdate };

    // Created on first use, on the GUI thread; from then on every assignment of the PHP busy
    // flag queues an icon refresh and a rebuild.
    ~MainMenu() override;

    StatusItem &statusItem() { return m_statusItem; }

    // Replaces the status item's menu with a new one for the state of this moment.
    void rebuild();
    // Draws the icon for the state of this moment: busy, the linked version, or the plain icon.
    void updateIcon();
    // The version text as an image, after the chosen icon unless the icon type is "none".
    void setStatusBarImage(const QString &version);
    void showBusyIcon();
    // A template image of the program's own (busy, static), in the square form where the tray wants one.
    void showTemplateImage(const QImage &image);

    // Runs `work` on a worker and applies `behaviours` after it, each once, whatever their order
    // in the list: reload the linked PHP, refresh icon and menu, reload the services' status,
    // clear the busy flag; then calls `success`, or `failure` with the error the work threw
    // (which is also logged), on the GUI thread. With setsBusyUI the busy flag is set now and
    // cleared after the work, also when it fails. Returns at once.
    void asyncExecution(
        std::function<void()> work, const QList<AsyncBehaviour> &behaviours, std::function<void()> success = [] {},
        std::function<void(const KestrinError &)> failure = [](const KestrinError &) {});

    // Starts the start-up and returns at once: the busy icon, then, on a worker, the checks of a
    // new Startup and, when they pass, a StartupSequence; when one fails, the cannot-start
    // alert, whose Retry starts all of it again.
    void startup();
    // GUI thread only. Retry starts the start-up again; Quit ends the program with status 1.
    void presentCannotStartAlert();

    // Ends the program with a status, from the start-up's alerts, by ending the event loop so
    // that everything is torn down in order; a test puts in one that records it.
    std::function<void(int status)> exitProcess = [](int status) { QCoreApplication::exit(status); };

    // Actions, reached by name from the menu items.
    // Reads the linked PHP on a worker, then shows it; skipped while busy.
    Q_INVOKABLE void refreshActiveInstallation(MenuItem *sender = nullptr);
    Q_INVOKABLE void updatePhpVersionInStatusBar(MenuItem *sender = nullptr);
    Q_INVOKABLE void reloadKestrinMenuInBackground(MenuItem *sender = nullptr);
    Q_INVOKABLE void refreshIcon(MenuItem *sender = nullptr);
    Q_INVOKABLE void showIncompatiblePhpVersionsAlert(MenuItem *sender = nullptr);
    Q_INVOKABLE void openLiteModeInfo(MenuItem *sender = nullptr);
    Q_INVOKABLE void terminateApp(MenuItem *sender = nullptr);
    // The preferences window and the welcome tour, each made on its first showing.
    Q_INVOKABLE void openPrefs(MenuItem *sender = nullptr);
    Q_INVOKABLE void showWelcomeTour(MenuItem *sender = nullptr);
    // The program's About box: its name, version and icon. One at a time; it does not block.
    Q_INVOKABLE void openAbout(MenuItem *sender = nullptr);
    // The sponsor page in the browser.
    Q_INVOKABLE void openDonate(MenuItem *sender = nullptr);

    // Switching the linked PHP version. One switch or Valet repair runs at a time: a request
    // made while another runs waits for its turn, in the order of the requests, and the busy
    // flag stays set until the last waiting switch has finished. A silent request posts no
    // notification and is not counted; the mark is the request's own and never reaches the next.
    //
    // The version of a menu item (PhpMenuItem).
    Q_INVOKABLE void switchToPhpVersion(MenuItem *sender);
    // Returns at once; the switch runs on a worker.
    void switchToPhpVersion(const QString &version);
    // An installed version switches; another shows that it is unavailable.
    void switchToAnyPhpVersion(const QString &version, SwitchQueue::Silence silence);
    // The switch that the start-up's switch-back and the kestrin:// command ask for: any
    // version, not silently. GUI thread.
    static void switchToAnyPhpVersionOnMainActor(const QString &version);
    // The alert for a switch to a version that is not installed, or is no version at all; the
    // text is shown as it is, never rendered. GUI thread.
    static void presentSwitchUnavailableAlert(const QString &version);
    // Block until the switch and its completion have run: call them from a worker, never from
    // the GUI thread. The first does not check that the version is installed; the second only
    // logs when it is not.
    void switchToPhpVersionAndWait(const QString &version);
    void switchToAnyPhpVersionAndWait(const QString &version, SwitchQueue::Silence silence);

    // Called on the GUI thread by the switch's worker, which waits for each.
    void switcherDidFinishSwitching() override;
    void switcherDidCompleteSwitch(const QString &version, bool tookEffect) override;

    // The version-changed notification, unless the running switch is silent, and the check
    // of Valet's PHP-FPM pool.
    void notifyAboutVersionChange(const QString &version);
    // The same for a switch that has ended, with the marks its turn had.
    void notifyAboutVersionChange(const QString &version, SwitchQueue::Silence silence,
                                  const QStringList &failedServices);
    // Valet's configuration and sites read again, through the domain list when it was opened
    // (its rows follow). Blocks: call it from a worker.
    static void reloadDomainListData();
    // Looks at Valet's PHP-FPM pool of the linked version on a worker; warns when it is broken.
    static void checkPhpFpmStatus();
    // Asks Valet whether Composer reports platform issues and offers the global update.
    // Blocks: call it from a worker; the alert is shown on the GUI thread.
    static void checkForPlatformIssues();
    // With Valet: the switch did not take effect; offers the repair. GUI thread.
    void suggestFixMyValet(const QString &version);
    // Without Valet: the switch did not take effect. GUI thread.
    static void reportSwitchWithoutEffect(const QString &version);
    // With Valet: the version is linked, but Valet's socket still points at the old one. GUI thread.
    static void reportSocketLinkFailure(const QString &version, const SocketLinkFailure &failure);

    // Links the version of the plain `php` formula and restarts Valet's services, after the user
    // confirms; then offers to switch back to the version linked before.
    Q_INVOKABLE void fixMyValet(MenuItem *sender = nullptr);

    // Opens the domain list of Valet's sites and proxies.
    Q_INVOKABLE void openDomainList(MenuItem *sender = nullptr);
    // The installed editors, Git clients and terminals, and those the custom configuration
    // lists, into App. Blocks: call it from a worker.
    static void detectApplications();

    // The maintenance actions of the menu. Those that run commands return at once and run them
    // on a worker; those that edit a php.ini or ask the user run on the GUI thread.
    //
    // Links the plain `php` formula, and nothing else: no refresh, no message.
    Q_INVOKABLE void linkPhpBinary(MenuItem *sender = nullptr);
    // Explains what an unlinked PHP means.
    Q_INVOKABLE void displayUnlinkedInfo(MenuItem *sender = nullptr);
    // After the user confirms, takes Homebrew's folders back while the program shows itself busy,
    // then tells how it went.
    Q_INVOKABLE void fixHomebrewPermissions(MenuItem *sender = nullptr);
    Q_INVOKABLE void restartPhpFpm(MenuItem *sender = nullptr);
    Q_INVOKABLE void restartNginx(MenuItem *sender = nullptr);
    Q_INVOKABLE void restartDnsMasq(MenuItem *sender = nullptr);
    // dnsmasq, PHP-FPM and nginx, in that order, then the notification.
    Q_INVOKABLE void restartValetServices(MenuItem *sender = nullptr);
    Q_INVOKABLE void stopValetServices(MenuItem *sender = nullptr);
    // Writes xdebug.mode in the last loaded ini file that sets it, then rebuilds the menu and
    // restarts PHP-FPM. The toggle takes the mode of an XdebugMenuItem.
    Q_INVOKABLE void disableAllXdebugModes(MenuItem *sender = nullptr);
    Q_INVOKABLE void toggleXdebugMode(MenuItem *sender);
    // Switches the line of an ExtensionMenuItem, then restarts PHP-FPM when the preference says so;
    // a line that could not be switched is told in an alert and restarts nothing.
    Q_INVOKABLE void toggleExtension(MenuItem *sender);
    // The toggle itself, for this menu and the domain list's site menu alike: the line is switched
    // (when there is an extension), a line that could not be is told and restarts nothing, else
    // PHP-FPM restarts when the preference says so. Blocks: call it from a worker.
    static void toggleExtensionThenRestart(const std::shared_ptr<PhpExtension> &extension);
    Q_INVOKABLE void showPresetHelp(MenuItem *sender = nullptr);
    // Applies the preset of a PresetMenuItem on a worker.
    Q_INVOKABLE void togglePreset(MenuItem *sender);
    // After the user confirms, applies the loaded revert snapshot on a worker, then rebuilds
    // the menu. Nothing without a snapshot.
    Q_INVOKABLE void rollbackPreset(MenuItem *sender = nullptr);
    // What a preset's apply needs of the menu: the waiting switch, the PHP-FPM restart and the
    // notification under the presets' preference.
    PresetHelper::Steps presetSteps();
    // Renders the phpinfo page on a worker and opens it; a failure is told in an alert.
    Q_INVOKABLE void openPhpInfo(MenuItem *sender = nullptr);
    // The linked version's php.ini, or the folder of every version's when the linked PHP is broken.
    Q_INVOKABLE void openActiveConfigFolder(MenuItem *sender = nullptr);
    Q_INVOKABLE void openKestrinConfigurationFile(MenuItem *sender = nullptr);
    Q_INVOKABLE void openGlobalComposerFolder(MenuItem *sender = nullptr);
    Q_INVOKABLE void openValetConfigFolder(MenuItem *sender = nullptr);
    // The linked installation, icon, menu and services' status read again.
    Q_INVOKABLE void reloadKestrinMenuInForeground(MenuItem *sender = nullptr);
    // Looks for a newer release on a worker and tells what it found, also when there is none.
    Q_INVOKABLE void checkForUpdates(MenuItem *sender = nullptr);

    // The PHP management windows, and Composer's global update shown in its progress window.
    Q_INVOKABLE void openPhpVersionManager(MenuItem *sender = nullptr);
    Q_INVOKABLE void openPhpExtensionManager(MenuItem *sender = nullptr);
    Q_INVOKABLE void openConfigGUI(MenuItem *sender = nullptr);
    Q_INVOKABLE void openWarnings(MenuItem *sender = nullptr);
    Q_INVOKABLE void updateGlobalComposerDependencies(MenuItem *sender = nullptr);

signals:
    // A start-up has passed its checks and run its sequence: the program is ready. GUI thread.
    void startupFinished();

private:
    friend SharedInstance<MainMenu>;
    MainMenu();

    enum class Waiting { no, untilSwitched };
    // Sets the busy flag, registers the delegate and queues the switch; with untilSwitched,
    // returns once it and its completion have run.
    void queueSwitch(const QString &version, SwitchQueue::Silence silence, Waiting waiting);
    // The switch itself, on the queue's worker, in its turn; then the completion, on the GUI thread.
    void runSwitch(const QString &version);
    // The permission repair's outcome, on the GUI thread: the behaviours, then its alert.
    void finishHomebrewPermissionFix(const std::optional<KestrinError> &error);
    // `problems` says, one line each, what did not succeed; none for the plain done alert.
    void presentFixMyValetDone(const std::optional<QString> &previous, const QString &alias,
                               const QStringList &problems);
    // Writes the Xdebug modes with `mode` toggled, or "off" when there is none.
    void editXdebugMode(const std::optional<QString> &mode);
    // An alert with these texts and one button that closes it. GUI thread.
    static void showInformation(const QString &title, const QString &subtitle, const QString &description);

    // Queues `step` on the GUI thread; it is dropped when the controller is gone by then.
    void onGuiThreadWhileAlive(std::function<void(MainMenu &)> step);

    StatusItem m_statusItem;
    SwitchQueue m_switches;
};
