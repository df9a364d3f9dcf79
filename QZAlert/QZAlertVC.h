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

public slots:
    void primaryButtonAction();
    void secondaryButtonAction();
    void tertiaryButtonAction();

protected:
    void showEvent(QShowEvent *event) override;
    // Escape and the window's close button count as the secondary button when it is shown;
    // an alert without one can only be answered through its buttons.
    void reject() override;

private:
    void viewWillAppear();
    void viewDidAppear();
};
