/*
 * Runs the global Composer update on a made-up machine with a scripted shell and checks the
 * progress window, the busy flag, the notifications and the reported outcome on success, failure,
 * time-out and refusal. A test scripts the shell's answer first, then calls start(), looks at the
 * live window, and calls finishRun() to serve events until the outcome arrives. The window may
 * outlive the outcome, so its closing is waited for separately. The busy flag and the alert
 * presenter are shared by the whole process, so TearDown puts them back.
 */
#include "ManagerFixture.h"

#include "app/SwitchFixture.h"
#include "support/StreamingShell.h"

#include "QZAlert/FakeAlertPresenter.h"
#include "foundation/Helpers.h"
#include "foundation/Preferences.h"
#include "foundation/StringExtension.h"
#include "managers/ComposerWindow.h"
#include "platform/Platform.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>

namespace {

// Expected texts go through the same lookup as the window's own, so a reworded translation does
// not break these tests.
QString text(const char *key)
{
    return localized(QString::fromLatin1(key));
}

// Built with the one quoting helper, as the run builds it.
const QString line = shellQuote(QStringLiteral("/opt/homebrew/bin/composer")) + QStringLiteral(" global update");

class ComposerWindowTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The binary is put in the document before the machine is built from it, at the path that
        // `line` names.
        auto document = MadeUpMachine::document(QStringLiteral("brew4-php-commands"));
        document.filesystem.insert(QStringLiteral("/opt/homebrew/bin/composer"),
                                   std::make_shared<FakeFile>(FakeFileType::binary));
        machine.emplace(document);
        shell = StreamingShell::install();
        QZAlertPresenter::set(presenter);
    }

    // Background work ends first, while the machine, the shell and the fixture members its
    // callbacks write to still exist. The busy flag is cleared by hand because the refusal test
    // leaves it set.
    void TearDown() override
    {
        MadeUpMachine::finishBackgroundWork();
        QZAlertPresenter::reset();
        PhpEnvironments::shared().setBusy(false);
        machine.reset();
    }

    // Starts a run; `window` is its progress window while the run lasts.
    void start(bool notify)
    {
        // This pointer ends with start(), so a test follows the run only through `window` and
        // `outcome`.
        auto run = std::make_shared<ComposerWindow>();
        // Shortens the pause between a successful end and the closing of the window, so that the
        // tests need not sit through it.
        run->successDelay = 0.01;
        started = run->updateGlobalDependencies(notify, [this](bool succeeded) { outcome = succeeded; });
        window = run->window;
        // Read at once, while the run is still going, because the flag is down again by the time
        // the outcome is checked.
        busyDuringRun = PhpEnvironments::shared().isBusy();
    }

    // Waits up to the five seconds serveUntil allows by default. A failed ASSERT here leaves only
    // this helper, so the test itself goes on to its next line.
    void finishRun()
    {
        ASSERT_TRUE(serveUntil([&] { return outcome.has_value(); }));
        MadeUpMachine::finishBackgroundWork();
    }

    // Needs a live window. A caller that is still waiting has to test `window` first.
    QString console() const { return window->progressView()->textView->toPlainText(); }

    std::optional<PhpMachine> machine;
    std::shared_ptr<StreamingShell> shell;
    std::shared_ptr<FakeAlertPresenter> presenter = std::make_shared<FakeAlertPresenter>();
    RecordedNotifications notifications;
    // Turns null by itself once the controller is deleted, which is how the tests see that the
    // window has closed.
    QPointer<TerminalProgressWindowController> window;
    // Empty means the callback has not been called, which is different from a run that reported
    // false.
    std::optional<bool> outcome;
    bool busyDuringRun = false;
    bool started = false;
};

TEST_F(ComposerWindowTest, ASuccessfulRunStreamsItsOutputThenClosesAndNotifiesWhenAsked)
{
    BatchFakeShellOutput output;
    // The items mix both streams, and the last one holds markup, so a console that dropped
    // standard error or rendered HTML would fail the comparison below.
    output.items = {
        FakeShellOutput{0, QStringLiteral("Changed current directory to ~/.composer\n"), ShellStream::stdOut},
        FakeShellOutput{0, QStringLiteral("Loading composer repositories\n"), ShellStream::stdErr},
        FakeShellOutput{0, QStringLiteral("<b>Nothing to install</b>\n"), ShellStream::stdOut}};
    shell->script(line, 0);
    shell->expectations.insert(line, output);

    start(true);
    ASSERT_TRUE(window);
    EXPECT_TRUE(busyDuringRun);
    // Named in the taskbar by what it does.
    EXPECT_EQ(window->progressView()->window()->windowTitle(), text("alert.composer_progress.title"));
    // The console shows everything as plain text, standard error included, before the window closes.
    ASSERT_TRUE(serveUntil([&] { return !window || console().contains(QLatin1String("Nothing")); }));
    // The wait above also stops when the window is gone, so this tells an early close from output
    // that arrived, before console() uses the pointer.
    ASSERT_TRUE(window);
    EXPECT_EQ(console(),
              line
                  + QStringLiteral("\nChanged current directory to ~/.composer\nLoading composer repositories\n"
                                   "<b>Nothing to install</b>\n"));
    finishRun();
    EXPECT_EQ(outcome, true);
    EXPECT_TRUE(serveUntil([&] { return !window; })) << "the window closes after the pause";
    EXPECT_FALSE(PhpEnvironments::shared().isBusy());
    EXPECT_EQ(shell->timeouts().value(line), 300);
    ASSERT_EQ(notifications.posted().size(), 1);
    EXPECT_EQ(notifications.posted()[0].first, text("alert.composer_success.title"));
}

// Two runs, each lacking one condition: the first is not asked to notify, the second is asked
// while the preference is off. The single check at the end covers both.
TEST_F(ComposerWindowTest, NoNotificationWithoutTheRequestOrThePreference)
{
    shell->stream(line, {QStringLiteral("ok\n")});
    start(false);
    finishRun();
    Preferences::update(PreferenceName::notifyAboutGlobalComposerStatus, false);
    // Without this, finishRun() would return at once on the first run's result.
    outcome.reset();
    start(true);
    finishRun();
    EXPECT_EQ(outcome, true);
    EXPECT_TRUE(notifications.posted().isEmpty());
}

TEST_F(ComposerWindowTest, AFailedOrTimedOutRunKeepsItsWindowWithTheOutputAndTheFailureTexts)
{
    // The first pass ends with exit code 2, the second with a time-out, and both must leave the
    // same window behind.
    for (const bool timesOut : {false, true}) {
        outcome.reset();
        if (timesOut)
            shell->timesOut(line, {QStringLiteral("Updating dependencies\n")});
        else
            shell->stream(line, {QStringLiteral("Your requirements could not be resolved\n")}, 2);
        start(true);
        ASSERT_TRUE(window);
        // While the command runs Escape leaves the window; its end is told on this thread.
        const auto escape = [this] {
            QKeyEvent event(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(window->window(), &event);
        };
        // The same key is sent twice in each pass: here, where it must do nothing, and after the
        // end, where it must close the window.
        escape();
        EXPECT_TRUE(window && window->window()->isVisible());
        finishRun();
        EXPECT_EQ(outcome, false);
        ASSERT_TRUE(window);
        EXPECT_EQ(window->progressView()->labelTitle->text(), text("alert.composer_failure.title"));
        EXPECT_EQ(window->progressView()->imageViewType->property("icon").toString(), "NSCaution");
        EXPECT_TRUE(console().startsWith(line + QLatin1Char('\n')));
        // The command line and its newline alone make up line.size() + 1 characters, so anything
        // longer proves that output followed them.
        EXPECT_GT(console().size(), line.size() + 1);
        EXPECT_FALSE(PhpEnvironments::shared().isBusy());
        // Escape closes it now, which releases the content; later output is dropped.
        escape();
        EXPECT_TRUE(serveUntil([&] { return !window; }));
    }
    // Both runs asked for a notification, yet a failure is told by the window alone.
    EXPECT_TRUE(notifications.posted().isEmpty());
}

TEST_F(ComposerWindowTest, NoRunWithoutComposerOrWhileKestrinIsBusy)
{
    ActiveFileSystem::shared().remove(QStringLiteral("/opt/homebrew/bin/composer"));
    start(true);
    EXPECT_FALSE(started) << "the caller does its own follow-up, such as the switch's notification";
    // A refused start never calls the callback, so the caller learns of it from the return value
    // only.
    EXPECT_EQ(outcome, std::nullopt);
    EXPECT_FALSE(window);
    EXPECT_FALSE(busyDuringRun);
    ASSERT_EQ(presenter->alerts.size(), 1);
    EXPECT_EQ(presenter->alerts[0].title, text("alert.composer_missing.title"));

    outcome.reset();
    PhpEnvironments::shared().setBusy(true);
    start(true);
    EXPECT_FALSE(started);
    EXPECT_FALSE(window);
    EXPECT_TRUE(PhpEnvironments::shared().isBusy()) << "the flag someone else set stays";
    EXPECT_EQ(presenter->alerts.size(), 2);
    EXPECT_TRUE(shell->lines().filter(QStringLiteral("composer")).isEmpty());
}

// Builds a second machine in place of the one from SetUp, with a shell of its own, and checks that
// the composer is looked up under the other prefix.
TEST_F(ComposerWindowTest, OnLinuxTheComposerInHomebrewsPrefixIsFoundAndRun)
{
    if (Platform::isMacOS())
        GTEST_SKIP() << "Homebrew's Linux prefix is looked in on Linux only";
    const QString prefix = QStringLiteral("/home/linuxbrew/.linuxbrew");
    machine.reset();
    auto document = MadeUpMachine::movedTo(MadeUpMachine::document(QStringLiteral("brew4-php-commands")), prefix,
                                           QStringLiteral("x86_64"));
    document.filesystem.insert(prefix + QStringLiteral("/bin/composer"),
                               std::make_shared<FakeFile>(FakeFileType::binary));
    machine.emplace(document);
    shell = StreamingShell::install();
    const QString linuxLine = prefix + QStringLiteral("/bin/composer global update");
    shell->stream(linuxLine, {QStringLiteral("Nothing to install\n")});

    start(false);
    ASSERT_TRUE(started);
    finishRun();
    EXPECT_EQ(Paths::composer(), prefix + QStringLiteral("/bin/composer"));
    EXPECT_EQ(outcome, true);
    // Comparing the whole filtered list also proves that the command ran exactly once.
    EXPECT_EQ(shell->lines().filter(QStringLiteral("composer")), QStringList{linuxLine});
    EXPECT_TRUE(presenter->alerts.isEmpty());
}

// The space would otherwise split the path in two. Only the path is quoted, so `global` and
// `update` stay separate arguments.
TEST(ComposerCommandTest, ThePathIsOneQuotedWord)
{
    EXPECT_EQ(ComposerWindow::command(QStringLiteral("/opt/my tools/composer")),
              "'/opt/my tools/composer' global update");
}

} // namespace
