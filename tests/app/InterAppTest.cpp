#include "SwitchFixture.h"

#include "app/App.h"
#include "app/AppDelegate.h"
#include "foundation/LogCapture.h"
#include "foundation/StringExtension.h"
#include "homebrew/Brew.h"

namespace {

using namespace SwitchLines;

const QString valetMachine = QStringLiteral("valet4-php-81-82-83");
const QString brewMachine = QStringLiteral("brew-php-81-82-83");
const QString disabledLine = QStringLiteral("Acting on commands via kestrin:// has been disabled.");

// Builds the command line expected in the shell's record: service("stop", "php") is the sudoBrew
// prefix followed by "services stop php".
QString service(const char *action, const char *formula)
{
    return sudoBrew + QStringLiteral("services ") + QLatin1String(action) + QLatin1Char(' ') + QLatin1String(formula);
}

QString revealed(const char *path)
{
    return QStringLiteral("reveal ") + QLatin1String(path);
}
// The title is looked up by its key, so the expectation follows the translated text instead of
// repeating it.
QString alerted(const char *titleKey)
{
    return QStringLiteral("alert ") + localized(QString::fromLatin1(titleKey));
}

// Must match the form in which act() reports a changed link.
const QString switched = QStringLiteral("linked 8.2");

class InterAppTest : public SwitchFixture
{
protected:
    // The base fixture is taken down first; the shared Brew and App are then dropped, so what they
    // learned about this machine does not reach the next test.
    void TearDown() override
    {
        SwitchFixture::TearDown();
        Brew::resetShared();
        App::resetShared();
    }

    // Setting up the machine may itself leave entries, so the lists are cleared after it and show
    // only what the URLs cause.
    void prepare(const QString &machineName, bool integrations = true)
    {
        on(machineName);
        workspace->revealed.clear();
        workspace->opened.clear();
        alerts->alerts.clear();
        Preferences::update(PreferenceName::allowProtocolForIntegrations, integrations);
    }

    // What opening the URLs did on the prepared machine: the PHP version it linked, else the
    // commands it ran; then the places shown, the pages opened and the alerts' titles.
    QStringList act(const QStringList &urls)
    {
        // Read before anything is opened: only a difference from this value tells a switch from
        // other commands. A switch to the version already linked would be reported by its
        // commands.
        const QString linkedBefore = linkedVersion();
        AppDelegate delegate({QStringLiteral("Kestrin")});
        delegate.openUrls(urls);
        // The results must be read after the queued work has ended, or the list would miss part of
        // it.
        settle();

        QStringList seen;
        if (linkedVersion() != linkedBefore) {
            // The switch's own commands are the switcher's business.
            seen.append(QStringLiteral("linked ") + linkedVersion());
        } else {
            for (const auto &line : shell->lines()) {
                // The services' status is read again whenever the menu is rebuilt.
                if (line.contains(QStringLiteral("services info")))
                    continue;
                // The phpinfo page is rendered in a file whose name changes with every run.
                seen.append(line.contains(QStringLiteral("/php-cgi ")) ? QStringLiteral("php-cgi") : line);
            }
        }
        // The groups come in a fixed order, whatever the order in time: phpinfo gives "php-cgi"
        // and then its alert. Expected lists have to be written the same way.
        for (const auto &path : workspace->revealed)
            seen.append(QStringLiteral("reveal ") + path);
        for (const auto &url : workspace->opened)
            seen.append(QStringLiteral("open ") + url.scheme());
        for (const auto &alert : alerts->alerts)
            seen.append(QStringLiteral("alert ") + alert.title);
        return seen;
    }

    // Tests that capture the log call prepare() and act() themselves, with the capture made in
    // between, so that lines from the setup stay out of it.
    QStringList open(const QString &machineName, const QStringList &urls, bool integrations = true)
    {
        prepare(machineName, integrations);
        return act(urls);
    }
};

// One URL with the full list that act() must return on each of the two machines. An empty list
// means that nothing at all may happen.
struct CommandCase
{
    const char *url;
    QStringList withValet;
    // Nothing for the commands that need Valet.
    QStringList withoutValet;
};

void PrintTo(const CommandCase &c, std::ostream *out)
{
    *out << c.url;
}

class InterAppCommandTest : public InterAppTest, public testing::WithParamInterface<CommandCase>
{};

TEST_P(InterAppCommandTest, RunsLikeItsMenuItemAndNeedsValetWhereTheMenuDoes)
{
    const auto &c = GetParam();
    const QString url = QString::fromLatin1(c.url);
    // Each round prepares its machine anew, so a version linked in the Valet round does not count
    // as the starting point of the second.
    for (const auto &[machineName, expected] :
         {std::pair{valetMachine, c.withValet}, std::pair{brewMachine, c.withoutValet}}) {
        EXPECT_EQ(open(machineName, {url}), expected) << machineName.toStdString();
    }
}

// The Valet machine is used because each listed command has an effect there. An empty result
// therefore comes from the preference and not from a missing Valet.
TEST_P(InterAppCommandTest, DoesNothingWhileIntegrationsAreOff)
{
    prepare(valetMachine, false);
    LogCapture log;
    EXPECT_TRUE(act({QString::fromLatin1(GetParam().url)}).isEmpty());
    EXPECT_TRUE(log.lines().contains(disabledLine));
}

// The order inside a list matters: stopping goes php, nginx, dnsmasq, while restarting all goes
// dnsmasq, php, nginx. Stopping, restarting all and locating Valet need Valet; restarting a single
// service does not.
INSTANTIATE_TEST_SUITE_P(
    Commands, InterAppCommandTest,
    testing::Values(
        CommandCase{"kestrin://services/stop",
                    {service("stop", "php"), service("stop", "nginx"), service("stop", "dnsmasq")},
                    {}},
        CommandCase{"kestrin://services/restart/all",
                    {service("restart", "dnsmasq"), service("restart", "php"), service("restart", "nginx")},
                    {}},
        CommandCase{"kestrin://services/restart/nginx", {service("restart", "nginx")}, {service("restart", "nginx")}},
        CommandCase{"kestrin://services/restart/php", {service("restart", "php")}, {service("restart", "php")}},
        // Further pieces after a command still run it.
        CommandCase{"kestrin://services/restart/php/extra", {service("restart", "php")}, {service("restart", "php")}},
        CommandCase{
            "kestrin://services/restart/dnsmasq", {service("restart", "dnsmasq")}, {service("restart", "dnsmasq")}},
        CommandCase{"kestrin://locate/config",
                    {revealed("/opt/homebrew/etc/php/8.3/php.ini")},
                    {revealed("/opt/homebrew/etc/php/8.3/php.ini")}},
        CommandCase{"kestrin://locate/composer",
                    {revealed("/Users/user/.composer/composer.json")},
                    {revealed("/Users/user/.composer/composer.json")}},
        CommandCase{"kestrin://locate/valet", {revealed("/Users/user/.config/valet")}, {}},
        CommandCase{"kestrin://phpinfo",
                    {QStringLiteral("php-cgi"), alerted("alert.phpinfo_failed.title")},
                    {QStringLiteral("php-cgi"), alerted("alert.phpinfo_failed.title")}},
        CommandCase{"kestrin://switch/php/8.2", {switched}, {switched}},
        // A trailing "/" is an empty piece, which is dropped.
        CommandCase{"kestrin://switch/php/8.2/", {switched}, {switched}},
        CommandCase{"kestrin://switch/php/7.4",
                    {alerted("alert.php_switch_unavailable.title")},
                    {alerted("alert.php_switch_unavailable.title")}}),
    [](const testing::TestParamInfo<CommandCase> &info) {
        QString name = QString::fromLatin1(info.param.url).mid(10);
        // GoogleTest accepts only letters, digits and underscores in the name of a case.
        for (auto &c : name)
            if (!c.isLetterOrNumber())
                c = QLatin1Char('_');
        // The index keeps names apart even where two URLs become the same text.
        return name.toStdString() + "_" + std::to_string(info.index);
    });

// Nothing runs for any of them and each leaves one log line; a switch to what is no version
// also shows the unavailable-version alert, as one to a version that is not installed does.
TEST_F(InterAppTest, HostileUnknownAndMalformedCommandsRunNothingAndLeaveALogLine)
{
    const QStringList unavailable{alerted("alert.php_switch_unavailable.title")};
    // The cases with an empty list match no action: the wrong letter case, a restart without a
    // service, no command or an unknown one. Those under switch/php do reach the switch, which
    // refuses the last piece as a version.
    const struct
    {
        const char *url;
        QStringList acts;
    } cases[] = {
        {"kestrin://switch/php/8.3;id", unavailable},
        {"kestrin://switch/php/<b>x</b>", unavailable},
        {"kestrin://switch/php/8.3 && id", unavailable},
        {"kestrin://switch/php/../../8.3x", unavailable},
        {"kestrin://switch/php/latest", unavailable},
        // Without a version the last piece is "php", which is no version either.
        {"kestrin://switch/php/", unavailable},
        {"kestrin://switch/php/8.3\n[E] forged", unavailable},
        {"kestrin://LIST", {}},
        {"kestrin://services/restart", {}},
        {"kestrin://", {}},
        {"kestrin://reboot", {}},
        // Only the leading scheme goes: the rest names no command.
        {"kestrin://kestrin://switch/php/8.2", {}},
        {"kestrin://kestrin://services/restart/nginx", {}},
    };
    for (const auto &c : cases) {
        const QString url = QString::fromUtf8(c.url);
        // Comes before the capture, so the count below holds only what this URL logged.
        prepare(valetMachine);
        LogCapture log(Log::Verbosity::warning);
        EXPECT_EQ(act({url}), c.acts) << c.url;
        const auto lines = log.lines();
        // One entry is required even for the URL with a line break in it, whose second half looks
        // like a log line of its own.
        ASSERT_EQ(lines.size(), 1) << c.url << ": " << lines.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(lines.first().startsWith(QStringLiteral("[W] Ignored kestrin://"))) << lines.first().toStdString();
    }
}

TEST_F(InterAppTest, OnlyTheFirstOfSeveralUrlsIsActedOn)
{
    // Both commands would work alone on this machine, so the missing dnsmasq restart shows that
    // the second URL was left out. An empty list of URLs must pass without effect too.
    EXPECT_EQ(open(brewMachine,
                   {QStringLiteral("kestrin://services/restart/nginx"),
                    QStringLiteral("kestrin://services/restart/dnsmasq")}),
              QStringList{service("restart", "nginx")});
    EXPECT_TRUE(open(brewMachine, {}).isEmpty());
}

TEST_F(InterAppTest, TheDomainListNeedsValet)
{
    for (const auto &machineName : {valetMachine, brewMachine}) {
        prepare(machineName);
        // Opening a window leaves nothing in the list from act(), so App's open windows are asked
        // instead.
        EXPECT_TRUE(act({QStringLiteral("kestrin://list")}).isEmpty());
        // With Valet the domain list opens; without it nothing does.
        const bool opened = App::shared().openWindows().contains(QStringLiteral("DomainList"));
        EXPECT_EQ(opened, machineName == valetMachine) << machineName.toStdString();
        // The Valet machine comes first and leaves its window open in App; without this reset the
        // second round would find it there.
        App::resetShared();
    }
}

TEST(InterAppMatchingTest, EveryActionThatTheCommandStartsWithRunsWithTheLastPiece)
{
    // "switch/php/8.3" starts with both "switch" and "switch/php", so both actions run, in the
    // order they are listed, with "8.3". A lone "switch" is its own last piece. In "switch//php//"
    // the empty pieces are dropped for the argument, giving "php", but the text as written does
    // not start with "switch/php", so only the first action runs.
    const struct
    {
        const char *command;
        QStringList calls;
    } cases[] = {
        {"switch/php/8.3", {"a:8.3", "a/b:8.3"}},
        {"switch/8.3", {"a:8.3"}},
        {"switch", {"a:switch"}},
        {"switch//php//", {"a:php"}},
        {"Switch/php", {}},
        {"", {}},
    };
    for (const auto &c : cases) {
        QStringList calls;
        // Makes an action that notes its name and argument. The name is captured by value because
        // the action is called after this lambda has returned; the list is shared by reference.
        const auto recording = [&calls](const char *name) {
            return [&calls, name](const QString &argument) {
                calls.append(QLatin1String(name) + QLatin1Char(':') + argument);
            };
        };
        AppDelegate::handleInterAppCommand(QString::fromLatin1(c.command),
                                           {{QStringLiteral("switch"), recording("a")},
                                            {QStringLiteral("other"), recording("x")},
                                            {QStringLiteral("switch/php"), recording("a/b")}});
        EXPECT_EQ(calls, c.calls) << c.command;
    }
}

TEST_F(InterAppTest, TheUnavailableVersionAlertShowsTheVersionAsText)
{
    auto &menu = on(brewMachine);
    // Calls the menu directly, with notifications on, so that the alert is shown and its subtitle
    // can be examined.
    menu.switchToAnyPhpVersion(QStringLiteral("<b>x</b>"), SwitchQueue::Silence::notifies);
    settle();
    ASSERT_EQ(alerts->alerts.size(), 1);
    EXPECT_TRUE(alerts->alerts.first().subtitle.contains(QStringLiteral("<b>x</b>")));
    // The tags must stay in the text and be shown as typed; as rich text, Qt would display a bold
    // x.
    EXPECT_EQ(alerts->alerts.first().subtitleFormat, Qt::PlainText);
}

} // namespace
