/*
 * Creates the limits editor's window once and brings it up on each show. create joins the view,
 * the widget and the controller and stores the result in App; show then refreshes the values,
 * shows the window and positions it.
 */
#include "managers/PhpConfigManagerWindowController.h"

#include "app/App.h"
#include "foundation/Log.h"
#include "foundation/StringExtension.h"
#include "managers/ConfigManagerView.h"
#include "managers/ConfigManagerWidget.h"

PhpConfigManagerWindowController::~PhpConfigManagerWindowController()
{
    Log::performance(deinitLine(this));
}

void PhpConfigManagerWindowController::show()
{
    auto &app = App::shared();
    if (!app.phpConfigManagerWindowController)
        create();
    auto *controller = app.phpConfigManagerWindowController.get();
    // Refreshing before showing means that outdated rows have already given way to the loading
    // line when the window appears.
    controller->view->refreshIfNeeded();
    controller->showWindow();
    controller->positionWindowInTopRightCorner();
}

void PhpConfigManagerWindowController::create()
{
    auto controller = std::make_unique<PhpConfigManagerWindowController>();
    // The controller owns the view, which the widget refers to without owning it.
    controller->view = new ConfigManagerView(controller.get());
    controller->widget = new ConfigManagerWidget(*controller->view);
    controller->widget->setWindowTitle(localized(QStringLiteral("confman.title")));
    controller->widget->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                                       | Qt::WindowMinimizeButtonHint);
    // Only the width is fixed; 480 is just the starting height.
    controller->widget->setFixedWidth(600);
    controller->widget->resize(600, 480);
    controller->setWindow(controller->widget, Escape::closes);
    App::shared().phpConfigManagerWindowController = std::move(controller);
}
