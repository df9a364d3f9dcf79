#pragma once

#include "foundation/KestrinError.h"

#include <QStringList>

// A Homebrew command did not end well: a command line failed, crashed, could not start or ran
// past its time-out, or the permission fix before it failed. `log` holds every non-empty chunk
// of output of the failed command line in order of arrival (and, last, what stopped it when it
// was not its own exit status); windows show its last two entries.
class BrewCommandError : public KestrinError
{
public:
    BrewCommandError(QString error, QStringList log)
        : KestrinError(error), m_error(std::move(error)), m_log(std::move(log))
    {}

    const QString &error() const { return m_error; }
    const QStringList &log() const { return m_log; }

    // The last two entries of the log (fewer when there are fewer), one per line.
    QString lastLogLines() const { return m_log.mid(qMax(0, m_log.size() - 2)).join(QLatin1Char('\n')); }

private:
    QString m_error;
    QStringList m_log;
};
