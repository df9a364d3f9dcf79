/*
 * Signals a non-empty list of failed scripts unless it equals the last.
 */
#include "php/PhpHelperEvents.h"

void PhpHelperEvents::report(const QStringList &failedScripts)
{
    if (failedScripts == m_reported)
        return;
    m_reported = failedScripts;
    if (!failedScripts.isEmpty())
        emit scriptsNotWritten(failedScripts);
}
