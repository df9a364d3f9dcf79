#include "views/KSWindowController.h"

#include "app/App.h"
#include "foundation/Log.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>

KSWindowController::KSWindowController(QObject *parent) : QObject(parent) {}

KSWindowController::~KSWindowController()
{
    if (m_window)
        m_window->removeEventFilter(this);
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

void KSWindowController::setWindow(QWidget *window)
{
    if (m_window)
        m_window->removeEventFilter(this);
    m_window.reset(window);
    if (m_window)
        m_window->installEventFilter(this);
}

void KSWindowController::showWindow()
{
    if (m_window) {
        // A window larger than its screen's free area would open with its edges out of reach.
        if (auto *screen = m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen()) {
            const auto area = screen->availableGeometry().size();
            const auto size = m_window->size();
            if (size.width() > area.width() || size.height() > area.height())
                m_window->resize(size.boundedTo(area));
        }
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
        if (event->type() == QEvent::Close)
            windowWillClose();
        else if (event->type() == QEvent::Resize)
            windowDidResize();
    }
    return QObject::eventFilter(watched, event);
}

QPoint KSWindowController::topRightCornerOrigin(const QRect &screen, const QSize &window, double offsetY,
                                                double offsetX)
{
    // 20 points from the right edge and 40 below the top, where the status menu opens.
    const double x = screen.x() + screen.width() - window.width() - 20 + offsetX;
    const double y = screen.y() + 40 - offsetY;
    return QPoint(int(std::lround(x)), int(std::lround(y)));
}

QPointF KSWindowController::centerOfScreenOrigin(const QRect &availableArea, const QSize &window, double offsetY)
{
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
}

void KSWindowController::positionInCenterOfScreen(QWidget *window, double offsetY)
{
    if (!window || !window->screen())
        return;
    const auto origin =
        centerOfScreenOrigin(window->screen()->availableGeometry(), window->frameGeometry().size(), offsetY);
    window->move(origin.toPoint());
}
