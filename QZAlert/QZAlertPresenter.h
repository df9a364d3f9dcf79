#pragma once

#include <memory>

class QZAlertVC;

// Shows an alert window and runs it until an action stops it. The program uses the modal
// RealAlertPresenter; tests put a FakeAlertPresenter in place.
class QZAlertPresenter
{
public:
    virtual ~QZAlertPresenter() = default;

    // Returns the response code the alert's run was stopped with.
    virtual int present(QZAlertVC &alert) = 0;

    // Main thread only, like the alerts themselves.
    static QZAlertPresenter &shared();
    static void set(std::shared_ptr<QZAlertPresenter> presenter);
    // Drops the current presenter; the next alert uses the real one again.
    static void reset();
};
