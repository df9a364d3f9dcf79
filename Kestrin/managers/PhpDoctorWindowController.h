#pragma once

#include "views/KSWindowController.h"

class PhpDoctorView;
class PhpDoctorWidget;

// The diagnostics window. One per process, kept in App from its first show.
class PhpDoctorWindowController : public KSWindowController
{
    Q_OBJECT

public:
    ~PhpDoctorWindowController() override;

    // Creates the window on the first call, then shows it centred, 70 above the middle.
    static void show();
    static void create();

    QString windowName() const override { return QStringLiteral("Warnings"); }

    PhpDoctorView *view = nullptr;
    PhpDoctorWidget *widget = nullptr;
};
