#pragma once

#include "foundation/Preferences.h"
#include "valet/Favorites.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

// A settings file of its own for the shared settings store and favourites, with a way to
// start them again on it as the next launch would. Both are forgotten at the end.
class TemporarySettings
{
public:
    TemporarySettings() { restart(); }
    ~TemporarySettings()
    {
        Favorites::resetShared();
        Preferences::resetShared();
    }
    TemporarySettings(const TemporarySettings &) = delete;
    TemporarySettings &operator=(const TemporarySettings &) = delete;

    // Qt keeps a parsed copy of a settings file for the process; a changed time stamp makes
    // the next store read the file itself, as a new process would.
    void restart()
    {
        Favorites::resetShared();
        Preferences::resetShared(file);
        QFile settings(file);
        if (settings.open(QIODevice::ReadWrite))
            settings.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-60 * ++m_restarts),
                                 QFileDevice::FileModificationTime);
    }

    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("settings.ini"));

private:
    int m_restarts = 0;
};
