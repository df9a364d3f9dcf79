/*
 * Builds the widget of the three PHP limits and the widget of the services without a menu around
 * them, and reads back their texts, controls and alerts. Statuses go into a manager by
 * setServices(), and the view shows them once setFirstRunComplete(true) has been called, so the
 * tests set both. Clicks and key events go straight to the widgets, and a fake presenter collects
 * the alerts they raise. The later tests use the shared manager on a made-up machine instead,
 * where a toggle starts background work that has to be finished before the result is read.
 */
#include "support/MadeUpMachine.h"

#include "QZAlert/FakeAlertPresenter.h"
#include "foundation/StringExtension.h"
#include "valet/FakeServicesManager.h"
#include "valet/ServicesManager.h"
#include "views/ActivityIndicator.h"
#include "views/HelpButton.h"
#include "views/ServicesView.h"
#include "views/StatsView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The sign comes from the view itself, so the cases below keep matching if it changes. As a
// constant at namespace scope it is built outside any test, so warningSign() has to work without a
// fixture.
const QString warning = StatsView::warningSign();

TEST(StatsViewTest, OnlyThreeUnreadableValuesShowTheRepairSteps)
{
    struct Case
    {
        QStringList values;
        bool warningState;
    };
    const QList<Case> cases{
        {{QStringLiteral("256MB"), QStringLiteral("∞"), warning}, false},
        {{QStringLiteral("???"), QStringLiteral("???"), QStringLiteral("???")}, false},
        {{warning, warning, QStringLiteral("2MB")}, false},
        {{warning, warning, warning}, true},
    };
    for (const auto &c : cases) {
        // The counter starts at 0 for each case and is declared before the view, because the
        // view's callback holds a reference to it.
        int opened = 0;
        StatsView view(c.values.at(0), c.values.at(1), c.values.at(2), [&opened] { ++opened; });
        EXPECT_EQ(view.isWarningState(), c.warningState) << c.values.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(view.shownTexts(),
                  c.warningState ? QStringList({localized(QStringLiteral("warnings.limits_error.title")),
                                                localized(QStringLiteral("warnings.limits_error.steps"))})
                                 : c.values);
        // The limits editor stays in reach, from the keyboard too: where the values are broken
        // it is where they get fixed.
        ASSERT_NE(view.gearButton(), nullptr);
        EXPECT_EQ(view.gearButton()->objectName(), QStringLiteral("phpConfigButton"));
        EXPECT_TRUE(view.gearButton()->focusPolicy() & Qt::TabFocus);
        view.gearButton()->click();
        EXPECT_EQ(opened, 1);
    }
}

// The statuses of the tests' managers are set by each test; their toggles run no command.
const QStringList webStack{QStringLiteral("php"), QStringLiteral("nginx"), QStringLiteral("dnsmasq")};

// Pairs each status with a formula by its position. The first three are php, nginx and dnsmasq,
// and later ones get a made-up name from their index: four statuses give php, nginx, dnsmasq and
// extra3. A shorter list simply leaves out the later formulae.
QList<Service> services(const QList<Service::Status> &statuses)
{
    QList<HomebrewFormula> formulae{HomebrewFormula::php(), HomebrewFormula::nginx(), HomebrewFormula::dnsmasq()};
    QList<Service> list;
    for (qsizetype i = 0; i < statuses.size(); ++i)
        list.append(
            {i < 3 ? formulae.at(i)
                   : HomebrewFormula(FormulaName::from(QStringLiteral("extra%1").arg(i)).value(), Privileges::user),
             statuses.at(i)});
    return list;
}

// Reads the control that each cell shows, in cell order, so that a whole view can be compared with
// one list.
QStringList controls(const ServicesView &view)
{
    QStringList shown;
    for (const auto *cell : view.cells())
        shown.append(cell->shownControl());
    return shown;
}

// Puts a fake presenter in place of the real one for the length of a test, so that an alert is
// recorded and not shown. GoogleTest makes a new fixture object for each test, so the list of
// alerts starts empty.
class ServicesViewTest : public testing::Test
{
protected:
    void SetUp() override { QZAlertPresenter::set(presenter); }
    void TearDown() override { QZAlertPresenter::reset(); }

    std::shared_ptr<FakeAlertPresenter> presenter = std::make_shared<FakeAlertPresenter>();
};

using S = Service::Status;

TEST_F(ServicesViewTest, RowsHoldFourCellsAndTheHeightFollowsThem)
{
    // With four cells to a row, 5 services make rows of 4 and 1. The heights fit 20 plus 48 for
    // each row: 68 for one row, 116 for two, and 20 when there is no service.
    for (const auto &[count, rows, height] :
         QList<std::tuple<int, QList<int>, double>>{{3, {3}, 68}, {5, {4, 1}, 116}, {8, {4, 4}, 116}, {0, {}, 20}}) {
        FakeServicesManager manager(webStack, Service::Status::active);
        manager.setServices(services(QList<S>(count, S::active)));
        manager.setFirstRunComplete(true);
        ServicesView view(manager, 4);
        EXPECT_EQ(view.rowSizes(), rows) << count;
        EXPECT_EQ(view.widgetHeight(), height) << count;
        // The calculated height must also be the widget's real one. It is a double, while
        // QWidget::height() gives an int, hence the cast.
        EXPECT_EQ(view.QWidget::height(), int(height)) << count;
    }
}

TEST_F(ServicesViewTest, TheCellsAndTheStatusLineFollowTheStatuses)
{
    struct Case
    {
        QList<S> statuses;
        QStringList controls;
        QString color;
        const char *message;
    };
    // The worst status of the three required services decides the line. A missing one outranks an
    // error: missing, active, error reads as not installed, although the third cell still shows
    // its "E".
    const QList<Case> cases{
        {{S::active, S::active, S::active},
         {"checkmark", "checkmark", "checkmark"},
         "StatusColorGreen",
         "phpman.services.all_ok"},
        {{S::active, S::inactive, S::active},
         {"checkmark", "xmark", "checkmark"},
         "StatusColorRed",
         "phpman.services.inactive"},
        {{S::active, S::active, S::error}, {"checkmark", "checkmark", "E"}, "StatusColorRed", "phpman.services.error"},
        {{S::missing, S::active, S::error}, {"?", "checkmark", "E"}, "StatusColorRed", "phpman.services.not_installed"},
        // An extra service never turns the line red.
        {{S::active, S::active, S::active, S::error},
         {"checkmark", "checkmark", "checkmark", "E"},
         "StatusColorGreen",
         "phpman.services.all_ok"},
    };
    for (const auto &c : cases) {
        FakeServicesManager manager(webStack, Service::Status::active);
        manager.setServices(services(c.statuses));
        manager.setFirstRunComplete(true);
        ServicesView view(manager, 4);
        EXPECT_EQ(controls(view), c.controls);
        EXPECT_EQ(view.statusColorName(), c.color);
        EXPECT_EQ(view.statusText(), localized(QString::fromLatin1(c.message)));
        // The view is never shown here, so isVisible() would be false in every case. isVisibleTo()
        // asks whether the button would appear if the view did.
        EXPECT_EQ(view.helpButton()->isVisibleTo(&view), c.color == QLatin1String("StatusColorRed"));
    }
}

// A gear, a mark or a letter says nothing by itself: each of these buttons is named for screen
// readers, and shows as its tool tip, what it stands for and what a click does.
TEST_F(ServicesViewTest, IconOnlyButtonsSayWhatTheyDo)
{
    StatsView limits(QStringLiteral("256MB"), QStringLiteral("8MB"), QStringLiteral("2MB"), {});
    FakeServicesManager manager(webStack, Service::Status::active);
    // One status of each kind, so the four cells cover the four wordings. The fourth service is
    // called extra3 because services() names it by its index.
    manager.setServices(services({S::active, S::inactive, S::error, S::missing}));
    manager.setFirstRunComplete(true);
    ServicesView view(manager, 4);
    ASSERT_EQ(view.cells().size(), 4);
    const QList<std::pair<QAbstractButton *, QString>> cases{
        {limits.gearButton(), QStringLiteral("Edit the PHP limits")},
        {view.cells().at(0)->button(), QStringLiteral("php: running. Stop it")},
        {view.cells().at(1)->button(), QStringLiteral("nginx: stopped. Start it")},
        {view.cells().at(2)->button(), QStringLiteral("dnsmasq: reports an error. Restart it")},
        {view.cells().at(3)->button(), QStringLiteral("extra3: not installed. Show how to install it")},
    };
    for (const auto &[button, says] : cases) {
        ASSERT_NE(button, nullptr) << says.toStdString();
        EXPECT_EQ(button->accessibleName(), says);
        EXPECT_EQ(button->toolTip(), says);
    }
}

TEST_F(ServicesViewTest, NoStatusShowsBeforeTheFirstReadAndEveryPublishedChangeRedraws)
{
    FakeServicesManager manager(webStack, Service::Status::active);
    // Statuses published before the manager has finished its first reload are not shown yet.
    manager.setServices(services({S::active, S::active, S::active}));
    // The view is built before the first run is complete and is not built again below. What
    // changes afterwards therefore comes from the manager's notifications.
    ServicesView view(manager, 4);
    EXPECT_EQ(controls(view), QStringList({"loading", "loading", "loading"}));
    EXPECT_EQ(view.statusText(), localized(QStringLiteral("phpman.services.loading")));
    EXPECT_EQ(view.statusColorName(), QStringLiteral("StatusColorYellow"));

    // Completing the first run is enough to redraw: the statuses set earlier appear without being
    // published again.
    manager.setFirstRunComplete(true);
    EXPECT_EQ(controls(view), QStringList({"checkmark", "checkmark", "checkmark"}));
    manager.setServices(services({S::active, S::inactive, S::active}));
    EXPECT_EQ(controls(view), QStringList({"checkmark", "xmark", "checkmark"}));
    EXPECT_EQ(view.statusColorName(), QStringLiteral("StatusColorRed"));
}

// The help button explains, by a click or from the keyboard: Tab reaches it in a window, and in
// the menu Right walks on to it after the last service.
TEST_F(ServicesViewTest, TheHelpButtonAndTheMissingServiceExplainWithoutChangingAnything)
{
    for (const auto &[statuses, stem] : QList<std::pair<QList<S>, QString>>{
             {{S::active, S::inactive, S::active}, QStringLiteral("key_service_not_running")},
             {{S::active, S::active, S::error}, QStringLiteral("key_service_has_error")}}) {
        FakeServicesManager manager(webStack, Service::Status::active);
        manager.setServices(services(statuses));
        manager.setFirstRunComplete(true);
        ServicesView view(manager, 4);
        // The presenter serves both passes of the loop, so the alerts of the pass before are
        // dropped before counting.
        presenter->alerts.clear();
        view.helpButton()->click();
        ASSERT_EQ(presenter->alerts.size(), 1);
        EXPECT_EQ(presenter->alerts.first().title,
                  localized(QStringLiteral("alert.") + stem + QStringLiteral(".title")));
        EXPECT_EQ(presenter->alerts.first().description,
                  localized(QStringLiteral("alert.") + stem + QStringLiteral(".desc")));

        EXPECT_TRUE(view.helpButton()->focusPolicy() & Qt::TabFocus);
        const auto press = [&](int key) {
            QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
            QApplication::sendEvent(&view, &event);
        };
        // From 0 the five presses go to 1, 2 and 3 and then stay there. Positions 0 to 2 are the
        // services, and 3 exists because the help button is shown for these statuses.
        view.setKeyboardSelection(0);
        for (int i = 0; i < 5; ++i)
            press(Qt::Key_Right);
        EXPECT_EQ(view.keyboardSelection(), 3) << "the help button, after the three services";
        press(Qt::Key_Return);
        ASSERT_EQ(presenter->alerts.size(), 2);
        EXPECT_EQ(presenter->alerts.last().title, presenter->alerts.first().title);
        // Explaining is all the button does: neither the click nor Return has changed a status.
        EXPECT_EQ(manager.services(), services(statuses));
    }

    FakeServicesManager manager(webStack, Service::Status::active);
    manager.setServices(services({S::missing, S::active, S::active}));
    manager.setFirstRunComplete(true);
    ServicesView view(manager, 4);
    presenter->alerts.clear();
    view.cells().first()->button()->click();
    // The event loop gets a turn before the alert is counted, in case the cell raises it after the
    // click has returned.
    QCoreApplication::processEvents();
    ASSERT_EQ(presenter->alerts.size(), 1);
    EXPECT_EQ(presenter->alerts.first().title, localized(QStringLiteral("alert.warnings.service_missing.title")));
    EXPECT_EQ(manager.services(), services({S::missing, S::active, S::active}));
}

// Three running services on a made-up machine, and the widget that shows them.
class RunningServicesTest : public ServicesViewTest
{
protected:
    void SetUp() override
    {
        ServicesViewTest::SetUp();
        // Work left running is finished first, so that its outcome cannot replace the statuses set
        // next.
        MadeUpMachine::finishBackgroundWork();
        manager.setServices(services({S::active, S::active, S::active}));
        manager.setFirstRunComplete(true);
    }
    void TearDown() override
    {
        ServicesManager::resetShared();
        ServicesViewTest::TearDown();
    }

    // Members are built in the order of their declaration: the made-up machine has to be in place
    // before the shared manager is asked for, and the view needs that manager.
    MadeUpMachine machine{QStringLiteral("valet4-php-81-82-83")};
    ServicesManager &manager = ServicesManager::shared();
    ServicesView view{manager, 4};
};

TEST_F(RunningServicesTest, AToggleShowsTheSpinnerOfItsOwnCellUntilTheManagerIsDone)
{
    auto *nginx = view.cells().at(1);
    nginx->button()->click();
    // The cell is busy as soon as click() returns. The toggle's work is finished only further
    // down, which leaves time to look at the spinner.
    EXPECT_TRUE(nginx->isBusy());
    EXPECT_EQ(nginx->shownControl(), QStringLiteral("spinner"));
    // The spinner lives inside its cell: a window of its own would close the menu it sits in.
    const auto *spinner = nginx->findChild<ActivityIndicator *>();
    ASSERT_NE(spinner, nullptr);
    EXPECT_FALSE(spinner->isWindow());
    EXPECT_FALSE(view.cells().at(0)->isBusy());
    MadeUpMachine::finishBackgroundWork();
    for (const auto *cell : view.cells())
        EXPECT_FALSE(cell->isBusy());
}

// In the menu the widget is reached with the keyboard: Left and Right choose a service, Return
// or Space presses it; Up and Down are left to the menu.
TEST_F(RunningServicesTest, TheKeyboardChoosesAndPressesAServiceAndLeavesUpAndDownToTheMenu)
{
    // Returns whether the view took the key. A key event that a widget does not accept is passed
    // on to its parent, which is how the menu gets the keys the view leaves alone.
    const auto press = [&](int key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&view, &event);
        return event.isAccepted();
    };

    EXPECT_FALSE(press(Qt::Key_Return)) << "nothing chosen: the menu's own Return";
    view.setKeyboardSelection(0);
    // Left at the first service is still accepted though nothing moves, so the key does not reach
    // the menu.
    EXPECT_TRUE(press(Qt::Key_Left));
    EXPECT_EQ(view.keyboardSelection(), 0);
    // Three presses from 0 go to 1, 2 and 2 again. With all services running there is no help
    // button to walk on to.
    for (int i = 0; i < 3; ++i)
        press(Qt::Key_Right);
    EXPECT_EQ(view.keyboardSelection(), 2) << "stops at the last service";
    EXPECT_FALSE(press(Qt::Key_Down));
    EXPECT_FALSE(press(Qt::Key_Up));

    EXPECT_TRUE(press(Qt::Key_Return));
    EXPECT_TRUE(view.cells().at(2)->isBusy());
    EXPECT_FALSE(view.cells().at(0)->isBusy());
    MadeUpMachine::finishBackgroundWork();
    // Events posted by the finished work are delivered now, so that they cannot arrive after the
    // statuses are set again.
    QCoreApplication::sendPostedEvents();
    // The made-up machine lists no services after the toggle: they are set again.
    manager.setServices(services({S::active, S::active, S::active}));
    view.setKeyboardSelection(1);
    EXPECT_TRUE(press(Qt::Key_Space));
    EXPECT_TRUE(view.cells().at(1)->isBusy()) << controls(view).join(QLatin1Char(' ')).toStdString();
    MadeUpMachine::finishBackgroundWork();
    // A selection of -1 means that no service is chosen, and Space is then left to the menu like
    // Return at the start.
    view.setKeyboardSelection(-1);
    EXPECT_FALSE(press(Qt::Key_Space));
}

} // namespace
