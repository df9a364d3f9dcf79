/*
 * Checks the scripted behaviour of FakeServicesManager: the statuses it starts with, what a reload
 * makes of them, and how a toggle changes the whole list. Both operations block for at least 300
 * milliseconds, so results can be read as soon as the call returns. The fixture puts a recording
 * shell in place before each test and afterwards demands that it recorded no command.
 */
#include "QtPrinters.h"
#include "support/RecordingShell.h"

#include "valet/FakeServicesManager.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

using S = Service::Status;

// Keeps the manager's order, so a test can compare all statuses at once by position.
QList<S> statuses(const ServicesManager &manager)
{
    QList<S> list;
    for (const auto &service : manager.services())
        list.append(service.status);
    return list;
}

class FakeServicesManagerTest : public testing::Test
{
protected:
    void SetUp() override { ActiveShell::set(shell); }
    // The manager answers from its script alone.
    void TearDown() override { EXPECT_EQ(shell->lines(), QStringList()); }

    // GoogleTest makes a new fixture for each test, so the record starts empty every time.
    std::shared_ptr<RecordingShell> shell = std::make_shared<RecordingShell>();
};

TEST_F(FakeServicesManagerTest, AReloadGivesEveryFixedFormulaTheFixedStatusOrInactiveForMissing)
{
    // Pairs of the status given to the constructor and the one expected after a reload; missing is
    // the one that does not come back unchanged.
    const QList<std::pair<S, S>> cases{
        {S::active, S::active}, {S::inactive, S::inactive}, {S::error, S::error}, {S::missing, S::inactive}};
    for (const auto &[fixed, reloaded] : cases) {
        SCOPED_TRACE(Service::rawValue(fixed).toStdString());
        FakeServicesManager manager({QStringLiteral("mysql"), QStringLiteral("redis"), QStringLiteral("mailpit")},
                                    fixed);
        QStringList names;
        for (const auto &service : manager.services()) {
            names.append(service.formula.name());
            EXPECT_FALSE(service.formula.elevated());
        }
        EXPECT_EQ(names, QStringList({"mysql", "redis", "mailpit"}));
        // The fixed status must not show before the first reload.
        EXPECT_EQ(statuses(manager), QList<S>(3, S::missing));

        // Connected after construction and counted, so the check below proves that one reload
        // announces itself exactly once for all three services.
        int published = 0;
        QObject::connect(&manager, &ServicesManager::servicesChanged, [&] { ++published; });
        QElapsedTimer timer;
        timer.start();
        manager.reloadServicesStatus();
        EXPECT_GE(timer.elapsed(), 300);
        EXPECT_EQ(published, 1);
        EXPECT_EQ(statuses(manager), QList<S>(3, reloaded));
    }
}

TEST_F(FakeServicesManagerTest, AToggleFlipsTheNamedServiceAndSettlesTheOthersToActiveOrInactive)
{
    FakeServicesManager manager(
        {QStringLiteral("php"), QStringLiteral("nginx"), QStringLiteral("dnsmasq"), QStringLiteral("mysql")},
        S::active);
    // The four services get four different statuses in a list that is edited here and handed back
    // through setServices().
    auto services = manager.services();
    const QList<S> start{S::active, S::inactive, S::error, S::missing};
    for (qsizetype i = 0; i < services.size(); ++i)
        services[i].status = start.at(i);
    manager.setServices(services);

    // Steps build on each other. The first turns nginx from inactive to active, keeps php active,
    // and settles error and missing to inactive. The last names no listed service: the statuses
    // stay as they were, but the call still takes its time.
    const QList<std::pair<QString, QList<S>>> steps{
        {QStringLiteral("nginx"), {S::active, S::active, S::inactive, S::inactive}},
        {QStringLiteral("php"), {S::inactive, S::active, S::inactive, S::inactive}},
        {QStringLiteral("mysql"), {S::inactive, S::active, S::inactive, S::active}},
        {QStringLiteral("nobody"), {S::inactive, S::active, S::inactive, S::active}},
    };
    for (const auto &[name, after] : steps) {
        QElapsedTimer timer;
        timer.start();
        manager.toggleService(name);
        EXPECT_GE(timer.elapsed(), 300) << name.toStdString();
        EXPECT_EQ(statuses(manager), after) << name.toStdString();
    }
}

} // namespace
