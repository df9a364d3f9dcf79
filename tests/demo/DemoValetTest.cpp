/*
 * Drives the domain list, and in places Valet's interactor directly, against the demo machine and
 * checks what the made-up disk and the list hold afterwards. The static helpers reach the list
 * through the App singleton, so a test calls opened() before it uses them. Actions finish through
 * the event loop, so idle() stands between an action and the look at its result. Rows are looked
 * up by name again after each change, and reread() loads the list from disk to show that a change
 * was written and not just displayed.
 */
#include "DemoFixture.h"

#include "app/App.h"
#include "domain-list/AddProxyVC.h"
#include "domain-list/AddSiteVC.h"
#include "domain-list/DomainListVC.h"
#include "domain-list/DomainListWindowController.h"
#include "domain-list/SelectionVC.h"
#include "foundation/ActiveFileSystem.h"
#include "foundation/ActiveShell.h"
#include "foundation/Helpers.h"
#include "foundation/Paths.h"
#include "foundation/StringExtension.h"
#include "valet/Valet.h"
#include "valet/ValetInteractionError.h"
#include "valet/ValetInteractor.h"
#include "valet/ValetProxy.h"
#include "valet/ValetSite.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The domain list on the demo machine, driven through its own actions: what it runs takes effect
// on the made-up disk, and the list read again shows it.
class DemoValetTest : public DemoFixture
{
public:
    // The list is reached through the window controller that App holds, so the window is shown
    // before list() is called.
    DomainListVC &opened()
    {
        started();
        DomainListWindowController::show();
        idle();
        return list();
    }

    static DomainListWindowController &controller() { return *App::shared().domainListWindowController; }
    static DomainListVC &list() { return *controller().contentViewController(); }

    // Gives the row as the list holds it at this moment, or null when no row has the name. A
    // pointer kept from before an action may be an older object than the one now listed.
    static std::shared_ptr<ValetListable> row(const QString &name)
    {
        for (const auto &row : list().domains) {
            if (row->getListableName() == name)
                return row;
        }
        return nullptr;
    }
    // Null stands for two cases, a name that is not listed and a row that is a proxy, since the
    // cast fails for the latter.
    static std::shared_ptr<ValetSite> site(const QString &name)
    {
        return std::dynamic_pointer_cast<ValetSite>(row(name));
    }

    static std::shared_ptr<ValetSite> selected(const QString &name)
    {
        list().selectDomain(name, false);
        // The selection is given time to settle before it is read back.
        idle();
        return list().selectedSite();
    }

    // The list as Valet's files have it now, read again from the disk.
    static void reread()
    {
        DomainListVC::reloadDomains(&list());
        idle();
    }

    // An empty text comes back for an unknown name, for a proxy and for a site without isolation.
    // Comparing with an empty text therefore does not show that the site exists.
    static QString isolation(const QString &name)
    {
        const auto found = site(name);
        return found && found->isolatedPhpVersion ? found->isolatedPhpVersion->versionNumber().shortText() : QString();
    }

    QString alertTitles() const
    {
        QStringList titles;
        for (const auto &alert : alerts->alerts)
            titles.append(alert.title);
        return titles.join(QStringLiteral(", "));
    }
};

TEST_F(DemoValetTest, SecuringAndIsolatingTakeEffectAndSurviveARereadOfTheDisk)
{
    opened();
    ASSERT_TRUE(site(QStringLiteral("blog")));
    ASSERT_FALSE(site(QStringLiteral("blog"))->secured);
    // The starting state matters, as the isolation of shop is what must outlast the unsecuring
    // below.
    ASSERT_EQ(isolation(QStringLiteral("shop")), QStringLiteral("8.2"));

    ASSERT_TRUE(selected(QStringLiteral("blog")));
    list().toggleSecure();
    idle();
    EXPECT_TRUE(site(QStringLiteral("blog"))->secured);

    // Unsecuring keeps the site's isolation.
    ASSERT_TRUE(selected(QStringLiteral("shop")));
    list().toggleSecure();
    idle();
    EXPECT_FALSE(site(QStringLiteral("shop"))->secured);

    const auto blog = selected(QStringLiteral("blog"));
    // The work gets a guarded pointer to the list, which turns null if the list is destroyed, and
    // a shared pointer that keeps the site alive until the work is done.
    list().waitAndRun([target = QPointer<DomainListVC>(&list()),
                       blog] { DomainListVC::isolateSite(target, blog, QStringLiteral("8.1")); },
                      {});
    idle();
    EXPECT_EQ(isolation(QStringLiteral("blog")), QStringLiteral("8.1"));
    EXPECT_TRUE(demo->serviceRuns(QStringLiteral("php@8.1")));

    const auto legacy = selected(QStringLiteral("legacy"));
    list().waitAndRun(
        [target = QPointer<DomainListVC>(&list()), legacy] { DomainListVC::removeIsolation(target, legacy); }, {});
    idle();
    EXPECT_EQ(isolation(QStringLiteral("legacy")), QString());

    EXPECT_TRUE(alerts->alerts.isEmpty()) << alertTitles().toStdString();
    // Up to here the rows may just reflect what the actions set in memory. After this the same
    // facts have to come from the files.
    reread();
    EXPECT_TRUE(site(QStringLiteral("blog"))->secured);
    EXPECT_EQ(isolation(QStringLiteral("blog")), QStringLiteral("8.1"));
    EXPECT_FALSE(site(QStringLiteral("shop"))->secured);
    EXPECT_EQ(isolation(QStringLiteral("shop")), QStringLiteral("8.2"));
    EXPECT_EQ(isolation(QStringLiteral("legacy")), QString());
}

TEST_F(DemoValetTest, AnAddedProxyIsListedAndItsSecurityToggles)
{
    opened();
    auto *sheet = controller().showAddProxyWindow();
    ASSERT_NE(sheet, nullptr);
    sheet->inputProxySubject->setText(QStringLiteral("http://127.0.0.1:5173"));
    sheet->inputDomainName->setText(QStringLiteral("vite"));
    // Text set from code is followed by an explicit call to the sheet's change handler, so that
    // the button's state reflects the two fields.
    sheet->inputsDidChange();
    ASSERT_TRUE(sheet->buttonCreateProxy->isEnabled());
    sheet->createProxy();
    idle();

    auto proxy = std::dynamic_pointer_cast<ValetProxy>(row(QStringLiteral("vite")));
    ASSERT_TRUE(proxy) << alertTitles().toStdString();
    EXPECT_EQ(proxy->target, QStringLiteral("http://127.0.0.1:5173"));
    EXPECT_FALSE(proxy->secured);

    // The same call with false is a plain selection elsewhere. With true it also acts on the row:
    // the proxy was unsecured before it and is secured after it.
    list().selectDomain(QStringLiteral("vite"), true);
    idle();
    proxy = std::dynamic_pointer_cast<ValetProxy>(row(QStringLiteral("vite")));
    ASSERT_TRUE(proxy);
    EXPECT_TRUE(proxy->secured);
    EXPECT_TRUE(alerts->alerts.isEmpty()) << alertTitles().toStdString();

    // Removed, it is gone from the list read again.
    ValetInteractor::shared().remove(*proxy);
    reread();
    EXPECT_FALSE(row(QStringLiteral("vite")));
    // Another proxy is still there, so the missing row is not the result of an empty list.
    EXPECT_TRUE(row(QStringLiteral("mailpit")));
}

TEST_F(DemoValetTest, LinkAFolderStartsInTheDemosHomeAndLinksTheFolderPickedThere)
{
    opened();
    // The settings file lies directly in the demo's home, so its folder gives the home's path.
    const QString home = QFileInfo(demo->settingsFile()).path();
    const QString folder = home + QStringLiteral("/Projects/api");
    ASSERT_TRUE(QFileInfo(folder).isDir()) << "the project folders are real ones in the demo's home";
    ASSERT_TRUE(ActiveFileSystem::shared().directoryExists(folder)) << "and the made-up disk knows them";

    controller().showSelectionWindow()->continueWithLink();
    idle();
    QFileDialog *panel = nullptr;
    for (auto *widget : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<QFileDialog *>(widget); dialog && dialog->isVisible())
            panel = dialog;
    }
    ASSERT_NE(panel, nullptr);
    // Both sides are made canonical, because a temporary folder may be reached through a symbolic
    // link and then has two spellings.
    EXPECT_EQ(QDir(panel->directory()).canonicalPath(), QDir(home).canonicalPath());
    // A folder panel accepted inside a folder chooses that folder.
    panel->setDirectory(folder);
    // QFileDialog declares accept() protected while QDialog has it public. The cast makes the call
    // possible, and as the method is virtual the file dialog's own version runs.
    static_cast<QDialog *>(panel)->accept();
    idle();

    auto *sheet = qobject_cast<AddSiteVC *>(controller().currentSheet.data());
    ASSERT_NE(sheet, nullptr) << alertTitles().toStdString();
    // The name is proposed from the last part of the chosen path, so /Projects/api gives api.
    EXPECT_EQ(sheet->inputDomainName->text(), QStringLiteral("api"));
    sheet->buttonSecure->setChecked(true);
    sheet->createLink();
    idle();

    const auto linked = site(QStringLiteral("api"));
    ASSERT_TRUE(linked) << alertTitles().toStdString();
    EXPECT_EQ(linked->getListableKind(), QStringLiteral("linked"));
    EXPECT_EQ(QDir(linked->absolutePath).canonicalPath(), QDir(folder).canonicalPath());
    EXPECT_TRUE(linked->secured);
    EXPECT_TRUE(alerts->alerts.isEmpty()) << alertTitles().toStdString();

    // Unlinked, it leaves the list and its certificate goes with it.
    ValetInteractor::shared().unlink(*linked);
    reread();
    EXPECT_FALSE(site(QStringLiteral("api")));
    EXPECT_FALSE(Valet::hasCertificate(QStringLiteral("api"), QStringLiteral("test")));
}

// Where Valet fails, the demo fails too: a site whose folder went away is unknown to Valet.
TEST_F(DemoValetTest, ASiteValetDoesNotKnowFailsAsOnARealMachine)
{
    opened();
    // The site is picked while its folder exists, and the shared pointer keeps it usable after the
    // folder is removed.
    const auto blog = selected(QStringLiteral("blog"));
    ASSERT_TRUE(blog);
    ActiveFileSystem::shared().remove(FileSystemProtocol::expandTilde(blog->absolutePath, Paths::homePath()));

    list().toggleSecure();
    idle();
    ASSERT_EQ(alerts->alerts.size(), 1);
    EXPECT_EQ(alerts->alerts.first().title, localized(QStringLiteral("domain_list.alerts_status_not_changed.title")));

    // A copy is handed over, so the listed site stays untouched and the copy can show that a
    // failed isolation sets no version.
    auto copy = *blog;
    EXPECT_THROW(ValetInteractor::shared().isolate(copy, *PhpVersion::from(QStringLiteral("8.2"))),
                 ValetInteractionError);
    EXPECT_FALSE(copy.isolatedPhpVersion);
    // A version that is not installed cannot be isolated to either.
    auto legacy = *site(QStringLiteral("legacy"));
    EXPECT_THROW(ValetInteractor::shared().isolate(legacy, *PhpVersion::from(QStringLiteral("7.4"))),
                 ValetInteractionError);
}

// Valet's lines carry a site's name as one word however `shellQuote` writes it, bare or quoted
// with blanks, quotes or underscores in it; the demo takes each as the same name.
TEST_F(DemoValetTest, ANameIsOneWordBareOrQuoted)
{
    started();
    const QString folder = FileSystemProtocol::expandTilde(QStringLiteral("~/Projects/docs"), Paths::homePath());
    auto &valet = ValetInteractor::shared();
    for (const auto &name : {QStringLiteral("docs_site"), QStringLiteral("my docs"), QStringLiteral("it's")}) {
        SCOPED_TRACE(name.toStdString());
        const QString link = QStringLiteral("~/.config/valet/Sites/") + name;
        valet.link(folder, name);
        ASSERT_EQ(ActiveFileSystem::shared().getDestinationOfSymlink(link), folder);

        ValetSite site(name, QStringLiteral("test"), folder, link, true);
        // Isolation comes before securing, so the version check further down also shows that
        // securing keeps the isolation.
        ASSERT_NO_THROW(valet.isolate(site, *PhpVersion::from(QStringLiteral("8.2"))));
        ASSERT_NO_THROW(valet.toggleSecure(site));
        EXPECT_TRUE(site.secured);
        ASSERT_TRUE(site.isolatedPhpVersion);
        EXPECT_EQ(site.isolatedPhpVersion->versionNumber().shortText(), QStringLiteral("8.2"));

        // Unlinking has three traces to clear, the link, the certificate and the Nginx file. Each
        // is checked, since a name read differently by one step would leave its file behind.
        valet.unlink(site);
        EXPECT_FALSE(ActiveFileSystem::shared().anyExists(link));
        EXPECT_FALSE(Valet::hasCertificate(name, QStringLiteral("test")));
        EXPECT_FALSE(ActiveFileSystem::shared().anyExists(QStringLiteral("~/.config/valet/Nginx/") + name
                                                          + QStringLiteral(".test")));
    }
}

// A folder Valet parks lends its folders to the list as sites.
TEST_F(DemoValetTest, AParkedFolderListsItsProjects)
{
    opened();
    // The folder exists but is not a site yet, so its later appearance can be put down to the
    // parking.
    ASSERT_FALSE(site(QStringLiteral("docs")));
    const QString projects = FileSystemProtocol::expandTilde(QStringLiteral("~/Projects"), Paths::homePath());
    // Parking applies to the current folder, hence the change of folder first. The && keeps it
    // from running elsewhere if that fails, and the -- keeps a path from being read as an option.
    ASSERT_TRUE(ActiveShell::shared()
                    .pipe(QStringLiteral("cd -- ") + shellQuote(projects) + QStringLiteral(" && ") + Paths::valet()
                          + QStringLiteral(" park"))
                    .succeeded());
    // The parked folders are part of Valet's configuration, so that is loaded again before the
    // list is.
    Valet::shared().loadConfiguration();
    reread();
    ASSERT_TRUE(site(QStringLiteral("docs")));
    EXPECT_EQ(site(QStringLiteral("docs"))->getListableKind(), QStringLiteral("parked"));
    EXPECT_TRUE(site(QStringLiteral("api")));
    EXPECT_TRUE(site(QStringLiteral("blog")));
}

} // namespace
