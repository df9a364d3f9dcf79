#include "QZAlert/QZAlert.h"

#include "QZAlert/QZAlertPresenter.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHash>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSpacerItem>
#include <QThread>

namespace {

// The alerts being run, by their texts; GUI thread only.
QHash<QString, QZAlertVC *> &openAlerts()
{
    static QHash<QString, QZAlertVC *> open;
    return open;
}

QString textsOf(const QZAlertVC &vc)
{
    return QStringList{vc.labelTitle->text(),    vc.labelSubtitle->text(),   vc.labelDescription->text(),
                       vc.buttonPrimary->text(), vc.buttonSecondary->text(), vc.buttonTertiary->text()}
        .join(QChar(0));
}

// The same question asked again while it is on screen: the one window answers both. The caller
// waits (its events still run) until that window closes, and gets its response.
int answerOf(QZAlertVC &open)
{
    // Closed already, its run not yet returned.
    if (!open.isVisible())
        return open.result();
    QEventLoop wait;
    int response = 0;
    QObject::connect(&open, &QDialog::finished, &wait, [&](int result) {
        response = result;
        wait.quit();
    });
    QObject::connect(&open, &QObject::destroyed, &wait, &QEventLoop::quit);
    wait.exec();
    return response;
}

} // namespace

QZAlert::QZAlert() : m_windowController(std::make_unique<QZAlertVC>()) {}

QZAlert::~QZAlert() = default;

QZAlert &QZAlert::withInformation(const QString &title, const QString &subtitle, const QString &description)
{
    QZAlertVC &vc = *m_windowController;
    vc.setWindowTitle(title);
    vc.labelTitle->setText(title);
    vc.labelSubtitle->setText(subtitle);
    // An empty subtitle leaves no blank line between the title and the description.
    vc.labelSubtitle->setHidden(subtitle.isEmpty());
    vc.labelDescription->setText(description);
    if (description.isEmpty()) {
        vc.labelDescription->setHidden(true);
        vc.primaryButtonTopMargin->changeSize(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
        vc.layout()->invalidate();
    }
    return *this;
}

QZAlert &QZAlert::withPrimary(const QString &text, QZAlertVC::Action action)
{
    m_windowController->buttonPrimary->setText(text);
    m_windowController->actionPrimary = std::move(action);
    return *this;
}

QZAlert &QZAlert::withSecondary(const QString &text, QZAlertVC::Action action)
{
    m_windowController->buttonSecondary->setText(text);
    m_windowController->actionSecondary = std::move(action);
    return *this;
}

QZAlert &QZAlert::withTertiary(const QString &text, QZAlertVC::Action action)
{
    QPushButton *button = m_windowController->buttonTertiary;
    if (text.isEmpty()) {
        button->setProperty("helpButton", true);
        button->setText(QStringLiteral("?"));
    } else {
        button->setText(text);
    }
    m_windowController->actionTertiary = std::move(action);
    return *this;
}

int QZAlert::runModal()
{
    if (QThread::currentThread() != QCoreApplication::instance()->thread())
        qFatal("You should always present alerts on the main thread!");
    const QString key = textsOf(*m_windowController);
    if (QZAlertVC *open = openAlerts().value(key))
        return answerOf(*open);
    openAlerts().insert(key, m_windowController.get());
    const int response = QZAlertPresenter::shared().present(*m_windowController);
    openAlerts().remove(key);
    return response;
}

bool QZAlert::didSelectPrimary()
{
    return runModal() == QZAlertVC::FirstButton;
}

void QZAlert::show()
{
    // A repeat of an alert that is up (a flood of the same link) would stack one more modal
    // window per repeat: it adds nothing, and its caller goes on at once.
    if (openAlerts().contains(textsOf(*m_windowController)))
        return;
    runModal();
}

QPoint QZAlert::placement(const QRect &availableGeometry, const QSize &windowSize)
{
    const int x = availableGeometry.x() + (availableGeometry.width() - windowSize.width()) / 2;
    const int y = availableGeometry.y() + (availableGeometry.height() - windowSize.height()) / 2 - 70;
    return {x, y};
}
