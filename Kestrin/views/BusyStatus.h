#pragma once

#include <QObject>
#include <QString>

// Whether a manager window is busy with a long command, and the title and description its
// overlay shows meanwhile. Written and read on the main thread only; every assignment is
// announced, the same value included, so the views redraw.
class BusyStatus : public QObject
{
    Q_OBJECT

public:
    BusyStatus(bool busy, QString title, QString description, QObject *parent = nullptr);

    bool busy() const { return m_busy; }
    QString title() const { return m_title; }
    QString description() const { return m_description; }

    void setBusy(bool busy);
    // Texts are shown verbatim: owners store localized text.
    void setTitle(const QString &title);
    void setDescription(const QString &description);

signals:
    void busyChanged();
    void titleChanged();
    void descriptionChanged();
    // After any of the three.
    void changed();

private:
    bool m_busy;
    QString m_title;
    QString m_description;
};
