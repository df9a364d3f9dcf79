/*
 * Follows the self-update flow from reading a published cask, through comparing its version with
 * the running build and asking the user, to starting a copied updater, and then the tidy-up at the
 * next start. Many tests script the curl fetch with publish(), queue button answers on the
 * presenter, call checkForUpdates() and then finish(), so that pool work and GUI events are done
 * before anything is asserted. Others set caskFile and updaterSource themselves and call install()
 * directly, which leaves out the fetch and the offer. Results are read back from recorded alerts,
 * launches, notifications, log lines and the files in the temporary home.
 */
#include "support/RecordingWorkspace.h"
#include "support/Unprivileged.h"
#include "foundation/Async.h"
#include "foundation/Helpers.h"

#include "QZAlert/FakeAlertPresenter.h"
#include "app/App.h"
#include "app/AppUpdater.h"
#include "app/AppVersion.h"
#include "app/CaskFile.h"
#include "foundation/ActiveShell.h"
#include "foundation/Constants.h"
#include "foundation/LogCapture.h"
#include "foundation/Paths.h"
#include "foundation/Preferences.h"
#include "foundation/StringExtension.h"
#include "foundation/TemporaryHome.h"
#include "foundation/TestableShell.h"
#include "homebrew/BrewDiagnostics.h"
#include "platform/ApplicationBundle.h"
#include "platform/Notifications.h"

#include <QCoreApplication>

#include <unistd.h>

#include <gtest/gtest.h>

namespace {

using Button = FakeAlertPresenter::Button;

const QString caskUrl = Constants::caskFileUrl(App::bundleIdentifier()).toString(QUrl::FullyEncoded);
// The scripted shell is keyed by the whole command line, so this has to match the command the cask
// reader runs character for character. If a flag or the timeout changes on one side only,
// publish() no longer answers the fetch and the tests see an unreachable cask.
const QString fetch = QStringLiteral("curl -s -f --proto =https --max-time 10 -- ") + shellQuote(caskUrl);

// Builds a seven-line cask with a digest of 64 lower-case e's, which some tests replace to get a
// malformed one. The tag v6.1_1300 in the default address is independent of the version argument,
// and the release notes test relies on that difference.
QString cask(const QString &version,
             const QString &url =
                 QStringLiteral("https://github.com/maelstrand/kestrin/releases/download/v6.1_1300/Kestrin.zip"))
{
    // The three values go into one arg() call, which fills the places in a single pass, so a
    // percent sign in an address is not taken for another placeholder.
    return QStringLiteral("cask 'kestrin' do\n  version '%1'\n  sha256 '%2'\n\n  url '%3'\n  name 'Kestrin'\nend\n")
        .arg(version, QString(64, QLatin1Char('e')), url);
}

// The running build: its version and build number.
QString running()
{
    return App::shortVersion() + QLatin1Char('_') + App::bundleVersion();
}

// A home of its own with the real file system, a scripted shell that may answer the cask
// fetch, and doubles for the alerts, the workspace and the notifications.
class AppUpdaterTest : public testing::Test
{
protected:
    // The members are constructed before SetUp runs, so the temporary home already exists when the
    // shared state is reset here.
    void SetUp() override
    {
        Preferences::resetShared();
        Paths::reset();
        BrewDiagnostics::reset();
        ActiveShell::set(shell);
        QZAlertPresenter::set(presenter);
        // The sink captures this fixture, so it must be taken out again before the fixture is
        // destroyed; TearDown does that.
        Notifications::shared().setSink([this](const QString &title, const QString &body) {
            notifications.append({title, body});
        });
    }

    void TearDown() override
    {
        // Drained first, while the scripted shell, presenter and sink are still installed; work
        // left over from a test would otherwise run against whatever the resets below put back.
        finish();
        Notifications::shared().setSink({});
        QZAlertPresenter::reset();
        Workspace::reset();
        ActiveShell::reset();
        BrewDiagnostics::reset();
        Paths::reset();
        Preferences::resetShared();
    }

    // Answers the cask fetch with exit status 0 and the text on standard output. Inserting under
    // the same key replaces the earlier answer, so loops can publish one cask after another. An
    // empty text is a fetch that succeeds but brings nothing, which still ends as a failed check.
    void publish(const QString &text)
    {
        shell->expectations.insert(fetch, BatchFakeShellOutput{{FakeShellOutput{0, text, ShellStream::stdOut}}});
    }

    // Runs what the flow left on the pool and on the GUI thread.
    static void finish()
    {
        // A worker may post to the GUI thread, and the handler there may start another worker, so
        // one pass is not enough. Each round empties the pool and then the event queue; a flow
        // with more than three such hand-overs would need more rounds.
        for (int round = 0; round < 3; ++round) {
            Async::workers().waitForDone();
            QCoreApplication::processEvents();
        }
    }

    // An updater that found release 99.0, with a copy of itself to hand over in the home.
    std::shared_ptr<AppUpdater> updaterOfARelease()
    {
        home.write(QStringLiteral("bundle/updater"), "the updater");
        auto updater = AppUpdater::create();
        // Setting the cask directly skips the fetch, the version comparison and the offer, so
        // install() can be called on its own.
        updater->caskFile = CaskFile::fromText(cask(QStringLiteral("99.0")));
        updater->updaterSource = home.path(QStringLiteral("bundle/updater"));
        return updater;
    }

    QString updateFolder(const QString &entry = QString()) const
    {
        return home.path(QStringLiteral(".config/kestrin/updater"))
            + (entry.isEmpty() ? QString() : QLatin1Char('/') + entry);
    }

    // Declared first, so it is constructed before the other members and destroyed after them.
    TemporaryHome home;
    // Starts with no scripted command, so the cask counts as unreachable until a test calls
    // publish().
    std::shared_ptr<TestableShell> shell = std::make_shared<TestableShell>(QMap<QString, BatchFakeShellOutput>{});
    // One queued answer is the default; tests that need another button or a second answer
    // overwrite the list.
    std::shared_ptr<FakeAlertPresenter> presenter =
        std::make_shared<FakeAlertPresenter>(QList<Button>{Button::Tertiary});
    // Installed while the fixture is constructed, before SetUp, and undone by Workspace::reset()
    // in TearDown.
    std::shared_ptr<RecordingWorkspace> workspace = RecordingWorkspace::install();
    QList<std::pair<QString, QString>> notifications;
};

TEST_F(AppUpdaterTest, ReadsTheCaskFileOfTheReleaseChannel)
{
    // The ending of the bundle identifier picks the channel: .eap gives early access, .dev gives
    // development, and the plain identifier gives stable.
    EXPECT_EQ(Constants::caskFileUrl(QStringLiteral("com.maelstrand.kestrin.eap")),
              Constants::earlyAccessCaskFileUrl());
    EXPECT_EQ(Constants::caskFileUrl(QStringLiteral("com.maelstrand.kestrin.dev")),
              Constants::developmentCaskFileUrl());
    EXPECT_EQ(Constants::caskFileUrl(QStringLiteral("com.maelstrand.kestrin")), Constants::stableCaskFileUrl());

    publish(QString(cask(QStringLiteral("6.1,1300"))).replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
    const auto read = CaskFile::from(QUrl(caskUrl));
    ASSERT_TRUE(read) << "CRLF line ends read like line feeds";
    // The property is the text as written in the cask, comma included; splitting it into version
    // and build is left to AppVersion.
    EXPECT_EQ(read->property(QStringLiteral("version")), QStringLiteral("6.1,1300"));
}

// Each of the four reads fails at a different stage and logs one error, so the line at index n
// belongs to the nth call. Adding or moving a read means moving the expected lines too.
TEST_F(AppUpdaterTest, ACaskFileThatCannotBeHadIsOneErrorLine)
{
    LogCapture log(Log::Verbosity::error);
    EXPECT_FALSE(CaskFile::from(QUrl(caskUrl))) << "the unscripted fetch prints nothing";
    // Plain http is turned down for its scheme, with a message of its own rather than the one for
    // missing content.
    EXPECT_FALSE(CaskFile::from(QUrl(QStringLiteral("http://example.invalid/kestrin.rb"))));
    // A local file address passes the scheme check, so this read gets as far as fetching and fails
    // because the file does not exist.
    EXPECT_FALSE(CaskFile::from(QUrl::fromLocalFile(home.path(QStringLiteral("missing.rb")))));
    // Puts a double quote in front of the single quote, so the line still starts with url but its
    // value no longer has the expected form.
    EXPECT_FALSE(CaskFile::fromText(
        QString(cask(QStringLiteral("6.1"))).replace(QStringLiteral("url '"), QStringLiteral("url \"'"))));
    const QStringList lines = log.lines();
    // An assertion rather than an expectation, since the at() calls below need four lines to
    // exist.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines.at(0), QStringLiteral("[E] The CaskFile is <4 lines long, which is too short"));
    EXPECT_TRUE(lines.at(1).startsWith(QStringLiteral("[E] The CaskFile address is not a secure (https) address")));
    EXPECT_EQ(lines.at(2), QStringLiteral("[E] The content of the URL for the CaskFile could not be retrieved"));
    EXPECT_EQ(lines.at(3), QStringLiteral("[E] Property 'url' expected on CaskFile, assuming CaskFile is invalid"));
}

TEST(AppVersionTest, PadsTheShorterVersionAndLetsTheBuildDecideOnlyBetweenEqualVersions)
{
    // Dereferences the result unchecked, so it may only be given texts that hold a readable
    // version.
    const auto v = [](const char *text) { return *AppVersion::from(QString::fromLatin1(text)); };
    // The first pair has equal versions, so build 1200 against 1300 decides, across both
    // separators. In the second, 6.1 is below 6.2 although its build 200 is greater than 100. The
    // third shows that parts compare as numbers: 9 is below 10, while as text "6.9" would sort
    // after "6.10".
    const std::pair<const char *, const char *> below[] = {
        {"6.1_1200", "6.1,1300"}, {"6.1_200", "6.2_100"}, {"6.9", "6.10"}};
    for (const auto &[left, right] : below) {
        SCOPED_TRACE(std::string(left) + " < " + right);
        EXPECT_TRUE(v(left) < v(right));
        EXPECT_FALSE(v(right) < v(left));
    }
    // With 6.1 padded to 6.1.0, a missing build and build 0 are neither below one another nor
    // equal. Code must therefore not conclude equality from two failed less-than comparisons.
    EXPECT_FALSE(v("6.1") < v("6.1.0_0"));
    EXPECT_FALSE(v("6.1.0_0") < v("6.1"));
    EXPECT_FALSE(v("6.1") == v("6.1.0_0"));
    // Here both sides carry build 5, so padding 6.1 to 6.1.0 is enough to make them equal,
    // whichever separator is used.
    EXPECT_TRUE(v("6.1_5") == v("6.1.0,5"));
    // Text in front of the first number is skipped; a text without a number, as in the next check,
    // gives no version at all.
    EXPECT_EQ(v("x6.1.2").version, QStringLiteral("6.1.2"));
    EXPECT_FALSE(AppVersion::from(QStringLiteral("six")));
}

struct CheckCase
{
    // Becomes the last part of the test's name, where GoogleTest accepts only letters, digits and
    // underscores.
    const char *name;
    QString published; // empty: the cask cannot be had
    bool userInitiated;
    QString alertTitleKey; // empty: no alert
};

// Inherits the whole fixture, so each row of the table runs with its own home, shell and recorded
// alerts.
class AppUpdaterCheckTest : public AppUpdaterTest, public testing::WithParamInterface<CheckCase>
{};

TEST_P(AppUpdaterCheckTest, TellsWhatTheCheckFound)
{
    const CheckCase &c = GetParam();
    // Without a publish() the shell has no answer for the fetch, which is how a row with an empty
    // version plays an unreachable cask.
    if (!c.published.isEmpty())
        publish(cask(c.published));
    auto updater = AppUpdater::create();
    updater->checkForUpdates(c.userInitiated);
    finish();

    if (c.alertTitleKey.isEmpty()) {
        EXPECT_TRUE(presenter->alerts.isEmpty());
        return;
    }
    ASSERT_EQ(presenter->alerts.size(), 1);
    // Compares only the part of the title before the first %1, because the newer-version title has
    // the version filled in. A title without a placeholder comes back whole from section(), so it
    // is compared in full.
    EXPECT_TRUE(
        presenter->alerts.first().title.startsWith(localized(c.alertTitleKey).section(QStringLiteral("%1"), 0, 0)))
        << presenter->alerts.first().title.toStdString();
}

// These are localization keys, not texts; the tests look them up when they compare.
const QString newer = QStringLiteral("updater.alerts.newer_version_available.title");
const QString upToDate = QStringLiteral("updater.alerts.is_latest_version.title");
const QString failed = QStringLiteral("updater.alerts.cannot_check_for_update.title");

INSTANTIATE_TEST_SUITE_P(
    Versions, AppUpdaterCheckTest,
    testing::Values(CheckCase{"newer_build_in_background", App::shortVersion() + QStringLiteral(",99"), false, newer},
                    CheckCase{"newer_version_on_request", QStringLiteral("99.0,1"), true, newer},
                    CheckCase{"same_on_request", running(), true, upToDate},
                    CheckCase{"same_in_background", running(), false, QString()},
                    CheckCase{"padded_same_on_request", running().replace(QStringLiteral(".0_"), QStringLiteral("_")),
                              true, upToDate},
                    CheckCase{"older_in_background", QStringLiteral("0.0.1,9999"), false, QString()},
                    CheckCase{"older_on_request", QStringLiteral("0.0.1,9999"), true, upToDate},
                    CheckCase{"unreadable_version_on_request", QStringLiteral("latest"), true, failed},
                    CheckCase{"unreachable_on_request", QString(), true, failed},
                    CheckCase{"unreachable_in_background", QString(), false, QString()}),
    [](const testing::TestParamInfo<CheckCase> &info) { return std::string(info.param.name); });

TEST_F(AppUpdaterTest, TheNewerVersionAlertNamesTheVersionAndOpensTheReleaseNotes)
{
    publish(cask(QStringLiteral("99.1,1300")));
    // Two answers are needed because opening the release notes leaves the alert open; the second
    // one closes it.
    presenter->answers = {Button::Secondary, Button::Tertiary};
    AppUpdater::create()->checkForUpdates(false);
    finish();

    ASSERT_EQ(presenter->alerts.size(), 1);
    // The comma form 99.1,1300 is shown to the user as 99.1 (1300).
    EXPECT_EQ(presenter->alerts.first().title, localized(newer).arg(QStringLiteral("99.1 (1300)")));
    EXPECT_EQ(presenter->alerts.first().description, localized(QStringLiteral("updater.installation_source.direct")));
    EXPECT_EQ(presenter->alerts.first().response, 1) << "Dismiss closes it after the notes were opened";
    ASSERT_EQ(workspace->opened.size(), 1);
    // The tag comes from the download address, not from the version: the cask says 99.1, yet the
    // page opened is that of v6.1_1300.
    EXPECT_EQ(workspace->opened.first().toString(),
              Constants::releasesPageUrl().toString() + QStringLiteral("/tag/v6.1_1300"));
    EXPECT_TRUE(workspace->launched.isEmpty());
}

// Both alerts of three buttons whose third opens a page and stays: Escape and the title bar's
// close button end them as their way out does, and open nothing.
TEST_F(AppUpdaterTest, EscapeAndTheCloseButtonEndTheUpdateAlerts)
{
    for (const auto way : {Button::Escape, Button::Close}) {
        // The first text leads to the newer-version alert. The second is empty, so the fetch
        // succeeds with no lines and the alert is the one for a failed check.
        for (const auto &published : {cask(QStringLiteral("99.1,1300")), QString()}) {
            // The presenter lives as long as the test, so alerts of the previous pass would
            // otherwise be counted again.
            presenter->alerts.clear();
            publish(published);
            presenter->answers = {way};
            AppUpdater::create()->checkForUpdates(true);
            finish();
            ASSERT_EQ(presenter->alerts.size(), 1);
            // 0 is an alert still open when the answers ran out.
            EXPECT_NE(presenter->alerts.first().response, 0) << presenter->alerts.first().title.toStdString();
            EXPECT_TRUE(workspace->opened.isEmpty());
        }
    }
}

TEST_F(AppUpdaterTest, ABackgroundCheckWithThePreferenceOffFetchesNothing)
{
    Preferences::update(PreferenceName::automaticBackgroundUpdateCheck, false);
    // A newer release is on offer here on purpose: if the preference were ignored, an alert would
    // appear.
    publish(cask(QStringLiteral("99.0")));
    LogCapture log;
    AppUpdater::create()->checkForUpdates(false);
    finish();
    // Compares the whole log, so a fetch that logged anything would fail the test as well.
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("Skipping automatic update check due to user preference.")});
    EXPECT_TRUE(presenter->alerts.isEmpty());
}

TEST_F(AppUpdaterTest, InstallStartsTheCopyOfTheUpdaterAfterWritingTheManifest)
{
    home.write(QStringLiteral("bundle/updater"), "the updater");
    Preferences::shared().setValue(QStringLiteral("update_install_folder"), QStringLiteral("/opt/apps"));
    // The quotation marks in the address show that the manifest writer escapes them; unescaped,
    // they would end the JSON string early.
    publish(cask(QStringLiteral("99.0"), QStringLiteral("https://example.com/v99.0/Kestrin \"new\".zip")));
    presenter->answers = {Button::Primary};

    auto updater = AppUpdater::create();
    updater->updaterSource = home.path(QStringLiteral("bundle/updater"));
    updater->checkForUpdates(true);
    finish();

    const QString copy = updateFolder(ApplicationBundle::selfUpdaterName());
    // The manifest is compared byte for byte, spacing included, so a change of layout in the
    // writer has to be repeated here.
    EXPECT_EQ(home.read(QStringLiteral(".config/kestrin/updater/update.json")),
              QByteArray(R"({ "url": "https://example.com/v99.0/Kestrin \"new\".zip", "sha256": ")")
                  + QByteArray(64, 'e') + "\" }");
    EXPECT_EQ(home.read(QStringLiteral(".config/kestrin/updater/") + ApplicationBundle::selfUpdaterName()),
              "the updater");
    ASSERT_EQ(workspace->launched.size(), 1);
    // The program started is the copy in the update folder, not the one in the bundle, and the
    // folder from the preference is handed over as an argument.
    EXPECT_EQ(workspace->launched.first(),
              (QStringList{ApplicationBundle::updaterExecutable(copy), QStringLiteral("--install-folder"),
                           QStringLiteral("/opt/apps")}));
}

TEST_F(AppUpdaterTest, AProgramOutsideItsOwnFolderIsNotReplacedUnlessTheUserNamesAPlace)
{
    // The tests run from build/tests, a folder that is not the application's.
    auto updater = updaterOfARelease();
    {
        // Keeps the expected error lines in a capture that ends before the second, successful
        // install().
        LogCapture log(Log::Verbosity::error);
        EXPECT_FALSE(updater->install());
    }
    EXPECT_TRUE(workspace->launched.isEmpty());
    // No manifest exists after the refusal, so the folder is judged before anything is written for
    // the updater.
    EXPECT_FALSE(QFileInfo::exists(updateFolder(QStringLiteral("update.json"))));

    // Naming a folder lifts the refusal for the same updater object, so install() reads the
    // preference at each call.
    Preferences::shared().setValue(QStringLiteral("update_install_folder"), home.path(QStringLiteral("Applications")));
    EXPECT_TRUE(updater->install());
    EXPECT_EQ(workspace->launched.size(), 1);
}

// Read-only for the user, or (where the test runs as root) owned by root while the user is not.
TEST_F(AppUpdaterTest, AnInstallFolderTheUserCannotWriteStartsNothing)
{
    const QString folder = home.path(QStringLiteral("Applications"));
    QDir().mkpath(folder);
    // Takes away write permission but leaves reading and entering to the owner and to others, so
    // an unprivileged user can still look at the folder. What fails is writing, not finding it.
    QFile::setPermissions(
        folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther | QFileDevice::ExeOther);
    Preferences::shared().setValue(QStringLiteral("update_install_folder"), folder);
    auto updater = updaterOfARelease();
    Unprivileged::own(home.path());
    {
        // Declared before the unprivileged user and therefore destroyed after it, so the capture
        // ends once that scope's user is gone.
        LogCapture log(Log::Verbosity::error);
        const Unprivileged user;
        EXPECT_FALSE(updater->install());
    }
    // Restored before the assertion below, which leaves the test when it fails; the temporary home
    // could otherwise be left with a folder that cannot be written.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_TRUE(updater->refusal.has_value());
    // The reason names the folder, so the user can see which place was refused.
    EXPECT_EQ(updater->refusal->reason,
              localized(QStringLiteral("updater.alerts.cannot_prepare.install_folder")).arg(folder));
    EXPECT_TRUE(workspace->launched.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(updateFolder(QStringLiteral("update.json"))));
}

TEST_F(AppUpdaterTest, AManifestThatCannotBeWrittenStartsNothing)
{
    Preferences::shared().setValue(QStringLiteral("update_install_folder"), home.path(QStringLiteral("Applications")));
    // Makes update.json a folder with something in it. Opening it as a file fails, and it cannot
    // simply be replaced either, and unlike a permission this holds for root too.
    QDir().mkpath(updateFolder(QStringLiteral("update.json/blocked")));
    auto updater = updaterOfARelease();

    LogCapture log(Log::Verbosity::error);
    EXPECT_FALSE(updater->install());
    EXPECT_TRUE(workspace->launched.isEmpty());
    EXPECT_TRUE(
        log.lines().join(QLatin1Char('\n')).contains(QStringLiteral("The update manifest could not be written")));

    // Without an updater to copy, nothing is started either.
    updater->updaterSource = home.path(QStringLiteral("bundle/missing"));
    EXPECT_FALSE(updater->install());
    EXPECT_TRUE(workspace->launched.isEmpty());
}

// The alert after Install tells why nothing was started, not only when the update folder failed.
TEST_F(AppUpdaterTest, EachRefusalShowsItsOwnReason)
{
    home.write(QStringLiteral("bundle/updater"), "the updater");
    const QString writable = home.path(QStringLiteral("Applications"));
    QDir().mkpath(writable);
    // The update folder case has to stay last. It leaves a plain file where the folder belongs,
    // and nothing removes it, so any case after it would fail for that reason instead of its own.
    const struct
    {
        const char *name;
        QString cask;
        QString installFolder;
        QString reason;
    } cases[] = {
        {"http", cask(QStringLiteral("99.0"), QStringLiteral("http://example.com/v99/Kestrin.zip")), writable,
         localized(QStringLiteral("updater.alerts.cannot_prepare.insecure"))},
        {"upper-case digest",
         QString(cask(QStringLiteral("99.0"))).replace(QString(64, QLatin1Char('e')), QString(64, QLatin1Char('E'))),
         writable, localized(QStringLiteral("updater.alerts.cannot_prepare.insecure"))},
        // The tests run from build/tests, a folder that is not the application's.
        {"not its own folder", cask(QStringLiteral("99.0")), QString(),
         localized(QStringLiteral("updater.alerts.cannot_prepare.not_own_folder"))
             .arg(ApplicationBundle::runningApplicationFolder(), ApplicationBundle::applicationFolderName())},
        {"update folder", cask(QStringLiteral("99.0")), writable,
         localized(QStringLiteral("updater.alerts.cannot_prepare.subtitle"))},
    };
    for (const auto &c : cases) {
        presenter->alerts.clear();
        presenter->answers = {Button::Primary};
        // Set on each pass, so the empty value of the third case clears the folder of the case
        // before and makes install() judge the running program's own folder.
        Preferences::shared().setValue(QStringLiteral("update_install_folder"), c.installFolder);
        // A file where the update folder goes.
        if (QString::fromLatin1(c.name) == QLatin1String("update folder"))
            home.write(QStringLiteral(".config/kestrin/updater"), "in the way");
        publish(c.cask);
        auto updater = AppUpdater::create();
        updater->updaterSource = home.path(QStringLiteral("bundle/updater"));
        LogCapture log(Log::Verbosity::error);
        updater->checkForUpdates(true);
        finish();

        // The first alert offers the new version and the Primary answer accepts it; the second is
        // the refusal under test.
        ASSERT_EQ(presenter->alerts.size(), 2) << c.name;
        EXPECT_EQ(presenter->alerts.last().title, localized(QStringLiteral("updater.alerts.cannot_prepare.title")))
            << c.name;
        EXPECT_EQ(presenter->alerts.last().subtitle, c.reason) << c.name;
        EXPECT_TRUE(workspace->launched.isEmpty()) << c.name;
    }
}

// The address and the digest are judged by install(), not when the cask is read: the previous test
// shows that such casks are still offered to the user. A digest has to be 64 characters long and
// in lower case, so 64 capital E's and the three letters abc are both refused.
TEST_F(AppUpdaterTest, NothingIsPreparedForAnInsecureAddressOrAMalformedDigest)
{
    Preferences::shared().setValue(QStringLiteral("update_install_folder"), home.path(QStringLiteral("Applications")));
    home.write(QStringLiteral("bundle/updater"), "the updater");
    const QString casks[] = {
        cask(QStringLiteral("99.0"), QStringLiteral("http://example.com/v99/Kestrin.zip")),
        QString(cask(QStringLiteral("99.0"))).replace(QString(64, QLatin1Char('e')), QString(64, QLatin1Char('E'))),
        QString(cask(QStringLiteral("99.0"))).replace(QString(64, QLatin1Char('e')), QStringLiteral("abc")),
    };
    for (const QString &text : casks) {
        auto updater = AppUpdater::create();
        updater->caskFile = CaskFile::fromText(text);
        updater->updaterSource = home.path(QStringLiteral("bundle/updater"));
        LogCapture log(Log::Verbosity::error);
        EXPECT_FALSE(updater->install());
        ASSERT_TRUE(updater->refusal.has_value());
        EXPECT_EQ(updater->refusal->reason, localized(QStringLiteral("updater.alerts.cannot_prepare.insecure")));
    }
    // Checked once after the loop, since a manifest written for any of the three would still be
    // there.
    EXPECT_FALSE(QFileInfo::exists(updateFolder(QStringLiteral("update.json"))));
    EXPECT_TRUE(workspace->launched.isEmpty());
}

TEST_F(AppUpdaterTest, TheNextStartAnnouncesTheUpdateOnceAndTidiesUp)
{
    // The marker file is empty; its presence alone says that the update succeeded.
    home.write(QStringLiteral(".config/kestrin/updater/upgrade.success"), {});
    home.write(QStringLiteral(".config/kestrin/updater/") + ApplicationBundle::selfUpdaterName(), "copy");
    AppUpdater::checkForCompletedUpdate();
    finish();
    ASSERT_EQ(notifications.size(), 1);
    EXPECT_EQ(notifications.first().first, localized(QStringLiteral("notification.kestrin_updated.title")));
    EXPECT_FALSE(QFileInfo::exists(updateFolder(QStringLiteral("upgrade.success"))));
    EXPECT_FALSE(QFileInfo::exists(updateFolder(ApplicationBundle::selfUpdaterName())));

    // A start after a failed update finds only the copy of the updater.
    home.write(QStringLiteral(".config/kestrin/updater/") + ApplicationBundle::selfUpdaterName(), "copy");
    AppUpdater::checkForCompletedUpdate();
    finish();
    // The count stays at one: without the marker nothing is announced, but the leftover copy is
    // still removed.
    EXPECT_EQ(notifications.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(updateFolder(ApplicationBundle::selfUpdaterName())));
}

TEST_F(AppUpdaterTest, ReleaseNotesOfACaskWithoutATagAreTheReleasesPage)
{
    auto updater = AppUpdater::create();
    // The address has no release folder to take a tag from, so the notes fall back to the general
    // releases page.
    updater->caskFile = CaskFile::fromText(cask(QStringLiteral("99.0"), QStringLiteral("Kestrin.zip")));
    EXPECT_EQ(updater->releaseNotesUrl(), Constants::releasesPageUrl());
}

} // namespace
