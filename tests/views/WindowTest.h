#pragma once

#include "support/MadeUpMachine.h"

#include "app/App.h"
#include "app/HotKey.h"
#include "app/MainMenu.h"
#include "valet/Valet.h"

#include <gtest/gtest.h>

#include <memory>

// A window test on a made-up machine: every test starts without windows, menu, Valet state or
// hot keys, and leaves none behind.
class WindowTest : public testing::Test
{
protected:
    void SetUp() override { reset(); }
    void TearDown() override
    {
        machine.reset();
        reset();
    }

    static void reset()
    {
        App::resetShared();
        MainMenu::resetShared();
        Valet::resetShared();
        HotKeysController::resetForTests();
    }

    // Puts the machine of tests/fixtures/machines/<name>.json in place of the previous one.
    void on(const char *name)
    {
        machine.reset();
        reset();
        machine = std::make_unique<MadeUpMachine>(QString::fromLatin1(name));
    }

    std::unique_ptr<MadeUpMachine> machine;
};
