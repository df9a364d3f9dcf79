/*
 * Creates the disk scanner on first use and guards the shared pointer with a mutex; callers hold
 * their own reference, so a replaced scanner lives until they finish.
 */
#include "valet/ValetScanner.h"

#include "valet/ValetDomainScanner.h"

#include <QMutex>

namespace {

QMutex mutex;
std::shared_ptr<DomainScanner> current;

} // namespace

std::shared_ptr<DomainScanner> ValetScanner::active()
{
    QMutexLocker lock(&mutex);
    if (!current)
        current = std::make_shared<ValetDomainScanner>();
    return current;
}

void ValetScanner::setActive(std::shared_ptr<DomainScanner> scanner)
{
    QMutexLocker lock(&mutex);
    current = std::move(scanner);
}

void ValetScanner::reset()
{
    setActive(nullptr);
}
