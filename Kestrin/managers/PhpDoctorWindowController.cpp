#include "managers/PhpDoctorWindowController.h"

#include "app/App.h"
#include "foundation/Log.h"
#include "managers/PhpDoctorView.h"
#include "managers/PhpDoctorWidget.h"

PhpDoctorWindowController::~PhpDoctorWindowController()
{
    Log::performance(deinitLine(this));
}

void PhpDoctorWindowController::show()
{
    auto &app = App::shared();
    if (!app.phpDoctorWindowController)
        create();
    auto *controller = app.phpDoctorWindowController.get();
    controller->showWindow();
    positionInCenterOfScreen(controller->window(), 70);
}

void PhpDoctorWindowController::create()
{
    auto controller = std::make_unique<PhpDoctorWindowController>();
    // The warnings of the set-up's checks are to be read and refreshed here once they are built.
    controller->view = new PhpDoctorView({}, {}, controller.get());
    controller->widget = new PhpDoctorWidget(*controller->view);
    controller->widget->setWindowTitle(QString());
    controller->widget->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                                       | Qt::WindowMinimizeButtonHint);
    controller->widget->adjustSize();
    controller->setWindow(controller->widget);
    App::shared().phpDoctorWindowController = std::move(controller);
}
