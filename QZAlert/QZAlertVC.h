#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;
class QSpacerItem;

// The alert window and its content: icon, title, subtitle, optional description and up to
// three buttons. Its run ends when an action calls close(int) with a response code.
class QZAlertVC : public QDialog
{
    Q_OBJECT

public:
    using Action = std::function<void(QZAlertVC &)>;

    // The response codes of the three buttons.
    enum Response : int { FirstButton = 1000, SecondButton = 1001, ThirdButton = 1002 };

    QZAlertVC();

    using QDialog::close;
    // Closes the window and stops its modal run with `response`.
    void close(int response);

    QLabel *labelTitle;
    QLabel *labelSubtitle;
    QLabel *labelDescription;
    QPushButton *buttonPrimary;
    QPushButton *buttonSecondary;
    QPushButton *buttonTertiary;
    Action actionPrimary = [](QZAlertVC &) {};
    // An empty function means the button has no action.
    Action actionSecondary;
    Action actionTertiary;
    QLabel *imageView;
    QSpacerItem *primaryButtonTopMargin;
    // The button that Escape and the window's close button press. None chosen: the secondary
    // button when it is shown, else the primary one of an alert that offers nothing else (a
    // notice); an alert with another choice and no secondary button then waits for an answer.
    QPushButton *escapeButton = nullptr;

public slots:
    void primaryButtonAction();
    void secondaryButtonAction();
    void tertiaryButtonAction();

protected:
    void showEvent(QShowEvent *event) override;
    // Escape and the window's close button press the escape button (see `escapeButton`).
    void reject() override;

private:
    void viewWillAppear();
    void viewDidAppear();
};
