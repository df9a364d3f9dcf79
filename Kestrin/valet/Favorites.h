#pragma once

#include "foundation/SharedInstance.h"

#include <QMutex>
#include <QString>
#include <QStringList>

// The sites and proxies the user marked in the domain list, as the signatures those objects
// build, kept in the settings store so that the marks outlive the process.
class Favorites : public SharedInstance<Favorites>
{
public:
    // Reads the stored list; anything that is not a list of texts gives no favourites.
    Favorites();

    // In the order the signatures were added. Read by the scans, written by the domain list.
    QStringList items() const;

    // Removes the first copy of `signature` when it is listed, appends it otherwise, and stores
    // the whole list at once.
    void toggle(const QString &signature);

private:
    mutable QMutex m_mutex;
    QStringList m_items;
};
