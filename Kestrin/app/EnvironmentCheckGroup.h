#pragma once

#include "app/EnvironmentCheck.h"

#include <QList>
#include <QString>

#include <functional>

// Checks that only apply when `condition` holds; it is asked when the group's turn comes.
struct EnvironmentCheckGroup
{
    QString name;
    std::function<bool()> condition;
    QList<EnvironmentCheck> checks;
};
