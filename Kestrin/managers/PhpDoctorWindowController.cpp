/*
 * Creates the diagnostics window once and connects it to the shared WarningManager. The view gets
 * two functions, one that copies the manager's warnings and one that runs its checks. The
 * manager's warningsChanged signal makes the view read again, and the widget then redraws its
 * list. Opening the window shows the warnings found last and starts no new checks.
 */
#include "managers/PhpDoctorWindowController.h"

#include "app/App.h"
#include "foundation/Log.h"
#include "foundation/StringExtension.h"
#include "managers/PhpDoctorView.h"
#include "managers/PhpDoctorWidget.h"
#include "php/WarningManager.h"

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
    auto &manager = WarningManager::shared();
    controller->view = new PhpDoctorView(
        [&manager] {
            QList<DoctorWarning> shown;
            // The paragraphs come from a function that is called at each read, so their text is
            // made anew each time. A warning without that function gets an empty list.
            for (const auto &warning : manager.warnings())
                shown.append({warning.title, warning.paragraphs ? warning.paragraphs() : QStringList(), warning.url});
            return shown;
        },
        [&manager] { manager.checkEnvironment(); }, controller.get());
    // With the view as receiver, Qt drops the connection when the view is destroyed.
    QObject::connect(&manager, &WarningManager::warningsChanged, controller->view, &PhpDoctorView::warningsPublished);
    controller->widget = new PhpDoctorWidget(*controller->view);
    controller->widget->setWindowTitle(localized(QStringLiteral("warnings.window.title")));
    controller->widget->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                                       | Qt::WindowMinimizeButtonHint);
    // The widget fixes its own width, so this mainly settles the starting height from the layout.
    controller->widget->adjustSize();
    controller->setWindow(controller->widget, Escape::closes);
    // Stored only once view, widget and window are joined, so App does not hold a half-built
    // controller.
    App::shared().phpDoctorWindowController = std::move(controller);
}
