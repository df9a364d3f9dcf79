/*
 * Stores the three values and announces each assignment twice, first with the value's own signal
 * and then with changed(), both after the field is set, so a directly connected slot reads the new
 * value.
 */
#include "views/BusyStatus.h"

BusyStatus::BusyStatus(bool busy, QString title, QString description, QObject *parent)
    : QObject(parent), m_busy(busy), m_title(std::move(title)), m_description(std::move(description))
{}

void BusyStatus::setBusy(bool busy)
{
    m_busy = busy;
    emit busyChanged();
    emit changed();
}

void BusyStatus::setTitle(const QString &title)
{
    m_title = title;
    emit titleChanged();
    emit changed();
}

void BusyStatus::setDescription(const QString &description)
{
    m_description = description;
    emit descriptionChanged();
    emit changed();
}
