/*
 * Measures how long a shown extension manager takes to refill its list, with everything running on
 * the demo machine. The entry point sets up the shared PHP environment, opens one view with one
 * widget, and reuses both for every size. For each size a generated tap is handed to the view's
 * manager three times, and the fastest refill becomes the printed row. The shared state is reset
 * only after the window is gone.
 */
#include "ExtensionManagerBench.h"

#include "demo/DemoMachine.h"
#include "foundation/TestableConfiguration.h"
#include "managers/PhpExtensionManagerView.h"
#include "managers/PhpExtensionManagerWidget.h"
#include "php/PhpEnvironments.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>

namespace {

// A tap of `count` extensions for PHP 8.3: every third installed, every fifth depending on the
// one before it.
QList<BrewPhpExtension> tap(int count)
{
    const auto version = *PhpVersion::from(QStringLiteral("8.3"));
    QList<BrewPhpExtension> extensions;
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("extension%1").arg(i, 3, 10, QLatin1Char('0'));
        BrewPhpExtension extension{name,
                                   version,
                                   i % 3 == 0,
                                   QStringLiteral("/opt/homebrew/Library/Taps/orvandel/homebrew-extensions/Formula/")
                                       + name + QStringLiteral("@8.3.rb"),
                                   {}};
        // The first dependency falls on i = 4, so the list is never empty when its last element is
        // read: extension004 depends on extension003, extension009 on extension008.
        if (i % 5 == 4)
            extension.dependencies = {QStringLiteral("orvandel/extensions/") + extensions.last().formulaName().text()};
        extensions.append(extension);
    }
    return extensions;
}

// The best of three rebuilds of a shown window, each until its new rows are laid out.
double rebuildSeconds(PhpExtensionManagerView &view, const QList<BrewPhpExtension> &extensions)
{
    double best = 1e9;
    for (int round = 0; round < 3; ++round) {
        // Emptying the list and handling the events first makes each round start from no rows;
        // otherwise the later rounds would replace a list with an equal one.
        view.manager().setExtensions({});
        QApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        view.manager().setExtensions(extensions);
        // Delivers the events the refill posted, so that work put off to them falls within the
        // measured time.
        QApplication::sendPostedEvents();
        best = std::min(best, double(timer.nsecsElapsed()) / 1e9);
    }
    return best;
}

} // namespace

void printExtensionManagerRows(std::FILE *table)
{
    DemoMachine machine;
    auto &environments = PhpEnvironments::shared();
    environments.determinePhpAlias();
    environments.reloadPhpVersions();
    environments.setCurrentInstall(PhpEnvironments::linkedInstallation());
    {
        // The inner scope destroys the widget first, then the view it refers to, and both before
        // the shared environment is reset below.
        PhpExtensionManagerView view;
        PhpExtensionManagerWidget widget(view);
        widget.resize(600, 800);
        widget.show();
        QApplication::processEvents();

        std::fprintf(table, "\n%-34s %9s %12s\n", "extension manager rebuild", "wall", "per row");
        for (const int count : {100, 200, 400}) {
            const double seconds = rebuildSeconds(view, tap(count));
            std::fprintf(table, "%-34s %6.1f ms %9.1f µs\n", qPrintable(QStringLiteral("%1 extensions").arg(count)),
                         seconds * 1e3, seconds / count * 1e6);
            std::fflush(table);
        }
    }
    PhpEnvironments::resetShared();
    TestableConfiguration::uninstall();
}
