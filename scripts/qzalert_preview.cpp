// Shows one alert window with every part filled in, for a look at its layout.
#include "QZAlert/QZAlert.h"

#include "PreviewTheme.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>

namespace {

// The program's icon is not available to this helper; a plain round badge stands in.
QIcon badge()
{
    QPixmap pixmap(128, 128);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0x4f, 0x5b, 0x93));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(4, 4, 120, 120);
    return QIcon(pixmap);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    usePreviewTheme();
    QApplication::setWindowIcon(badge());
    const bool withDescription = !application.arguments().contains(QStringLiteral("--no-description"));

    const auto closeWith = [](int response) { return [response](QZAlertVC &vc) { vc.close(response); }; };
    QZAlert alert;
    alert
        .withInformation(QStringLiteral("PHP 8.3 could not be linked"),
                         QStringLiteral("Homebrew reported a problem while linking the new version."),
                         withDescription ? QStringLiteral("Run the repair from the PHP version manager, then try "
                                                          "switching again. The previous version stays linked.")
                                         : QString())
        .withPrimary(QStringLiteral("OK"), closeWith(QZAlertVC::FirstButton))
        .withSecondary(QStringLiteral("Cancel"), closeWith(QZAlertVC::SecondButton))
        .withTertiary(QString(), closeWith(QZAlertVC::ThirdButton));

    // Ends the run on its own so the capture script never waits on it.
    QTimer::singleShot(4000, &alert.windowController(), [&] { alert.windowController().close(0); });
    return alert.runModal() == 0 ? 0 : 1;
}
