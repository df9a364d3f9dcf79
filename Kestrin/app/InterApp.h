#pragma once

#include <QList>
#include <QString>

#include <functional>

// The commands other programs send as kestrin:// URLs, each bound to the menu operation of the
// same purpose.
class InterApp
{
public:
    struct Action
    {
        // What follows "kestrin://"; a command text that starts with it runs the action.
        QString command;
        // Takes the last piece of the command text and returns at once.
        std::function<void(const QString &argument)> action;
    };

    InterApp() = delete;

    // The eleven commands, in their order: the domain list, the service stops and restarts,
    // revealing folders, the phpinfo page and the switch. Those that need Valet do nothing
    // without it; all but the domain list run in a queued step on the GUI thread.
    static const QList<Action> &actions();

    // A text from outside as a log line may show it: control characters escaped, at most
    // `limit` characters.
    static QString printable(const QString &text, qsizetype limit = 80);
};
