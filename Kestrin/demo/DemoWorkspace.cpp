/*
 * Wraps the system's Workspace and puts a check of the real disk in front of each call that opens
 * a path. onDisk decides: the call reaches m_system when the path exists, and otherwise ends in a
 * log line and a notice. The questions about applications go straight to m_system, while launch is
 * refused without asking it.
 */
#include "demo/DemoWorkspace.h"

#include "QZAlert/QZAlert.h"
#include "foundation/Async.h"
#include "foundation/Log.h"
#include "foundation/StringExtension.h"

#include <QFileInfo>

DemoWorkspace::DemoWorkspace(std::shared_ptr<Workspace> system) : m_system(std::move(system)) {}

bool DemoWorkspace::onDisk(const QString &path)
{
    if (QFileInfo::exists(path))
        return true;
    Log::info(QStringLiteral("Only the made-up machine has ") + path + QLatin1Char('.'));
    // The menu opens folders on the GUI thread, the domain list's terminal from a worker.
    Async::post([path] {
        // The path is captured by value because this block can run after onDisk has returned.
        QZAlert()
            .withInformation(localized(QStringLiteral("demo.made_up_only.title")),
                             localized(QStringLiteral("demo.made_up_only.subtitle")).arg(path),
                             localized(QStringLiteral("demo.made_up_only.description")))
            .withPrimary(localized(QStringLiteral("generic.ok")),
                         [](QZAlertVC &alert) { alert.close(QZAlertVC::FirstButton); })
            .show();
    });
    return false;
}

QStringList DemoWorkspace::runningApplicationIdentifiers()
{
    return m_system->runningApplicationIdentifiers();
}

void DemoWorkspace::open(const QUrl &url)
{
    // A web URL has no file to look for, so the left test alone lets it through and no notice can
    // appear.
    if (!url.isLocalFile() || onDisk(url.toLocalFile()))
        m_system->open(url);
}

void DemoWorkspace::reveal(const QString &path)
{
    if (onDisk(path))
        m_system->reveal(path);
}

void DemoWorkspace::openTerminal(const QString &path)
{
    if (onDisk(path))
        m_system->openTerminal(path);
}

void DemoWorkspace::openWithApplication(const QString &name, const QStringList &candidates, const QString &path)
{
    if (onDisk(path))
        m_system->openWithApplication(name, candidates, path);
}

bool DemoWorkspace::hasApplication(const QString &name, const QStringList &candidates)
{
    return m_system->hasApplication(name, candidates);
}

// False reports that nothing was started; the arguments stay unnamed because they are not used.
bool DemoWorkspace::launch(const QString &program, const QStringList &)
{
    Log::warning(QStringLiteral("The demo does not start ") + program + QLatin1Char('.'));
    return false;
}
