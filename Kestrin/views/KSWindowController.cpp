/*
 * Ties a window's life to its controller and to App's registry of open windows. A subclass hands
 * its window to setWindow(), after which an event filter turns the window's close, resize and key
 * events into calls of the virtual hooks. showWindow() registers the name and the close event
 * withdraws it. The placement functions work out a position and then pass the window through
 * fitIntoScreen(), which keeps it reachable.
 */
#include "views/KSWindowController.h"

#include "app/App.h"
#include "foundation/Log.h"

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <cmath>

KSWindowController::KSWindowController(QObject *parent) : QObject(parent) {}

KSWindowController::~KSWindowController()
{
    // The window is deleted with the members, after this body; without the filter its last events
    // no longer reach a half-destroyed controller.
    if (m_window)
        m_window->removeEventFilter(this);
    // The subclass part is already destroyed here, so the virtual metaObject() gives this base
    // class's name.
    Log::performance(deinitLine(this));
}

QString KSWindowController::deinitLine(const QObject *object)
{
    const auto description = QStringLiteral("%1(0x%2)")
                                 .arg(QString::fromLatin1(object->metaObject()->className()))
                                 .arg(quintptr(object), 0, 16);
    return QStringLiteral("deinit: ") + description + QStringLiteral(".deinit");
}

QString KSWindowController::windowName() const
{
    qFatal("Please specify a window name");
    return {};
}

void KSWindowController::setWindow(QWidget *window, Escape escape)
{
    if (m_window)
        m_window->removeEventFilter(this);
    // Deletes the window held before, so the argument must not be that same window.
    m_window.reset(window);
    m_escape = escape;
    if (m_window)
        m_window->installEventFilter(this);
}

bool KSWindowController::closesWindow(const QKeyEvent &key, Escape escape)
{
    // Escape counts only without modifiers; Shift+Escape, for one, leaves the window open.
    return key.matches(QKeySequence::Close)
        || (escape == Escape::closes && key.key() == Qt::Key_Escape && key.modifiers() == Qt::NoModifier);
}

void KSWindowController::showWindow()
{
    if (m_window) {
        fitIntoScreen(m_window.get());
        // Clears only the minimised flag, so a maximised window stays maximised.
        m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
        m_window->show();
        m_window->raise();
        m_window->activateWindow();
    }
    App::shared().registerWindow(windowName());
}

void KSWindowController::windowWillClose()
{
    App::shared().removeWindow(windowName());
}

void KSWindowController::windowDidResize() {}

bool KSWindowController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window.get()) {
        if (event->type() == QEvent::Close) {
            // The event is not consumed, so the window still handles its own closing afterwards.
            windowWillClose();
        } else if (event->type() == QEvent::Resize) {
            windowDidResize();

        } else if (event->type() == QEvent::KeyPress) {
            // Keys that no widget inside the window took.
            if (closesWindow(*static_cast<QKeyEvent *>(event), taskRunning() ? Escape::ignored : m_escape)) {
                m_window->close();
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

QPoint KSWindowController::topRightCornerOrigin(const QRect &screen, const QSize &window, double offsetY,
                                                double offsetX)
{
    // 20 points from the right edge and 40 below the top, where the status menu opens.
    const double x = screen.x() + screen.width() - window.width() - 20 + offsetX;
    // A positive offsetY moves the window up, although y grows downwards.
    const double y = screen.y() + 40 - offsetY;
    return QPoint(int(std::lround(x)), int(std::lround(y)));
}

QPointF KSWindowController::centerOfScreenOrigin(const QRect &availableArea, const QSize &window, double offsetY)
{
    // A 600 x 500 window in a 1920 x 1040 area at the origin, with offsetY 70, lands at (660,
    // 200).
    return QPointF(availableArea.x() + (availableArea.width() - window.width()) * 0.5,
                   availableArea.y() + (availableArea.height() - window.height()) * 0.5 - offsetY);
}

void KSWindowController::positionWindowInTopRightCorner(double offsetY, double offsetX)
{
    auto *screen = QGuiApplication::primaryScreen();
    if (!screen || !m_window)
        return;
    const auto frame = m_window->frameGeometry().size();
    m_window->move(topRightCornerOrigin(screen->geometry(), frame, offsetY, offsetX));
    fitIntoScreen(m_window.get());
}

void KSWindowController::positionInCenterOfScreen(QWidget *window, double offsetY)
{
    if (!window || !window->screen())
        return;
    const auto origin =
        centerOfScreenOrigin(window->screen()->availableGeometry(), window->frameGeometry().size(), offsetY);
    window->move(origin.toPoint());
    fitIntoScreen(window);
}

QRect KSWindowController::fittedFrame(const QRect &frame, const QSize &minimum, const QRect &available)
{
    // The minimum is applied last and so wins over the area when the two conflict.
    const QSize size = frame.size().boundedTo(available.size()).expandedTo(minimum);
    // Where the frame is larger than the area, its top-left corner stays in reach.
    const int x = qMax(available.left(), qMin(frame.x(), available.x() + available.width() - size.width()));
    const int y = qMax(available.top(), qMin(frame.y(), available.y() + available.height() - size.height()));
    return QRect(QPoint(x, y), size);
}

void KSWindowController::fitIntoScreen(QWidget *window)
{
    if (!window)
        return;
    auto *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect inner = window->geometry();
    QMargins frame(inner.left() - window->frameGeometry().left(), inner.top() - window->frameGeometry().top(),
                   window->frameGeometry().right() - inner.right(), window->frameGeometry().bottom() - inner.bottom());
    // Until the window manager has framed the window (it does so after the window is shown)
    // its frame is unknown: allow for a title bar and borders as large as common ones. Such a
    // window is placed by its content, around which the frame then comes.
    const bool framed = !frame.isNull();
    if (!framed)
        frame = QMargins(6, qMax(32, window->style()->pixelMetric(QStyle::PM_TitleBarHeight) + 6), 6, 6);
    const QRect outer = inner.marginsAdded(frame);
    // The minimum size is that of the content, so it grows by the same margins to compare with the
    // outer frame.
    const QRect fitted = fittedFrame(outer, window->minimumSize().grownBy(frame), screen->availableGeometry());
    // resize() takes the content size, so the margins come off again.
    if (fitted.size() != outer.size())
        window->resize(fitted.size().shrunkBy(frame));
    if (fitted.topLeft() != outer.topLeft())
        window->move(framed ? fitted.topLeft() : fitted.topLeft() + QPoint(frame.left(), frame.top()));
}
