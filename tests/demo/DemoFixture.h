/*
 * Starts each test on a fresh demo machine with a new app delegate, and takes both down again in a
 * fixed order. A test calls started() first, which runs the menu's startup and lets it settle;
 * switchTo() then works on the menu it returns. The shared objects are reset before the demo is
 * built and again after its use, so the state they hold does not pass from test to test.
 */
#pragma once

#include "app/SwitchFixture.h"

#include "app/App.h"
#include "app/AppDelegate.h"
#include "demo/DemoMachine.h"
#include "domain-list/DomainListVC.h"
#include "domain-list/DomainListWindowController.h"
#include "valet/ServicesManager.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <optional>

// The program's own demo machine, started up as the program starts it.
class DemoFixture : public SwitchFixture
{
public:
    void SetUp() override
    {
        SwitchFixture::SetUp();
        MainMenu::resetShared();
        PhpEnvironments::resetShared();
        Valet::resetShared();
        ServicesManager::resetShared();
        demo.emplace();
        delegate = std::make_unique<AppDelegate>(QStringList{});
    }

    void TearDown() override
    {
        settle();
        // The windows a test opened go before the machine they show.
        App::resetShared();
        MainMenu::resetShared();
        delegate.reset();
        // Leftover background work is finished while the demo still exists, so it does not run
        // after the machine is gone.
        MadeUpMachine::finishBackgroundWork();
        PhpEnvironments::resetShared();
        Valet::resetShared();
        ServicesManager::resetShared();
        demo.reset();
        MadeUpMachine::restoreLiveMachine();
        SwitchFixture::TearDown();
    }

    MainMenu &started()
    {
        auto &menu = MainMenu::shared();
        menu.startup();
        settle();
        return menu;
    }

    void switchTo(MainMenu &menu, const QString &version)
    {
        menu.switchToPhpVersion(version);
        settle();
        ServicesManager::reloadSharedInBackground();
        settle();
    }

    static QMap<QString, QString> serviceStatuses()
    {
        QMap<QString, QString> statuses;
        for (const auto &service : ServicesManager::shared().services())
            statuses.insert(service.formula.name(), Service::rawValue(service.status));
        return statuses;
    }

    // Until the domain list, when it is open, is idle again, the pause it ends its work with included.
    static void idle()
    {
        QElapsedTimer clock;
        clock.start();
        // Counts quiet rounds in a row: quiet, quiet, busy, quiet gives 1, 2, 0, 1, and 3 ends the
        // wait. With no domain list open, a round counts as quiet. After 10 seconds the loop ends
        // without failing the test.
        int quiet = 0;
        while (quiet < 3 && clock.elapsed() < 10000) {
            settle();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(50);
            const auto &controller = App::shared().domainListWindowController;
            quiet = controller && controller->contentViewController()->isBusy() ? 0 : quiet + 1;
        }
        settle();
    }

    std::optional<DemoMachine> demo;
    std::unique_ptr<AppDelegate> delegate;
};
