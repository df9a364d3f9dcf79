#include "valet/Favorites.h"

#include "foundation/Preferences.h"

#include <QVariant>
#include <QVariantList>

#include <memory>
#include <mutex>

namespace {

const QString favoritesKey = QStringLiteral("user_favorites");

// The INI form of the settings store cannot tell a list of one text from a text, so a text
// reads as that one-element list.
QStringList decodeItems(const QVariant &stored)
{
    switch (stored.typeId()) {
    case QMetaType::QStringList:
        return stored.toStringList();
    case QMetaType::QString:
        return {stored.toString()};
    case QMetaType::QVariantList: {
        QStringList items;
        for (const auto &element : stored.toList()) {
            if (element.typeId() != QMetaType::QString)
                return {};
            items.append(element.toString());
        }
        return items;
    }
    default:
        return {};
    }
}

} // namespace

Favorites::Favorites() : m_items(decodeItems(Preferences::shared().value(favoritesKey))) {}

QStringList Favorites::items() const
{
    QMutexLocker lock(&m_mutex);
    return m_items;
}

void Favorites::toggle(const QString &signature)
{
    QMutexLocker lock(&m_mutex);
    const auto index = m_items.indexOf(signature);
    if (index >= 0)
        m_items.removeAt(index);
    else
        m_items.append(signature);
    // Under the lock, so that two toggles cannot store their lists in the wrong order.
    Preferences::shared().setValue(favoritesKey, QVariant(m_items));
}
