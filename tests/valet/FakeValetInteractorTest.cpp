/*
 * Exercises FakeValetInteractor, which stands in for Valet's commands by changing objects in
 * memory. Linking and proxying edit the lists of the active FakeDomainScanner, while securing and
 * isolating change the site or proxy passed in. The fixture supplies a made-up machine, a
 * recording shell and an interactor without delay, and after each test it checks that no command
 * was recorded.
 */
#include "QtPrinters.h"
#include "SitesMachine.h"
#include "support/RecordingShell.h"

#include "php/PhpInstallation.h"
#include "valet/FakeDomainScanner.h"
#include "valet/FakeValetInteractor.h"
#include "valet/FakeValetSite.h"
#include "valet/ValetProxy.h"
#include "valet/ValetScanner.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

const QString mailTarget = QStringLiteral("http://127.0.0.1:8025");

// Keeps order and duplicates, which the proxy checks below rely on.
QStringList domains(const QList<std::shared_ptr<ValetProxy>> &proxies)
{
    QStringList domains;
    for (const auto &proxy : proxies)
        domains.append(proxy->domain);
    return domains;
}

// The made-up machine with PHP 8.1, 8.2 and 8.3 installed (8.3 linked) and Valet's top-level
// domain "test"; no command may run.
class FakeValetInteractorTest : public testing::Test
{
protected:
    void SetUp() override
    {
        shell = std::make_shared<RecordingShell>();
        ActiveShell::set(shell);
        // Spares the tests the waiting; the test of the delay sets its own value.
        interactor.delayTime = 0;
    }
    // The active scanner outlives a test, so it is reset here. The check reads whatever shell the
    // member holds by then, so a test that installs another one must assign it to the member, or
    // its commands go unnoticed.
    void TearDown() override
    {
        ValetScanner::reset();
        EXPECT_EQ(shell->lines(), QStringList());
    }

    SitesMachine machine;
    std::shared_ptr<RecordingShell> shell;
    FakeValetInteractor interactor;
};

TEST_F(FakeValetInteractorTest, LinkingAndProxyingEditTheDemonstrationLists)
{
    const auto scanner = std::make_shared<FakeDomainScanner>();
    ValetScanner::setActive(scanner);
    // The demonstration data reads its PHP versions; from here on nothing may run.
    shell = RecordingShell::install();
    // The baseline for the later comparisons, taken before the first edit.
    const auto demoSites = names(scanner->sites);

    // The blank and the apostrophe must arrive in the site's path unchanged, without any shell
    // quoting.
    interactor.link(QStringLiteral("/Users/user/My Code/it's here"), QStringLiteral("its-here"));
    ASSERT_EQ(names(scanner->resolveSitesFrom({})), demoSites + QStringList{"its-here"});
    // Refers to the site object itself, which the list keeps, as this entry is not removed later
    // in the test.
    const auto &linked = *scanner->sites.last();
    EXPECT_EQ(linked.tld, "test");
    EXPECT_EQ(linked.absolutePath, "/Users/user/My Code/it's here");
    EXPECT_FALSE(linked.secured);
    EXPECT_EQ(linked.getListableKind(), "linked");
    EXPECT_EQ(linked.getListableType(), "Laravel (^9.0)");
    EXPECT_EQ(linked.preferredPhpVersion, "^8.1");
    // Linking alone sets no isolation.
    EXPECT_FALSE(linked.isolatedPhpVersion);

    // Only that very object goes: a site of the same name elsewhere is no demonstration site.
    const FakeValetSite namesake(QStringLiteral("laravel"), QStringLiteral("test"), true,
                                 QStringLiteral("~/Code/laravel/framework"), true, QStringLiteral("Laravel (^9.0)"),
                                 QStringLiteral("^8.1"));
    interactor.unlink(namesake);
    EXPECT_EQ(names(scanner->sites), demoSites + QStringList{"its-here"});
    // This time the listed object itself is passed, so the first site disappears and the others
    // keep their order.
    interactor.unlink(*scanner->sites.first());
    EXPECT_EQ(names(scanner->sites), demoSites.mid(1) + QStringList{"its-here"});

    // A secure request still makes an unsecured proxy.
    interactor.proxy(QStringLiteral("mail"), mailTarget, true);
    // A second proxy for the same domain is added beside the first and does not replace it.
    interactor.proxy(QStringLiteral("mail"), QStringLiteral("http://127.0.0.1:9000"), false);
    ASSERT_EQ(domains(scanner->resolveProxies({})), QStringList({"mailgun", "mail", "mail"}));
    // Skips the demonstration proxy "mailgun", leaving the two made here.
    for (const auto &proxy : scanner->proxies.mid(1)) {
        EXPECT_EQ(proxy->tld, "test");
        EXPECT_FALSE(proxy->secured);
    }
    EXPECT_EQ(scanner->proxies.at(1)->target, mailTarget);

    // Every proxy of the domain goes, also when the one given is listed itself.
    interactor.remove(*scanner->proxies.at(1));
    // Both "mail" proxies are gone, while "mailgun" stays because the whole domain has to match.
    EXPECT_EQ(domains(scanner->proxies), QStringList({"mailgun"}));
}

TEST_F(FakeValetInteractorTest, EveryOperationWaitsItsDelayAndRunsNoCommand)
{
    ValetScanner::reset();
    // The delay is in seconds, so 0.02 is the 20 milliseconds that each operation must at least
    // take.
    interactor.delayTime = 0.02;
    // Starts unsecured, which the toggles below build on.
    ValetSite site(QStringLiteral("blog"), QStringLiteral("test"), QStringLiteral("/Users/user/Code/blog"),
                   std::nullopt, false);
    ValetProxy proxy(QStringLiteral("mail"), QStringLiteral("test"), mailTarget);
    const auto version = PhpVersion::from(QStringLiteral("8.2")).value();
    // The lambdas hold references to the local objects, so the changes made in the loop are still
    // there for the checks after it.
    const QList<std::pair<const char *, std::function<void()>>> operations{
        {"link", [&] { interactor.link(QStringLiteral("/Users/user/Code/blog"), QStringLiteral("blog")); }},
        {"unlink", [&] { interactor.unlink(site); }},
        {"proxy", [&] { interactor.proxy(QStringLiteral("mail"), mailTarget, false); }},
        {"remove", [&] { interactor.remove(proxy); }},
        {"secure site", [&] { interactor.toggleSecure(site); }},
        {"secure proxy", [&] { interactor.toggleSecure(proxy); }},
        {"isolate", [&] { interactor.isolate(site, version); }},
        {"unisolate", [&] { interactor.unIsolate(site); }},
    };
    for (const auto &[what, operation] : operations) {
        QElapsedTimer timer;
        timer.start();
        operation();
        EXPECT_GE(timer.elapsed(), 20) << what;
    }
    // The loop toggled each of them once; the second toggle below must bring them back.
    EXPECT_TRUE(site.secured);
    EXPECT_TRUE(proxy.secured);
    interactor.delayTime = 0;
    interactor.toggleSecure(site);
    interactor.toggleSecure(proxy);
    EXPECT_FALSE(site.secured);
    EXPECT_FALSE(proxy.secured);
}

TEST_F(FakeValetInteractorTest, IsolationTakesTheInstalledVersionAndTheSiteJudgesItsRequirementAgain)
{
    // Asks for 8.2; the linked 8.3 does not fit it.
    FakeValetSite site(QStringLiteral("demo"), QStringLiteral("test"), false, QStringLiteral("~/Code/demo"), true,
                       QStringLiteral("Laravel (^9.0)"), QStringLiteral("8.2"));
    // Makes sure the site starts out incompatible, as otherwise the first step would prove
    // nothing.
    ASSERT_FALSE(site.isCompatibleWithPreferredPhpVersion);
    // One step: an empty isolateTo asks for the isolation to be lifted, and the other two fields
    // are the state expected afterwards.
    struct Step
    {
        std::optional<QString> isolateTo;
        std::optional<QString> isolated;
        bool compatible;
    };
    // The same site goes through all steps. Isolating to 8.2 fits its requirement; asking for 7.4
    // then drops that isolation instead of keeping it, and 8.3 does not fit. The third step
    // restores 8.2 so that lifting it in the fourth has something to undo.
    const QList<Step> steps{
        {"8.2", "8.2", true},
        // Not installed: no isolation at all, so the linked version serves it.
        {"7.4", std::nullopt, false},
        {"8.2", "8.2", true},
        {std::nullopt, std::nullopt, false},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.isolateTo.value_or(QStringLiteral("unisolate")).toStdString());
        if (step.isolateTo)
            interactor.isolate(site, PhpVersion::from(*step.isolateTo).value());
        else
            interactor.unIsolate(site);
        // Turns an absent isolation into nullopt, so that "none" and a version such as "8.2" can
        // be compared in one check.
        EXPECT_EQ(site.isolatedPhpVersion ? std::optional(site.isolatedPhpVersion->versionNumber().shortText())
                                          : std::nullopt,
                  step.isolated);
        EXPECT_EQ(site.isCompatibleWithPreferredPhpVersion, step.compatible);
    }
}

} // namespace
