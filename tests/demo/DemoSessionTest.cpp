#include "DemoFixture.h"
#include "foundation/ScopedVariable.h"

#include "app/App.h"
#include "app/AppUpdater.h"
#include "app/LoginItemManager.h"
#include "app/MenuBarImageGenerator.h"
#include "app/PresetMenuItem.h"
#include "app/XdebugMenuItem.h"
#include "domain-list/AddSiteVC.h"
#include "domain-list/DomainListVC.h"
#include "domain-list/DomainListWindowController.h"
#include "domain-list/SelectionVC.h"
#include "foundation/Paths.h"
#include "foundation/Preferences.h"
#include "foundation/StringExtension.h"
#include "homebrew/BrewPermissionFixer.h"
#include "managers/ConfigManagerView.h"
#include "managers/PhpConfigManagerWindowController.h"
#include "php/Xdebug.h"
#include "platform/AdminRunner.h"
#include "valet/Valet.h"
#include "valet/ValetSite.h"

#include <QApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QThread>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Button = FakeAlertPresenter::Button;

// The system's administrator runner as far as this test can see it: it records what it is given.
class RecordingAdminRunner : public AdminRunner
{
public:
    bool run(const QString &script) override
    {
        scripts.append(script);
        return false;
    }
    QStringList scripts;
};

// Every entry below a folder, with what a file holds or where a link points.
QMap<QString, QByteArray> tree(const QString &folder)
{
    QMap<QString, QByteArray> entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        QByteArray what = "folder";
        if (info.isSymLink()) {
            what = "link to " + info.symLinkTarget().toUtf8();
        } else if (info.isFile()) {
            QFile file(info.filePath());
            what = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable");
        }
        entries.insert(info.filePath().mid(folder.size()), what);
    }
    return entries;
}

// A whole session on the demo, driven through the menu's and the windows' own actions, in a
// home and XDG folders of the test's own: the demo keeps to its temporary folder.
class DemoSessionTest : public DemoFixture
{
protected:
    void SetUp() override
    {
        home.mkpath(QStringLiteral(".config/kestrin"));
        QFile kept(home.filePath(QStringLiteral(".config/kestrin/config.json")));
        ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
        kept.write("{\"presets\": []}\n");
        kept.close();
        before = tree(home.path());
        AdminRunner::set(systemRunner);
        DemoFixture::SetUp();
        demo->announceChangesTo(App::announceChange);
    }

    void TearDown() override
    {
        DemoFixture::TearDown();
        EXPECT_EQ(systemRunner->scripts, QStringList());
        EXPECT_EQ(tree(home.path()), before);
    }

    // The titles of the alerts shown that are no question or success of the session's own.
    QStringList errorAlerts() const
    {
        static const QStringList expected{
            "updater.alerts.is_latest_version.title", "demo.made_up_only.title",
            "alert.fix_homebrew_permissions.title",   "alert.fix_homebrew_permissions_done.title",
            "alert.revert_description.title",         "alert.fix_my_valet.title",
            "alert.fix_my_valet_done.title"};
        QStringList titles;
        for (const auto &alert : alerts->alerts) {
            if (std::none_of(expected.cbegin(), expected.cend(),
                             [&alert](const QString &key) { return alert.title == localized(key); }))
                titles.append(alert.title);
        }
        return titles;
    }

    template <typename Item> Item *menuItem(MainMenu &menu, const std::function<bool(Item &)> &wanted)
    {
        menu.rebuild();
        const std::function<Item *(QMenu *)> find = [&](QMenu *in) -> Item * {
            for (auto *action : in->actions()) {
                if (auto *item = qobject_cast<Item *>(action); item && wanted(*item))
                    return item;
                if (action->menu())
                    if (auto *found = find(action->menu()))
                        return found;
            }
            return nullptr;
        };
        return find(menu.statusItem().menu());
    }

    QString memoryLimit() const
    {
        const auto install = PhpEnvironments::shared().currentInstall();
        return install && install->limits() ? install->limits()->memory_limit : QString();
    }

    QTemporaryDir place;
    QDir home{place.path()};
    ScopedVariable homeVariable{"HOME", place.path().toUtf8()};
    ScopedVariable configHome{"XDG_CONFIG_HOME", place.filePath(QStringLiteral(".config")).toUtf8()};
    ScopedVariable dataHome{"XDG_DATA_HOME", place.filePath(QStringLiteral(".local/share")).toUtf8()};
    ScopedVariable stateHome{"XDG_STATE_HOME", place.filePath(QStringLiteral(".local/state")).toUtf8()};
    ScopedVariable cacheHome{"XDG_CACHE_HOME", place.filePath(QStringLiteral(".cache")).toUtf8()};
    std::shared_ptr<RecordingAdminRunner> systemRunner = std::make_shared<RecordingAdminRunner>();
    QMap<QString, QByteArray> before;
};

TEST_F(DemoSessionTest, AWholeSessionTakesEffectOnTheMadeUpMachineAndShowsEachResultAtOnce)
{
    // The program reads its configuration file at start; tests leave that to the test.
    Preferences::shared().loadCustomPreferences();
    auto &menu = started();

    // The permission repair runs its script on the made-up machine, which takes the folders back.
    menu.fixHomebrewPermissions();
    settle();
    for (const auto &keg : {QStringLiteral("php"), QStringLiteral("php@8.2"), QStringLiteral("php@8.1")}) {
        const QString bin = Paths::optPath() + QLatin1Char('/') + keg + QStringLiteral("/bin");
        if (ActiveFileSystem::shared().directoryExists(bin)) {
            EXPECT_FALSE(BrewPermissionFixer::isOwnedByRoot(bin)) << bin.toStdString();
        }
    }

    // The login item is the demo's own, and the checkbox reads it back.
    LoginItemManager login;
    login.enable();
    EXPECT_TRUE(login.isEnabled());
    login.disable();
    EXPECT_FALSE(login.isEnabled());

    // The release server answers with the running version.
    AppUpdater::create()->checkForUpdates(true);
    settle();
    ASSERT_FALSE(alerts->alerts.isEmpty());
    EXPECT_EQ(alerts->alerts.last().title, localized(QStringLiteral("updater.alerts.is_latest_version.title")));

    // Valet's folders are plain paths of the demo home, real folders there.
    ASSERT_FALSE(Valet::shared().sites().isEmpty());
    for (const auto &site : Valet::shared().sites()) {
        EXPECT_FALSE(site->absolutePath.contains(QLatin1Char('~'))) << site->absolutePath.toStdString();
        EXPECT_TRUE(QFileInfo(site->absolutePath).isDir()) << site->absolutePath.toStdString();
    }

    // Link a Folder: the folder dialog opens in the demo's home, and the list shows the new site.
    DomainListWindowController::show();
    idle();
    auto &controller = *App::shared().domainListWindowController;
    controller.showSelectionWindow()->continueWithLink();
    idle();
    QFileDialog *panel = nullptr;
    for (auto *widget : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<QFileDialog *>(widget); dialog && dialog->isVisible())
            panel = dialog;
    }
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(QDir(panel->directory()).canonicalPath(), QDir(demo->folder()).canonicalPath());
    panel->setDirectory(demo->folder() + QStringLiteral("/Projects/api"));
    static_cast<QDialog *>(panel)->accept();
    idle();
    auto *sheet = qobject_cast<AddSiteVC *>(controller.currentSheet.data());
    ASSERT_NE(sheet, nullptr);
    sheet->createLink();
    idle();
    auto &list = *controller.contentViewController();
    list.selectDomain(QStringLiteral("api"), false);
    idle();
    ASSERT_TRUE(list.selectedSite());

    // The domain list opens the site's real folder in the file manager and in a terminal.
    list.openInFinder();
    list.openInTerminal();
    idle();
    ASSERT_EQ(workspace->opened.size(), 1);
    ASSERT_EQ(workspace->terminals.size(), 1);
    for (const auto &path : {workspace->opened.first().toLocalFile(), workspace->terminals.first()})
        EXPECT_TRUE(QFileInfo(path).isDir() && path.startsWith(demo->folder())) << path.toStdString();

    // Every Open… item opens a folder on disk, or says the folder is on the made-up machine only.
    const auto notices = [this] {
        return std::count_if(alerts->alerts.cbegin(), alerts->alerts.cend(), [](const auto &alert) {
            return alert.title == localized(QStringLiteral("demo.made_up_only.title"));
        });
    };
    menu.openKestrinConfigurationFile();
    menu.openGlobalComposerFolder();
    menu.openValetConfigFolder();
    settle();
    EXPECT_EQ(workspace->revealed.size(), 3);
    for (const auto &path : workspace->revealed)
        EXPECT_TRUE(QFileInfo::exists(path) && path.startsWith(demo->folder())) << path.toStdString();
    EXPECT_EQ(notices(), 0);
    menu.openActiveConfigFolder();
    settle();
    EXPECT_EQ(workspace->revealed.size(), 3);
    EXPECT_EQ(notices(), 1);

    // The limits editor's change reaches the menu without a reload.
    ASSERT_EQ(memoryLimit(), QStringLiteral("512MB"));
    PhpConfigManagerWindowController::create();
    auto &view = *App::shared().phpConfigManagerWindowController->view;
    view.refreshIfNeeded();
    settle();
    ASSERT_EQ(view.rows().value(0)->preference()->key(), QStringLiteral("memory_limit"));
    view.rows().first()->scheduleNumberUpdate(QStringLiteral("1024"));
    view.rows().first()->flush();
    settle();
    EXPECT_EQ(memoryLimit(), QStringLiteral("1024MB"));

    // A preset the demo ships is applied and reverted.
    auto *preset = menuItem<PresetMenuItem>(
        menu, [](PresetMenuItem &item) { return item.preset && item.preset->name == QStringLiteral("Big uploads"); });
    ASSERT_NE(preset, nullptr);
    preset->trigger();
    settle();
    EXPECT_EQ(memoryLimit(), QStringLiteral("1GB"));
    menu.rollbackPreset();
    settle();
    EXPECT_EQ(memoryLimit(), QStringLiteral("1024MB"));

    // An Xdebug mode is switched on and the menu shows it.
    auto *profile =
        menuItem<XdebugMenuItem>(menu, [](XdebugMenuItem &item) { return item.mode == QStringLiteral("profile"); });
    ASSERT_NE(profile, nullptr);
    profile->trigger();
    settle();
    EXPECT_TRUE(Xdebug::activeModes().contains(QStringLiteral("profile")));
    auto *shown =
        menuItem<XdebugMenuItem>(menu, [](XdebugMenuItem &item) { return item.mode == QStringLiteral("profile"); });
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isChecked());

    // Fix My Valet relinks the plain formula; the icon follows without a reload.
    switchTo(menu, QStringLiteral("8.2"));
    alerts->answers = {Button::Primary, Button::Secondary};
    menu.fixMyValet();
    settle();
    EXPECT_EQ(demo->linkedFormula(), QStringLiteral("php"));
    EXPECT_EQ(linkedVersion(), QStringLiteral("8.3"));
    EXPECT_EQ(menu.statusItem().image(), MenuBarImageGenerator::textWithIconToImage(QStringLiteral("8.3")));

    EXPECT_EQ(errorAlerts(), QStringList());
}

} // namespace
