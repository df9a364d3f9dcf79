#pragma once

#include "QZAlert/QZAlertVC.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <memory>

// The program's modal alert, built in a chain of calls and then run once:
//     QZAlert().withInformation(title, subtitle, "").withPrimary(ok, close).show();
// Texts come in already localized. It is shown through QZAlertPresenter::shared().
class QZAlert
{
public:
    QZAlert();
    ~QZAlert();
    QZAlert(const QZAlert &) = delete;
    QZAlert &operator=(const QZAlert &) = delete;

    // An empty description hides its label and moves the buttons up under the subtitle.
    QZAlert &withInformation(const QString &title, const QString &subtitle, const QString &description);
    QZAlert &withPrimary(const QString &text, QZAlertVC::Action action);
    QZAlert &withSecondary(const QString &text, QZAlertVC::Action action = {});
    // An empty title makes the button a round help button.
    QZAlert &withTertiary(const QString &text, QZAlertVC::Action action = {});

    // Main thread only. Returns the response code the run was stopped with. While an alert with
    // the same texts is up, no second window opens: the call waits for that one's response.
    int runModal();
    bool didSelectPrimary();
    // Runs the alert unless one with the same texts is up already; then it does nothing.
    void show();

    QZAlertVC &windowController() const { return *m_windowController; }

    // Where the window goes on a screen: centred across the screen's available area and 70
    // pixels above its middle, in that area's coordinates (which need not start at 0,0).
    static QPoint placement(const QRect &availableGeometry, const QSize &windowSize);

private:
    std::unique_ptr<QZAlertVC> m_windowController;
};
