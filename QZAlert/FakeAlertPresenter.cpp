/*
 * Answers alerts from a prepared list instead of a user and records what each one showed. The list
 * is shared by successive calls of present: an alert takes answers until it closes, and those left
 * over wait for the next alert.
 */
#include "QZAlert/FakeAlertPresenter.h"

#include "QZAlert/QZAlertVC.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>

namespace {

QPushButton *buttonOf(QZAlertVC &alert, FakeAlertPresenter::Button button)
{
    switch (button) {
    case FakeAlertPresenter::Button::Primary:
        return alert.buttonPrimary;
    case FakeAlertPresenter::Button::Secondary:
        return alert.buttonSecondary;
    case FakeAlertPresenter::Button::Tertiary:
        return alert.buttonTertiary;
    // These two are no buttons; present sends them as events and doesn't ask for a button.
    case FakeAlertPresenter::Button::Escape:
    case FakeAlertPresenter::Button::Close:
        break;
    }
    return alert.buttonPrimary;
}

} // namespace

// Inside the parentheses the name means the parameter, which is moved into the member of the same
// name.
FakeAlertPresenter::FakeAlertPresenter(QList<Button> answers) : answers(std::move(answers)) {}

int FakeAlertPresenter::present(QZAlertVC &alert)
{
    // Clears an earlier result, so that a reused alert can't report an old answer.
    alert.setResult(0);
    alert.show();

    // Taken after show(), since isVisible() is false for children of a hidden window, and before
    // an answer can change or close the alert.
    Record record;
    record.title = alert.labelTitle->text();
    record.subtitle = alert.labelSubtitle->text();
    record.subtitleFormat = alert.labelSubtitle->textFormat();
    record.description = alert.labelDescription->text();
    record.primaryTitle = alert.buttonPrimary->text();
    record.secondaryTitle = alert.buttonSecondary->text();
    record.tertiaryTitle = alert.buttonTertiary->text();
    record.descriptionShown = alert.labelDescription->isVisible();
    record.secondaryShown = alert.buttonSecondary->isVisible();
    record.tertiaryShown = alert.buttonTertiary->isVisible();
    record.tertiaryIsHelpButton = alert.buttonTertiary->property("helpButton").toBool();
    record.primaryButtonTopMargin = alert.primaryButtonTopMargin->sizeHint().height();

    // A hidden button cannot be pressed: such an answer ends the run unanswered.
    Button next = answers.isEmpty() ? Button::Primary : answers.takeFirst();
    while (alert.isVisible()) {
        if (next == Button::Escape) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            // sendEvent delivers before it returns, so the event can live on the stack.
            QCoreApplication::sendEvent(&alert, &escape);
        } else if (next == Button::Close) {
            QCloseEvent close;
            QCoreApplication::sendEvent(&alert, &close);
        } else {
            QPushButton *button = buttonOf(alert, next);
            if (!button->isVisible())
                break;
            button->click();
        }
        if (!alert.isVisible() || answers.isEmpty())
            break;
        // Reached when the last answer left the alert open. With Tertiary then Primary, and a
        // tertiary button that doesn't close, Primary is pressed on the same alert.
        next = answers.takeFirst();
    }
    if (alert.isVisible())
        alert.close(0);

    // Read last, after the alert has been answered or closed.
    record.response = alert.result();
    alerts.append(record);
    return record.response;
}
