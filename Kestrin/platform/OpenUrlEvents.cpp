/*
 * Turns file-open events that reach the application object into urlOpened signals.
 */
#include "platform/OpenUrlEvents.h"

#include <QCoreApplication>
#include <QFileOpenEvent>

OpenUrlEvents::OpenUrlEvents(QObject *parent) : QObject(parent)
{
    QCoreApplication::instance()->installEventFilter(this);
}

bool OpenUrlEvents::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FileOpen) {
        const QUrl url = static_cast<QFileOpenEvent *>(event)->url();
        // A local file's event is left to the usual handling; returning true ends the filtering
        // here.
        if (!url.isLocalFile()) {
            emit urlOpened(url.toString());
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
