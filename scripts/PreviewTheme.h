#pragma once

#include <QApplication>
#include <QPalette>

// The dark look of the preview tools, so that a picture can show a window on a dark desktop
// theme: asked for with KESTRIN_PREVIEW_THEME=dark (the domain list's tool also takes --dark).
inline QPalette darkPalette()
{
    QPalette p;
    const QColor window(0x2b, 0x2b, 0x2e), base(0x1f, 0x1f, 0x22), text(0xe8, 0xe8, 0xea);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, QColor(0x27, 0x27, 0x2b));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3e));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::ToolTipBase, window);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, QColor(0x9a, 0x9a, 0xa0));
    p.setColor(QPalette::Highlight, QColor(0x2f, 0x6f, 0xde));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x84));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x84));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x84));
    // The bevels of a dark theme: the light default would etch disabled text in white.
    p.setColor(QPalette::Light, QColor(0x4a, 0x4a, 0x4e));
    p.setColor(QPalette::Midlight, QColor(0x3f, 0x3f, 0x43));
    p.setColor(QPalette::Mid, QColor(0x2f, 0x2f, 0x33));
    p.setColor(QPalette::Dark, QColor(0x1a, 0x1a, 0x1c));
    p.setColor(QPalette::Disabled, QPalette::Light, window);
    return p;
}

// Call once the application object exists.
inline void usePreviewTheme(bool dark = qEnvironmentVariable("KESTRIN_PREVIEW_THEME") == QLatin1String("dark"))
{
    if (dark)
        QApplication::setPalette(darkPalette());
}
