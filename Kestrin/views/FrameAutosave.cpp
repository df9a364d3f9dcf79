/*
 * Saves a window's geometry under a key built from a name and the current screens, and restores it
 * on attach. Move and resize events restart a short timer whose end saves; closing saves at once.
 * The key is computed anew for each save, so a changed screen arrangement leads to a different
 * entry.
 */
#include "views/FrameAutosave.h"

#include "foundation/Preferences.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

FrameAutosave::FrameAutosave(QWidget *window, QString name) : QObject(window), m_window(window), m_name(std::move(name))
{
    m_pending.setSingleShot(true);
    m_pending.setInterval(300);
    connect(&m_pending, &QTimer::timeout, this, &FrameAutosave::save);
    window->installEventFilter(this);
}

FrameAutosave *FrameAutosave::attach(QWidget *window, const QString &name)
{
    auto *saver = new FrameAutosave(window, name);
    // Qt's own restore keeps the frame on a screen that is there, within its free area.
    const auto saved = Preferences::shared().value(saver->currentKey()).toByteArray();
    if (!saved.isEmpty())
        window->restoreGeometry(saved);
    return saver;
}

QString FrameAutosave::settingsKey(const QString &name, const QList<QRect> &screens)
{
    QStringList arrangement;
    for (const auto &screen : screens)
        arrangement
            << QStringLiteral("%1,%2 %3x%4").arg(screen.x()).arg(screen.y()).arg(screen.width()).arg(screen.height());
    // Sorting makes the key independent of the order in which the screens are listed: for the name
    // "main" and two screens it is "frames/main 0,0 1920x1080;1920,0 1280x1024" either way.
    arrangement.sort();
    return QStringLiteral("frames/") + name + QLatin1Char(' ') + arrangement.join(QLatin1Char(';'));
}

QString FrameAutosave::currentKey() const
{
    QList<QRect> screens;
    for (const auto *screen : QGuiApplication::screens())
        screens << screen->geometry();
    return settingsKey(m_name, screens);
}

void FrameAutosave::save()
{
    // A close may come within the 300 ms after a move; stopping the timer avoids a second save of
    // the same frame.
    m_pending.stop();
    Preferences::shared().setValue(currentKey(), m_window->saveGeometry());
}

bool FrameAutosave::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        // Only what the user sees moving counts; the program's own placing before the show does not.
        if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && m_window->isVisible())
            m_pending.start();
        else if (event->type() == QEvent::Close && m_window->isVisible())
            save();
    }
    // The base filter returns false, so the window still gets the event.
    return QObject::eventFilter(watched, event);
}
