/*
 * Runs one "update all" from the version manager window down to the brew command lines, with the
 * shell's answers scripted. The answers are registered first, then the view is built on a fresh
 * shared Brew and given two upgradable formulae. The test waits for operationFinished before it
 * reads the recorded changes, the busy flags and the single alert.
 */
#include "ManagerFixture.h"

#include "homebrew/VersionCommandFixture.h"

#include "foundation/StringExtension.h"
#include "homebrew/Brew.h"
#include "managers/PhpVersionManagerView.h"
#include "support/KnownFormula.h"

namespace {

using namespace CommandLines;

const QString repairLine =
    QStringLiteral("    export HOMEBREW_NO_INSTALL_UPGRADE=true;     export HOMEBREW_NO_INSTALL_CLEANUP=true;     "
                   "export HOMEBREW_NO_INSTALLED_DEPENDENTS_CHECK=true;     ")
    + brewPath + QStringLiteral(" reinstall ") + quoted({"php@8.1"}) + QStringLiteral(" --force");

using PhpVersionManagerFlowTest = VersionCommandFixture;

// The real command on a made-up machine: the plain formula moves to 8.4, so only its upgrade
// runs, and the window says which version it left.
TEST_F(PhpVersionManagerFlowTest, UpdateAllTellsWhichVersionsItDidNotActOn)
{
    onMachine();
    // One text serves twice: as the scripted command and as the entry looked for among the
    // changes.
    const QString mainLine = QStringLiteral("export HOMEBREW_NO_INSTALL_CLEANUP=true; ") + brewPath
        + QStringLiteral(" upgrade php;\n") + brewPath + QStringLiteral(" install ") + quoted({"php@8.3"})
        + QStringLiteral(";");
    streaming->stream(tapExtensions, {});
    streaming->stream(mainLine, {QStringLiteral("==> Pouring php--8.4.1.bottle.tar.gz\n")});
    streaming->stream(repairLine, {});

    // Comes before the view, which is given the formulae of the shared Brew existing at that
    // moment.
    Brew::resetShared();
    auto handler = std::make_shared<ScriptedFormulaeHandler>();
    PhpVersionManagerView view(Brew::shared().formulae(), handler);
    RecordedAlerts alerts;
    view.presentAlert = alerts.presenter();
    view.status().setBusy(false);
    bool ended = false;
    QObject::connect(&view, &PhpVersionManagerView::operationFinished, [&] { ended = true; });

    const BrewPhpFormula plain{knownFormula("php"), QStringLiteral("PHP 8.3"), QStringLiteral("8.3.14"),
                               QStringLiteral("8.4.1")};
    const BrewPhpFormula versioned{knownFormula("php@8.2"), QStringLiteral("PHP 8.2"), QStringLiteral("8.2.26"),
                                   QStringLiteral("8.2.27")};
    // The versioned formula goes first, yet it is the one reported as not acted on.
    view.updateAll({versioned, plain});
    ASSERT_TRUE(serveUntil([&] { return ended; }, 10000));
    settle();

    EXPECT_TRUE(changes().contains(mainLine));
    EXPECT_FALSE(PhpEnvironments::shared().isBusy());
    EXPECT_FALSE(view.status().busy());
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(alerts.shown[0].message, localized(QStringLiteral("phpman.warnings.not_acted_on.title")));
    EXPECT_EQ(alerts.shown[0].information,
              localized(QStringLiteral("phpman.warnings.not_acted_on.desc")).arg("PHP 8.2"));
    Brew::resetShared();
}

} // namespace
