/*
 * Keeps the one presenter the whole program shares in a function-local static: empty at first,
 * filled with the modal one when shared() finds it so, and swapped by set() and reset() without a
 * lock.
 */
#include "QZAlert/QZAlertPresenter.h"

#include "QZAlert/RealAlertPresenter.h"

namespace {

std::shared_ptr<QZAlertPresenter> &current()
{
    static std::shared_ptr<QZAlertPresenter> presenter;
    return presenter;
}

} // namespace

QZAlertPresenter &QZAlertPresenter::shared()
{
    if (!current())
        current() = std::make_shared<RealAlertPresenter>();
    return *current();
}

void QZAlertPresenter::set(std::shared_ptr<QZAlertPresenter> presenter)
{
    current() = std::move(presenter);
}

void QZAlertPresenter::reset()
{
    current().reset();
}
