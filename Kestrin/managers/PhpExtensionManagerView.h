#pragma once

#include "homebrew/BrewCommand.h"
#include "homebrew/BrewExtensionsObservable.h"
#include "managers/ManagerAlert.h"
#include "views/BusyStatus.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// The state and operations of the PHP extension manager: the extensions of the tap for the
// version picked (the linked one at first, and every version linked later), the search, the
// row highlighted after an operation, and the install and removal commands. GUI thread only;
// the commands run on workers.
class PhpExtensionManagerView : public QObject
{
    Q_OBJECT

public:
    struct Row
    {
        QString name;
        QString icon;
        // "blue" or "gray".
        QString tint;
        QString statusLine;
        // "secondary" or "orange".
        QString statusColor;
        QStringList dependencies;
        bool showsUninstall = false;
        bool buttonEnabled = true;
        bool highlighted = false;
    };

    // Lists the linked version's extensions; without a linked version, the newest installed one's.
    explicit PhpExtensionManagerView(QObject *parent = nullptr);

    BrewExtensionsObservable &manager() { return *m_manager; }
    BusyStatus &status() { return m_status; }

    QString searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    std::optional<QString> highlightedExtension() const { return m_highlightedExtension; }

    // The installed ones first, then the rest, each group in the tap's order; only names that
    // contain the search text (case-sensitive) when there is one.
    QList<BrewPhpExtension> filteredExtensions() const;
    // The rows of `extensions`, in their order, with the tap's dependents found once for all.
    QList<Row> rows(const QList<BrewPhpExtension> &extensions) const;
    // The extension's dependencies on the tap's formulae of its own version, as bare names.
    static QStringList shownDependencies(const BrewPhpExtension &extension);

    // A second after the window comes on screen: an alert when the tap offers nothing.
    void checkExtensionsAvailable();

    void install(const BrewPhpExtension &extension, const std::function<void()> &completion);
    // Asks first; the completion runs only after a confirmed removal.
    void confirmUninstall(const BrewPhpExtension &extension, std::function<void()> completion);
    void uninstall(const BrewPhpExtension &extension, const std::function<void()> &completion);
    // The completion a row passes: its extension highlighted for a moment.
    std::function<void()> highlightCompletion(const QString &name);

    ManagerAlertPresenter presentAlert = [](const ManagerAlert &) {};
    double availabilityDelay = 1.0;
    int highlightMilliseconds = 1500;
    std::function<std::shared_ptr<BrewCommand>(const BrewPhpExtension &)> makeInstallCommand;
    std::function<std::shared_ptr<BrewCommand>(const BrewPhpExtension &)> makeRemoveCommand;

signals:
    void searchTextChanged();
    void highlightChanged();
    // After an operation has ended in every way, before its completion.
    void operationFinished();

private:
    Row rowFor(const BrewPhpExtension &extension, const BrewPhpExtension::Dependents &dependents) const;
    void runCommand(const std::shared_ptr<BrewCommand> &command, const std::function<void()> &completion);
    BrewCommandProgressHandler applyProgress();

    std::unique_ptr<BrewExtensionsObservable> m_manager;
    BusyStatus m_status;
    QString m_searchText;
    std::optional<QString> m_highlightedExtension;
};
