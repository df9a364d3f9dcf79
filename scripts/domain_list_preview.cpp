// Shows the domain list on the bundled demo machine in one of its states, for a picture taken
// by capture-domain-list.sh. Not part of the test run.
//   domain_list_preview [--dark] list|menu|popover|add-site|add-proxy|selection|empty|no-match
#include "app/App.h"
#include "app/Application.h"
#include "demo/DemoMachine.h"
#include "domain-list/AddProxyVC.h"
#include "domain-list/AddSiteVC.h"
#include "domain-list/DomainListCells.h"
#include "domain-list/DomainListModel.h"
#include "domain-list/DomainListVC.h"
#include "domain-list/DomainListWindowController.h"
#include "domain-list/VersionPopoverView.h"
#include "foundation/ActiveFileSystem.h"
#include "foundation/Paths.h"
#include "foundation/TestableFileSystem.h"
#include "php/PhpEnvironments.h"
#include "valet/Valet.h"
#include "valet/ValetSite.h"

#include "PreviewTheme.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QStyleFactory>
#include <QTimer>

namespace {

// Searches the domains in order and returns the index of the first one whose listable name equals
// the given name. Callers use that number both as an index into list.domains and as a table row,
// so the two must stay in the same order.
int rowOf(DomainListVC &list, const QString &name)
{
    for (int i = 0; i < list.domains.size(); ++i)
        if (list.domains.at(i)->getListableName() == name)
            return i;
    // A name that isn't found gives the first row, which exists only while the list isn't empty.
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Fusion draws from the palette, so the dark colours reach every widget. It is set before the
    // palette because a change of style can put the default colours back.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    auto arguments = app.arguments().mid(1);
    // The flag is taken out before the scene is read, so its position doesn't matter: "--dark
    // menu" and "menu --dark" both leave "menu" as the first argument.
    usePreviewTheme(arguments.removeAll(QStringLiteral("--dark")) > 0);
    const auto scene = arguments.value(0, QStringLiteral("list"));

    // Made before the shared objects below read anything, and local to main so that it lives
    // through the event loop.
    DemoMachine machine;
    PhpEnvironments::shared().setCurrentInstall(PhpEnvironments::linkedInstallation());
    PhpEnvironments::shared().reloadPhpVersions();
    auto &valet = Valet::shared();
    valet.setVersion(VersionNumber(4, 7, 1));
    valet.determineFeatures();
    if (scene == QStringLiteral("empty")) {
        // Valet lists nothing: no parked folders and no proxies.
        auto &files = ActiveFileSystem::sharedAs<TestableFileSystem>()->files;
        // keys() returns a list of its own, so entries can be removed while the loop runs.
        for (const auto &path : files.keys())
            if (path.contains(QStringLiteral("/.config/valet/Nginx/")))
                files.remove(path);
        // Takes the place of any entry at the same path. It must be in place before
        // loadConfiguration(), which would otherwise read the old one.
        files.insert(
            Paths::homePath() + QStringLiteral("/.config/valet/config.json"),
            std::make_shared<FakeFile>(FakeFileType::text, QStringLiteral("{\"tld\": \"test\", \"paths\": []}")));
    }
    valet.loadConfiguration();
    if (scene != QStringLiteral("empty"))
        valet.reloadSites();
    // Given by hand, so that the picture doesn't depend on the editors installed on the computer.
    App::shared().detectedApplications = {
        std::make_shared<Application>(QStringLiteral("PhpStorm"), Application::AppType::editor),
        std::make_shared<Application>(QStringLiteral("Visual Studio Code"), Application::AppType::editor)};

    // Must come first, since the controller it leaves in App::shared() is dereferenced on the next
    // line.
    DomainListWindowController::show();
    auto &controller = *App::shared().domainListWindowController;
    auto &list = *controller.contentViewController();
    controller.window()->move(40, 40);

    // The delay lets the window be laid out before row and button positions are asked for.
    // Capturing by reference works because main stays inside app.exec() while the timer can fire.
    // A scene without a branch, such as "empty", leaves the window as it is.
    QTimer::singleShot(600, [&] {
        if (scene == QStringLiteral("menu")) {
            const int row = rowOf(list, QStringLiteral("shop"));
            list.tableView->selectRow(row);
            // The point lies 220 pixels from the left and 20 below the top of the row. It is
            // converted to screen coordinates because popup() expects them.
            const auto at =
                list.tableView->viewport()->mapToGlobal(QPoint(220, list.tableView->rowViewportPosition(row) + 20));
            list.tableView->menu()->popup(at);
        } else if (scene == QStringLiteral("popover")) {
            const int row = rowOf(list, QStringLiteral("blog"));
            // Column 2 must be the one with the PHP cell delegate: for any other delegate the cast
            // gives null.
            auto *cell = qobject_cast<DomainListPhpCell *>(list.tableView->itemDelegateForColumn(2));
            const auto site = std::dynamic_pointer_cast<ValetSite>(list.domains.at(row));
            DomainListPhpCell::pressedPhpVersion(site, list.tableView->viewport(),
                                                 cell->buttonRect(list.tableModel->index(row, 2)));
        } else if (scene == QStringLiteral("popover-suggestions")) {
            // legacy as it would be without its isolation: versions that fit are offered.
            const int row = rowOf(list, QStringLiteral("legacy"));
            // Works on a copy, so that dropping the isolation leaves the site in the list as it
            // was.
            auto site = std::make_shared<ValetSite>(*std::dynamic_pointer_cast<ValetSite>(list.domains.at(row)));
            site->isolatedPhpVersion.reset();
            auto *cell = qobject_cast<DomainListPhpCell *>(list.tableView->itemDelegateForColumn(2));
            auto *popover = new VersionPopoverView(site, DomainListPhpCell::validPhpVersions(*site), true,
                                                   list.tableView->viewport());
            popover->showUnder(list.tableView->viewport(), cell->buttonRect(list.tableModel->index(row, 2)));
        } else if (scene == QStringLiteral("add-site")) {
            auto *sheet = controller.showAddSiteWindow(Paths::homePath() + QStringLiteral("/Code/My Project"));
            sheet->buttonSecure->setChecked(true);
        } else if (scene == QStringLiteral("add-proxy")) {
            auto *sheet = controller.showAddProxyWindow();
            sheet->inputProxySubject->setText(QStringLiteral("http://127.0.0.1:5173"));
            sheet->inputDomainName->setText(QStringLiteral("vite"));
            // Called by hand once both fields are filled, so that it sees the finished pair;
            // setText() doesn't emit textEdited as typing does.
            sheet->inputsDidChange();
        } else if (scene == QStringLiteral("add-proxy-invalid")) {
            auto *sheet = controller.showAddProxyWindow();
            sheet->inputProxySubject->setText(QStringLiteral("127.0.0.1:5173"));
            sheet->inputsDidChange();
        } else if (scene == QStringLiteral("selection")) {
            controller.showSelectionWindow();
        } else if (scene == QStringLiteral("no-match")) {
            controller.searchField()->setText(QStringLiteral("nowhere"));
        } else if (scene == QStringLiteral("list")) {
            list.tableView->selectRow(rowOf(list, QStringLiteral("legacy")));
        }
    });
    // Ends the program by itself, about 7.4 seconds after the scene was set up at 600 ms.
    QTimer::singleShot(8000, &app, &QApplication::quit);
    return app.exec();
}
