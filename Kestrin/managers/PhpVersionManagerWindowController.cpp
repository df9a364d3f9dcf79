/*
 * Makes and shows the single version manager window, whose controller App holds. show() calls
 * create() only while App has none, and create() wires the view, the widget and the window
 * together before it starts the view.
 */
#include "managers/PhpVersionManagerWindowController.h"

#include "app/App.h"
#include "foundation/Log.h"
#include "foundation/StringExtension.h"
#include "homebrew/Brew.h"
#include "managers/PhpVersionManagerView.h"
#include "managers/PhpVersionManagerWidget.h"

#include <QPointer>

PhpVersionManagerWindowController::~PhpVersionManagerWindowController()
{
    Log::performance(deinitLine(this));
}

void PhpVersionManagerWindowController::show()
{
    auto &app = App::shared();
    if (!app.phpVersionManagerWindowController)
        create();
    auto *controller = app.phpVersionManagerWindowController.get();
    controller->showWindow();
    controller->positionWindowInTopRightCorner();
}

// Called while App already holds a controller, this would replace it; show() checks first.
void PhpVersionManagerWindowController::create()
{
    auto controller = std::make_unique<PhpVersionManagerWindowController>();
    controller->view = new PhpVersionManagerView(Brew::shared().formulae(), std::make_shared<BrewPhpFormulaeHandler>(),
                                                 controller.get());
    // The alert callback can outlive the controller. The guarded pointer then reads null and the
    // callback gives no window.
    QPointer<PhpVersionManagerWindowController> self(controller.get());
    controller->view->presentAlert = sheetOnWindow([self] { return self ? self->window() : nullptr; });
    controller->widget = new PhpVersionManagerWidget(*controller->view);
    controller->widget->setWindowTitle(localized(QStringLiteral("phpman.window.title")));
    controller->widget->resize(600, 800);
    controller->setWindow(controller->widget, Escape::closes);
    App::shared().phpVersionManagerWindowController = std::move(controller);
    // `controller` is empty after the move, so the view is reached through App.
    App::shared().phpVersionManagerWindowController->view->start();
}

bool PhpVersionManagerWindowController::taskRunning() const
{
    return view && view->status().busy();
}
