/*
 * Turns the manager's extensions into filtered, sorted display rows and runs the commands that
 * install or remove one. Both operations end up in runCommand(), which refuses while
 * PhpEnvironments is busy and otherwise marks the status busy, executes on a worker and deals with
 * the outcome in its result callback. Progress reports reach the same status object through
 * applyProgress(). Callers learn of the end through operationFinished and then their completion,
 * which usually comes from highlightCompletion() and marks the row for a moment.
 */
#include "managers/PhpExtensionManagerView.h"

#include "foundation/Async.h"
#include "foundation/StringExtension.h"
#include "homebrew/InstallPhpExtensionCommand.h"
#include "homebrew/RemovePhpExtensionCommand.h"
#include "php/PhpEnvironments.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace {

QString text(const char *key)
{
    return localized(QString::fromLatin1(key));
}

QString tapPrefix()
{
    return QStringLiteral("orvandel/extensions/");
}

// Falls back to the first available version when nothing is linked or the linked install has no
// version. The result is empty when there is no available version either.
QString startVersion()
{
    auto &environments = PhpEnvironments::shared();
    if (const auto install = environments.currentInstall(); install && install->version())
        return install->version()->shortText();
    const auto available = environments.availablePhpVersions();
    return available.isEmpty() ? QString() : available.first().text();
}

} // namespace

PhpExtensionManagerView::PhpExtensionManagerView(QObject *parent)
    : QObject(parent),
      m_manager(std::make_unique<BrewExtensionsObservable>(startVersion())),
      m_status(false, QString(), QString())
{
    m_manager->followLinkedPhp();
    // The commands come from replaceable members, so install() and uninstall() need not know the
    // concrete classes. The install command takes a list, here with a single extension.
    makeInstallCommand = [](const BrewPhpExtension &extension) {
        return std::make_shared<InstallPhpExtensionCommand>(QList<BrewPhpExtension>{extension});
    };
    makeRemoveCommand = [](const BrewPhpExtension &extension) {
        return std::make_shared<RemovePhpExtensionCommand>(extension);
    };
}

void PhpExtensionManagerView::setSearchText(const QString &text)
{
    // Stored before the signal, because listeners call filteredExtensions() straight away and that
    // reads the new text.
    m_searchText = text;
    emit searchTextChanged();
}

QList<BrewPhpExtension> PhpExtensionManagerView::filteredExtensions() const
{
    QList<BrewPhpExtension> shown;
    for (const auto &extension : m_manager->extensions()) {
        if (m_searchText.isEmpty() || extension.name.contains(m_searchText, Qt::CaseSensitive))
            shown.append(extension);
    }
    // The sort must be stable to keep the tap's order inside each group: a, b (installed), c, d
    // (installed) becomes b, d, a, c.
    std::stable_sort(shown.begin(), shown.end(), [](const BrewPhpExtension &a, const BrewPhpExtension &b) {
        return a.isInstalled && !b.isInstalled;
    });
    return shown;
}

QList<PhpExtensionManagerView::Row> PhpExtensionManagerView::rows(const QList<BrewPhpExtension> &extensions) const
{
    // Dependents are looked up in the manager's full list, not in `extensions`: one that the
    // search hides can still be the one that needs a shown extension.
    const auto dependents = BrewPhpExtension::firstDependents(m_manager->extensions());
    QList<Row> rows;
    rows.reserve(extensions.size());
    for (const auto &extension : extensions)
        rows.append(rowFor(extension, dependents));
    return rows;
}

QStringList PhpExtensionManagerView::shownDependencies(const BrewPhpExtension &extension)
{
    const QString ownVersion = QLatin1Char('@') + extension.phpVersion.text();
    QStringList shown;
    for (const auto &dependency : extension.dependencies) {
        if (dependency.contains(tapPrefix()) && dependency.contains(ownVersion))
            shown.append(QString(dependency).remove(tapPrefix()).remove(ownVersion));
    }
    return shown;
}

PhpExtensionManagerView::Row PhpExtensionManagerView::rowFor(const BrewPhpExtension &extension,
                                                             const BrewPhpExtension::Dependents &dependents) const
{
    Row row;
    row.name = extension.name;
    row.dependencies = shownDependencies(extension);
    row.highlighted = m_highlightedExtension == extension.name;
    // Being installed takes precedence: an alternative install only counts for an extension that
    // is not installed. It then gives the filled icon in gray, the orange status and a disabled
    // button.
    const bool alternative = !extension.isInstalled && extension.hasAlternativeInstall();
    const auto dependant = extension.firstDependent(dependents);

    row.icon = extension.isInstalled || alternative ? QStringLiteral("puzzlepiece.extension.fill")
                                                    : QStringLiteral("puzzlepiece.extension");
    row.tint = alternative ? QStringLiteral("gray") : QStringLiteral("blue");

    row.statusColor = QStringLiteral("secondary");
    // The dependent case is tested before the plain installed one, since both are installed and
    // only the first names what stands in the way of a removal.
    if (extension.isInstalled && dependant) {
        row.statusLine = text("phpextman.list.status.dependent").arg(dependant->name);
    } else if (extension.isInstalled) {
        row.statusLine = text("phpextman.list.status.can_manage");
    } else if (alternative) {
        row.statusLine = text("phpextman.list.status.external");
        row.statusColor = QStringLiteral("orange");
    } else {
        row.statusLine = text("phpextman.list.status.installable");
    }

    row.showsUninstall = extension.isInstalled;
    // An installed extension can be removed only while nothing depends on it; one that is not
    // installed can be installed only without an alternative install.
    row.buttonEnabled = extension.isInstalled ? !dependant.has_value() : !alternative;
    return row;
}

void PhpExtensionManagerView::checkExtensionsAvailable()
{
    QPointer<PhpExtensionManagerView> self(this);
    // The list is examined when the timer fires, not now, which leaves it time to fill. The delay
    // is in seconds, so 1.0 becomes 1000 ms.
    QTimer::singleShot(qRound(availabilityDelay * 1000), this, [self] {
        if (self && self->m_manager->extensions().isEmpty())
            self->presentAlert(ManagerAlert::notice(QStringLiteral("phpextman.errors.not_found.title"),
                                                    text("phpextman.errors.not_found.desc")));
    });
}

std::function<void()> PhpExtensionManagerView::highlightCompletion(const QString &name)
{
    // The returned function can outlive the view, as it travels with a command, so it holds a
    // guarded pointer and does nothing once the view is gone.
    QPointer<PhpExtensionManagerView> self(this);
    return [self, name] {
        if (!self)
            return;
        self->m_highlightedExtension = name;
        emit self->highlightChanged();
        // A later operation's highlight is cleared by this earlier timer too, as it is written.
        QTimer::singleShot(self->highlightMilliseconds, self, [self] {
            if (!self)
                return;
            self->m_highlightedExtension.reset();
            emit self->highlightChanged();
        });
    };
}

void PhpExtensionManagerView::install(const BrewPhpExtension &extension, const std::function<void()> &completion)
{
    runCommand(makeInstallCommand(extension), completion);
}

void PhpExtensionManagerView::confirmUninstall(const BrewPhpExtension &extension, std::function<void()> completion)
{
    // Nothing is removed here. The extension and the completion are copied into the alert's
    // action, so they stay valid however long the question is open.
    presentAlert(ManagerAlert::removal(
        text("phpextman.warnings.removal.title").arg(extension.name),
        text("phpextman.warnings.removal.desc").arg(extension.name), text("phpextman.warnings.removal.button"),
        [context = QPointer<QObject>(this), this, extension, completion = std::move(completion)] {
            Async::post(context, [this, extension, completion] { uninstall(extension, completion); });
        }));
}

void PhpExtensionManagerView::uninstall(const BrewPhpExtension &extension, const std::function<void()> &completion)
{
    runCommand(makeRemoveCommand(extension), completion);
}

BrewCommandProgressHandler PhpExtensionManagerView::applyProgress()
{
    // Reports come from the command's reading thread: the view is only reached on the GUI thread.
    return [context = QPointer<QObject>(this), this](const BrewCommandProgress &progress) {
        // The report is captured by value, because the reference is only good during the command's
        // call while the posted work may run later.
        Async::post(context, [this, progress] {
            m_status.setTitle(progress.title);
            m_status.setDescription(progress.description);
            // A value of exactly 1.0 ends the busy state; 0.5, for example, keeps it on.
            m_status.setBusy(progress.value != 1.0);
        });
    };
}

void PhpExtensionManagerView::runCommand(const std::shared_ptr<BrewCommand> &command,
                                         const std::function<void()> &completion)
{
    // Shared by the refusal, the success and the failure, so each of them sends the signal first
    // and then runs the completion, if there is one.
    const auto finish = [this, completion] {
        emit operationFinished();
        if (completion)
            completion();
    };
    // Checked before the status is touched, so a refused command does not change what the overlay
    // shows.
    if (PhpEnvironments::shared().isBusy()) {
        presentAlert(ManagerAlert::notice(QStringLiteral("phpman.action_prevented_busy.title"),
                                          text("phpman.action_prevented_busy.desc")));
        finish();
        return;
    }
    // Remembered before the command starts, since the manager's version can change while it runs.
    const QString shownVersion = m_manager->phpVersion();
    m_status.setBusy(true);
    Async::run(
        this,
        [command, progress = applyProgress()]() -> std::optional<BrewCommandError> {
            // The error is returned as a value, so that the result callback can present it outside
            // the worker.
            try {
                command->execute(progress);
                return std::nullopt;
            } catch (const BrewCommandError &error) {
                return error;
            }
        },
        [this, shownVersion, finish](std::optional<BrewCommandError> error) {
            if (!error) {
                // Undoes the linked version a refresh during the command pushed into the window.
                m_manager->setPhpVersion(shownVersion);
                m_status.setBusy(false);
            } else {
                // The busy state ends before the alert is presented, so the overlay is not left up
                // behind the message.
                m_status.setBusy(false);
                presentAlert(ManagerAlert::installFailure(*error));
            }
            finish();
        });
}
