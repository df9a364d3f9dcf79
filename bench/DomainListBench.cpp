#include "DomainListBench.h"

#include "app/App.h"
#include "demo/DemoMachine.h"
#include "domain-list/DomainListModel.h"
#include "domain-list/DomainListVC.h"
#include "domain-list/DomainListWindowController.h"
#include "foundation/TestableConfiguration.h"
#include "php/PhpEnvironments.h"
#include "valet/DomainScanner.h"
#include "valet/FakeValetProxy.h"
#include "valet/FakeValetSite.h"
#include "valet/Valet.h"
#include "valet/ValetScanner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QWidget>

#include <unistd.h>

#include <algorithm>
#include <memory>

namespace {

// A developer's many projects: every third secured, every fourth linked, every tenth isolated,
// a few favourites and one proxy per hundred sites.
class ManySitesScanner : public DomainScanner
{
public:
    explicit ManySitesScanner(int count)
    {
        static const QStringList drivers{QStringLiteral("Laravel"), QStringLiteral("Symfony"),
                                         QStringLiteral("WordPress"), QStringLiteral("Statamic")};
        static const QStringList constraints{QStringLiteral("^8.1"), QStringLiteral("^8.0|^8.1"),
                                             QStringLiteral(">=8.2"), QStringLiteral("???")};
        for (int i = 0; i < count; ++i) {
            const auto name = QStringLiteral("project-%1").arg(i, 5, 10, QLatin1Char('0'));
            auto site = std::make_shared<FakeValetSite>(
                name, QStringLiteral("test"), i % 3 == 0, QStringLiteral("~/Code/") + name, i % 4 == 0,
                drivers.at(i % drivers.size()), constraints.at(i % constraints.size()),
                i % 10 == 0 ? std::optional(QStringLiteral("8.1")) : std::nullopt);
            site->favorited = i % 97 == 0;
            m_sites << site;
        }
        for (int i = 0; i < count / 100; ++i)
            m_proxies << std::make_shared<FakeValetProxy>(QStringLiteral("proxy-%1").arg(i), QStringLiteral("test"),
                                                          QStringLiteral("http://127.0.0.1:%1").arg(3000 + i));
    }

    QList<std::shared_ptr<ValetSite>> resolveSitesFrom(const QStringList &) override { return m_sites; }
    std::shared_ptr<ValetSite> resolveSite(const QString &) override { return nullptr; }
    QList<std::shared_ptr<ValetProxy>> resolveProxies(const QString &) override { return m_proxies; }

private:
    QList<std::shared_ptr<ValetSite>> m_sites;
    QList<std::shared_ptr<ValetProxy>> m_proxies;
};

// Notes when the table's rows are painted: the first paint after `arm()` while it shows rows.
class PaintWatcher : public QObject
{
public:
    PaintWatcher(QWidget *viewport, const DomainListModel &model) : m_model(model)
    {
        viewport->installEventFilter(this);
    }

    void arm() { m_painted = false; }
    bool painted() const { return m_painted; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && m_model.rowCount() > 0)
            m_painted = true;
        return QObject::eventFilter(watched, event);
    }

private:
    const DomainListModel &m_model;
    bool m_painted = false;
};

// Runs the GUI thread's events until `done` holds; the events that made it hold have been
// handled when it returns. Answers the milliseconds since `clock` started.
double untilDone(const QElapsedTimer &clock, const std::function<bool()> &done)
{
    while (!done() && clock.elapsed() < 600000)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    return double(clock.nsecsElapsed()) / 1e6;
}

// The median of `times`, which it sorts; 0 for none.
double median(QList<double> &times)
{
    if (times.isEmpty())
        return 0;
    std::sort(times.begin(), times.end());
    const auto middle = times.size() / 2;
    return times.size() % 2 ? times.at(middle) : (times.at(middle - 1) + times.at(middle)) / 2;
}

double residentMegabytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const auto fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

struct Measured
{
    qsizetype rows = 0;
    double open = 0;
    double memory = 0;
    double keyMedian = 0;
    double keyFastest = 0;
    double keySlowest = 0;
    // The keystrokes that changed the table's rows, with their paint: the others left them as they were.
    qsizetype changed = 0;
    qsizetype keystrokes = 0;
    double changedMedian = 0;
};

Measured measure(int count)
{
    Measured result;
    DemoMachine machine;
    PhpEnvironments::shared().setCurrentInstall(PhpEnvironments::linkedInstallation());
    PhpEnvironments::shared().reloadPhpVersions();
    ValetScanner::setActive(std::make_shared<ManySitesScanner>(count));
    auto &valet = Valet::shared();
    valet.loadConfiguration();
    // The list's memory counts from before the scan's sites reach Valet, so that whatever the
    // scan or the list keeps per row is in it.
    const double before = residentMegabytes();
    valet.reloadSites();
    QCoreApplication::processEvents();

    QElapsedTimer clock;
    clock.start();
    DomainListWindowController::show();
    auto &list = *App::shared().domainListWindowController->contentViewController();
    PaintWatcher watcher(list.tableView->viewport(), *list.tableModel);
    result.open = untilDone(clock, [&] { return watcher.painted(); });
    result.memory = residentMegabytes() - before;
    result.rows = list.tableModel->rowCount();

    // Typing a query and taking it back, one key at a time, each to the paint of its rows, or to
    // the reload where the model kept its rows and nothing is painted again.
    const QString query = QStringLiteral("project 12");
    QStringList typed;
    for (qsizetype length = 1; length <= query.size(); ++length)
        typed << query.left(length);
    for (qsizetype length = query.size() - 1; length >= 0; --length)
        typed << query.left(length);
    bool reloaded = false, changed = false;
    QObject::connect(&list, &DomainListVC::tableReloaded, [&] { reloaded = true; });
    const auto *model = list.tableModel;
    const auto change = [&] { changed = true; };
    QObject::connect(model, &DomainListModel::modelReset, change);
    QObject::connect(model, &DomainListModel::rowsRemoved, change);
    QObject::connect(model, &DomainListModel::rowsInserted, change);
    QObject::connect(model, &DomainListModel::layoutChanged, change);
    QList<double> keys, changes;
    for (const auto &text : typed) {
        reloaded = changed = false;
        clock.restart();
        watcher.arm();
        list.searchedFor(text);
        keys << untilDone(clock, [&] { return reloaded && (!changed || watcher.painted()); });
        if (changed)
            changes << keys.last();
    }
    result.keystrokes = keys.size();
    result.changed = changes.size();
    result.keyMedian = median(keys);
    result.keyFastest = keys.first();
    result.keySlowest = keys.last();
    result.changedMedian = median(changes);

    App::resetShared();
    ValetScanner::reset();
    Valet::resetShared();
    PhpEnvironments::resetShared();
    TestableConfiguration::uninstall();
    return result;
}

} // namespace

void printDomainListRows(std::FILE *table)
{
    std::fprintf(table, "\n%-34s %12s %12s %12s %18s %20s\n", "domain list (off-screen)", "open", "memory",
                 "key median", "key range", "changed: median");
    for (const int count : {1000, 10000}) {
        const auto measured = measure(count);
        std::fprintf(table, "%-34s %9.1f ms %9.1f MB %9.2f ms %7.2f–%6.2f ms %5lld of %-3lld %6.2f ms\n",
                     qPrintable(QStringLiteral("%1 sites and proxies").arg(measured.rows)), measured.open,
                     measured.memory, measured.keyMedian, measured.keyFastest, measured.keySlowest,
                     static_cast<long long>(measured.changed), static_cast<long long>(measured.keystrokes),
                     measured.changedMedian);
        std::fflush(table);
    }
}
