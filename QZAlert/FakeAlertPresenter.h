#pragma once

#include "QZAlert/QZAlertPresenter.h"

#include <QList>
#include <QString>

// Stands in for the modal run under tests: shows the alert without waiting, records what it
// showed and presses the answers it was given, one after another, until an action closes it.
// Without answers left for an alert it presses the primary button.
class FakeAlertPresenter : public QZAlertPresenter
{
public:
    // Escape is the key, Close the window's close button in the title bar.
    enum class Button { Primary, Secondary, Tertiary, Escape, Close };

    struct Record
    {
        QString title;
        QString subtitle;
        Qt::TextFormat subtitleFormat = Qt::AutoText;
        QString description;
        QString primaryTitle;
        QString secondaryTitle;
        QString tertiaryTitle;
        bool descriptionShown = false;
        bool secondaryShown = false;
        bool tertiaryShown = false;
        bool tertiaryIsHelpButton = false;
        int primaryButtonTopMargin = 0;
        // The code the run stopped with; 0 when the answers ran out with the alert still open.
        int response = 0;
    };

    explicit FakeAlertPresenter(QList<Button> answers = {});

    int present(QZAlertVC &alert) override;

    QList<Button> answers;
    QList<Record> alerts;
};
