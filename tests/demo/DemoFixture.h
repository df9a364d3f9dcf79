#pragma once

#include "app/SwitchFixture.h"

#include "app/App.h"
#include "app/AppDelegate.h"
#include "demo/DemoMachine.h"
#include "valet/ServicesManager.h"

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

    std::optional<DemoMachine> demo;
    std::unique_ptr<AppDelegate> delegate;
};
