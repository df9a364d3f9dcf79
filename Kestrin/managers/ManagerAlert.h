#pragma once

#include "foundation/Alert.h"

#include <QPointer>
#include <QString>

#include <functional>

class BrewCommandError;
class QWidget;

// One sheet a manager window asks for: the texts are already localized. An empty second button
// gives a notice with a single button.
struct ManagerAlert
{
    QString message;
    QString information;
    QString button;
    bool destructive = false;
    QString secondButton;
    Alert::Style style = Alert::Style::Critical;
    // Runs when the sheet ends with the first button.
    std::function<void()> onFirstButton;

    // A critical notice with "generic.ok".
    static ManagerAlert notice(const QString &messageKey, const QString &information,
                               Alert::Style style = Alert::Style::Critical);
    // The critical notice of a failed install, update, repair or removal: the last lines
    // Homebrew printed, or that it printed nothing.
    static ManagerAlert installFailure(const BrewCommandError &error);
    // A warning that asks before a removal: a destructive first button, then "generic.cancel".
    static ManagerAlert removal(const QString &message, const QString &information, const QString &button,
                                std::function<void()> onFirstButton);
};

// Shows a manager's sheets; tests put one in place that records them and answers.
using ManagerAlertPresenter = std::function<void(const ManagerAlert &alert)>;

// Shows each alert as Alert::confirm on the window `window()` returns at that moment.
ManagerAlertPresenter sheetOnWindow(std::function<QWidget *()> window);
