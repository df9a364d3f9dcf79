#pragma once

#include "foundation/KestrinError.h"
#include "platform/StatusItem.h"

#include <QList>
#include <QObject>
#include <QString>

#include <cstdlib>
#include <functional>

class MenuItem;

// The program's presence in the menu bar: the status item with its icon and menu, the actions
// the menu sends, and the start-up. Other code changes state and then asks for an icon refresh
// or a rebuild here; nothing else touches the status item.
//
// Everything runs on the GUI thread. A refresh request queues its step there and returns, so
// the icon and the menu change after the requester's current work.
class MainMenu : public QObject
{
    Q_OBJECT

public:
    // The side effects asyncExecution applies around a piece of work.
    enum class AsyncBehaviour { setsBusyUI, reloadsPhpInstallation, updatesMenuBarContents, broadcastServicesUpdate };

    // Created on first use, on the GUI thread; from then on every assignment of the PHP busy
    // flag queues an icon refresh and a rebuild.
    static MainMenu &shared();
    // Forgets the shared controller and its status item (tests only).
    static void resetShared();
    ~MainMenu() override;

    StatusItem &statusItem() { return m_statusItem; }
    bool shouldSwitchSilently = false;

    // Replaces the status item's menu with a new one for the state of this moment.
    void rebuild();
    // Draws the icon for the state of this moment: busy, the linked version, or the plain icon.
    void updateIcon();
    // The version text as an image, after the chosen icon unless the icon type is "none".
    void setStatusBarImage(const QString &version);
    void showBusyIcon();

    // Runs `work` on the GUI thread in a queued step and applies `behaviours` after it, each
    // once, whatever their order in the list: reload the linked PHP, refresh icon and menu,
    // reload the services' status, clear the busy flag; then calls `success`, or `failure` with
    // the error the work threw (which is also logged). With setsBusyUI the busy flag is set now
    // and cleared after the work, also when it fails. Returns at once.
    void asyncExecution(std::function<void()> work, const QList<AsyncBehaviour> &behaviours,
                        std::function<void()> success = [] {},
                        std::function<void(const KestrinError &)> failure = [](const KestrinError &) {});

    // Starts the start-up and returns at once: the busy icon, then, on a worker, the checks of a
    // new Startup and, when they pass, onEnvironmentPass(); when one fails, the cannot-start
    // alert, whose Retry starts all of it again.
    void startup();
    // The steps after the checks passed: loads the Homebrew, PHP and Valet state and warns about
    // what it finds, counts the launch, lets the PHP guard compare the linked version, clears
    // the busy flag and logs that the program is ready. Blocks: call it from a worker (tests
    // call it directly).
    void onEnvironmentPass();
    // Raises the launch counter.
    void registerLaunch();
    // GUI thread only. Retry starts the start-up again; Quit ends the program with status 1.
    void presentCannotStartAlert();

    // Ends the program with a status, from the start-up's alerts; a test puts in one that records it.
    std::function<void(int status)> exitProcess = [](int status) { std::exit(status); };

    // Actions, reached by name from the menu items.
    Q_INVOKABLE void refreshActiveInstallation(MenuItem *sender = nullptr);
    Q_INVOKABLE void updatePhpVersionInStatusBar(MenuItem *sender = nullptr);
    Q_INVOKABLE void reloadKestrinMenuInBackground(MenuItem *sender = nullptr);
    Q_INVOKABLE void refreshIcon(MenuItem *sender = nullptr);
    Q_INVOKABLE void showIncompatiblePhpVersionsAlert(MenuItem *sender = nullptr);
    Q_INVOKABLE void openLiteModeInfo(MenuItem *sender = nullptr);
    Q_INVOKABLE void terminateApp(MenuItem *sender = nullptr);

private:
    MainMenu();

    // Queues `step` on the GUI thread; it is dropped when the controller is gone by then.
    void later(std::function<void(MainMenu &)> step);

    StatusItem m_statusItem;
};
