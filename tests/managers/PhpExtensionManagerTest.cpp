/*
 * Drives the extension window's view, widget, row model and row delegate against a made-up
 * machine, without real commands or dialogs. The fixture sets up the machine, loads its versions,
 * makes the linked PHP current and then builds the view, whose manager takes its version and
 * extension list from that shared state. Installs and removals both go through one scripted
 * command, and alerts go to a recorder, so the tests judge the outcome by the command's run count
 * and the recorded alerts. Operations end asynchronously: the finish helper serves events until
 * the view signals the end, then drains background work. The tests use the PhpEnvironments
 * singleton too, so a test that changes its busy flag has to put it back.
 */
#include "ManagerFixture.h"

#include "foundation/StringExtension.h"
#include "managers/PhpExtensionListModel.h"
#include "managers/PhpExtensionManagerView.h"
#include "managers/PhpExtensionManagerWidget.h"
#include "managers/PhpExtensionRowDelegate.h"
#include "platform/Platform.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>

#include <stdexcept>

namespace {

// Placeholders such as %1 stay in the result, so callers fill them with arg() to build the text
// they expect.
QString text(const char *key)
{
    return localized(QString::fromLatin1(key));
}

// Keeps the order of the list, so comparing the result checks the sorting as well as the
// membership.
QStringList names(const QList<BrewPhpExtension> &extensions)
{
    QStringList names;
    for (const auto &extension : extensions)
        names.append(extension.name);
    return names;
}

// The made-up machine links PHP 8.3, whose tap formulae are apcu (loaded by php.ini, not through
// the tap), igbinary, php-redis (which needs igbinary) and xdebug, the last three installed.
class PhpExtensionManagerTest : public testing::Test
{
protected:
    // The order matters: versions are read from the machine, the linked installation from those
    // versions, and the view starts on the current installation. A view built earlier would not
    // start on 8.3 with its four formulae.
    void SetUp() override
    {
        machine.emplace(QStringLiteral("brew4-php-commands"));
        PhpMachine::loadVersions();
        PhpEnvironments::shared().setCurrentInstall(PhpEnvironments::linkedInstallation());
        view = std::make_unique<PhpExtensionManagerView>();
        view->presentAlert = alerts.presenter();
        // Both times are cut short so that tests waiting for the availability alert, or for a
        // highlight to go out, end quickly.
        view->availabilityDelay = 0.01;
        view->highlightMilliseconds = 30;
        command = std::make_shared<ScriptedCommand>();
        // Both factories hand out the same object, so a test can set its effect, reports or
        // failure beforehand and read its runs afterwards. The runs of installs and removals add
        // up in one counter.
        view->makeInstallCommand = [this](const BrewPhpExtension &) { return command; };
        view->makeRemoveCommand = [this](const BrewPhpExtension &) { return command; };
    }

    // Background work has to end while the view and the machine still exist. The view then goes
    // before the machine it was built on.
    void TearDown() override
    {
        MadeUpMachine::finishBackgroundWork();
        view.reset();
        machine.reset();
    }

    // Searches the manager's whole list, not the filtered one, so a search in the view does not
    // hide an extension from a test. It returns a copy. A name that is not in the list throws,
    // which fails the test at once instead of handing on an empty extension.
    BrewPhpExtension extension(const QString &name) const
    {
        for (const auto &extension : view->manager().extensions()) {
            if (extension.name == name)
                return extension;
        }
        throw std::runtime_error("no extension " + name.toStdString());
    }

    // Runs an operation to its end; whether its completion ran.
    template <typename Operation> bool finish(Operation operation)
    {
        bool ended = false;
        bool completed = false;
        // Connected before the operation starts, because a refusal may end it straight away and
        // the signal would be missed. The lambda writes to a local of this function, hence the
        // disconnect before returning.
        auto connection =
            QObject::connect(view.get(), &PhpExtensionManagerView::operationFinished, [&] { ended = true; });
        operation([&] { completed = true; });
        EXPECT_TRUE(serveUntil([&] { return ended; }));
        QObject::disconnect(connection);
        // The completion flag is read only after this, not at the moment the signal arrives.
        MadeUpMachine::finishBackgroundWork();
        return completed;
    }

    // An optional, so that SetUp decides when the machine comes into being and TearDown when it
    // goes.
    std::optional<PhpMachine> machine;
    std::unique_ptr<PhpExtensionManagerView> view;
    std::shared_ptr<ScriptedCommand> command;
    // Questions count as cancelled until a test sets confirm to true.
    RecordedAlerts alerts;
};

TEST_F(PhpExtensionManagerTest, InstalledExtensionsComeFirstAndTheSearchIsCaseSensitive)
{
    ASSERT_EQ(view->manager().phpVersion(), "8.3");
    EXPECT_EQ(names(view->manager().extensions()), (QStringList{"apcu", "igbinary", "php-redis", "xdebug"}));
    // The manager's list is in alphabetical order; the filtered one puts the installed three
    // first. So apcu, first by name, moves to the end because the tap did not install it.
    EXPECT_EQ(names(view->filteredExtensions()), (QStringList{"igbinary", "php-redis", "xdebug", "apcu"}));

    PhpExtensionManagerWidget widget(*view);
    EXPECT_EQ(widget.searchField()->placeholderText(), text("phpextman.search.placeholder"));
    // If the translation were missing and the key came back, both sides of the check above would
    // be the same key and it would pass. This one would then fail.
    EXPECT_NE(widget.searchField()->placeholderText(), "phpextman.search.placeholder");
    EXPECT_EQ(widget.countLabel()->text(), QStringLiteral("Showing 4 extensions for"));
    EXPECT_FALSE(widget.noMatchLabel()->isVisibleTo(&widget));
    // A search without a match says so instead of leaving the pane blank.
    widget.searchField()->setText(QStringLiteral("Bin"));
    // "igbinary" contains "bin" but not "Bin", so only a case-sensitive search comes out empty
    // here.
    EXPECT_TRUE(view->filteredExtensions().isEmpty());
    EXPECT_EQ(widget.rows()->rowCount(), 0);
    EXPECT_TRUE(widget.noMatchLabel()->isVisibleTo(&widget));
    EXPECT_EQ(widget.noMatchLabel()->text(), text("phpextman.list.no_match").arg("Bin"));
    EXPECT_NE(text("phpextman.list.no_match"), "phpextman.list.no_match");
    widget.searchField()->setText(QStringLiteral("bin"));
    EXPECT_EQ(names(view->filteredExtensions()), QStringList{"igbinary"});
    EXPECT_EQ(widget.countLabel()->text(), QStringLiteral("Showing 1 extension for"))
        << "one extension, not one extensions";
    EXPECT_EQ(widget.rows()->rowCount(), 1);
    EXPECT_FALSE(widget.noMatchLabel()->isVisibleTo(&widget));

    // Another version keeps the search.
    widget.versionPicker()->setCurrentIndex(widget.versionPicker()->findData(QStringLiteral("8.2")));
    // In Qt, setCurrentIndex() does not emit activated(), which stands for a choice by the user,
    // so the test emits it itself.
    emit widget.versionPicker()->activated(widget.versionPicker()->currentIndex());
    EXPECT_EQ(view->manager().phpVersion(), "8.2");
    EXPECT_EQ(view->searchText(), "bin");
    // The list of 8.2 is not empty, as it begins with xdebug. It is the kept search for "bin" that
    // hides it.
    EXPECT_TRUE(view->filteredExtensions().isEmpty());
}

// Stands outside the fixture because it needs a machine with another prefix, and so repeats the
// fixture's set-up order itself.
TEST(PhpExtensionManagerLinuxTest, OnLinuxTheTapIsReadFromHomebrewsRepositoryInThePrefix)
{
    if (Platform::isMacOS())
        GTEST_SKIP() << "Homebrew's Linux prefix is looked in on Linux only";
    const QString prefix = QStringLiteral("/home/linuxbrew/.linuxbrew");
    const auto moved = MadeUpMachine::movedTo(MadeUpMachine::document(QStringLiteral("brew4-php-commands")), prefix,
                                              QStringLiteral("x86_64"));
    // There Homebrew keeps its repository, with the taps, in a folder of the prefix.
    const QString json =
        QString::fromUtf8(moved.toJson())
            .replace(prefix + QStringLiteral("/Library/Taps"), prefix + QStringLiteral("/Homebrew/Library/Taps"));
    // The replacement was made in the serialised text, so it reaches each mention of the taps
    // folder, whether in a file path or in a command. The machine is then built from the edited
    // JSON.
    const PhpMachine machine(TestableConfiguration::fromJson(json.toUtf8()));
    PhpMachine::loadVersions();
    PhpEnvironments::shared().setCurrentInstall(PhpEnvironments::linkedInstallation());
    auto view = std::make_unique<PhpExtensionManagerView>();

    EXPECT_EQ(names(view->manager().extensions()), (QStringList{"apcu", "igbinary", "php-redis", "xdebug"}));
    PhpExtensionManagerWidget widget(*view);
    EXPECT_EQ(widget.countLabel()->text(), text("phpextman.list.showing_count").arg(4));
    // Drained here because the widget, the view and the machine are destroyed at the end of the
    // scope, in that order.
    MadeUpMachine::finishBackgroundWork();
}

TEST_F(PhpExtensionManagerTest, RowsTellDependantsOtherSourcesAndDependencies)
{
    // Only igbinary is passed in, yet its row names php-redis: dependants are looked up beyond the
    // list that is given.
    const auto igbinary = view->rows({extension(QStringLiteral("igbinary"))}).first();
    EXPECT_EQ(igbinary.statusLine, text("phpextman.list.status.dependent").arg("php-redis"));
    EXPECT_TRUE(igbinary.showsUninstall);
    EXPECT_FALSE(igbinary.buttonEnabled) << "php-redis needs it";

    const auto redis = view->rows({extension(QStringLiteral("php-redis"))}).first();
    EXPECT_EQ(redis.dependencies, QStringList{"igbinary"}) << "openssl@3 is not the tap's";
    EXPECT_EQ(redis.statusLine, text("phpextman.list.status.can_manage"));
    EXPECT_TRUE(redis.buttonEnabled);

    // apcu is loaded by php.ini and not through the tap, so neither action is open to it: the row
    // offers no uninstall, and the button it has is disabled.
    const auto apcu = view->rows({extension(QStringLiteral("apcu"))}).first();
    EXPECT_EQ(apcu.icon, "puzzlepiece.extension.fill");
    EXPECT_EQ(apcu.tint, "gray");
    EXPECT_EQ(apcu.statusLine, text("phpextman.list.status.external"));
    EXPECT_EQ(apcu.statusColor, "orange");
    EXPECT_FALSE(apcu.showsUninstall);
    EXPECT_FALSE(apcu.buttonEnabled);
    EXPECT_TRUE(apcu.dependencies.isEmpty()) << "pcre2 is not the tap's";

    // A dependant hidden by the search still holds the uninstall button.
    view->setSearchText(QStringLiteral("igbinary"));
    PhpExtensionManagerWidget widget(*view);
    // The model's row number depends on the search, so the row is looked up by name instead of
    // assuming a position.
    const auto shown = widget.rows()->indexOf(QStringLiteral("igbinary"));
    ASSERT_TRUE(shown.isValid());
    EXPECT_EQ(widget.rows()->rowCount(), 1);
    EXPECT_TRUE(widget.rows()->row(shown.row()).showsUninstall);
    EXPECT_FALSE(widget.rows()->row(shown.row()).buttonEnabled);
}

// The rows are painted: screen readers and tool tips read the model, which tells the extension,
// its state and what its button does.
TEST_F(PhpExtensionManagerTest, EachRowSaysItsStateAndWhatItsButtonDoes)
{
    PhpExtensionManagerWidget widget(*view);
    const auto uninstall = text("phpextman.list.button.uninstall");
    struct Case
    {
        QString name;
        QString state;
        QString button;
    };
    // One row for each kind of button: enabled, disabled because of a dependant, and disabled
    // because the extension comes from elsewhere. The enabled button has a sentence of its own,
    // while a disabled one puts the plain button label into the "unavailable" text.
    const QList<Case> cases{
        {QStringLiteral("php-redis"), text("phpextman.list.status.can_manage"), uninstall},
        {QStringLiteral("igbinary"), text("phpextman.list.status.dependent").arg("php-redis"),
         text("phpextman.list.button.unavailable").arg(text("phpman.buttons.uninstall"))},
        {QStringLiteral("apcu"), text("phpextman.list.status.external"),
         text("phpextman.list.button.unavailable").arg(text("phpman.buttons.install"))},
    };
    for (const auto &c : cases) {
        const auto index = widget.rows()->indexOf(c.name);
        ASSERT_TRUE(index.isValid()) << c.name.toStdString();
        EXPECT_EQ(index.data(Qt::DisplayRole).toString(), c.name);
        // The tool tip puts state and button on two lines. The accessible text is one line led by
        // the name, in the form "apcu. state button".
        EXPECT_EQ(index.data(Qt::ToolTipRole).toString(), c.state + QLatin1Char('\n') + c.button);
        EXPECT_EQ(index.data(Qt::AccessibleTextRole).toString(),
                  c.name + QStringLiteral(". ") + c.state + QLatin1Char(' ') + c.button);
    }
    // The loop compares translations with translations; this pins the actual English wording.
    EXPECT_EQ(uninstall, QStringLiteral("Uninstall: Homebrew removes it once you confirm."));
}

TEST_F(PhpExtensionManagerTest, ARowsButtonActsOnAClickOrAKeyOnlyWhileEnabled)
{
    // The list has to be sized, shown and laid out before visualRect() gives the place where a row
    // is painted.
    PhpExtensionManagerWidget widget(*view);
    widget.resize(600, 800);
    widget.show();
    QCoreApplication::processEvents();
    auto *list = widget.list();
    const auto click = [&](const QString &name) {
        const auto index = widget.rows()->indexOf(name);
        // The button is no widget but an area painted by the delegate, so its place is worked out
        // from the row's rectangle, in viewport coordinates.
        const QPoint at = widget.rowDelegate()->buttonRect(list->visualRect(index), index.row(), list).center();
        for (const auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            // Mouse events of an item view arrive at its viewport. As in Qt's own events, the
            // released button is no longer among the buttons held, hence NoButton on release.
            QMouseEvent event(type, at, list->viewport()->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(list->viewport(), &event);
        }
    };

    // php-redis needs igbinary, whose button is disabled: nothing is asked.
    click(QStringLiteral("igbinary"));
    EXPECT_TRUE(alerts.shown.isEmpty());
    click(QStringLiteral("php-redis"));
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(alerts.shown[0].message, text("phpextman.warnings.removal.title").arg("php-redis"));

    // A key has no position, so it acts on the current row. That is why the event goes to the list
    // itself after xdebug is made current.
    list->setCurrentIndex(widget.rows()->indexOf(QStringLiteral("xdebug")));
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(list, &key);
    ASSERT_EQ(alerts.shown.size(), 2);
    EXPECT_EQ(alerts.shown[1].message, text("phpextman.warnings.removal.title").arg("xdebug"));
    // Both questions were left unconfirmed, so asking alone must not have started the command.
    EXPECT_EQ(command->runs, 0);
}

TEST_F(PhpExtensionManagerTest, AnInstallShowsTheVersionThatWasShownAndHighlightsItsRow)
{
    // The window shows 8.2; the command's refresh pushes the linked 8.3 into it meanwhile.
    view->manager().setPhpVersion(QStringLiteral("8.2"));
    command->effect = [this] { view->manager().setPhpVersion(QStringLiteral("8.3")); };
    command->reports = {{0.5, QStringLiteral("Installing xdebug"), QStringLiteral("Pouring")},
                        {1.0, QStringLiteral("Completed"), QStringLiteral("Success")}};
    bool busyWhileRunning = false;
    // Busy is true only while the operation runs, so it is sampled at each title change. The "or"
    // keeps a true once seen, even if a later title comes when the status is idle again.
    QObject::connect(&view->status(), &BusyStatus::titleChanged,
                     [&] { busyWhileRunning = busyWhileRunning || view->status().busy(); });
    // A copy, because the command's effect changes the version, and with it the manager's list,
    // while the install is running.
    const auto xdebug = view->manager().extensions().first();
    EXPECT_TRUE(finish([&](auto done) {
        // The completion runs after the outer lambda has returned, so it has to hold its own copy
        // of done; a reference would dangle. The other captures are locals of the test, which
        // outlive the operation.
        view->install(xdebug, [&, done] {
            view->highlightCompletion(xdebug.name)();
            done();
        });
    }));
    EXPECT_TRUE(busyWhileRunning);
    EXPECT_EQ(view->manager().phpVersion(), "8.2");
    EXPECT_FALSE(view->status().busy());
    EXPECT_FALSE(PhpEnvironments::shared().isBusy()) << "extension operations leave the program's flag alone";
    EXPECT_EQ(view->highlightedExtension(), std::optional<QString>("xdebug"));
    EXPECT_TRUE(serveUntil([&] { return !view->highlightedExtension(); }));
    EXPECT_TRUE(alerts.shown.isEmpty());
}

TEST_F(PhpExtensionManagerTest, RefusalsAndFailuresEndTheOperationAndTellTheUser)
{
    // Busy: only the alert; the completion still runs.
    PhpEnvironments::shared().setBusy(true);
    EXPECT_TRUE(finish([&](auto done) { view->install(extension(QStringLiteral("xdebug")), done); }));
    EXPECT_EQ(command->runs, 0);
    EXPECT_FALSE(view->status().busy());
    EXPECT_EQ(alerts.messages(), QStringList{text("phpman.action_prevented_busy.title")});
    // The flag is shared by the whole program: left set, it would have the removals below refused
    // as well.
    PhpEnvironments::shared().setBusy(false);

    // A failed removal uses the install keys, with the log's last lines.
    for (const auto &log : {QStringList{"Error: No such keg"}, QStringList{}}) {
        alerts.shown.clear();
        command->failure = log;
        EXPECT_TRUE(finish([&](auto done) { view->uninstall(extension(QStringLiteral("xdebug")), done); }));
        EXPECT_FALSE(view->status().busy());
        ASSERT_EQ(alerts.shown.size(), 1);
        EXPECT_EQ(alerts.shown[0].message, text("phpman.failures.install.title"));
        // Without output the alert says that Homebrew printed nothing, not an empty quote.
        EXPECT_EQ(alerts.shown[0].information,
                  log.isEmpty() ? text("phpman.failures.install.desc_no_output")
                                : text("phpman.failures.install.desc").arg(log.join(QString())));
    }
}

TEST_F(PhpExtensionManagerTest, RemovalAsksFirstAndCancellingRunsNothing)
{
    bool completed = false;
    view->confirmUninstall(extension(QStringLiteral("xdebug")), [&] { completed = true; });
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(alerts.shown[0].message, text("phpextman.warnings.removal.title").arg("xdebug"));
    // Serves events for a while, so that a command started with a delay would show up in the
    // count.
    serveFor(30);
    EXPECT_EQ(command->runs, 0);
    EXPECT_FALSE(completed);

    alerts.confirm = true;
    EXPECT_TRUE(finish([&](auto done) { view->confirmUninstall(extension(QStringLiteral("xdebug")), done); }));
    // The counter was never reset, so exactly one run also proves that the cancelled attempt added
    // none.
    EXPECT_EQ(command->runs, 1);
}

TEST_F(PhpExtensionManagerTest, AVersionWithoutFormulaeIsToldASecondAfterTheWindowShows)
{
    view->checkExtensionsAvailable();
    // The wait outlasts the fixture's shortened delay, so silence means that a version with
    // formulae gets no alert, not that the alert is still to come.
    serveFor(60);
    EXPECT_TRUE(alerts.shown.isEmpty());

    // What a version for which the tap has no formulae leaves.
    view->manager().setExtensions({});
    view->checkExtensionsAvailable();
    EXPECT_TRUE(serveUntil([&] { return !alerts.shown.isEmpty(); }));
    EXPECT_EQ(alerts.messages(), QStringList{text("phpextman.errors.not_found.title")});
}

} // namespace
