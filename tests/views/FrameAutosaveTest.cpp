#include "views/FrameAutosave.h"

#include <gtest/gtest.h>

namespace {

TEST(FrameAutosaveTest, EachArrangementOfScreensKeepsAFrameOfItsOwn)
{
    const QRect laptop(0, 0, 1280, 800);
    const QRect monitor(1280, 0, 1920, 1080);
    const auto alone = FrameAutosave::settingsKey(QStringLiteral("domainListWindow"), {laptop});
    const auto docked = FrameAutosave::settingsKey(QStringLiteral("domainListWindow"), {laptop, monitor});
    EXPECT_NE(alone, docked);
    // The same screens listed in another order are the same arrangement.
    EXPECT_EQ(docked, FrameAutosave::settingsKey(QStringLiteral("domainListWindow"), {monitor, laptop}));
    // The monitor moved to the left of the laptop is another one.
    EXPECT_NE(docked,
              FrameAutosave::settingsKey(QStringLiteral("domainListWindow"), {laptop, monitor.translated(-3200, 0)}));
    EXPECT_NE(alone, FrameAutosave::settingsKey(QStringLiteral("otherWindow"), {laptop}));
    EXPECT_TRUE(alone.contains(QStringLiteral("domainListWindow")));
}

} // namespace
