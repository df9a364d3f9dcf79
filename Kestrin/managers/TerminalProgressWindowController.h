#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include "views/KSWindowController.h"
#include "views/ProgressViewController.h"
class QWidget;

// A small window with a title, a description, an icon and a console that a long command
// writes into. Each one is its own: it is destroyed, with its content, when its window closes.
class TerminalProgressWindowController : public QObject
{
    Q_OBJECT

public:
    enum class Icon { information, caution };

    ~TerminalProgressWindowController() override;

    // Opens a new window near the top-right corner showing the texts as given.
    static TerminalProgressWindowController *display(const QString &title, const QString &description);

    // None once the window has closed.
    ProgressViewController *progressView() const { return m_content; }
    QWidget *window() const { return m_window; }

    // Appends the text as plain text and scrolls to the end; nothing after the window closed.
    void addToConsole(const QString &text);
    void setTexts(const QString &title, const QString &description);
    void setIcon(Icon icon);
    void close();
    // Whether Escape closes the window; not while its command runs.
    void setEscape(KSWindowController::Escape escape) { m_escape = escape; }

private:
    TerminalProgressWindowController();
    bool eventFilter(QObject *watched, QEvent *event) override;
    void windowWillClose();

    QPointer<QWidget> m_window;
    QPointer<ProgressViewController> m_content;
    KSWindowController::Escape m_escape = KSWindowController::Escape::ignored;
};
