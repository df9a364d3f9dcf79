#pragma once

#include "platform/AdminRunner.h"

#include <QStringList>

// Notes the scripts it is given and answers as told, in place of the administrator prompt.
class RecordingAdminRunner : public AdminRunner
{
public:
    bool run(const QString &script) override
    {
        scripts.append(script);
        return succeeds;
    }
    QStringList scripts;
    bool succeeds = true;
};
