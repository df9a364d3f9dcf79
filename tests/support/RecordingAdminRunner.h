#pragma once

#include "foundation/Async.h"
#include "platform/AdminRunner.h"

#include <QStringList>

// Notes the scripts it is given and answers as told, in place of the administrator prompt.
class RecordingAdminRunner : public AdminRunner
{
public:
    bool run(const QString &script) override
    {
        scripts.append(script);
        ranOnMainThread = ranOnMainThread || Async::isMainThread();
        return succeeds;
    }
    QStringList scripts;
    // The prompt blocks: it must never hold up the GUI thread.
    bool ranOnMainThread = false;
    bool succeeds = true;
};
