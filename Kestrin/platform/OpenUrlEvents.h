#pragma once

#include <QObject>
#include <QString>

// URLs of the program's scheme that the system hands to the running program: on macOS they come
// as file-open events; elsewhere they come on the command line and none arrive here.
class OpenUrlEvents : public QObject
{
    Q_OBJECT

public:
    // Watches the application's events from now on; the application must exist.
    explicit OpenUrlEvents(QObject *parent = nullptr);

signals:
    void urlOpened(const QString &url);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
