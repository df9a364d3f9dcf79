#pragma once

#include <QList>
#include <QObject>
#include <QRect>
#include <QString>
#include <QTimer>

class QWidget;

// Keeps a window's frame in the settings under a name, as the user last moved or sized it: one
// frame for each arrangement of screens, so a window placed on a second screen opens there while
// that screen is attached and on the first screen without it. A restored frame is kept within
// the free area of its screen.
class FrameAutosave : public QObject
{
    Q_OBJECT

public:
    // Gives `window` the frame saved under `name` for the screens attached now, if any, and
    // saves its frame from then on. The saver lives as long as the window.
    static FrameAutosave *attach(QWidget *window, const QString &name);

    // The settings key of `name` on screens of these geometries.
    static QString settingsKey(const QString &name, const QList<QRect> &screens);

    // Saves the frame now, where the settings key of the attached screens says.
    void save();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    FrameAutosave(QWidget *window, QString name);
    QString currentKey() const;

    QWidget *m_window;
    const QString m_name;
    // A drag moves the window many times: its frame is saved once it rests.
    QTimer m_pending;
};
