#pragma once

#include "homebrew/BrewCommand.h"
#include "homebrew/BrewFormulaeObservable.h"
#include "homebrew/HandlesBrewPhpFormulae.h"
#include "managers/ManagerAlert.h"
#include "views/BusyStatus.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class ModifyPhpVersionCommand;
class RemovePhpVersionCommand;

// The state and operations of the PHP version manager: the formula rows Homebrew offers, the
// window's busy status, the initial load and the refresh, and the operations that install,
// upgrade, repair and remove versions. Lives on the GUI thread; Homebrew runs on workers and
// every result is applied back here.
class PhpVersionManagerView : public QObject
{
    Q_OBJECT

public:
    // What one row shows.
    struct Row
    {
        QString name;
        QString displayName;
        bool prerelease = false;
        // The state symbol and the palette colour it is tinted with; an empty colour is faint gray.
        QString icon;
        QString tint;
        QString versionLine;
        bool broken = false;
        bool showsRepair = false;
        bool showsUninstall = false;
        bool showsInstall = false;
        bool installEnabled = true;
        // The list's rows alternate a faint gray ground, starting with none.
        bool shaded = false;
    };

    // Starts busy; start() begins the load.
    PhpVersionManagerView(BrewFormulaeObservable &formulae, std::shared_ptr<HandlesBrewPhpFormulae> handler,
                          QObject *parent = nullptr);

    // The load the window's first creation starts: with the scripted handler only its rows,
    // otherwise initialLoad().
    void start();

    BrewFormulaeObservable &formulae() const { return m_formulae; }
    BusyStatus &status() { return m_status; }
    const std::shared_ptr<HandlesBrewPhpFormulae> &handler() const { return m_handler; }

    bool hasUpdates() const;
    QList<Row> rows() const;
    static Row rowFor(const BrewPhpFormula &formula, int position);

    // Checks Homebrew's version and warns about it, reloads the PHP versions, then the rows
    // without and with what Homebrew can upgrade; the window is busy until it is done.
    void initialLoad();
    // The refresh button: the rows with what Homebrew can upgrade, busy meanwhile.
    void reload();

    void updateAll(const QList<BrewPhpFormula> &formulae);
    void repairAll();
    void install(const BrewPhpFormula &formula);
    // Refuses the linked version; otherwise asks before uninstall().
    void confirmUninstall(const BrewPhpFormula &formula);
    void uninstall(const BrewPhpFormula &formula);

    // Both busy flags: the program's and the window's.
    void setBusyStatus(bool busy);

    // Shows the window's sheets.
    ManagerAlertPresenter presentAlert = [](const ManagerAlert &) {};
    // Seconds the initial load waits before it looks at Homebrew's version; tests shorten it.
    double initialDelay = 1.0;

    // Makes the commands the operations run; tests put scripted commands in place.
    std::function<std::shared_ptr<ModifyPhpVersionCommand>(
        const QString &title, const QList<BrewPhpFormula> &installing, const QList<BrewPhpFormula> &upgrading)>
        makeModifyCommand;
    std::function<std::shared_ptr<RemovePhpVersionCommand>(const FormulaName &formula, const QString &version)>
        makeRemoveCommand;

signals:
    // After the initial load or a refresh has ended, and after an operation has ended in
    // every way (the rows may still be published after it).
    void loadFinished();
    void operationFinished();

private:
    void runCommand(const std::shared_ptr<ModifyPhpVersionCommand> &command);
    // Progress reports, posted to the GUI thread in their order.
    BrewCommandProgressHandler progressHandler(bool clearsBothFlags);
    void presentUnsupportedAlert(const QString &version);

    BrewFormulaeObservable &m_formulae;
    BusyStatus m_status;
    std::shared_ptr<HandlesBrewPhpFormulae> m_handler;
};
