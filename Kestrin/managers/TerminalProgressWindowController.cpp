/*
 * Shows a progress window that manages its own lifetime: display() allocates the controller and
 * its window, callers write into it, and closing the window ends both. An event filter on the
 * window catches the close and the Escape key. The window and its content are held in guarded
 * pointers, so calls that arrive after the close find null and do nothing.
 */
#include "managers/TerminalProgressWindowController.h"

#include "foundation/Log.h"
#include "views/KSWindowController.h"
#include "views/ProgressViewController.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

TerminalProgressWindowController::TerminalProgressWindowController()
{
    m_window = new QWidget;
    m_window->setAttribute(Qt::WA_DeleteOnClose);
    m_window->resize(560, 420);
    auto *layout = new QVBoxLayout(m_window);
    layout->setContentsMargins(0, 0, 0, 0);
    m_content = new ProgressViewController(m_window);
    layout->addWidget(m_content);
    m_window->installEventFilter(this);
}

TerminalProgressWindowController::~TerminalProgressWindowController()
{
    Log::performance(KSWindowController::deinitLine(this));
    if (m_window) {
        // The filter comes off first, so that events sent during the deletion don't reach a
        // controller that is being destroyed.
        m_window->removeEventFilter(this);
        delete m_window;
    }
}

// The caller gets a plain pointer but no ownership: the controller deletes itself after the window
// closes, so a longer-lived holder needs a QPointer.
TerminalProgressWindowController *TerminalProgressWindowController::display(const QString &title,
                                                                            const QString &description)
{
    auto *controller = new TerminalProgressWindowController;
    controller->m_window->show();
    controller->m_window->raise();
    controller->m_window->activateWindow();
    // Placed after show(), because frameGeometry() leaves out the window frame until the window
    // has been shown.
    if (auto *screen = QApplication::primaryScreen()) {
        controller->m_window->move(
            KSWindowController::topRightCornerOrigin(screen->geometry(), controller->m_window->frameGeometry().size()));
    }
    KSWindowController::fitIntoScreen(controller->m_window);
    controller->setTexts(title, description);
    return controller;
}

void TerminalProgressWindowController::addToConsole(const QString &text)
{
    if (!m_content || !m_content->textView)
        return;
    auto *console = m_content->textView.data();
    // insertPlainText() writes at the cursor and replaces a selection, so a click into the console
    // would otherwise misplace the next output.
    console->moveCursor(QTextCursor::End);
    console->insertPlainText(text);
    console->moveCursor(QTextCursor::End);
    console->verticalScrollBar()->setValue(console->verticalScrollBar()->maximum());
}

void TerminalProgressWindowController::setTexts(const QString &title, const QString &description)
{
    // The content is a child of the window, so while it exists m_window can be used without a
    // check of its own.
    if (!m_content)
        return;
    m_content->labelTitle->setText(title);
    // The title names the window in the taskbar too.
    m_window->setWindowTitle(title);
    m_content->labelDescription->setText(description);
}

void TerminalProgressWindowController::setIcon(Icon icon)
{
    if (!m_content || !m_content->imageViewType)
        return;
    const auto kind = icon == Icon::information ? QStyle::SP_MessageBoxInformation : QStyle::SP_MessageBoxWarning;
    m_content->imageViewType->setPixmap(QApplication::style()->standardIcon(kind).pixmap(40, 40));
    m_content->imageViewType->setProperty("icon", icon == Icon::information ? "NSInfo" : "NSCaution");
}

void TerminalProgressWindowController::close()
{
    if (m_window)
        m_window->close();
}

bool TerminalProgressWindowController::eventFilter(QObject *watched, QEvent *event)
{
    // Both events are only observed and still reach the window. Escape calls close(), which sends
    // a Close event through this same filter, so both ways of closing end in windowWillClose().
    if (watched == m_window && event->type() == QEvent::Close)
        windowWillClose();
    else if (watched == m_window && event->type() == QEvent::KeyPress
             && KSWindowController::closesWindow(*static_cast<QKeyEvent *>(event), m_escape))
        m_window->close();
    return QObject::eventFilter(watched, event);
}

void TerminalProgressWindowController::windowWillClose()
{
    // The content goes with the window; output that still arrives is dropped.
    delete m_content;
    // Deferred because this runs inside the controller's own eventFilter(), which still has to
    // return.
    deleteLater();
}
