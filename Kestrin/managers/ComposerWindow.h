#pragma once

#include "managers/TerminalProgressWindowController.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// One run of Composer's global update, shown live in a progress window. Made by its caller
// and kept alive by its own tasks until the run has ended:
//     std::make_shared<ComposerWindow>()->updateGlobalDependencies(notify, completion);
class ComposerWindow : public std::enable_shared_from_this<ComposerWindow>
{
public:
    ComposerWindow() = default;
    ~ComposerWindow();

    // Returns at once, with whether a run started. Refused with an alert while Kestrin is busy;
    // without Composer, the missing-Composer alert. The completion runs on the GUI thread after
    // a run, with whether the update succeeded; a run that did not start calls nothing, so the
    // caller does its own follow-up (a switch still posts its notification).
    bool updateGlobalDependencies(bool notify, std::function<void(bool)> completion);

    // The command line: the Composer path as one quoted word and " global update".
    static QString command(const QString &composerPath);

    // Seconds between a successful run and the closing of its window; tests shorten it.
    double successDelay = 1.0;
    static constexpr double timeout = 300;

    std::optional<bool> shouldNotify;
    std::function<void(bool)> completion;
    QPointer<TerminalProgressWindowController> window;

private:
    void runComposerUpdate();
    void presentSuccess();
    void presentFailure();
    static void presentMissingComposerAlert();
    static void presentBusyAlert();
    void finish(bool succeeded);

    bool m_setBusy = false;
};
