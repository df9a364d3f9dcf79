#pragma once

#include "views/KSWindowController.h"

class ConfigManagerView;
class ConfigManagerWidget;

// The limits editor's window. One per process, kept in App from its first show.
class PhpConfigManagerWindowController : public KSWindowController
{
    Q_OBJECT

public:
    ~PhpConfigManagerWindowController() override;

    // Creates the window on the first call; reads the limits again when the linked version is
    // not the one shown, then shows the window near the top-right corner.
    static void show();
    static void create();

    QString windowName() const override { return QStringLiteral("ConfigManager"); }

    ConfigManagerView *view = nullptr;
    ConfigManagerWidget *widget = nullptr;
};
