/*
 * Checks the domain list's row menu and what its items do, with a shell that records lines and
 * plays scripted answers. Most tests select a row, trigger an item by its title through choose(),
 * wait until the list is idle and then look at the recorded lines, the alerts and Valet's sites. A
 * scripted line changes the made-up files as the real command would, and the list is expected to
 * notice that change. Scripts have to be in place before the item is chosen, and a command without
 * one serves as the failing case. Menus are compared as text lines, so the order of items and
 * separators counts.
 */
#include "DomainListFixture.h"

#include "app/Application.h"
#include "app/EditorMenuItem.h"
#include "app/MenuOutline.h"
#include "app/PhpMenuItem.h"
#include "foundation/Preferences.h"
#include "foundation/StringExtension.h"
#include "foundation/Async.h"
#include "php/PhpEnvironments.h"
#include "php/PhpInstallation.h"

#include <QHeaderView>
#include <QMainWindow>
#include <QMenuBar>
#include <QSet>

namespace {

// The expected titles come from the same localization as the menu's, so the tests hold for
// whatever wording a key has.
QString text(const char *key)
{
    return localized(QString::fromLatin1(key));
}

// The menu as lines, the localized titles given back as their keys where they match one.
QStringList outline(const QMenu &menu)
{
    return menuOutline(&menu);
}

// Finds the first line that begins with the text, or -1. A prefix is enough because a line can go
// on after its title, as in a title followed by " -> unlinkSite". Callers test for at least 0, as
// a match on the first line gives 0.
int indexOf(const QStringList &lines, const QString &start)
{
    for (int i = 0; i < lines.size(); ++i)
        if (lines.at(i).startsWith(start))
            return i;
    return -1;
}

class DomainListActionsTest : public DomainListTest
{
protected:
    // Looks among the sites Valet holds now, not among the list's rows. Changes put new objects in
    // place, so a test that calls this before and after an action can compare the two.
    std::shared_ptr<ValetSite> site(const QString &name)
    {
        for (const auto &s : Valet::shared().sites())
            if (s->name == name)
                return s;
        return nullptr;
    }
    // Proxies are found by their domain without the ending, so mailpit and not mailpit.test.
    std::shared_ptr<ValetProxy> proxy(const QString &domain)
    {
        for (const auto &p : Valet::shared().proxies())
            if (p->domain == domain)
                return p;
        return nullptr;
    }
    // Builds the whole line expected for a folder below Code. It is used both as the key of a
    // script and in the checks, so a difference of one character would make the script go unused.
    static QString secureLine(const QString &folder, const QString &verb)
    {
        return inFolder(home + QStringLiteral("/Code/") + folder,
                        QStringLiteral("sudo ") + valetLine(verb) + QStringLiteral(" && exit"));
    }
    // Runs the action of the selected row's menu whose title is `title`.
    void choose(const QString &title)
    {
        // The table has a menu only while a row is selected. The assertion leaves just this
        // helper, so the calling test goes on after a failure here.
        auto *menu = list().tableView->menu();
        ASSERT_NE(menu, nullptr);
        // The list serves as a queue: submenu items are appended while the loop runs, and the size
        // is read anew on each turn. Items of the outer menu are therefore tried before those of a
        // submenu, and an outer title wins over an equal inner one.
        QList<QAction *> actions = menu->actions();
        for (int i = 0; i < actions.size(); ++i) {
            if (actions.at(i)->menu())
                actions += actions.at(i)->menu()->actions();
            // Qt shows a single ampersand for a doubled one, so the doubled form is folded before
            // comparing. The text is a copy, and the action keeps its own.
            if (actions.at(i)->text().replace(QStringLiteral("&&"), QStringLiteral("&")) == title) {
                actions.at(i)->trigger();
                // A menu item sends its action in a queued step.
                settle();
                // The loop must not go on from here, since the action may have led to a new menu
                // and the collected pointers may no longer be valid.
                return;
            }
        }
        ADD_FAILURE() << "no menu item " << title.toStdString();
    }
};

TEST_F(DomainListActionsTest, TheSiteMenuFollowsTheSiteAndWhatIsInstalled)
{
    open();
    select(QStringLiteral("blog"));
    auto lines = outline(*list().tableView->menu());
    // Without detected applications: browser, two separators, the isolation header.
    const int browser = indexOf(lines, text("domain_list.open_in_browser"));
    ASSERT_GE(browser, 0);
    // The three lines right after the browser item are compared as a block, so an application item
    // in between would fail the check.
    EXPECT_EQ(lines.mid(browser + 1, 3), (QStringList{"---", "---", "# " + text("domain_list.site_isolation")}));
    // A parked site ends with the secure item; the versions are offered newest first.
    EXPECT_TRUE(lines.last().startsWith(text("domain_list.secure")));
    // The site is parked and not linked, so there is no link to remove.
    EXPECT_EQ(indexOf(lines, text("domain_list.unlink")), -1);
    const auto versions = lines.filter(QStringLiteral(" -> isolateSiteViaMenuItem"));
    ASSERT_EQ(versions.size(), 3);
    // This list runs from the oldest version to the newest, so its last entry is expected in the
    // first menu line and its first entry in the last.
    const auto available = PhpVersion::texts(PhpEnvironments::shared().availablePhpVersions());
    EXPECT_TRUE(versions.first().contains(text("domain_list.always_use_php").arg(available.last())));
    EXPECT_TRUE(versions.last().contains(text("domain_list.always_use_php").arg(available.first())));
    // A checked extension may appear here, and its title has the file name in brackets. A checked
    // line without a bracket would be a PHP version.
    EXPECT_TRUE(lines.filter(QStringLiteral("[x]")).isEmpty()
                || lines.filter(QStringLiteral("[x]")).first().contains(QStringLiteral("(")))
        << "no version is checked for a site that is not isolated";
    EXPECT_GE(indexOf(lines, QStringLiteral("# ") + text("mi_detected_extensions")), 0);

    // Detected applications: two separators before their header, one after the last.
    App::shared().detectedApplications = {
        std::make_shared<Application>(QStringLiteral("PhpStorm"), Application::AppType::editor),
        std::make_shared<Application>(QStringLiteral("Sublime Merge"), Application::AppType::git_gui)};
    // A different row is selected so that the menu is built again, now with the applications set
    // above.
    select(QStringLiteral("api"));
    lines = outline(*list().tableView->menu());
    const int apps = indexOf(lines, QStringLiteral("# ") + text("domain_list.detected_apps"));
    // At least 2, because the check below reads the two lines before the header. With the header
    // at apps, the editors are at apps + 1 and apps + 2 and the separator is at apps + 3.
    ASSERT_GE(apps, 2);
    EXPECT_EQ(lines.mid(apps - 2, 2), (QStringList{"---", "---"}));
    EXPECT_EQ(lines.at(apps + 2),
              text("domain_list.open_in").arg(QStringLiteral("Sublime Merge")) + " -> openWithEditor");
    EXPECT_EQ(lines.at(apps + 3), QStringLiteral("---"));
    // A linked site can be unlinked, with a separator after it.
    EXPECT_EQ(lines.mid(lines.size() - 2), (QStringList{text("domain_list.unlink") + " -> unlinkSite", "---"}));

    // An isolated site: its version checked without an action, removal and the terminal item.
    select(QStringLiteral("shop"));
    lines = outline(*list().tableView->menu());
    // This is the list's own indexOf, which compares whole lines. A match proves that nothing
    // follows the title, so the checked version has no action.
    EXPECT_GE(lines.indexOf(QStringLiteral("  [x] ") + text("domain_list.always_use_php").arg(QStringLiteral("8.2"))),
              0);
    EXPECT_GE(indexOf(lines, QStringLiteral("  ") + text("domain_list.remove_isolation")), 0);
    const auto isolated = site(QStringLiteral("shop"))->isolatedPhpVersion->versionNumber().text();
    EXPECT_GE(indexOf(lines, text("domain_list.use_in_terminal").arg(isolated)), 0);
    EXPECT_GE(indexOf(lines, text("domain_list.unsecure")), 0);

    // The actions item follows the selection; without one it is plain and disabled.
    ASSERT_TRUE(list().actionsMenuItem);
    EXPECT_EQ(list().actionsMenuItem->text(), text("mm_actions") + QStringLiteral(" (shop.test)"));
    // The table and the menu bar share one menu object, so they cannot show different items.
    EXPECT_EQ(list().actionsMenuItem->menu(), list().tableView->menu());
    list().tableView->clearSelection();
    EXPECT_EQ(list().actionsMenuItem->text(), text("mm_actions"));
    EXPECT_FALSE(list().actionsMenuItem->isEnabled());
    EXPECT_EQ(list().tableView->menu(), nullptr);
}

// Every row's menu, with detected applications, and the window's menu bar that holds it: each
// item's action is a handler of its target.
TEST_F(DomainListActionsTest, EveryMenuItemSendsAnActionItsTargetHandles)
{
    // The applications are set before the window opens, so the first menu built already has its
    // editor items.
    App::shared().detectedApplications = {
        std::make_shared<Application>(QStringLiteral("PhpStorm"), Application::AppType::editor)};
    open();
    const auto *bar = controller().mainWindow()->menuBar();
    // Collects the action names over all rows, because no single row offers every action:
    // unlinking belongs to linked sites and removal of a proxy to proxies.
    QSet<QByteArray> sent;
    for (const auto &name : rowNames()) {
        select(name);
        ASSERT_NE(list().tableView->menu(), nullptr) << name.toStdString();
        // The offending items are joined into one text and compared with an empty one, so a
        // failure prints which they are.
        EXPECT_EQ(unreachableActions(list().tableView->menu()).join(QLatin1Char('\n')).toStdString(), "")
            << name.toStdString();
        // The bar is examined for each row again, since its actions item holds the menu of the row
        // selected at that time.
        EXPECT_EQ(unreachableActions(bar).join(QLatin1Char('\n')).toStdString(), "") << name.toStdString();
        for (const auto *item : sendingItems(bar))
            sent.insert(item->actionName());
    }
    // The rows are sites of each kind and proxies: the bar held each of their menus.
    for (const char *action :
         {"openInFinder", "openWithEditor", "isolateSiteViaMenuItem", "removeIsolatedSiteViaMenuItem", "useInTerminal",
          "toggleExtension", "unlinkSite", "removeProxy"})
        EXPECT_TRUE(sent.contains(action)) << action;
}

TEST_F(DomainListActionsTest, WithoutIsolationOrALinkedPhpTheMenuSaysSoAndSkipsExtensions)
{
    // A Valet of version 2.0.0 is one for which the menu reports isolation as unavailable.
    Valet::shared().setVersion(VersionNumber(2, 0, 0));
    machine.reset();
    // The new machine is made without a linked PHP version, which is why no extensions can be
    // listed.
    machine.emplace(std::nullopt);
    // The recorder is installed again after the machine is replaced, so that the shell member is
    // the one in use from here on.
    shell = RecordingShell::install();
    Valet::shared().reloadSites();
    open();
    select(QStringLiteral("blog"));
    const auto lines = outline(*list().tableView->menu());
    const int header = indexOf(lines, QStringLiteral("# ") + text("domain_list.site_isolation"));
    ASSERT_GE(header, 0);
    EXPECT_EQ(lines.at(header + 1), text("domain_list.isolation_unavailable") + QStringLiteral(" (disabled)"));
    // With the unavailable line at header + 1, the actions header must come after exactly two
    // separators. No version items may stand between them.
    EXPECT_EQ(lines.mid(header + 2, 3), (QStringList{"---", "---", "# " + text("domain_list.actions")}));
    EXPECT_EQ(indexOf(lines, QStringLiteral("# ") + text("mi_detected_extensions")), -1);
}

TEST_F(DomainListActionsTest, OpeningHandsThePathAndTheApplicationOverSeparately)
{
    open();
    // The name has a blank, an apostrophe and double quotes, so it would reach the other side
    // changed if it passed through a shell line without proper quoting.
    const QString folder = home + QStringLiteral("/Code/it's a \"project\"");
    SitesMachine::folder(folder);
    auto odd = std::make_shared<ValetSite>(QStringLiteral("odd"), QStringLiteral("test"), folder, std::nullopt, false);
    auto sites = Valet::shared().sites();
    // The odd site takes the place of the first one in Valet's sites. The list is refreshed
    // afterwards, as it has no row for it before.
    Valet::shared().replaceSite(sites.first(), odd);
    list().refreshDomainsFromValet();
    settle();
    select(QStringLiteral("odd"));

    choose(text("domain_list.open_in_finder"));
    choose(text("domain_list.open_in_terminal"));
    // No application is detected in this test, so the menu has no editor item. One is built by
    // hand and passed to the handler directly.
    auto *editor = new EditorMenuItem(QStringLiteral("Open"), "openWithEditor");
    editor->editor = std::make_shared<Application>(QStringLiteral("Visual Studio Code"), Application::AppType::editor);
    list().openWithEditor(editor);
    delete editor;
    // The work behind the handlers is finished before the records are read, or the last opening
    // might not be there yet.
    MadeUpMachine::finishBackgroundWork();

    EXPECT_EQ(workspace->opened, QList<QUrl>{QUrl::fromLocalFile(folder)});
    EXPECT_EQ(workspace->terminals, QStringList{folder});
    ASSERT_EQ(workspace->openedWith.size(), 1);
    EXPECT_EQ(workspace->openedWith.first(), qMakePair(QStringLiteral("Visual Studio Code"), folder));
    EXPECT_TRUE(shell->lines().filter(QStringLiteral("open")).isEmpty()) << "nothing went through a shell line";

    // A name that no address can hold gives the invalid-folder alert and opens nothing.
    auto broken =
        std::make_shared<ValetSite>(QStringLiteral("no site"), QStringLiteral("test"), folder, std::nullopt, false);
    // The site now in Valet is the odd one, so that is the object to replace here.
    Valet::shared().replaceSite(odd, broken);
    list().refreshDomainsFromValet();
    settle();
    select(QStringLiteral("no site"));
    list().openInBrowser();
    ASSERT_EQ(alerts->alerts.size(), 1);
    EXPECT_EQ(alerts->alerts.first().title, text("domain_list.alert.invalid_folder_name"));
    // The one entry is the folder opened earlier, so the browser got nothing.
    EXPECT_EQ(workspace->opened.size(), 1);
}

TEST_F(DomainListActionsTest, SecuringPublishesASecuredCopyAndNotifies)
{
    const QString key = home + QStringLiteral("/.config/valet/Certificates/blog.test.key");
    // The key is removed and written anew, so that the certificate differs from what was there
    // before. That difference is what marks the securing as done, beyond the exit code of 0.
    shell->script(secureLine(QStringLiteral("blog"), QStringLiteral("secure")), 0, [key] {
        SitesMachine::files().remove(key);
        SitesMachine::text(key, QStringLiteral("key"));
    });
    open();
    // The old object is kept alive here, to be compared with the one Valet holds after the action.
    const auto before = site(QStringLiteral("blog"));
    ASSERT_FALSE(before->secured);
    select(QStringLiteral("blog"));
    choose(text("domain_list.secure"));
    ASSERT_TRUE(waitUntilIdle());

    EXPECT_TRUE(shell->lines().contains(secureLine(QStringLiteral("blog"), QStringLiteral("secure"))));
    EXPECT_FALSE(before->secured) << "the object workers read is not changed in place";
    const auto after = site(QStringLiteral("blog"));
    // Shared pointers compare by address, so this shows that a new object took the old one's
    // place.
    EXPECT_NE(after, before);
    EXPECT_TRUE(after->secured);
    // The selection has moved to the new object too, so a following action does not work on the
    // outdated one.
    EXPECT_EQ(list().selectedSite(), after);
    EXPECT_EQ(notifications,
              QStringList{text("domain_list.alerts_status_changed.title") + " | "
                          + text("domain_list.alerts_status_changed.desc")
                                .arg(QStringLiteral("blog.test"), text("domain_list.alerts_status_secure"))});
    // The menu now offers to unsecure.
    EXPECT_GE(indexOf(outline(*list().tableView->menu()), text("domain_list.unsecure")), 0);

    // Securing that leaves the certificate as it was: the alert, no notification.
    Preferences::update(PreferenceName::notifyAboutSecureToggle, false);
    select(QStringLiteral("legacy"));
    choose(text("domain_list.secure"));
    ASSERT_TRUE(waitUntilIdle());
    // Notifications about securing are switched off at this point, and the failure is shown all
    // the same.
    ASSERT_EQ(alerts->alerts.size(), 1);
    EXPECT_EQ(alerts->alerts.first().title, text("domain_list.alerts_status_not_changed.title"));
    EXPECT_TRUE(
        alerts->alerts.first().subtitle.contains(secureLine(QStringLiteral("legacy"), QStringLiteral("secure"))));
    // The one notification is still that of blog.
    EXPECT_EQ(notifications.size(), 1);
    // The table can be used again after a failure as after a success.
    EXPECT_TRUE(list().tableView->isEnabled());
}

TEST_F(DomainListActionsTest, AFavouriteIsStoredAndLiftedOnlyWhenTheListIsSorted)
{
    open();
    // The order is noted before the change, as the first check is that the rows stay where they
    // are.
    const auto order = rowNames();
    const auto mailpit = proxy(QStringLiteral("mailpit"));
    select(QStringLiteral("mailpit"));
    choose(text("domain_list.favorite"));
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(rowNames(), order) << "without a sort descriptor nothing moves";
    EXPECT_TRUE(Favorites::shared().items().contains(mailpit->favoriteSignature()));
    // The object fetched earlier keeps its old value, and the favourite shows on the one that
    // replaced it.
    EXPECT_FALSE(mailpit->favorited);
    EXPECT_TRUE(proxy(QStringLiteral("mailpit"))->favorited);

    // Setting the sort indicator gives the list its sort descriptor, and from then on favourites
    // come before the other rows.
    list().tableView->horizontalHeader()->setSortIndicator(1, Qt::DescendingOrder);
    settle();
    EXPECT_EQ(rowNames().first(), QStringLiteral("mailpit"));
    // The cell kind follows the row: the favourite in row 0 gets the special name cell, the
    // ordinary site in row 1 the plain one.
    EXPECT_EQ(list().viewFor(QStringLiteral("DOMAIN"), 0)->identifier, QStringLiteral("domainListNameCellFavorited"));
    EXPECT_EQ(list().viewFor(QStringLiteral("DOMAIN"), 1)->identifier, QStringLiteral("domainListNameCell"));

    select(QStringLiteral("blog"));
    choose(text("domain_list.favorite"));
    ASSERT_TRUE(waitUntilIdle());
    // Two favourites now fill the first two rows, ahead of everything else.
    EXPECT_EQ(rowNames().mid(0, 2), (QStringList{"blog", "mailpit"}));
    EXPECT_EQ(Favorites::shared().items().size(), 2);
}

TEST_F(DomainListActionsTest, UnlinkingAndRemovingAProxyAskFirstThenRunAndReload)
{
    // Both lines are built with the name passed through word(), so they match what the list runs
    // character by character.
    const auto unlink = valetLine(QStringLiteral("unlink ") + word(QStringLiteral("api")));
    const auto unproxy = valetLine(QStringLiteral("unproxy ") + word(QStringLiteral("mailpit")));
    // The script removes the link itself. Without that the reload would find the site again and
    // its row would stay.
    shell->script(unlink, 0,
                  [this] { SitesMachine::files().remove(home + QStringLiteral("/.config/valet/Sites/api")); });
    shell->script(unproxy, 0,
                  [this] { SitesMachine::files().remove(home + QStringLiteral("/.config/valet/Nginx/mailpit.test")); });
    open();
    controller().window()->show();

    select(QStringLiteral("api"));
    choose(text("domain_list.unlink"));
    auto *box = sheet();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), text("domain_list.confirm_unlink").arg(QStringLiteral("api")));
    press(box, QStringLiteral("Cancel"));
    settle();
    // Cancelling has to end the matter before any command runs.
    EXPECT_FALSE(shell->lines().contains(unlink));

    // The row is still selected after the cancelling, so the item can be chosen again at once.
    choose(text("domain_list.unlink"));
    press(sheet(), text("domain_list.unlink"));
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_TRUE(shell->lines().contains(unlink));
    EXPECT_EQ(rowOf(QStringLiteral("api")), -1);

    select(QStringLiteral("mailpit"));
    choose(text("domain_list.unproxy"));
    box = sheet();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), text("domain_list.confirm_unproxy").arg(QStringLiteral("mailpit.test")));
    press(box, text("domain_list.unproxy"));
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_TRUE(shell->lines().contains(unproxy));
    EXPECT_EQ(rowOf(QStringLiteral("mailpit")), -1);

    // Valet refusing the removal is reported with the command, and the list is read again.
    select(QStringLiteral("reverb"));
    choose(text("domain_list.unproxy"));
    // No script was set for this proxy's line, and its file stays in place. The command counts as
    // failed and the row is expected to remain.
    press(sheet(), text("domain_list.unproxy"));
    ASSERT_TRUE(waitUntilIdle());
    ASSERT_EQ(alerts->alerts.size(), 1);
    EXPECT_EQ(alerts->alerts.first().title, text("domain_list.alerts_command_failed.title"));
    EXPECT_TRUE(alerts->alerts.first().subtitle.contains(
        valetLine(QStringLiteral("unproxy ") + word(QStringLiteral("reverb")))));
    EXPECT_GE(rowOf(QStringLiteral("reverb")), 0);

    // A parked site has nothing to unlink.
    select(QStringLiteral("blog"));
    // The handler is called directly, because the menu of a parked site has no such item to
    // choose. It must return without asking.
    list().unlinkSite();
    EXPECT_EQ(sheet(), nullptr);
}

TEST_F(DomainListActionsTest, IsolatingTheSelectedRowRefreshesItAndAMovedSelectionReloadsAll)
{
    const auto isolate = isolateLine(QStringLiteral("blog"), QStringLiteral("8.1"));
    const auto nginx = home + QStringLiteral("/.config/valet/Nginx/blog.test");
    shell->script(isolate, 0, [nginx] {
        SitesMachine::text(nginx, QStringLiteral("# ISOLATED_PHP_VERSION=php@8.1\nserver {\n}\n"));
    });
    open();
    const auto before = site(QStringLiteral("blog"));
    select(QStringLiteral("blog"));
    choose(text("domain_list.always_use_php").arg(QStringLiteral("8.1")));
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_TRUE(shell->lines().contains(isolate));
    // The object from before the command stays without a version, as the change goes to a new one.
    EXPECT_FALSE(before->isolatedPhpVersion);
    ASSERT_TRUE(list().selectedSite());
    ASSERT_TRUE(list().selectedSite()->isolatedPhpVersion);
    EXPECT_EQ(list().selectedSite()->isolatedPhpVersion->versionNumber().shortText(), QStringLiteral("8.1"));

    // The selection moves on before the command ends: the whole list is read again.
    const auto unisolate =
        QStringLiteral("sudo ") + valetLine(QStringLiteral("unisolate --site ") + word(QStringLiteral("blog")));
    shell->script(unisolate, 0, [nginx] { SitesMachine::files().remove(nginx); });
    // The callback runs while the command is under way and waits for the main thread to change the
    // selection. When the command ends, the selected row is thus surely no longer blog.
    shell->onRun = [&](const QString &line) {
        if (line == unisolate)
            Async::onMainAndWait([] { select(QStringLiteral("legacy")); });
    };
    // Taken before the start, so that the lines of this step can be told from earlier ones.
    const auto scansBefore = shell->lines().size();
    list().waitAndRun([target = QPointer<DomainListVC>(&list()),
                       blog = site(QStringLiteral("blog"))] { DomainListVC::removeIsolation(target, blog); },
                      {});
    // Waited for twice, as the reading of the list that follows the command can begin a further
    // round of work.
    ASSERT_TRUE(waitUntilIdle());
    ASSERT_TRUE(waitUntilIdle());
    // The callback refers to local variables of this test, so it is taken off before they go out
    // of scope.
    shell->onRun = {};
    EXPECT_FALSE(site(QStringLiteral("blog"))->isolatedPhpVersion);
    EXPECT_GT(shell->lines().size(), scansBefore);

    // An isolation that does not take: the alert with the command.
    const auto failing = isolateLine(QStringLiteral("legacy"), QStringLiteral("8.2"));
    select(QStringLiteral("legacy"));
    choose(text("domain_list.always_use_php").arg(QStringLiteral("8.2")));
    // The command for legacy has no script, so no marker is written and the site stays as it was.
    ASSERT_TRUE(waitUntilIdle());
    ASSERT_FALSE(alerts->alerts.isEmpty());
    EXPECT_EQ(alerts->alerts.last().title, text("domain_list.alerts_isolation_failed.title"));
    EXPECT_TRUE(alerts->alerts.last().description.contains(failing));
}

TEST_F(DomainListActionsTest, AParkedFolderOfAnyNameIsIsolatedAndARefusedNameSaysWhy)
{
    SitesMachine::folder(home + QStringLiteral("/Code/My App"));
    SitesMachine::folder(home + QStringLiteral("/Code/-x"));
    // The sites are read again because both folders were created after Valet last looked.
    Valet::shared().reloadSites();
    const auto isolate = isolateLine(QStringLiteral("My App"), QStringLiteral("8.1"));
    // The name with a blank appears quoted in the command but plain in the file's name, and both
    // have to mean the same site.
    shell->script(isolate, 0, [] {
        SitesMachine::text(home + QStringLiteral("/.config/valet/Nginx/My App.test"),
                           QStringLiteral("# ISOLATED_PHP_VERSION=php@8.1\nserver {\n}\n"));
    });
    open();

    select(QStringLiteral("My App"));
    choose(text("domain_list.always_use_php").arg(QStringLiteral("8.1")));
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_TRUE(shell->lines().contains(isolate));
    EXPECT_TRUE(alerts->alerts.isEmpty()) << alerts->alerts.value(0).title.toStdString();

    // Valet would take this one for an option: nothing runs, and the alert says why.
    select(QStringLiteral("-x"));
    choose(text("domain_list.always_use_php").arg(QStringLiteral("8.1")));
    ASSERT_TRUE(waitUntilIdle());
    // The one line is that of My App, so the refused name added none.
    EXPECT_TRUE(shell->lines().filter(QStringLiteral("isolate")).size() == 1)
        << shell->lines().join('\n').toStdString();
    ASSERT_EQ(alerts->alerts.size(), 1);
    EXPECT_EQ(alerts->alerts.first().title, text("domain_list.alerts_command_refused.title"));
    EXPECT_TRUE(alerts->alerts.first().subtitle.startsWith(QStringLiteral("Refused the name \"-x\"")))
        << alerts->alerts.first().subtitle.toStdString();
}

// The site menu toggles an extension as the status menu does: a line in a file the user made
// read-only is not switched, the user is told, and PHP-FPM is not restarted for nothing.
TEST_F(DomainListActionsTest, AnExtensionLineThatCannotBeSwitchedIsToldAndRestartsNothing)
{
    // Restarting after a toggle is switched on, otherwise the missing restart below would prove
    // nothing.
    Preferences::update(PreferenceName::autoServiceRestartAfterExtensionToggle, QVariant(true));
    const auto extensions = PhpEnvironments::shared().currentInstall()->extensions();
    ASSERT_FALSE(extensions.isEmpty());
    const auto extension = extensions.first();
    // This is the made-up file itself and not a copy, so the flag set on it takes effect and its
    // content can be compared later.
    const auto file = SitesMachine::files().files.value(extension->file());
    ASSERT_NE(file, nullptr) << extension->file().toStdString();
    file->readOnly = true;
    const auto before = file->content;
    // Both states are noted beforehand, since the test holds whether the extension starts out on
    // or off.
    const bool enabled = extension->enabled();

    open();
    select(QStringLiteral("blog"));
    // The menu title is the extension's name with the last part of its file's path in brackets. A
    // file /etc/php/conf.d/demo.ini would give "demo (demo.ini)" for an extension called demo.
    choose(extension->name() + QStringLiteral(" (") + extension->file().section(QLatin1Char('/'), -1)
           + QLatin1Char(')'));
    ASSERT_TRUE(waitUntilIdle());

    EXPECT_EQ(file->content, before);
    EXPECT_EQ(extension->enabled(), enabled);
    EXPECT_TRUE(shell->lines().filter(QStringLiteral("services restart")).isEmpty())
        << shell->lines().join('\n').toStdString();
    ASSERT_EQ(alerts->alerts.size(), 1);
    EXPECT_EQ(alerts->alerts.first().title, text("alert.php_config_not_changed.title"));
    EXPECT_TRUE(alerts->alerts.first().subtitle.contains(extension->file()))
        << alerts->alerts.first().subtitle.toStdString();
    EXPECT_NE(list().tableView->menu(), nullptr) << "the menu is built again for the selection";
}

TEST_F(DomainListActionsTest, TheTerminalAlertNamesTheHelperScriptOfTheIsolatedVersion)
{
    open();
    select(QStringLiteral("shop"));
    // The menu item shows the version's full text, whereas the alert below is expected with the
    // short form 8.2.
    choose(text("domain_list.use_in_terminal")
               .arg(site(QStringLiteral("shop"))->isolatedPhpVersion->versionNumber().text()));
    ASSERT_EQ(alerts->alerts.size(), 1);
    EXPECT_EQ(alerts->alerts.first().title,
              text("domain_list.alerts_isolated_php_terminal.title").arg(QStringLiteral("8.2")));
    // The helper script's name uses the version without its dot, so 8.2 becomes 82 for the first
    // placeholder and stays 8.2 for the second.
    EXPECT_EQ(
        alerts->alerts.first().subtitle,
        text("domain_list.alerts_isolated_php_terminal.subtitle").arg(QStringLiteral("82"), QStringLiteral("8.2")));
}

} // namespace
