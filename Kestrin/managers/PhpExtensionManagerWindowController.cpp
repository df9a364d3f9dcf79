/*
 * Creates the extension manager's window on first use, keeps it in App and shows it again on later
 * calls. create() ties the parts together: the controller is the parent of the view object, the
 * widget works on that view, and alerts go to the controller's window. A running operation is
 * reported through the view's status.
 */
#include "managers/PhpExtensionManagerWindowController.h"

#include "app/App.h"
#include "foundation/Log.h"
#include "managers/PhpExtensionManagerView.h"
#include "managers/PhpExtensionManagerWidget.h"

#include <QPointer>

PhpExtensionManagerWindowController::~PhpExtensionManagerWindowController()
{
    Log::performance(deinitLine(this));
}

void PhpExtensionManagerWindowController::show()
{
    auto &app = App::shared();
    if (!app.phpExtensionManagerWindowController)
        create();
    auto *controller = app.phpExtensionManagerWindowController.get();
    controller->showWindow();
    controller->positionWindowInTopRightCorner();
}

void PhpExtensionManagerWindowController::create()
{
    auto controller = std::make_unique<PhpExtensionManagerWindowController>();
    controller->view = new PhpExtensionManagerView(controller.get());
    QPointer<PhpExtensionManagerWindowController> self(controller.get());
    // The window is looked up when an alert appears, so this can be set before setWindow() is
    // called.
    controller->view->presentAlert = sheetOnWindow([self] { return self ? self->window() : nullptr; });
    controller->widget = new PhpExtensionManagerWidget(*controller->view);
    controller->widget->resize(600, 800);
    controller->setWindow(controller->widget, Escape::closes);
    // Ownership passes to App last, once the controller is complete.
    App::shared().phpExtensionManagerWindowController = std::move(controller);
}

bool PhpExtensionManagerWindowController::taskRunning() const
{
    // The view is null until create() has set it.
    return view && view->status().busy();
}
