#pragma once

#include "views/KSWindowController.h"

class PhpVersionManagerView;
class PhpVersionManagerWidget;

// The PHP version manager's window. One per process, kept in App from its first show.
class PhpVersionManagerWindowController : public KSWindowController
{
    Q_OBJECT

public:
    ~PhpVersionManagerWindowController() override;

    // Creates the window on the first call, then shows it near the top-right corner.
    static void show();
    static void create();

    QString windowName() const override { return QStringLiteral("PhpVersionManager"); }

    PhpVersionManagerView *view = nullptr;
    PhpVersionManagerWidget *widget = nullptr;

protected:
    bool taskRunning() const override;
};
