/*
 * Drives ValetInteractor against a made-up machine and a recording shell, so the exact command
 * lines can be compared and no real command runs. A test scripts the lines it expects, each with
 * an exit code and, where needed, a callback that changes the fake disk as Valet would. Success is
 * then judged by what reads back from that disk as well as by the exit code. A
 * ValetInteractionError with an empty command means the input was refused before anything ran;
 * otherwise it carries the command that failed.
 */
#include "QtPrinters.h"
#include "foundation/Helpers.h"
#include "foundation/LogCapture.h"
#include "SitesMachine.h"
#include "support/RecordingShell.h"

#include "php/PhpInstallation.h"
#include "valet/Favorites.h"
#include "valet/ValetInteractionError.h"
#include "valet/ValetInteractor.h"
#include "valet/ValetProxy.h"
#include "valet/ValetSite.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

const QString home = SitesMachine::home;
const QString valet = QStringLiteral("/opt/homebrew/bin/valet");
const QString restartNginx = QStringLiteral("sudo /opt/homebrew/bin/brew services restart nginx");
// Unquoted, a shell would read this as two commands with a substitution inside. Quoted, it has to
// arrive as one plain word.
const QString hostile = QStringLiteral("x; touch owned $(id)");
// Namespace-scope variables in one file are initialised from top to bottom, so home must stay
// above the paths built from it.
const QString certificates = home + QStringLiteral("/.config/valet/Certificates/");
const QString nginx = home + QStringLiteral("/.config/valet/Nginx/");
const QString mailpitTarget = QStringLiteral("http://127.0.0.1:8025");

// For blog and secure this gives cd -- with the site's folder, then sudo valet secure, then exit,
// joined by && so that a failing step stops the rest. The double dash keeps a folder name from
// being read as an option.
QString secureLine(const QString &folder, const QString &verb)
{
    return QStringLiteral("cd -- ") + shellQuote(home + QStringLiteral("/Code/") + folder) + QStringLiteral(" && sudo ")
        + valet + QLatin1Char(' ') + verb + QStringLiteral(" && exit");
}

// The secure flag is a trailing option, so a plain and a secure proxy for the same domain give two
// different lines to script.
QString proxyLine(const QString &domain, const QString &target, bool secure)
{
    return valet + QStringLiteral(" proxy ") + shellQuote(domain) + QLatin1Char(' ') + shellQuote(target)
        + (secure ? QStringLiteral(" --secure") : QString());
}

QString unproxyLine(const QString &domain)
{
    return valet + QStringLiteral(" unproxy ") + shellQuote(domain);
}

QString isolateLine(const QString &name, const QString &version)
{
    return QStringLiteral("sudo ") + valet + QStringLiteral(" isolate php@") + version + QStringLiteral(" --site ")
        + shellQuote(name);
}

QString unisolateLine(const QString &name)
{
    return QStringLiteral("sudo ") + valet + QStringLiteral(" unisolate --site ") + shellQuote(name);
}

// The made-up sites: blog (no certificate: its key is a folder), shop (secured, isolated to the
// installed 8.2), oldphp (isolated to 7.4, which is not installed); the proxies mailpit (not
// secured) and reverb (secured).
class ValetInteractorTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Favorites::resetShared();
        freshMachine();
    }
    void TearDown() override
    {
        // Runs the destructor of SitesMachine now, while the rest of the fixture still exists.
        machine.reset();
        Favorites::resetShared();
    }

    // The made-up machine as it was, with a new recording shell in place of its own.
    void freshMachine()
    {
        // The old machine must be gone before the new one is built: its destructor resets the
        // shared PHP environments and Valet, which would wipe out what the new one had just
        // loaded.
        machine.reset();
        machine.emplace();
        // Set after the machine, which brings a shell of its own. A new recorder also drops the
        // scripts and recorded lines of the case before, so each case can compare the whole list.
        shell = std::make_shared<RecordingShell>();
        ActiveShell::set(shell);
    }

    // The new site already shows its certificate and isolation as found on the made-up disk, and
    // tests read these straight away. Call it after freshMachine, not before.
    static ValetSite site(const QString &name)
    {
        return ValetSite(name, QStringLiteral("test"), home + QStringLiteral("/Code/") + name, std::nullopt, true);
    }
    static ValetProxy proxy(const QString &domain, const QString &target)
    {
        return ValetProxy(domain, QStringLiteral("test"), target);
    }

    // Inserting replaces what stood at that path, so for blog the text file takes the place of the
    // folder with the same name.
    static void writeKey(const QString &domain)
    {
        SitesMachine::text(certificates + domain + QStringLiteral(".test.key"), "key");
    }
    static void removeFile(const QString &path) { SitesMachine::files().remove(path); }
    // The comment on the first line is what marks the site as isolated; the unisolate cases write
    // a file with a bare server block to take the mark away.
    static void isolateFile(const QString &domain, const QString &version)
    {
        SitesMachine::text(nginx + domain + QStringLiteral(".test"),
                           QStringLiteral("# ISOLATED_PHP_VERSION=php@") + version + QStringLiteral("\nserver {\n}\n"));
    }

    // Optional, so that one test can tear the machine down and build it again for each row of its
    // table.
    std::optional<SitesMachine> machine;
    std::shared_ptr<RecordingShell> shell;
    // Stays the same across machines, so the tests rely on it using whichever shell is active at
    // the time of the call.
    ValetInteractor interactor;
};

TEST_F(ValetInteractorTest, EachCommandIssuesItsLinesWithEveryValueQuoted)
{
    struct Case
    {
        const char *what;
        std::function<void(ValetInteractor &)> run;
        QStringList lines;
    };
    // Inside single quotes a shell has no escape for a quote. The apostrophe in it's therefore
    // closes the quoted text, adds an escaped quote and opens it again, which gives it'\''s. Plain
    // words such as its-here stay without quotes.
    const QList<Case> cases{
        {"link a folder with a space and a quote",
         [](auto &i) { i.link(home + QStringLiteral("/My Code/it's here"), QStringLiteral("its-here")); },
         {QStringLiteral("cd -- '") + home + QStringLiteral("/My Code/it'\\''s here' && ") + valet
          + QStringLiteral(" link its-here && ") + valet + QStringLiteral(" links")}},
        {"unlink", [](auto &i) { i.unlink(site(QStringLiteral("blog"))); }, {valet + QStringLiteral(" unlink blog")}},
        {"secure proxy",
         [](auto &i) { i.proxy(QStringLiteral("mailer"), mailpitTarget, true); },
         {proxyLine(QStringLiteral("mailer"), mailpitTarget, true), restartNginx}},
        {"plain proxy with a dotted domain and a host name",
         [](auto &i) { i.proxy(QStringLiteral("mail.dev-box"), QStringLiteral("https://local-host/"), false); },
         {proxyLine(QStringLiteral("mail.dev-box"), QStringLiteral("https://local-host/"), false), restartNginx}},
        {"remove a proxy",
         [](auto &i) { i.remove(proxy(QStringLiteral("mailpit"), mailpitTarget)); },
         {unproxyLine(QStringLiteral("mailpit"))}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        freshMachine();
        for (const auto &line : c.lines)
            shell->script(line);
        // Lines scripted without an exit code succeed. Comparing the full list afterwards also
        // catches an extra, missing or reordered line.
        EXPECT_NO_THROW(c.run(interactor));
        EXPECT_EQ(shell->lines(), c.lines);
    }
}

// The six commands that name a site or a domain, each with the line it runs for `name`.
struct NamedCommand
{
    const char *what;
    std::function<void(ValetInteractor &, const QString &name)> run;
    std::function<QString(const QString &name)> line;
};

QList<NamedCommand> namedCommands()
{
    // The folder is the same ordinary one whatever the name, so a refusal or a change in the line
    // can only come from the name.
    const auto named = [](const QString &name) {
        return ValetSite(name, QStringLiteral("test"), home + QStringLiteral("/Code/blog"), std::nullopt, false);
    };
    // from gives an optional, and value() throws if the text is not accepted, so a broken setup
    // cannot pass unnoticed.
    const auto eightTwo = PhpVersion::from(QStringLiteral("8.2")).value();
    return {
        {"link", [](auto &i, const QString &name) { i.link(home + QStringLiteral("/Code/blog"), name); },
         [](const QString &name) {
             return QStringLiteral("cd -- ") + shellQuote(home + QStringLiteral("/Code/blog")) + QStringLiteral(" && ")
                 + valet + QStringLiteral(" link ") + shellQuote(name) + QStringLiteral(" && ") + valet
                 + QStringLiteral(" links");
         }},
        {"unlink", [named](auto &i, const QString &name) { i.unlink(named(name)); },
         [](const QString &name) { return valet + QStringLiteral(" unlink ") + shellQuote(name); }},
        {"isolate",
         [named, eightTwo](auto &i, const QString &name) {
             // A named copy is needed because isolate updates the site it is given; the copy is
             // dropped afterwards.
             auto site = named(name);
             i.isolate(site, eightTwo);
         },
         [](const QString &name) { return isolateLine(name, QStringLiteral("8.2")); }},
        {"unisolate",
         [named](auto &i, const QString &name) {
             auto site = named(name);
             i.unIsolate(site);
         },
         unisolateLine},
        {"proxy", [](auto &i, const QString &name) { i.proxy(name, mailpitTarget, false); },
         [](const QString &name) { return proxyLine(name, mailpitTarget, false); }},
        {"unproxy",
         [](auto &i, const QString &name) { i.remove(ValetProxy(name, QStringLiteral("test"), mailpitTarget)); },
         unproxyLine},
    };
}

TEST_F(ValetInteractorTest, ANameWithAnyOtherCharacterReachesValetAsOneUnchangedWord)
{
    const QStringList names{QStringLiteral("my_app"), QStringLiteral("My App"), QStringLiteral("a'b"),
                            QStringLiteral("café"), hostile};
    for (const auto &command : namedCommands()) {
        for (const auto &name : names) {
            SCOPED_TRACE(std::string(command.what) + " " + name.toStdString());
            freshMachine();
            // Whether Valet's change reads back is not this test's matter.
            try {
                // Nothing is scripted and the disk does not change, so a failure after the command
                // was sent is accepted. A non-empty command in the error tells it apart from a
                // refusal, which would mean the name was wrongly turned down.
                command.run(interactor, name);
            } catch (const ValetInteractionError &error) {
                EXPECT_FALSE(error.command.isEmpty()) << error.message().toStdString();
            }
            // Stops here when nothing ran, because first() must not be called on an empty list.
            ASSERT_FALSE(shell->lines().isEmpty());
            // Only the first line is compared, since some commands, such as proxy, send a second
            // one to restart nginx.
            EXPECT_EQ(shell->lines().first(), command.line(name));
        }
    }
}

TEST_F(ValetInteractorTest, ANameThatWouldChangeTheCommandIsRefusedWithItsReasonAndNothingRuns)
{
    // Quoting does not help against these. A leading dash is still read as an option after the
    // shell removes the quotes, a slash or two dots can point to another folder, and a NUL ends a
    // C string early, so blog, NUL, x would arrive as blog.
    const QList<std::pair<const char *, QString>> names{
        {"option", QStringLiteral("-rf")},
        {"long option", QStringLiteral("--help")},
        {"line break", QStringLiteral("blog\nrm -rf ~")},
        {"carriage return", QStringLiteral("blog\r")},
        {"NUL", QStringLiteral("blog") + QChar(0) + QStringLiteral("x")},
        {"slash", QStringLiteral("client/shop")},
        {"parent folder", QStringLiteral("..")},
        {"empty", QString()}};
    for (const auto &command : namedCommands()) {
        for (const auto &[kind, name] : names) {
            SCOPED_TRACE(std::string(command.what) + ", " + kind);
            freshMachine();
            // Opened for each pair, so the warning looked for below must come from this very call.
            LogCapture log(Log::Verbosity::warning);
            try {
                command.run(interactor, name);
                ADD_FAILURE() << "not refused";
            } catch (const ValetInteractionError &error) {
                // An empty command is the sign that nothing was sent; the recorded lines are
                // checked as well, so the error and the shell must agree.
                EXPECT_TRUE(error.command.isEmpty());
                EXPECT_TRUE(error.message().startsWith(QStringLiteral("Refused "))) << error.message().toStdString();
                EXPECT_TRUE(log.lines().join('\n').contains(QStringLiteral("[W] ") + error.message()));
            }
            EXPECT_TRUE(shell->lines().isEmpty()) << shell->lines().join(QStringLiteral(" | ")).toStdString();
        }
    }
}

TEST_F(ValetInteractorTest, HostileTargetsAndVersionsAreRefusedBeforeAnyCommandRuns)
{
    // Returns a function that is run later inside the loop's try block. The value is captured by
    // copy because the argument's temporary is gone by then.
    const auto target = [this](const QString &value) {
        return [this, value]() { interactor.proxy(QStringLiteral("mailer"), value, false); };
    };
    // An accepted target is an http or https address with a host and at most a port. User, path
    // and other schemes are turned down, and so is 99999, since ports end at 65535.
    const QList<std::pair<const char *, std::function<void()>>> cases{
        {"proxy, command in the target", target(mailpitTarget + QStringLiteral("; touch /tmp/owned"))},
        {"proxy, option as the target", target(QStringLiteral("--help"))},
        {"proxy, file address", target(QStringLiteral("file:///etc/passwd"))},
        {"proxy, no host", target(QStringLiteral("http://"))},
        {"proxy, user in the address", target(QStringLiteral("http://user@127.0.0.1:8025"))},
        {"proxy, path in the address", target(QStringLiteral("http://127.0.0.1:8025/admin"))},
        {"proxy, host that is an option", target(QStringLiteral("http://-x:80"))},
        {"proxy, port out of range", target(QStringLiteral("http://127.0.0.1:99999"))},
        {"re-secure a proxy, hostile target",
         [&] {
             // Toggling removes the proxy before creating it again. The target must therefore be
             // checked before the removal, or a refusal halfway would leave the user without the
             // proxy.
             auto p =
                 proxy(QStringLiteral("mailpit"), QStringLiteral("http://127.0.0.1:8025 --secure; touch /tmp/owned"));
             interactor.toggleSecure(p);
         }},
        {"re-secure a proxy, option as the domain",
         [&] {
             auto p = proxy(QStringLiteral("--help"), mailpitTarget);
             interactor.toggleSecure(p);
         }},
        {"isolate, command in the version",
         [&] {
             auto s = site(QStringLiteral("blog"));
             // The text is checked while the argument is being prepared, so the refusal comes
             // before isolate starts. The next case fails because 8 has no minor version.
             interactor.isolate(s, ValetInteractor::checkedPhpVersion(QStringLiteral("8.2; touch /tmp/owned")));
         }},
        {"isolate, major only",
         [&] {
             auto s = site(QStringLiteral("blog"));
             interactor.isolate(s, ValetInteractor::checkedPhpVersion(QStringLiteral("8")));
         }},
    };
    // The cases share one machine and shell. That works because none of them may run a line; if
    // one did, the later cases would report it too.
    for (const auto &[what, run] : cases) {
        SCOPED_TRACE(what);
        LogCapture log(Log::Verbosity::warning);
        try {
            run();
            ADD_FAILURE() << "not refused";
        } catch (const ValetInteractionError &error) {
            EXPECT_TRUE(error.command.isEmpty());
            EXPECT_FALSE(error.message().isEmpty());
            EXPECT_TRUE(log.lines().join('\n').contains(QStringLiteral("[W] ") + error.message()));
        }
        EXPECT_TRUE(shell->lines().isEmpty()) << shell->lines().join(QStringLiteral(" | ")).toStdString();
    }
}

TEST_F(ValetInteractorTest, AFailingLinkUnlinkProxyOrRemovalIsReportedWithItsCommand)
{
    struct Case
    {
        const char *what;
        std::function<void(ValetInteractor &)> run;
        QString line;
        QStringList lines;
    };
    // Written out by hand without quotes, which also pins that an ordinary folder path is passed
    // on unquoted.
    const QString linkLine = QStringLiteral("cd -- ") + home + QStringLiteral("/Code/blog && ") + valet
        + QStringLiteral(" link blog && ") + valet + QStringLiteral(" links");
    const QString secureProxy = proxyLine(QStringLiteral("mailer"), mailpitTarget, true);
    const QList<Case> cases{
        {"link",
         [](auto &i) { i.link(home + QStringLiteral("/Code/blog"), QStringLiteral("blog")); },
         linkLine,
         {linkLine}},
        {"unlink",
         [](auto &i) { i.unlink(site(QStringLiteral("blog"))); },
         valet + QStringLiteral(" unlink blog"),
         {valet + QStringLiteral(" unlink blog")}},
        // nginx is restarted all the same.
        {"proxy",
         [](auto &i) { i.proxy(QStringLiteral("mailer"), mailpitTarget, true); },
         secureProxy,
         {secureProxy, restartNginx}},
        {"remove",
         [](auto &i) { i.remove(proxy(QStringLiteral("mailpit"), mailpitTarget)); },
         unproxyLine(QStringLiteral("mailpit")),
         {unproxyLine(QStringLiteral("mailpit"))}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        freshMachine();
        // Scripted for all cases, although just the proxy case uses it, so that the only failing
        // line is the one set to exit with 1 below.
        shell->script(restartNginx);
        shell->script(c.line, 1);
        try {
            c.run(interactor);
            ADD_FAILURE() << "reported as success";
        } catch (const ValetInteractionError &error) {
            // The error names the failed command and not the nginx restart that follows it in the
            // proxy case.
            EXPECT_EQ(error.command, c.line);
        }
        EXPECT_EQ(shell->lines(), c.lines);
    }
}

TEST_F(ValetInteractorTest, SecuringASiteSucceedsOnlyWhenItsCertificateReadsBackChanged)
{
    // Two inputs decide the outcome: the exit code and whether the key on disk changed. Success
    // needs both. In the row where the key appears but the line exits with 1, an error is thrown
    // and the site still ends up secured.
    struct Case
    {
        const char *what;
        QString name;
        QString verb;
        int exitCode;
        bool valetChangesIt;
        bool fails;
    };
    const QList<Case> cases{
        {"secure, key appears", "blog", "secure", 0, true, false},
        {"secure, no key appears", "blog", "secure", 0, false, true},
        {"secure, sudo refused", "blog", "secure", 1, false, true},
        {"secure, key appears but the line failed", "blog", "secure", 1, true, true},
        {"unsecure, key removed", "shop", "unsecure", 0, true, false},
        {"unsecure, key still there", "shop", "unsecure", 0, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        freshMachine();
        auto subject = site(c.name);
        // Read before the toggle, because the callback and the last check both need to know which
        // way the site was meant to change.
        const bool before = subject.secured;
        const auto line = secureLine(c.name, c.verb);
        // The callback stands in for Valet's own work: it runs as part of the scripted line, so
        // the disk has changed by the time the interactor looks again.
        shell->script(line, c.exitCode, [&] {
            if (!c.valetChangesIt)
                return;
            // blog's key is a folder, which is no certificate.
            removeFile(certificates + c.name + QStringLiteral(".test.key"));
            // Removing the key is all that unsecuring needs. Securing also writes a new one, after
            // the folder at blog's key path has been taken away.
            if (!before)
                writeKey(c.name);
        });
        try {
            interactor.toggleSecure(subject);
            EXPECT_FALSE(c.fails) << "reported as success";
        } catch (const ValetInteractionError &error) {
            EXPECT_TRUE(c.fails);
            EXPECT_EQ(error.command, line);
        }
        EXPECT_EQ(shell->lines(), QStringList{line});
        // The flag shows what is on disk, also after a failure.
        EXPECT_EQ(subject.secured, c.valetChangesIt ? !before : before);
    }
}

TEST_F(ValetInteractorTest, IsolationSucceedsOnlyWhenTheNginxFileReadsBackChanged)
{
    // isolatedAfter is the version the site object should show at the end, which can be empty even
    // though the nginx file names one.
    struct Case
    {
        const char *what;
        QString name;
        std::optional<QString> version; // none: unisolate
        bool valetChangesIt;
        bool fails;
        std::optional<QString> isolatedAfter;
    };
    // A version that is not installed cannot be shown by the site. Isolating blog to 7.4 therefore
    // fails although the file was written. For oldphp the shown version is empty before and after,
    // so that alone cannot tell success from failure; the two oldphp rows need the nginx file
    // itself to be consulted.
    const QList<Case> cases{
        {"isolate, nginx file written", "blog", "8.1", true, false, "8.1"},
        {"isolate, nothing written", "blog", "8.1", false, true, std::nullopt},
        {"isolate to a version that is not installed", "blog", "7.4", true, true, std::nullopt},
        {"unisolate, nginx file rewritten", "shop", std::nullopt, true, false, std::nullopt},
        {"unisolate, still isolated", "shop", std::nullopt, false, true, "8.2"},
        {"unisolate a site isolated to a missing version, rewritten", "oldphp", std::nullopt, true, false,
         std::nullopt},
        {"unisolate a site isolated to a missing version, still isolated", "oldphp", std::nullopt, false, true,
         std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        freshMachine();
        auto subject = site(c.name);
        const auto line = c.version ? isolateLine(c.name, *c.version) : unisolateLine(c.name);
        shell->script(line, 0, [&] {
            if (!c.valetChangesIt)
                return;
            if (c.version)
                isolateFile(c.name, *c.version);
            else
                SitesMachine::text(nginx + c.name + QStringLiteral(".test"), QStringLiteral("server {\n}\n"));
        });
        try {
            c.version ? interactor.isolate(subject, PhpVersion::from(*c.version).value())
                      : interactor.unIsolate(subject);
            EXPECT_FALSE(c.fails) << "reported as success";
        } catch (const ValetInteractionError &error) {
            EXPECT_TRUE(c.fails);
            EXPECT_EQ(error.command, line);
        }
        EXPECT_EQ(shell->lines(), QStringList{line});
        // Compared as short text such as 8.2, because an installed PHP carries its full version
        // number.
        EXPECT_EQ(subject.isolatedPhpVersion ? std::optional(subject.isolatedPhpVersion->versionNumber().shortText())
                                             : std::nullopt,
                  c.isolatedAfter);
    }
}

TEST_F(ValetInteractorTest, IsolationRefreshesWhetherTheServingVersionFitsTheProject)
{
    // shop asks for ^8.2; 8.1 does not fit.
    auto shop = site(QStringLiteral("shop"));
    // The starting point has to be compatible, through the installed 8.2, or the check for false
    // at the end would prove nothing.
    ASSERT_TRUE(shop.isCompatibleWithPreferredPhpVersion);
    const auto line = isolateLine(QStringLiteral("shop"), QStringLiteral("8.1"));
    shell->script(line, 0, [] { isolateFile(QStringLiteral("shop"), QStringLiteral("8.1")); });

    interactor.isolate(shop, PhpVersion::from(QStringLiteral("8.1")).value());

    // The project's own requirement must stay as it was; only the verdict on the serving version
    // changes.
    EXPECT_EQ(shop.preferredPhpVersion, QStringLiteral("^8.2"));
    EXPECT_FALSE(shop.isCompatibleWithPreferredPhpVersion);
}

// The expected order is removal, creation, a look at the certificate, then the restart.
TEST_F(ValetInteractorTest, ReSecuringAProxyCreatesItAgainAndRestartsNginxOnlyWhenTheFlagChanged)
{
    struct Case
    {
        const char *what;
        QString domain;
        QString target;
        int removalExit;
        bool valetChangesIt;
        bool fails;
    };
    const QList<Case> cases{
        {"secure", "mailpit", mailpitTarget, 0, true, false},
        {"unsecure", "reverb", "http://127.0.0.1:8080", 0, true, false},
        {"removal failed, creation worked", "mailpit", mailpitTarget, 1, true, false},
        {"flag unchanged", "mailpit", mailpitTarget, 0, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        freshMachine();
        auto subject = proxy(c.domain, c.target);
        const bool before = subject.secured;
        const auto removal = unproxyLine(c.domain);
        // The proxy is created again with the opposite flag: mailpit, which is plain, gets
        // --secure, and reverb, which is secured, is created without it.
        const auto creation = proxyLine(c.domain, c.target, !before);
        // A failed removal does not end the run: the third row exits with 1 here and still
        // succeeds, because creation worked and the certificate changed.
        shell->script(removal, c.removalExit);
        shell->script(creation, 0, [&] {
            if (!c.valetChangesIt)
                return;
            if (before)
                removeFile(certificates + c.domain + QStringLiteral(".test.key"));
            else
                writeKey(c.domain);
        });
        shell->script(restartNginx);
        try {
            interactor.toggleSecure(subject);
            EXPECT_FALSE(c.fails) << "reported as success";
            // The lines are checked inside both branches because they differ: when the flag did
            // not change, nginx must not be restarted.
            EXPECT_EQ(shell->lines(), (QStringList{removal, creation, restartNginx}));
        } catch (const ValetInteractionError &error) {
            EXPECT_TRUE(c.fails);
            // The removal and creation run as two separate lines but are reported as one joined
            // command.
            EXPECT_EQ(error.command, removal + QStringLiteral(" && ") + creation);
            EXPECT_EQ(shell->lines(), (QStringList{removal, creation}));
        }
        EXPECT_EQ(subject.secured, c.valetChangesIt ? !before : before);
    }
}

TEST_F(ValetInteractorTest, AProxyThatCannotBeCreatedAgainIsRestoredOrReportedGone)
{
    // 0 lets the attempt to bring the old proxy back succeed, 1 makes it fail too. Both still end
    // in an error, as the proxy was not secured.
    for (const int restoreExit : {0, 1}) {
        SCOPED_TRACE(restoreExit);
        freshMachine();
        auto mailpit = proxy(QStringLiteral("mailpit"), mailpitTarget);
        const auto removal = unproxyLine(QStringLiteral("mailpit"));
        const auto creation = proxyLine(QStringLiteral("mailpit"), mailpitTarget, true);
        // Restoring uses the former setting, here without --secure, not the one that was asked
        // for.
        const auto restore = proxyLine(QStringLiteral("mailpit"), mailpitTarget, false);
        shell->script(removal);
        shell->script(creation, 1);
        shell->script(restore, restoreExit);
        try {
            interactor.toggleSecure(mailpit);
            ADD_FAILURE() << "reported as success";
        } catch (const ValetInteractionError &error) {
            EXPECT_EQ(error.command, removal + QStringLiteral(" && ") + creation);
            // The message has to tell the user which of the two states the proxy is left in, since
            // the reported command is the same for both.
            EXPECT_TRUE(
                error.message().contains(restoreExit == 0 ? QStringLiteral("restored") : QStringLiteral("gone")))
                << error.what();
        }
        // No nginx restart follows here, not even when the restore worked.
        EXPECT_EQ(shell->lines(), (QStringList{removal, creation, restore}));
        EXPECT_FALSE(mailpit.secured);
    }
}

} // namespace
