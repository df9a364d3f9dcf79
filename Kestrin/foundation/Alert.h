#pragma once

#include <QString>

#include <functional>

class QWidget;

// The standard alert shown as a sheet on a window, to confirm an action before it happens.
class Alert
{
public:
    enum class Style { Warning, Informational, Critical };

    // Main thread only. Returns at once; `onFirstButtonPressed` runs later, on the main thread,
    // when the sheet ends with the first button. An empty `secondButtonTitle` shows one button.
    static void confirm(QWidget *onWindow, const QString &messageText, const QString &informativeText,
                        const QString &buttonTitle, bool buttonIsDestructive, const QString &secondButtonTitle,
                        Style style, std::function<void()> onFirstButtonPressed);
};
