#include "QZAlert/RealAlertPresenter.h"

#include "QZAlert/QZAlert.h"

#include <QScreen>

int RealAlertPresenter::present(QZAlertVC &alert)
{
    alert.setWindowModality(Qt::ApplicationModal);
    alert.adjustSize();
    // Placed once shown, when the size of the window's frame is known.
    alert.show();
    if (QScreen *screen = alert.screen())
        alert.move(QZAlert::placement(screen->availableGeometry(), alert.frameGeometry().size()));
    alert.raise();
    alert.activateWindow();
    return alert.exec();
}
