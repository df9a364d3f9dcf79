#pragma once

#include "support/RecordingShell.h"
#include "support/RecordingWorkspace.h"
#include "foundation/Async.h"
#include "valet/SitesMachine.h"

#include "QZAlert/FakeAlertPresenter.h"
#include "QZAlert/QZAlertPresenter.h"
#include "app/App.h"
#include "domain-list/DomainListModel.h"
#include "domain-list/DomainListVC.h"
#include "domain-list/DomainListWindowController.h"
#include "foundation/Helpers.h"
#include "platform/Notifications.h"
#include "valet/Favorites.h"
#include "valet/Valet.h"
#include "valet/ValetProxy.h"
#include "valet/ValetSite.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>

#include <gtest/gtest.h>

#include <optional>

// The domain list on the made-up machine valet4-sites (sites blog, legacy, shop, api and more,
// proxies mailpit and reverb), with a recording shell, a recording workspace, recorded alerts
// and notifications. Nothing is painted.
class DomainListTest : public testing::Test
{
public:
    static inline const QString home = SitesMachine::home;
    static inline const QString valet = QStringLiteral("/opt/homebrew/bin/valet");

    // Valet's command lines as the interactor writes them: every value one shell word.
    static QString valetLine(const QString &words) { return valet + QLatin1Char(' ') + words; }
    static QString word(const QString &value) { return shellQuote(value); }
    static QString isolateLine(const QString &name, const QString &version)
    {
        return QStringLiteral("sudo ")
            + valetLine(QStringLiteral("isolate ") + word(QStringLiteral("php@") + version) + QStringLiteral(" --site ")
                        + word(name));
    }
    static QString inFolder(const QString &folder, const QString &line)
    {
        return QStringLiteral("cd -- ") + word(folder) + QStringLiteral(" && ") + line;
    }

    void SetUp() override
    {
        App::resetShared();
        Favorites::resetShared();
        machine.emplace();
        shell = RecordingShell::install();
        // Valet 4, which isolates sites.
        Valet::shared().setVersion(VersionNumber(4, 7, 1));
        Valet::shared().determineFeatures();
        Valet::shared().reloadSites();
        workspace = RecordingWorkspace::install();
        alerts = std::make_shared<FakeAlertPresenter>();
        QZAlertPresenter::set(alerts);
        Notifications::shared().setSink([this](const QString &title, const QString &body) {
            notifications.append(title + QStringLiteral(" | ") + body);
        });
    }

    void TearDown() override
    {
        settle();
        App::resetShared();
        MadeUpMachine::finishBackgroundWork();
        Notifications::shared().setSink({});
        QZAlertPresenter::reset();
        Workspace::reset();
        machine.reset();
        Favorites::resetShared();
    }

    // Opens the window and lets its first redraw happen.
    DomainListVC &open()
    {
        DomainListWindowController::show();
        settle();
        return list();
    }

    static DomainListWindowController &controller() { return *App::shared().domainListWindowController; }
    static DomainListVC &list() { return *controller().contentViewController(); }

    // Runs what the GUI thread has queued, for `milliseconds` at least.
    static void settle(int milliseconds = 0)
    {
        QElapsedTimer clock;
        clock.start();
        do {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        } while (clock.elapsed() < milliseconds);
        QCoreApplication::processEvents();
    }

    // Until `done` holds, for five seconds at most.
    static bool waitFor(const std::function<bool()> &done)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
        settle();
        return done();
    }

    // Until the list is idle again after the work it was given, and stays so for a moment (a
    // completion may start more work).
    static bool waitUntilIdle()
    {
        const auto idle = [] { return !list().isBusy() && Async::idle(); };
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 5000) {
            settle(30);
            if (idle()) {
                settle(60);
                if (idle())
                    return true;
            }
        }
        return false;
    }

    static int rowOf(const QString &name)
    {
        const auto &rows = list().domains;
        for (int i = 0; i < rows.size(); ++i)
            if (rows.at(i)->getListableName() == name)
                return i;
        return -1;
    }

    static void select(const QString &name)
    {
        const int row = rowOf(name);
        ASSERT_GE(row, 0) << name.toStdString();
        list().tableView->clearSelection();
        list().tableView->selectRow(row);
    }

    static QStringList rowNames()
    {
        QStringList names;
        for (const auto &row : list().domains)
            names << row->getListableName();
        return names;
    }

    // The confirmation sheet open on the window, if any.
    static QMessageBox *sheet()
    {
        for (auto *widget : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
                return box;
        for (auto *box : controller().window()->findChildren<QMessageBox *>())
            if (box->isVisible())
                return box;
        return nullptr;
    }

    static void press(QMessageBox *box, const QString &title)
    {
        for (auto *button : box->buttons())
            if (button->text() == title) {
                button->click();
                return;
            }
        ADD_FAILURE() << "no button " << title.toStdString();
    }

    std::optional<SitesMachine> machine;
    std::shared_ptr<RecordingShell> shell;
    std::shared_ptr<RecordingWorkspace> workspace;
    std::shared_ptr<FakeAlertPresenter> alerts;
    QStringList notifications;
};
