#include "app/App.h"
#include "foundation/LogCapture.h"
#include "platform/Dock.h"
#include "views/KSWindowController.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

class NamedController : public KSWindowController
{
public:
    explicit NamedController(QString name) : m_name(std::move(name)) { setWindow(new QWidget); }
    QString windowName() const override { return m_name; }
    int resizes = 0;

protected:
    void windowDidResize() override { ++resizes; }

private:
    QString m_name;
};

class KSWindowControllerTest : public testing::Test
{
protected:
    void SetUp() override { App::resetShared(); }
    void TearDown() override { App::resetShared(); }
};

TEST_F(KSWindowControllerTest, ShowingRegistersTheNameOnceAndClosingWithdrawsIt)
{
    NamedController preferences(QStringLiteral("Preferences"));
    preferences.showWindow();
    preferences.showWindow();
    EXPECT_EQ(App::shared().openWindows(), QStringList{QStringLiteral("Preferences")});
    EXPECT_TRUE(Dock::isIconVisible());

    preferences.window()->close();
    EXPECT_TRUE(App::shared().openWindows().isEmpty());
    EXPECT_FALSE(Dock::isIconVisible());
}

TEST_F(KSWindowControllerTest, TheDockIconStaysUntilTheLastWindowClosesAndHidingIsNotClosing)
{
    NamedController preferences(QStringLiteral("Preferences"));
    NamedController domains(QStringLiteral("DomainList"));
    preferences.showWindow();
    domains.showWindow();

    domains.window()->hide();
    EXPECT_EQ(App::shared().openWindows().size(), 2);
    preferences.window()->close();
    EXPECT_TRUE(Dock::isIconVisible());
    domains.window()->close();
    EXPECT_FALSE(Dock::isIconVisible());
    EXPECT_TRUE(App::shared().openWindows().isEmpty());
}

TEST_F(KSWindowControllerTest, AWindowOpensWithinItsScreenAndReportsResizes)
{
    NamedController big(QStringLiteral("Warnings"));
    const auto area = big.window()->screen()->availableGeometry().size();
    big.window()->resize(area.width() + 500, area.height() + 500);
    big.resizes = 0;
    big.showWindow();
    EXPECT_LE(big.window()->width(), area.width());
    EXPECT_LE(big.window()->height(), area.height());
    EXPECT_GE(big.resizes, 1);
    big.window()->close();
}

TEST_F(KSWindowControllerTest, TheBaseHasNoNameAndADestroyedControllerSaysSo)
{
    KSWindowController base;
    EXPECT_DEATH(base.windowName(), "Please specify a window name");

    auto controller = std::make_unique<NamedController>(QStringLiteral("Onboarding"));
    const auto expected = KSWindowController::deinitLine(controller.get());
    QStringList lines;
    {
        LogCapture log(Log::Verbosity::performance);
        controller.reset();
        lines = log.lines();
    }
    EXPECT_TRUE(expected.startsWith(QStringLiteral("deinit: KSWindowController(0x")));
    EXPECT_TRUE(expected.endsWith(QStringLiteral(").deinit")));
    EXPECT_TRUE(lines.contains(QStringLiteral("[P] ") + expected)) << lines.join(QLatin1Char('|')).toStdString();
}

// The two placements, in the screen's coordinates with y downwards: the window's top edge sits
// where the arithmetic of the top-left origin puts it.
TEST(WindowPlacementTest, TopRightCornerAndCentreOfScreen)
{
    // A 600 x 800 window on a 1440 x 900 screen: 20 from the right edge, 40 below the top.
    EXPECT_EQ(KSWindowController::topRightCornerOrigin(QRect(0, 0, 1440, 900), QSize(600, 800)), QPoint(820, 40));
    // A second screen to the right of the first keeps the window on that screen.
    EXPECT_EQ(KSWindowController::topRightCornerOrigin(QRect(1440, 0, 1920, 1080), QSize(600, 800)),
              QPoint(1440 + 1920 - 620, 40));
    // Offsets move it left and up.
    EXPECT_EQ(KSWindowController::topRightCornerOrigin(QRect(0, 0, 1440, 900), QSize(600, 800), 10, -30),
              QPoint(790, 30));

    // 600 x 400 on a free area of 1440 x 875, 70 above the middle.
    EXPECT_EQ(KSWindowController::centerOfScreenOrigin(QRect(0, 0, 1440, 875), QSize(600, 400), 70),
              QPointF(420, 167.5));
    EXPECT_EQ(KSWindowController::centerOfScreenOrigin(QRect(0, 25, 1440, 875), QSize(600, 400), 0),
              QPointF(420, 262.5));
}

// A manager's 600 x 800 window with a 30 px title bar, placed 40 below the top as the top-right
// placement puts it, on a 1280 x 800 and a 1024 x 768 screen with a 26 px panel at the top.
TEST(WindowPlacementTest, AFrameShrinksIntoTheFreeAreaAndKeepsTheSizeWhereItFits)
{
    const QSize manager(600, 830), minimum(600, 630);
    const struct
    {
        const char *name;
        QRect available;
        QRect frame;
        QRect fitted;
    } cases[] = {
        {"1280x800", QRect(0, 26, 1280, 774), QRect(QPoint(660, 40), manager), QRect(660, 26, 600, 774)},
        {"1024x768", QRect(0, 26, 1024, 742), QRect(QPoint(404, 40), manager), QRect(404, 26, 600, 742)},
        // Where it fits it keeps its size and only moves back inside.
        {"1920x1080", QRect(0, 26, 1920, 1054), QRect(QPoint(1300, 40), manager), QRect(1300, 40, 600, 830)},
        {"off the right edge", QRect(0, 0, 1280, 800), QRect(1000, 10, 600, 700), QRect(680, 10, 600, 700)},
        // A second screen to the right keeps the window on that screen.
        {"second screen", QRect(1280, 0, 1024, 768), QRect(QPoint(1700, 40), manager), QRect(1700, 0, 600, 768)},
        // Never below its minimum: on a tiny screen the top-left corner stays in reach.
        {"640x480", QRect(0, 0, 640, 480), QRect(QPoint(20, 40), manager), QRect(20, 0, 600, 630)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KSWindowController::fittedFrame(c.frame, minimum, c.available), c.fitted);
    }
}

TEST(WindowPlacementTest, PlacingWithoutAWindowChangesNothing)
{
    KSWindowController empty;
    empty.positionWindowInTopRightCorner();
    KSWindowController::positionInCenterOfScreen(nullptr, 70);
    EXPECT_EQ(empty.window(), nullptr);

    NamedController placed(QStringLiteral("ConfigManager"));
    placed.window()->resize(300, 200);
    placed.positionWindowInTopRightCorner();
    const auto screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(placed.window()->frameGeometry().right() + 1, screen.right() + 1 - 20);
}

} // namespace
