/*
 * Drives the sheets and the version popover of the domain list through their real widgets, on the
 * made-up machine and recorded shell of the shared fixture, and checks texts, enabled buttons and
 * the exact command lines that result. The path under test runs from the selection sheet over the
 * folder panel to the add-site sheet, and from there to Valet's commands and the reloaded list.
 * The proxy sheet and the popover are followed to their commands in the same way. Tests prepare
 * files and scripted commands before the step that reads them, then wait for background work
 * before checking. The last test needs no window and covers the detection of installed
 * applications.
 */
#include "DomainListFixture.h"

#include "app/Application.h"
#include "domain-list/AddProxyVC.h"
#include "domain-list/AddSiteVC.h"
#include "domain-list/DomainListCells.h"
#include "domain-list/SelectionVC.h"
#include "domain-list/VersionPopoverView.h"
#include "foundation/Helpers.h"
#include "foundation/StringExtension.h"
#include "php/PhpInstallation.h"

#include "views/Palette.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>

namespace {

// Expected strings go through the same lookup as the widgets' own, so the checks compare keys in
// effect and survive a change of wording.
QString text(const char *key)
{
    return localized(QString::fromLatin1(key));
}

// Types into a field as the user would: one edit signal per character.
void type(QLineEdit *field, const QString &typed)
{
    // insert() works at the cursor, so the text grows by one character a round and handlers see
    // each stage: for "my blog" they get "m", "my", "my " and so on. A rewrite of the blank is
    // therefore tested in the middle of typing, not just on the finished text.
    for (const auto character : typed) {
        field->insert(QString(character));
        emit field->textEdited(field->text());
    }
}

// Adds to the shared fixture what the sheet tests need: control over the folder panel and over the
// isolation of one site.
class DomainListSheetsTest : public DomainListTest
{
protected:
    // The chooser is set on the class, not on a window, so it would outlive the test and answer
    // the next one's panel. It is cleared before the base class takes its own state down.
    void TearDown() override
    {
        DomainListWindowController::setFolderChooser({});
        DomainListTest::TearDown();
    }
    // The made-up machine isolates legacy to 8.1; these tests want it served by the linked 8.3.
    static void withoutIsolatingLegacy()
    {
        // The isolation is recorded in this configuration file, and removing it changes nothing in
        // sites already scanned; the reload makes Valet read the folder again. Call this before
        // open(), so that the list is filled from the new scan.
        SitesMachine::files().remove(home + QStringLiteral("/.config/valet/Nginx/legacy.test"));
        Valet::shared().reloadSites();
    }
    // The folder panel answers with `folder`, or is cancelled without one.
    void choosing(std::optional<QString> folder)
    {
        // The answer comes synchronously, inside the call that asks for a folder. `folder` is
        // captured by value because the chooser is kept and called after this method has returned.
        DomainListWindowController::setFolderChooser(
            [folder](QWidget *, const QString &, std::function<void(std::optional<QString>)> chosen) {
                chosen(folder);
            });
    }
};

TEST_F(DomainListSheetsTest, TheSelectionSheetLeadsToTheFolderPanelAndTheAddSiteSheet)
{
    open();
    auto *selection = controller().showSelectionWindow();
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(selection->buttonCreateLink->text(), text("selection.create_link"));

    // A cancelled folder panel shows nothing.
    choosing(std::nullopt);
    // Continuing asks the chooser set above, so choosing() has to come before this call.
    selection->continueWithLink();
    settle();
    EXPECT_EQ(qobject_cast<AddSiteVC *>(controller().currentSheet.data()), nullptr);

    // The path ends in a slash, as a panel may return it, while the folder itself is made without
    // one. The name must still come from the last component: "My Project/" gives "My-Project",
    // with its capitals kept and the blank turned into a hyphen.
    const QString folder = home + QStringLiteral("/Code/My Project/");
    SitesMachine::folder(folder.chopped(1));
    choosing(folder);
    controller().showSelectionWindow()->continueWithLink();
    settle();
    auto *sheet = qobject_cast<AddSiteVC *>(controller().currentSheet.data());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->inputDomainName->text(), QStringLiteral("My-Project"));
    EXPECT_TRUE(sheet->buttonCreateLink->isEnabled());
    EXPECT_EQ(sheet->previewText->text(),
              text("domain_list.add.folder_available")
                  .arg(QStringLiteral("http"), QStringLiteral("My-Project"), QStringLiteral("test")));
    // Only the check box changes here, so the preview has to follow it without any edit of the
    // name: the same sentence, with https in place of http.
    sheet->buttonSecure->setChecked(true);
    EXPECT_EQ(sheet->previewText->text(),
              text("domain_list.add.folder_available")
                  .arg(QStringLiteral("https"), QStringLiteral("My-Project"), QStringLiteral("test")));
    // The root folder has no last component to take a name from, and the result is an empty string
    // rather than a slash.
    EXPECT_EQ(DomainListWindowController::domainNameFor(QStringLiteral("/")), QString());
}

TEST_F(DomainListSheetsTest, TheAddSiteSheetRefusesEmptyAndTakenNamesAndTurnsBlanksIntoHyphens)
{
    open();
    // The made-up machine already serves a site called blog, so the name derived from this folder
    // is taken from the start.
    auto *sheet = controller().showAddSiteWindow(home + QStringLiteral("/Code/blog"));
    ASSERT_NE(sheet, nullptr);
    EXPECT_FALSE(sheet->buttonCreateLink->isEnabled());
    // The name taken from the folder is input too: its conflict shows at once.
    EXPECT_EQ(sheet->textFieldError->text(), text("domain_list.add.errors.already_exists"));
    EXPECT_FALSE(sheet->textFieldError->isHidden());
    // The name field is labelled as the proxy sheet's is, and the sheet's title names it.
    EXPECT_EQ(sheet->textFieldDomainName->text(), text("domain_list.add.domain_name"));
    EXPECT_EQ(sheet->windowTitle(), text("domain_list.add.link_folder"));

    sheet->inputDomainName->clear();
    // QLineEdit keeps textEdited for the user's edits and does not send it for clear(), so the
    // signal is emitted by hand to make the sheet check the empty field.
    emit sheet->inputDomainName->textEdited(QString());
    EXPECT_EQ(sheet->textFieldError->text(), text("domain_list.add.errors.empty"));
    EXPECT_EQ(sheet->previewText->text(), text("domain_list.add.empty_fields"));

    type(sheet->inputDomainName, QStringLiteral("my blog"));
    EXPECT_EQ(sheet->inputDomainName->text(), QStringLiteral("my-blog"));
    EXPECT_TRUE(sheet->buttonCreateLink->isEnabled());
    EXPECT_TRUE(sheet->textFieldError->isHidden());
    // A proxy's domain is no site's name.
    sheet->inputDomainName->clear();
    type(sheet->inputDomainName, QStringLiteral("mailpit"));
    EXPECT_TRUE(sheet->buttonCreateLink->isEnabled());

    // Valet takes any name as one word, but one that it would read as an option or one that
    // would make the file it names after the site another path.
    for (const auto &[name, accepted] : QList<QPair<QString, bool>>{{QStringLiteral("my_app"), true},
                                                                    {QStringLiteral("a'b"), true},
                                                                    {QStringLiteral("café"), true},
                                                                    {QStringLiteral("shop.v2"), true},
                                                                    {QStringLiteral("-rf"), false},
                                                                    {QStringLiteral("client/shop"), false},
                                                                    {QStringLiteral(".."), false}}) {
        // type() adds to what is there, so without clearing, each name would be appended to the
        // one before it and the verdict would belong to the joined text.
        sheet->inputDomainName->clear();
        type(sheet->inputDomainName, name);
        EXPECT_EQ(sheet->buttonCreateLink->isEnabled(), accepted) << name.toStdString();
        EXPECT_EQ(sheet->textFieldError->isHidden(), accepted) << name.toStdString();
        if (!accepted) {
            EXPECT_EQ(sheet->textFieldError->text(), text("domain_list.add.errors.domain_invalid"));
            // Return does not close the sheet without a link.
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            // The key goes to the field, where the user's focus would be. A line edit can pass
            // Return on to its parent dialog, which is how a refused name could otherwise close
            // the sheet.
            QApplication::sendEvent(sheet->inputDomainName, &enter);
            EXPECT_TRUE(sheet->isVisible()) << name.toStdString();
        }
    }
}

TEST_F(DomainListSheetsTest, LinkingAFolderSelectsAndSecuresTheNewSiteOrReportsAMissingFolder)
{
    const QString folder = home + QStringLiteral("/Projects/fresh");
    // The recorded shell is compared by whole lines, so this must equal the program's command to
    // the character, including the folder change, the quoting and the second command after &&.
    const auto link = inFolder(folder,
                               valetLine(QStringLiteral("link ") + word(QStringLiteral("fresh")))
                                   + QStringLiteral(" && ") + valetLine(QStringLiteral("links")));
    const auto secure = inFolder(folder, QStringLiteral("sudo ") + valetLine(QStringLiteral("secure && exit")));
    const auto key = home + QStringLiteral("/.config/valet/Certificates/fresh.test.key");
    // The scripted commands leave on disk what the following scan should find: the link in Sites
    // makes "fresh" a site, and the key file below makes it count as secured. Without these
    // effects the commands would succeed and the list would show no change.
    shell->script(link, 0, [folder] {
        SitesMachine::files().files.insert(home + QStringLiteral("/.config/valet/Sites/fresh"),
                                           std::make_shared<FakeFile>(FakeFileType::symlink, folder));
    });
    shell->script(secure, 0, [key] { SitesMachine::text(key, QStringLiteral("key")); });
    open();
    // "zzz" does not match "fresh", so the new row can show up only if linking also empties the
    // search. The wait lets the delayed search run first, so that the filter is really in force.
    controller().searchField()->setText(QStringLiteral("zzz"));
    settle(250);

    // The folder went away after it was chosen: the warning sheet, and back to the add sheet.
    auto *sheet = controller().showAddSiteWindow(folder);
    // The folder has so far been named in the scripts but not created, which is why this first
    // attempt meets a missing folder. It is created further down, before the second attempt on the
    // same sheet.
    sheet->createLink();
    settle();
    auto *missing = DomainListTest::sheet();
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->text(), text("domain_list.alert.folder_missing.title"));
    press(missing, text("domain_list.alert.folder_missing.return"));
    settle();
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(shell->lines().filter(QStringLiteral(" link ")).isEmpty());

    SitesMachine::folder(folder);
    sheet->buttonSecure->setChecked(true);
    sheet->createLink();
    ASSERT_TRUE(waitFor([&] { return rowOf(QStringLiteral("fresh")) >= 0; }));
    // Idle is awaited twice so that work started as the first busy period ends, such as securing
    // after linking, is finished as well before the results are read.
    ASSERT_TRUE(waitUntilIdle());
    ASSERT_TRUE(waitUntilIdle());
    // Comparing with a list of one proves two things: the link ran exactly once, and the earlier
    // attempt on the missing folder left no command behind.
    EXPECT_EQ(shell->lines().filter(QStringLiteral(" link ") + word(QStringLiteral("fresh"))), QStringList{link});
    EXPECT_TRUE(alerts->alerts.isEmpty());
    EXPECT_TRUE(controller().searchField()->text().isEmpty());
    ASSERT_TRUE(list().selectedSite());
    EXPECT_EQ(list().selectedSite()->name, QStringLiteral("fresh"));
    EXPECT_TRUE(shell->lines().contains(secure));
    EXPECT_TRUE(list().selectedSite()->secured);
}

// One row of the table below: the contents of both fields and the key of the message they should
// produce, resolved through text() when compared.
struct ProxyCase
{
    const char *subject;
    const char *domain;
    const char *error; // none: accepted
};

// Subjects must be a whole http or https address of a host with at most a port of 1 to 65535;
// domains host-name characters, and no site's name.
TEST_F(DomainListSheetsTest, TheAddProxySheetChecksTheWholeAddressAndTheDomainBeforeAnythingRuns)
{
    open();
    auto *sheet = controller().showAddProxyWindow();
    ASSERT_NE(sheet, nullptr);
    EXPECT_FALSE(sheet->buttonCreateProxy->isEnabled());
    EXPECT_EQ(sheet->previewText->text(), text("domain_list.add.empty_fields"));
    EXPECT_TRUE(sheet->textFieldError->isHidden()) << "nothing typed yet is no mistake";
    EXPECT_EQ(sheet->windowTitle(), text("domain_list.add.set_up_proxy"));
    EXPECT_EQ(sheet->windowType(), Qt::Dialog);
    EXPECT_FALSE(sheet->windowFlags() & Qt::WindowMaximizeButtonHint) << "a sheet is a dialog";

    // Each refused row has just one faulty field, so the message can be traced to it. The rows sit
    // at the edges of the rules: port 65535 passes while 0 and 65536 fail, a lone trailing slash
    // passes while "/path" fails, and text before or after the address fails because the whole of
    // it must match. The scheme may be in capitals. "blog" is taken by a site, whereas "mailpit"
    // is a proxy's domain and stays available.
    const QList<ProxyCase> cases{
        {"", "app", "domain_list.add.errors.empty_proxy"},
        {"127.0.0.1:8080", "app", "domain_list.add.errors.subject_invalid"},
        {"ftp://127.0.0.1:21", "app", "domain_list.add.errors.subject_invalid"},
        {"see http://127.0.0.1:8080", "app", "domain_list.add.errors.subject_invalid"},
        {"http://127.0.0.1:0", "app", "domain_list.add.errors.subject_invalid"},
        {"http://127.0.0.1:65536", "app", "domain_list.add.errors.subject_invalid"},
        {"http://127.0.0.1:8080;touch", "app", "domain_list.add.errors.subject_invalid"},
        {"http://127.0.0.1:8080/path", "app", "domain_list.add.errors.subject_invalid"},
        {"http://:8080", "app", "domain_list.add.errors.subject_invalid"},
        {"http://127.0.0.1:8080", "", "domain_list.add.errors.empty"},
        // Any other character reaches Valet inside one quoted word.
        {"http://127.0.0.1:8080", "a;b", nullptr},
        {"http://127.0.0.1:8080", "-x", "domain_list.add.errors.domain_invalid"},
        {"http://127.0.0.1:8080", "blog", "domain_list.add.errors.already_exists"},
        {"http://127.0.0.1:8080", "mailpit", nullptr},
        {"http://localhost", "app", nullptr},
        {"https://127.0.0.1:65535", "app", nullptr},
        {"HTTP://Vite.local:5173/", "app", nullptr},
    };
    for (const auto &c : cases) {
        sheet->inputProxySubject->setText(QString::fromUtf8(c.subject));
        sheet->inputDomainName->setText(QString::fromUtf8(c.domain));
        // setText() does not send textEdited, so the check is called directly, after both fields
        // are set; otherwise it would judge a new subject together with the previous row's domain.
        sheet->inputsDidChange();
        const auto label = std::string(c.subject) + " / " + c.domain;
        EXPECT_EQ(sheet->buttonCreateProxy->isEnabled(), c.error == nullptr) << label;
        if (c.error)
            EXPECT_EQ(sheet->textFieldError->text(), text(c.error)) << label;
        else
            EXPECT_TRUE(sheet->textFieldError->isHidden()) << label;
    }

    // Blanks become hyphens in both fields, and the preview follows the scheme and the check box.
    sheet->inputProxySubject->clear();
    sheet->inputDomainName->clear();
    type(sheet->inputProxySubject, QStringLiteral("https://my host:8443"));
    type(sheet->inputDomainName, QStringLiteral("my app"));
    EXPECT_EQ(sheet->inputProxySubject->text(), QStringLiteral("https://my-host:8443"));
    EXPECT_EQ(sheet->inputDomainName->text(), QStringLiteral("my-app"));
    // The address proxied to is https while the new domain itself is still plain http, and this
    // mix brings up the warning text. Ticking the box below changes the domain's scheme, not the
    // target's.
    EXPECT_EQ(sheet->previewText->text(),
              text("domain_list.add.proxy_https_warning")
                  .arg(QStringLiteral("https://my-host:8443"), QStringLiteral("http"), QStringLiteral("my-app"),
                       QStringLiteral("test")));
    sheet->buttonSecure->setChecked(true);
    EXPECT_TRUE(sheet->previewText->text().contains(QStringLiteral("https://my-app.test")));
    EXPECT_TRUE(sheet->buttonCreateProxy->isEnabled());
    // All the checking and previewing so far must have run no proxy command; the first one may
    // appear only after createProxy().
    EXPECT_TRUE(shell->lines().filter(QStringLiteral(" proxy ")).isEmpty());

    sheet->createProxy();
    ASSERT_TRUE(waitUntilIdle());
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_TRUE(shell->lines().contains(valetLine(QStringLiteral("proxy ") + word(QStringLiteral("my-app"))
                                                  + QLatin1Char(' ') + word(QStringLiteral("https://my-host:8443"))
                                                  + QStringLiteral(" --secure"))))
        << shell->lines().join('\n').toStdString();
}

TEST_F(DomainListSheetsTest, ThePopoverOffersTheFittingVersionsOrTellsWhetherTheServingOneFits)
{
    withoutIsolatingLegacy();
    open();
    // legacy asks for ^8.0 through composer.json and is served by the linked 8.3.
    const auto legacy = std::dynamic_pointer_cast<ValetSite>(list().domains.at(rowOf(QStringLiteral("legacy"))));
    // The list holds sites and proxies behind one base type, and the cast gives null for a proxy,
    // hence the check before the pointer is used.
    ASSERT_TRUE(legacy);
    const auto valid = DomainListPhpCell::validPhpVersions(*legacy);
    QStringList shown;
    for (const auto &version : valid)
        shown << version.shortText();
    // ^8.0 means from 8.0 up to but not including 9.0, so 8.3 fits too. It is left out because it
    // already serves the site, and two other versions remain.
    EXPECT_EQ(shown.size(), 2);
    EXPECT_FALSE(shown.contains(QStringLiteral("8.3"))) << "the linked version is not offered";

    VersionPopoverView suggestions(legacy, valid, true);
    EXPECT_EQ(suggestions.title(),
              text("alert.composer_php_requirement.title").arg(QStringLiteral("legacy.test"), QStringLiteral("^8.0")));
    EXPECT_EQ(suggestions.statusLine(), nullptr);
    ASSERT_EQ(suggestions.buttons().size(), 2);
    EXPECT_EQ(suggestions.buttons().first()->text(), text("site_link.isolate_php").arg(shown.first()));

    // A requirement of two alternatives offers a version once per alternative it fits; five
    // buttons fill two rows of the grid, three and two.
    auto twice = std::make_shared<ValetSite>(*legacy);
    // The changes are made to a copy, so the list's own site stays as scanned. The string is split
    // at each bar, with or without blanks around it. 8.2 meets ^8.1, ^8.2 and >=8.0, so at one
    // entry for each match it can account for three entries by itself.
    twice->preferredPhpVersion = QStringLiteral("^8.1|^8.2 | >=8.0");
    const auto offered = DomainListPhpCell::validPhpVersions(*twice);
    EXPECT_GE(offered.size(), 3);
    QList<VersionNumber> five{VersionNumber(8, 0), VersionNumber(8, 1), VersionNumber(8, 2), VersionNumber(7, 4),
                              VersionNumber(7, 3)};
    // The last argument chooses the wording of the buttons: true above gave "isolate", false here
    // gives "switch". The versions are passed in by hand, so the layout does not depend on what
    // the machine has.
    VersionPopoverView grid(twice, five, false);
    ASSERT_EQ(grid.buttons().size(), 5);
    // With three buttons to a row, button i sits in row i / 3 and column i % 3: index 2 ends row
    // 0, index 3 opens row 1, and index 4 is in row 1, column 1.
    EXPECT_EQ(grid.rowOf(grid.buttons().at(2)), 0);
    EXPECT_EQ(grid.rowOf(grid.buttons().at(3)), 1);
    EXPECT_EQ(grid.columnOf(grid.buttons().at(4)), 1);
    EXPECT_EQ(grid.buttons().first()->text(), text("site_link.switch_to_php").arg(QStringLiteral("8.0")));

    // No requirement: the question mark, whatever else holds.
    const auto blog = std::dynamic_pointer_cast<ValetSite>(list().domains.at(rowOf(QStringLiteral("blog"))));
    VersionPopoverView unknown(blog, {}, true);
    EXPECT_EQ(unknown.title(), text("alert.composer_php_requirement.unable_to_determine"));
    EXPECT_EQ(unknown.description(), text("alert.composer_php_requirement.type.unknown"));
    ASSERT_NE(unknown.statusLine(), nullptr);
    EXPECT_EQ(unknown.statusLine()->iconName, QStringLiteral("questionmark.circle.fill"));

    // An isolated site starts with its isolation and a blank line.
    const auto shop = std::dynamic_pointer_cast<ValetSite>(list().domains.at(rowOf(QStringLiteral("shop"))));
    VersionPopoverView isolated(shop, {}, true);
    EXPECT_TRUE(isolated.description().startsWith(
        text("alert.composer_php_isolated.desc").arg(QStringLiteral("8.2"), QStringLiteral("8.3"))
        + QStringLiteral("\n\n")));
    EXPECT_TRUE(DomainListPhpCell::validPhpVersions(*shop).isEmpty());

    // Fitting and not fitting.
    auto fits = std::make_shared<ValetSite>(*legacy);
    fits->isCompatibleWithPreferredPhpVersion = true;
    // The popover is a temporary that owns its status line, so the colour is read within the same
    // expression; a pointer kept for later would dangle.
    EXPECT_EQ(VersionPopoverView(fits, {}, true).statusLine()->color, Palette::color(QStringLiteral("IconColorGreen")));
    fits->isCompatibleWithPreferredPhpVersion = false;
    EXPECT_EQ(VersionPopoverView(fits, {}, true).statusLine()->iconName, QStringLiteral("exclamationmark.circle.fill"));
}

TEST_F(DomainListSheetsTest, APopoverButtonIsolatesTheSiteThroughTheList)
{
    const auto isolate = isolateLine(QStringLiteral("legacy"), QStringLiteral("8.1"));
    withoutIsolatingLegacy();
    open();
    const int row = rowOf(QStringLiteral("legacy"));
    // The button in this column is painted by the delegate and is no widget, so it cannot be
    // clicked directly. The test asks the delegate where it drew the button and sends mouse events
    // to the viewport at those coordinates.
    auto *cell = qobject_cast<DomainListPhpCell *>(list().tableView->itemDelegateForColumn(2));
    ASSERT_NE(cell, nullptr);
    auto *viewport = list().tableView->viewport();
    // Looked up afresh at each use, because the popover comes into being during the test; null
    // means that none is open.
    const auto popover = [viewport] { return viewport->findChild<VersionPopoverView *>(); };
    // Press and release are separate events and may differ in place, which lets the test end a
    // click somewhere other than where it began. The release reports no button as still held, as a
    // real one would.
    const auto click = [viewport](const QPoint &at, std::optional<QPoint> releasedAt = std::nullopt) {
        QMouseEvent press(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &press);
        const auto end = releasedAt.value_or(at);
        QMouseEvent release(QEvent::MouseButtonRelease, end, viewport->mapToGlobal(end), Qt::LeftButton, {}, {});
        QApplication::sendEvent(viewport, &release);
    };
    // Beside the version button, in the same cell, a click only selects the row, and so does a
    // press beside it that ends on it.
    const auto button = cell->buttonRect(list().tableModel->index(row, 2));
    ASSERT_FALSE(button.isEmpty());
    const QPoint beside(button.right() + 30, button.center().y());
    click(beside);
    EXPECT_EQ(popover(), nullptr);
    click(beside, button.center());
    EXPECT_EQ(popover(), nullptr);
    EXPECT_EQ(list().selectedSite(), list().domains.at(row));
    // On the button the popover opens under it, for that row's site.
    click(button.center());
    ASSERT_NE(popover(), nullptr);
    // The popover must carry the very object the list holds for the row, not merely a site of the
    // same name.
    EXPECT_EQ(popover()->site, list().domains.at(row));
    // The popover's position is in screen coordinates and the button's rectangle in those of the
    // viewport, so the latter is mapped before the two are compared.
    EXPECT_GE(popover()->y(), viewport->mapToGlobal(button.bottomLeft()).y());
    QPushButton *isolating = nullptr;
    // The button is found by its text, so the test does not depend on the order in which the
    // versions are offered.
    for (auto *candidate : popover()->buttons())
        if (candidate->text() == text("site_link.isolate_php").arg(QStringLiteral("8.1")))
            isolating = candidate;
    ASSERT_NE(isolating, nullptr);
    isolating->click();
    ASSERT_TRUE(waitUntilIdle());
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_TRUE(shell->lines().contains(isolate));
}

// A plain TEST without the fixture, so it sets up its own machine and recorded shell.
TEST(ApplicationTest, DetectionKeepsTheInstalledOnesInOrderAndTheUsersAfterThem)
{
    MadeUpMachine machine(QStringLiteral("valet4-sites"));
    auto shell = RecordingShell::install();
    // Only these three lookups are given a successful answer; an application without one counts as
    // not installed. The quoting has to match the program's, since the names contain blanks and
    // the whole line is the key.
    for (const auto *name : {"Sublime Merge", "iTerm", "My Editor"})
        shell->expectations.insert(QStringLiteral("/usr/bin/open -Ra ") + shellQuote(QString::fromLatin1(name)),
                                   BatchFakeShellOutput{});
    const auto detected = Application::detectApplications({QStringLiteral("Missing App"), QStringLiteral("My Editor")});
    QStringList names;
    for (const auto &application : detected)
        names << application->name;
    // "My Editor" comes last because it is the user's, although it was passed in the argument and
    // the others were not. The extra parentheses keep the commas of the braced list from splitting
    // the macro's arguments.
    EXPECT_EQ(names, (QStringList{"Sublime Merge", "iTerm", "My Editor"}));
    EXPECT_EQ(detected.at(0)->type, Application::AppType::git_gui);
    EXPECT_EQ(detected.at(1)->type, Application::AppType::terminal);
    EXPECT_EQ(detected.at(2)->type, Application::AppType::user_supplied);
    // Absence from the result is not enough: these two lines show that a built-in application and
    // one of the user's were really looked up before being dropped.
    EXPECT_TRUE(shell->lines().contains(QStringLiteral("/usr/bin/open -Ra 'Visual Studio Code'")));
    EXPECT_TRUE(
        shell->lines().contains(QStringLiteral("/usr/bin/open -Ra ") + shellQuote(QStringLiteral("Missing App"))));
}

} // namespace
