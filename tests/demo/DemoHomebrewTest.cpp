#include "DemoFixture.h"
#include "app/MenuOutline.h"
#include "managers/ManagerFixture.h"

#include "app/App.h"
#include "foundation/ActiveFileSystem.h"
#include "foundation/ActiveShell.h"
#include "foundation/StringExtension.h"
#include "foundation/TestableShell.h"
#include "homebrew/Brew.h"
#include "homebrew/BrewPhpExtension.h"
#include "managers/PhpExtensionManagerView.h"
#include "managers/PhpExtensionManagerWindowController.h"
#include "managers/PhpVersionManagerView.h"
#include "managers/PhpVersionManagerWindowController.h"
#include "php/PhpEnvironments.h"
#include "php/PhpExtension.h"

namespace {

const QString etc = QStringLiteral("/opt/homebrew/etc/php/");

// The PHP management windows on the demo machine, driven through their own models: what
// Homebrew is asked takes effect on the made-up machine, and the windows and the menu show it.
class DemoHomebrewTest : public DemoFixture
{
public:
    void TearDown() override
    {
        DemoFixture::TearDown();
        Brew::resetShared();
    }

    // Runs an operation of a window's model until it has ended and the program is idle.
    template <typename View, typename Operation> static void finish(View &view, Operation operation)
    {
        bool ended = false;
        const auto connection = QObject::connect(&view, &View::operationFinished, [&] { ended = true; });
        operation();
        EXPECT_TRUE(serveUntil([&] { return ended; }, 20000));
        QObject::disconnect(connection);
        settle();
    }

    static std::optional<BrewPhpFormula> formula(PhpVersionManagerView &view, const QString &version)
    {
        for (const auto &formula : view.formulae().phpVersions()) {
            if (formula.displayName == QStringLiteral("PHP ") + version)
                return formula;
        }
        return std::nullopt;
    }

    static BrewPhpExtension extension(PhpExtensionManagerView &view, const QString &name)
    {
        for (const auto &extension : view.manager().extensions()) {
            if (extension.name == name)
                return extension;
        }
        throw std::runtime_error("no extension " + name.toStdString());
    }

    // The lines of the status menu's extensions, as the menu is built now.
    static QStringList menuExtensions()
    {
        MainMenu::shared().rebuild();
        return menuOutline(MainMenu::shared().statusItem().menu()).filter(QStringLiteral(".ini)"));
    }

    static bool exists(const QString &path) { return ActiveFileSystem::shared().fileExists(path); }

    RecordedAlerts sheets;
};

TEST_F(DemoHomebrewTest, TheVersionManagerInstallsUpgradesAndRemovesVersions)
{
    started();
    PhpVersionManagerWindowController::create();
    auto &view = *App::shared().phpVersionManagerWindowController->view;
    view.presentAlert = sheets.presenter();
    ASSERT_TRUE(serveUntil([&] { return !view.status().busy() && formula(view, QStringLiteral("8.4")); }, 10000));
    settle();
    ASSERT_TRUE(view.hasUpdates());
    QStringList steps;
    QObject::connect(&view.status(), &BusyStatus::descriptionChanged,
                     [&] { steps.append(view.status().description()); });

    finish(view, [&] { view.install(*formula(view, QStringLiteral("8.4"))); });
    EXPECT_EQ(formula(view, QStringLiteral("8.4"))->installedVersion, QStringLiteral("8.4.0"));
    EXPECT_TRUE(PhpEnvironments::shared().cachedPhpInstallations().contains(QStringLiteral("8.4")));
    EXPECT_TRUE(exists(etc + QStringLiteral("8.4/php.ini")));
    // The busy overlay went through Homebrew's steps.
    EXPECT_TRUE(steps.contains(localized(QStringLiteral("phpman.steps.downloading"))));
    EXPECT_TRUE(steps.contains(localized(QStringLiteral("phpman.steps.pouring"))));

    finish(view, [&] { view.updateAll({*formula(view, QStringLiteral("8.2"))}); });
    EXPECT_EQ(formula(view, QStringLiteral("8.2"))->installedVersion, QStringLiteral("8.2.27"));
    EXPECT_EQ(formula(view, QStringLiteral("8.2"))->upgradeVersion, std::nullopt);
    EXPECT_FALSE(view.hasUpdates());

    finish(view, [&] { view.uninstall(*formula(view, QStringLiteral("8.1"))); });
    EXPECT_EQ(formula(view, QStringLiteral("8.1"))->installedVersion, std::nullopt);
    EXPECT_FALSE(PhpEnvironments::shared().cachedPhpInstallations().contains(QStringLiteral("8.1")));
    EXPECT_FALSE(demo->serviceRuns(QStringLiteral("php@8.1")));
    EXPECT_FALSE(ActiveShell::shared()
                     .pipe(QStringLiteral("sudo /opt/homebrew/bin/brew services info --all --json"))
                     .out.contains(QStringLiteral("php@8.1")));

    EXPECT_EQ(linkedVersion(), QStringLiteral("8.3"));
    // Only the notice every window shows past the date Homebrew was last checked against.
    auto messages = sheets.messages();
    messages.removeAll(localized(QStringLiteral("phpman.warnings.outdated.title")));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(", ").toStdString();
    EXPECT_TRUE(alerts->alerts.isEmpty()) << alerts->alerts.value(0).title.toStdString();
}

TEST_F(DemoHomebrewTest, TheExtensionManagerInstallsAndRemovesAndTheMenuFollows)
{
    started();
    EXPECT_EQ(menuExtensions().filter(QStringLiteral("xdebug (20-xdebug.ini)")).size(), 1);
    EXPECT_TRUE(menuExtensions().filter(QStringLiteral("pcov")).isEmpty());

    PhpExtensionManagerWindowController::create();
    auto &view = *App::shared().phpExtensionManagerWindowController->view;
    view.presentAlert = sheets.presenter();
    ASSERT_EQ(view.manager().phpVersion(), QStringLiteral("8.3"));

    // Redis needs igbinary; both are there, and pcov comes with its ini file.
    finish(view, [&] { view.install(extension(view, QStringLiteral("pcov")), {}); });
    EXPECT_TRUE(extension(view, QStringLiteral("pcov")).isInstalled);
    EXPECT_TRUE(exists(etc + QStringLiteral("8.3/conf.d/20-pcov.ini")));
    EXPECT_EQ(menuExtensions().filter(QStringLiteral("pcov (20-pcov.ini)")).size(), 1);

    finish(view, [&] { view.uninstall(extension(view, QStringLiteral("xdebug")), {}); });
    EXPECT_FALSE(extension(view, QStringLiteral("xdebug")).isInstalled);
    EXPECT_FALSE(exists(etc + QStringLiteral("8.3/conf.d/20-xdebug.ini")));
    EXPECT_TRUE(menuExtensions().filter(QStringLiteral("xdebug")).isEmpty());

    EXPECT_TRUE(sheets.shown.isEmpty()) << sheets.messages().join(", ").toStdString();
    EXPECT_TRUE(alerts->alerts.isEmpty()) << alerts->alerts.value(0).title.toStdString();
}

// What the machine's files say and what it reports agree: every extension the tap has
// installed has its ini file, and its PHP lists exactly the files on the disk.
TEST_F(DemoHomebrewTest, TheMachinesFilesAgreeWithWhatItReports)
{
    started();
    const auto document = DemoMachine::bundledDocument();
    for (const auto &[version, install] : PhpEnvironments::shared().cachedPhpInstallations().asKeyValueRange()) {
        SCOPED_TRACE(version.toStdString());
        QStringList loaded;
        for (const auto &line : install->extensions())
            loaded.append(line->name());
        for (const auto &file : ActiveFileSystem::shared().getShallowContentsOfDirectory(
                 QStringLiteral("/opt/homebrew/Library/Taps/orvandel/homebrew-extensions/Formula"))) {
            const QString formula = file.chopped(3);
            if (formula.endsWith(QLatin1Char('@') + version) && BrewPhpExtension::hasInstallReceipt(formula)) {
                EXPECT_TRUE(loaded.contains(formula.section(QLatin1Char('@'), 0, 0))) << formula.toStdString();
            }
        }
        // The document's scripted listing, used where the machine runs without its state, is
        // the one the machine answers.
        const QString line = QStringLiteral("/opt/homebrew/opt/php@") + version
            + QStringLiteral("/bin/php --ini | grep -E -o '(/[^ ]+\\.ini)'");
        ASSERT_TRUE(document.shellOutput.contains(line));
        EXPECT_EQ(ActiveShell::shared().sync(line).out, document.shellOutput.value(line).output(true).out);
    }
}

} // namespace
