#include "QZAlert/QZAlert.h"

#include "QZAlert/QZAlertPresenter.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSet>
#include <QSpacerItem>
#include <QThread>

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
    return QZAlertPresenter::shared().present(*m_windowController);
}

bool QZAlert::didSelectPrimary()
{
    return runModal() == QZAlertVC::FirstButton;
}

void QZAlert::show()
{
    // A repeat of an alert that is up (a flood of the same link) would stack one more modal
    // window per repeat: it adds nothing.
    static QSet<QString> shown;
    const QZAlertVC &vc = *m_windowController;
    const QString key = QStringList{vc.labelTitle->text(), vc.labelSubtitle->text(), vc.labelDescription->text(),
                                    vc.buttonPrimary->text(), vc.buttonSecondary->text(), vc.buttonTertiary->text()}
                            .join(QChar(0));
    if (shown.contains(key))
        return;
    shown.insert(key);
    runModal();
    shown.remove(key);
}

QPoint QZAlert::placement(const QRect &availableGeometry, const QSize &windowSize)
{
    const int x = availableGeometry.x() + (availableGeometry.width() - windowSize.width()) / 2;
    const int y = availableGeometry.y() + (availableGeometry.height() - windowSize.height()) / 2 - 70;
    return {x, y};
}
