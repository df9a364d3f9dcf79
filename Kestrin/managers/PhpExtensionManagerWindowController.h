#pragma once

#include "views/KSWindowController.h"

class PhpExtensionManagerView;
class PhpExtensionManagerWidget;

// The PHP extension manager's window. One per process, kept in App from its first show.
class PhpExtensionManagerWindowController : public KSWindowController
{
    Q_OBJECT

public:
    ~PhpExtensionManagerWindowController() override;

    static void show();
    static void create();

    QString windowName() const override { return QStringLiteral("PhpExtensionManager"); }

    PhpExtensionManagerView *view = nullptr;
    PhpExtensionManagerWidget *widget = nullptr;

protected:
    bool taskRunning() const override;
};
