#include "foundation/Async.h"
#include "php/PhpMachine.h"
#include "support/Gate.h"
#include "support/RecordingShell.h"
#include "support/RecordingWorkspace.h"

#include "QZAlert/FakeAlertPresenter.h"
#include "foundation/LogCapture.h"
#include "foundation/Preferences.h"
#include "foundation/StringExtension.h"
#include "homebrew/BrewDiagnostics.h"
#include "valet/ValetServicesManager.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using Status = Service::Status;

void PrintTo(Status status, std::ostream *out)
{
    *out << Service::rawValue(status).toStdString();
}

namespace {

const QString sudoListing = QStringLiteral("sudo /opt/homebrew/bin/brew services info --all --json");
const QString plainListing = QStringLiteral("/opt/homebrew/bin/brew services info --all --json");

QString recordedListing()
{
    QFile file(QStringLiteral(KESTRIN_FIXTURES "/homebrew/services-info-all.json"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QString::fromUtf8(file.readAll());
}

// One entry of Homebrew's listing, with the members the manager reads.
QJsonObject entry(const char *name, bool running, const char *status = nullptr, const char *errorLog = nullptr)
{
    QJsonObject object{{QStringLiteral("name"), QString::fromLatin1(name)},
                       {QStringLiteral("service_name"), QStringLiteral("homebrew.mxcl.") + QString::fromLatin1(name)},
                       {QStringLiteral("running"), running},
                       {QStringLiteral("loaded"), running}};
    object.insert(QStringLiteral("status"), status ? QJsonValue(QString::fromLatin1(status)) : QJsonValue());
    object.insert(QStringLiteral("error_log_path"),
                  errorLog ? QJsonValue(QString::fromLatin1(errorLog)) : QJsonValue());
    return object;
}

QString listing(const QList<QJsonObject> &entries)
{
    QJsonArray array;
    for (const auto &object : entries)
        array.append(object);
    return QString::fromUtf8(QJsonDocument(array).toJson());
}

QStringList names(const QList<Service> &services)
{
    QStringList texts;
    for (const auto &service : services)
        texts.append(service.formula.name());
    return texts;
}

QList<Status> statuses(const ServicesManager &manager)
{
    QList<Status> list;
    for (const auto &service : manager.services())
        list.append(service.status);
    return list;
}

// Valet 4 with PHP 8.3 linked through the plain `php` formula, the recording shell, workspace and
// alert presenter in place, and the given extra services in the custom configuration.
class ServicesMachine
{
public:
    explicit ServicesMachine(const QString &name = QStringLiteral("valet4-php-81-82-83"),
                             QStringList extraServices = {})
        : ServicesMachine(MadeUpMachine::document(name), extraServices)
    {}

    ServicesMachine(const TestableConfiguration &document, const QStringList &extraServices) : m_machine(document)
    {
        BrewDiagnostics::reset();
        PhpMachine::loadVersions();
        if (!extraServices.isEmpty()) {
            const QString path = QStringLiteral("~/.config/kestrin/config.json");
            const QJsonObject config{{QStringLiteral("services"), QJsonArray::fromStringList(extraServices)}};
            ActiveFileSystem::shared().writeAtomicallyToFile(path, QString::fromUtf8(QJsonDocument(config).toJson()));
            Preferences::shared().parseCustomPreferences(path);
        }
        shell = RecordingShell::install();
        QZAlertPresenter::set(alerts);
    }

    ~ServicesMachine()
    {
        MadeUpMachine::finishBackgroundWork();
        QZAlertPresenter::reset();
        Workspace::reset();
        BrewDiagnostics::reset();
    }

    void answer(const QString &line, const QString &output)
    {
        shell->expectations.insert(line, BatchFakeShellOutput{{FakeShellOutput{0, output, ShellStream::stdOut}}});
    }

    // A reload, with its publication on the GUI thread done, as after the first run.
    void reload(ServicesManager &manager)
    {
        manager.reloadServicesStatus();
        MadeUpMachine::finishBackgroundWork();
        manager.setFirstRunComplete(true);
    }

    std::shared_ptr<RecordingShell> shell;
    std::shared_ptr<FakeAlertPresenter> alerts = std::make_shared<FakeAlertPresenter>();
    std::shared_ptr<RecordingWorkspace> workspace = RecordingWorkspace::install();

private:
    PhpMachine m_machine;
};

TEST(ValetServicesManagerTest, BeforeTheFirstReloadEveryServiceIsMissingAndTheSummaryIsLoading)
{
    ServicesMachine machine;
    ValetServicesManager manager;

    EXPECT_EQ(names(manager.services()), (QStringList{"php", "nginx", "dnsmasq"}));
    EXPECT_EQ(statuses(manager), QList<Status>(3, Status::missing));
    EXPECT_FALSE(manager.firstRunComplete());
    EXPECT_EQ(manager.statusMessage(), localized(QStringLiteral("phpman.services.loading")));
    EXPECT_EQ(manager.statusColor(), QStringLiteral("StatusColorYellow"));
    EXPECT_FALSE(manager.hasError());
    EXPECT_TRUE(machine.shell->lines().isEmpty()) << "making the manager runs nothing";
}

TEST(ValetServicesManagerTest, TheSharedManagerIsLoadedOnceItsFirstReloadHasReturned)
{
    for (const char *name : {"valet4-php-81-82-83", "brew-php-81-82-83"}) {
        ServicesMachine machine(QString::fromLatin1(name));
        machine.answer(sudoListing, recordedListing());
        machine.answer(plainListing, QStringLiteral("[]"));
        ServicesManager::resetShared();

        auto &manager = ServicesManager::shared();
        EXPECT_FALSE(manager.firstRunComplete()) << name;
        MadeUpMachine::finishBackgroundWork();

        EXPECT_TRUE(manager.firstRunComplete()) << name;
        const bool valet = QLatin1String(name).startsWith(QLatin1String("valet"));
        EXPECT_EQ(statuses(manager), QList<Status>(3, valet ? Status::active : Status::missing)) << name;
        ServicesManager::resetShared();
    }
}

TEST(ValetServicesManagerTest, WhoeverHearsOfTheFirstStatusesNeverReadsTheSummaryAsLoading)
{
    ServicesMachine machine;
    machine.answer(sudoListing, recordedListing());
    machine.answer(plainListing, QStringLiteral("[]"));
    ServicesManager::resetShared();

    // The menu rebuilds on every change and reads the summary beside the statuses; reloads
    // asked for while the first one runs (opening the menu) come in any order.
    auto &manager = ServicesManager::shared();
    ServicesManager::reloadSharedInBackground();
    QStringList summaries;
    int completions = 0;
    QObject::connect(&manager, &ServicesManager::servicesChanged, [&] { summaries.append(manager.statusMessage()); });
    QObject::connect(&manager, &ServicesManager::firstRunCompleteChanged, [&] { ++completions; });
    MadeUpMachine::finishBackgroundWork();

    EXPECT_EQ(summaries, QStringList(2, localized(QStringLiteral("phpman.services.all_ok"))));
    EXPECT_EQ(completions, 1);
    ServicesManager::resetShared();
}

TEST(ValetServicesManagerTest, ExtraServicesFollowDnsmasqUnelevatedAndNginxFullIsNamedAsSuch)
{
    auto document = MadeUpMachine::document(QStringLiteral("valet4-php-81-82-83"));
    const QString target = QStringLiteral("/opt/homebrew/Cellar/nginx-full/1.27.3/bin/nginx");
    document.filesystem.insert(target, std::make_shared<FakeFile>(FakeFileType::binary));
    document.filesystem.insert(QStringLiteral("/opt/homebrew/bin/nginx"),
                               std::make_shared<FakeFile>(FakeFileType::symlink, target));
    ServicesMachine machine(document, {QStringLiteral("mailpit"), QStringLiteral("redis")});
    ValetServicesManager manager;

    const auto services = manager.services();
    EXPECT_EQ(names(services), (QStringList{"php", "nginx-full", "dnsmasq", "mailpit", "redis"}));
    QList<bool> elevated;
    for (const auto &service : services)
        elevated.append(service.formula.elevated());
    EXPECT_EQ(elevated, (QList<bool>{true, true, true, false, false}));
}

TEST(ValetServicesManagerTest, TheRecordedListingAnswersForTheElevatedServicesOnly)
{
    ServicesMachine machine(QStringLiteral("valet4-php-81-82-83"), {QStringLiteral("mailpit")});
    machine.answer(sudoListing, recordedListing());
    machine.answer(plainListing, QStringLiteral("[]"));
    ValetServicesManager manager;

    machine.reload(manager);

    QStringList lines = machine.shell->lines();
    lines.sort();
    EXPECT_EQ(lines, (QStringList{plainListing, sudoListing}));
    // mailpit reports an error in the run under sudo, which answers only for the elevated three.
    EXPECT_EQ(statuses(manager), (QList<Status>{Status::active, Status::active, Status::active, Status::missing}));
    QStringList kept;
    for (const auto &service : manager.homebrewServices())
        kept.append(service->name);
    EXPECT_EQ(kept, (QStringList{"dnsmasq", "nginx", "php"}));
    EXPECT_EQ(manager.statusMessage(), localized(QStringLiteral("phpman.services.all_ok")));
    EXPECT_EQ(manager.statusColor(), QStringLiteral("StatusColorGreen"));
    EXPECT_FALSE(manager.hasError());
}

TEST(ValetServicesManagerTest, TheListingWithAndWithoutSudoRunAtOnce)
{
    ServicesMachine machine(QStringLiteral("valet4-php-81-82-83"), {QStringLiteral("mailpit")});
    machine.answer(sudoListing, recordedListing());
    machine.answer(plainListing, QStringLiteral("[]"));
    Gate gate({sudoListing, plainListing});
    machine.shell->onRun = [&gate](const QString &line) { gate.arrive(line); };
    const int threads = Async::workers().maxThreadCount();
    Async::workers().setMaxThreadCount(std::max(threads, 4));
    ValetServicesManager manager;

    machine.reload(manager);
    Async::workers().setMaxThreadCount(threads);

    EXPECT_TRUE(gate.ranTogether());
    // The elevated entries first, whichever listing ended first.
    QStringList kept;
    for (const auto &service : manager.homebrewServices())
        kept.append(service->name);
    EXPECT_EQ(kept, (QStringList{"dnsmasq", "nginx", "php"}));
}

struct ListingCase
{
    const char *name;
    QList<QJsonObject> elevated;
    QList<QJsonObject> plain;
    QList<Status> statuses; // php, nginx, dnsmasq, mailpit
    const char *message;
    const char *color;
    bool hasError;
};

void PrintTo(const ListingCase &c, std::ostream *out)
{
    *out << c.name;
}

class ListingTest : public testing::TestWithParam<ListingCase>
{};

TEST_P(ListingTest, IsReadIntoStatusesAndASummaryOfTheFirstThree)
{
    const auto &c = GetParam();
    ServicesMachine machine(QStringLiteral("valet4-php-81-82-83"), {QStringLiteral("mailpit")});
    machine.answer(sudoListing, listing(c.elevated));
    machine.answer(plainListing, listing(c.plain));
    ValetServicesManager manager;

    machine.reload(manager);

    EXPECT_EQ(statuses(manager), c.statuses);
    EXPECT_EQ(manager.statusMessage(), localized(QString::fromLatin1(c.message)));
    EXPECT_EQ(manager.statusColor(), QString::fromLatin1(c.color));
    EXPECT_EQ(manager.hasError(), c.hasError);
}

INSTANTIATE_TEST_SUITE_P(
    Listings, ListingTest,
    testing::Values(
        ListingCase{"nginx running, dnsmasq in error, no PHP",
                    {entry("nginx", true), entry("dnsmasq", false, "error")},
                    {},
                    {Status::missing, Status::active, Status::error, Status::missing},
                    "phpman.services.not_installed",
                    "StatusColorRed",
                    true},
        ListingCase{"dnsmasq stopped without a status",
                    {entry("php", true, "started"), entry("nginx", true, "started"), entry("dnsmasq", false)},
                    {entry("mailpit", true, "started")},
                    {Status::active, Status::active, Status::inactive, Status::active},
                    "phpman.services.inactive",
                    "StatusColorRed",
                    false},
        ListingCase{"running but reporting an error",
                    {entry("php", true, "error"), entry("nginx", true), entry("dnsmasq", true)},
                    {},
                    {Status::error, Status::active, Status::active, Status::missing},
                    "phpman.services.error",
                    "StatusColorRed",
                    true},
        ListingCase{"an extra service in error or missing changes no summary",
                    {entry("php", true), entry("nginx", true), entry("dnsmasq", true), entry("mailpit", true)},
                    {entry("mailpit", false, "error")},
                    {Status::active, Status::active, Status::active, Status::error},
                    "phpman.services.all_ok",
                    "StatusColorGreen",
                    false},
        ListingCase{"the plain run does not answer for the elevated services",
                    {},
                    {entry("php", true), entry("nginx", true), entry("dnsmasq", true)},
                    {Status::missing, Status::missing, Status::missing, Status::missing},
                    "phpman.services.not_installed",
                    "StatusColorRed",
                    false}));

TEST(ValetServicesManagerTest, AnAnswerThatIsNoListLeavesItsGroupMissing)
{
    ServicesMachine machine(QStringLiteral("valet4-php-81-82-83"), {QStringLiteral("mailpit")});
    // sudo asking for a password prints nothing on standard output.
    machine.answer(sudoListing, QString());
    machine.answer(plainListing, listing({entry("mailpit", true)}));
    ValetServicesManager manager;
    LogCapture log;

    machine.reload(manager);

    EXPECT_EQ(statuses(manager), (QList<Status>{Status::missing, Status::missing, Status::missing, Status::active}));
    const auto lines = log.lines();
    EXPECT_TRUE(std::any_of(lines.cbegin(), lines.cend(), [](const QString &line) {
        return line.startsWith(QStringLiteral("[W] The services listing of `") + sudoListing);
    })) << lines.join(QLatin1Char('\n')).toStdString();
}

TEST(ValetServicesManagerTest, WithoutValetAReloadOnlySaysSo)
{
    ServicesMachine machine(QStringLiteral("brew-php-81-82-83"));
    ValetServicesManager manager;
    LogCapture log;

    machine.reload(manager);

    EXPECT_TRUE(machine.shell->lines().isEmpty());
    EXPECT_EQ(statuses(manager), QList<Status>(3, Status::missing));
    EXPECT_TRUE(log.lines().contains(QStringLiteral("Not reloading services because running in Standalone Mode.")));
}

TEST(ValetServicesManagerTest, OverlappingReloadsNeitherDuplicateNorLoseEntries)
{
    ServicesMachine machine;
    machine.answer(sudoListing, recordedListing());
    machine.answer(plainListing, QStringLiteral("[]"));
    ValetServicesManager manager;

    const int reloads = 6;
    const int threads = Async::workers().maxThreadCount();
    Async::workers().setMaxThreadCount(std::max(threads, reloads));
    for (int run = 0; run < reloads; ++run)
        Async::workers().start([&manager] { manager.reloadServicesStatus(); });
    MadeUpMachine::finishBackgroundWork();
    Async::workers().setMaxThreadCount(threads);

    EXPECT_EQ(machine.shell->lines().size(), 2 * reloads);
    EXPECT_EQ(manager.homebrewServices().size(), 3);
    EXPECT_EQ(statuses(manager), QList<Status>(3, Status::active));
}

struct ToggleCase
{
    const char *service;
    QList<QJsonObject> elevated;
    QList<QJsonObject> plain;
    const char *command;
};

void PrintTo(const ToggleCase &c, std::ostream *out)
{
    *out << c.command;
}

class ToggleTest : public testing::TestWithParam<ToggleCase>
{};

TEST_P(ToggleTest, RunsTheActionForTheStatusThenReloads)
{
    const auto &c = GetParam();
    ServicesMachine machine(QStringLiteral("valet4-php-81-82-83"), {QStringLiteral("mailpit")});
    machine.answer(sudoListing, listing(c.elevated));
    machine.answer(plainListing, listing(c.plain));
    ValetServicesManager manager;
    machine.reload(manager);
    const auto before = machine.shell->lines().size();

    manager.toggleService(QString::fromLatin1(c.service));
    MadeUpMachine::finishBackgroundWork();

    EXPECT_EQ(machine.shell->lines().mid(before),
              (QStringList{QString::fromLatin1(c.command), sudoListing, plainListing}));
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, ToggleTest,
    testing::Values(
        ToggleCase{"nginx", {entry("nginx", true)}, {}, "sudo /opt/homebrew/bin/brew services stop nginx"},
        ToggleCase{"dnsmasq", {entry("dnsmasq", false)}, {}, "sudo /opt/homebrew/bin/brew services start dnsmasq"},
        ToggleCase{"php", {}, {}, "sudo /opt/homebrew/bin/brew services start php"},
        ToggleCase{"php", {entry("php", false, "error")}, {}, "sudo /opt/homebrew/bin/brew services restart php"},
        ToggleCase{"mailpit", {}, {entry("mailpit", true)}, "/opt/homebrew/bin/brew services stop mailpit"}));

TEST(ValetServicesManagerTest, TogglingAnUnknownServiceRunsNothing)
{
    ServicesMachine machine;
    ValetServicesManager manager;
    LogCapture log;

    manager.toggleService(QStringLiteral("redis"));

    EXPECT_TRUE(machine.shell->lines().isEmpty());
    EXPECT_TRUE(log.lines().contains(QStringLiteral("[E] The wrapper for 'redis' is missing.")));
}

// The custom services come from a hand-edited file: a name Homebrew would not take is left out
// where the file's list is read, with a warning naming it, and never reaches a command line.
TEST(ValetServicesManagerTest, AHostileCustomServiceNameIsLeftOutAndTheOtherServicesStillWork)
{
    for (const char *name : {"-v", "x; touch ~/owned", "a'b", "$(id)"}) {
        const QString hostile = QString::fromLatin1(name);
        ServicesMachine machine(QStringLiteral("valet4-php-81-82-83"), {hostile, QStringLiteral("mailpit")});
        LogCapture log;
        ValetServicesManager manager;
        EXPECT_EQ(names(manager.services()), (QStringList{"php", "nginx", "dnsmasq", "mailpit"})) << name;
        EXPECT_TRUE(
            log.lines().contains(QStringLiteral("[W] The custom service \"%1\" is left out: a Homebrew name holds only "
                                                "letters, digits and \"@\", \".\", \"+\", \"-\", \"_\", \"/\", "
                                                "and does not start with \"-\".")
                                     .arg(hostile)))
            << name;

        manager.toggleService(hostile);
        EXPECT_TRUE(machine.shell->lines().isEmpty()) << name;

        machine.answer(plainListing, listing({entry("mailpit", false)}));
        manager.toggleService(QStringLiteral("mailpit"));
        MadeUpMachine::finishBackgroundWork();
        EXPECT_EQ(
            machine.shell->lines(),
            (QStringList{QStringLiteral("/opt/homebrew/bin/brew services start mailpit"), sudoListing, plainListing}))
            << name;
    }
}

struct ErrorAlertCase
{
    const char *errorLog;
    bool offersTheLog;
    const char *opened;
    const char *revealed;
};

void PrintTo(const ErrorAlertCase &c, std::ostream *out)
{
    *out << (c.errorLog ? c.errorLog : "no error log");
}

class ServiceErrorAlertTest : public testing::TestWithParam<ErrorAlertCase>
{};

TEST_P(ServiceErrorAlertTest, AToggledServiceThatReportsAnErrorIsShown)
{
    const auto &c = GetParam();
    ServicesMachine machine;
    machine.alerts->answers = {FakeAlertPresenter::Button::Tertiary};
    machine.answer(sudoListing,
                   listing({entry("php", true), entry("nginx", false, "error", c.errorLog), entry("dnsmasq", true)}));
    machine.answer(plainListing, QStringLiteral("[]"));
    ValetServicesManager manager;
    machine.reload(manager);
    ASSERT_TRUE(machine.alerts->alerts.isEmpty()) << "a reload alone shows nothing";

    manager.toggleService(QStringLiteral("nginx"));
    MadeUpMachine::finishBackgroundWork();

    ASSERT_EQ(machine.alerts->alerts.size(), 1);
    const auto &alert = machine.alerts->alerts.first();
    EXPECT_EQ(alert.title, localized(QStringLiteral("alert.service_error.title")).arg(QStringLiteral("nginx")));
    EXPECT_EQ(alert.subtitle,
              localized(c.errorLog ? QStringLiteral("alert.service_error.subtitle.error_log")
                                   : QStringLiteral("alert.service_error.subtitle.no_error_log"))
                  .arg(QStringLiteral("nginx")));
    EXPECT_EQ(alert.description, localized(QStringLiteral("alert.service_error.extra")));
    EXPECT_EQ(alert.primaryTitle, localized(QStringLiteral("alert.service_error.button.close")));
    EXPECT_FALSE(alert.secondaryShown);
    EXPECT_EQ(alert.tertiaryShown, c.offersTheLog);
    if (c.offersTheLog) {
        EXPECT_EQ(alert.tertiaryTitle, localized(QStringLiteral("alert.service_error.button.show_log")));
        EXPECT_EQ(alert.response, 1002);
    }
    EXPECT_EQ(machine.workspace->opened,
              c.opened ? QList<QUrl>{QUrl::fromLocalFile(QString::fromLatin1(c.opened))} : QList<QUrl>{});
    EXPECT_EQ(machine.workspace->revealed, c.revealed ? QStringList{QString::fromLatin1(c.revealed)} : QStringList{});
}

INSTANTIATE_TEST_SUITE_P(ErrorLogs, ServiceErrorAlertTest,
                         testing::Values(ErrorAlertCase{"/opt/homebrew/var/log/nginx/error.log", true,
                                                        "/opt/homebrew/var/log/nginx/error.log", nullptr},
                                         ErrorAlertCase{"/opt/homebrew/var/log/nginx/error.txt", true, nullptr,
                                                        "/opt/homebrew/var/log/nginx/error.txt"},
                                         ErrorAlertCase{nullptr, false, nullptr, nullptr}));

TEST(ValetServicesManagerTest, EveryTextHasAnEnglishEntry)
{
    for (const char *key :
         {"phpman.services.loading", "phpman.services.not_installed", "phpman.services.error",
          "phpman.services.inactive", "phpman.services.all_ok", "alert.service_error.title",
          "alert.service_error.subtitle.error_log", "alert.service_error.subtitle.no_error_log",
          "alert.service_error.extra", "alert.service_error.button.close", "alert.service_error.button.show_log"})
        EXPECT_NE(localized(QString::fromLatin1(key)), QString::fromLatin1(key)) << key;
}

} // namespace
