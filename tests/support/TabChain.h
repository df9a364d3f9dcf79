#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QList>
#include <QPlainTextEdit>
#include <QSlider>
#include <QStringList>
#include <QTabBar>
#include <QTextEdit>
#include <QWidget>

// The widgets Tab stops at in `window`, in the order it walks them.
inline QList<QWidget *> tabChain(QWidget *window)
{
    QList<QWidget *> chain;
    for (auto *next = window->nextInFocusChain(); next && next != window; next = next->nextInFocusChain())
        if ((next->focusPolicy() & Qt::TabFocus) && next->isVisibleTo(window) && next->isEnabled()
            && next->window() == window)
            chain.append(next);
    return chain;
}

// The controls `window` shows that Tab never stops at, each as its class, name and text; the
// whole list of controls it shows in `controls` when asked.
inline QStringList controlsTabSkips(QWidget *window, QStringList *controls = nullptr)
{
    const auto chain = tabChain(window);
    QStringList skipped;
    for (auto *control : window->findChildren<QWidget *>()) {
        if (!control->isVisibleTo(window) || !control->isEnabled() || control->window() != window)
            continue;
        auto *field = qobject_cast<QLineEdit *>(control);
        const bool isControl = qobject_cast<QAbstractButton *>(control) || qobject_cast<QComboBox *>(control) || field
            || qobject_cast<QAbstractSpinBox *>(control) || qobject_cast<QAbstractItemView *>(control)
            || qobject_cast<QTextEdit *>(control) || qobject_cast<QPlainTextEdit *>(control)
            || qobject_cast<QSlider *>(control) || qobject_cast<QTabBar *>(control);
        if (!isControl)
            continue;
        // A read-only field only shows a value. The parts of a field, a picker, a spin box or a
        // view (a clear button, a header, the corner button) go with it: Tab reaches it as one.
        if (field && field->isReadOnly())
            continue;
        auto *parent = control->parentWidget();
        if (qobject_cast<QLineEdit *>(parent) || qobject_cast<QComboBox *>(parent)
            || qobject_cast<QAbstractSpinBox *>(parent) || qobject_cast<QAbstractItemView *>(parent))
            continue;
        const QString name =
            QString::fromLatin1(control->metaObject()->className()) + QLatin1Char(' ') + control->objectName();
        const auto *button = qobject_cast<QAbstractButton *>(control);
        const QString shown = button ? name + QLatin1Char(' ') + button->text() : name;
        if (controls)
            controls->append(shown);
        if (!chain.contains(control))
            skipped.append(shown);
    }
    return skipped;
}
