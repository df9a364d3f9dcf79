/*
 * Holds a copy of the last published warnings and passes refresh requests to the checks. A refresh
 * changes nothing here by itself: the list is replaced only when the publisher calls
 * warningsPublished.
 */
#include "managers/PhpDoctorView.h"

#include "foundation/Async.h"

PhpDoctorView::PhpDoctorView(std::function<QList<DoctorWarning>()> readWarnings, std::function<void()> checkEnvironment,
                             QObject *parent)
    : QObject(parent), m_readWarnings(std::move(readWarnings)), m_checkEnvironment(std::move(checkEnvironment))
{
    m_warnings = m_readWarnings ? m_readWarnings() : QList<DoctorWarning>();
}

void PhpDoctorView::warningsPublished()
{
    m_warnings = m_readWarnings ? m_readWarnings() : QList<DoctorWarning>();
    emit warningsChanged();
}

void PhpDoctorView::refreshWarnings()
{
    // The checks block, so they run detached from the GUI thread.
    if (m_checkEnvironment)
        Async::detach(m_checkEnvironment);
}
