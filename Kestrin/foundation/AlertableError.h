#pragma once

#include <QString>

// An error that has an alert of its own: its title and subtitle are the localized texts of its
// key followed by ".title" and ".description" (ErrorAlert shows it).
class AlertableError
{
public:
    virtual ~AlertableError() = default;

    virtual QString alertKey() const = 0;
};
