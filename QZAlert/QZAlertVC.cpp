/*
 * Builds the alert window once, in the constructor, and turns each way of answering it into a
 * response code. A button click runs that button's action with the window, and the run goes on
 * until something calls close(int). Escape and the title bar's close button arrive in reject(),
 * which clicks a button and so takes the same path. The actions also decide which buttons are
 * visible, and this is read when the window is shown, so they must be set before that.
 */
#include "QZAlert/QZAlertVC.h"

#include <QApplication>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

constexpr int windowWidth = 480;
constexpr int iconSize = 64;
constexpr int buttonTopMargin = 18;

QLabel *wrappingLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

} // namespace

// Every widget is a child of the window, which deletes it; the public pointers are for use and own
// nothing.
QZAlertVC::QZAlertVC()
    : labelTitle(wrappingLabel(this)),
      labelSubtitle(wrappingLabel(this)),
      labelDescription(wrappingLabel(this)),
      buttonPrimary(new QPushButton(this)),
      buttonSecondary(new QPushButton(this)),
      buttonTertiary(new QPushButton(this)),
      imageView(new QLabel(this)),
      primaryButtonTopMargin(new QSpacerItem(0, buttonTopMargin, QSizePolicy::Minimum, QSizePolicy::Fixed))
{
    setFixedWidth(windowWidth);
    // A dialog: a title and a close button, nothing to maximize.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    QFont titleFont = labelTitle->font();
    titleFont.setBold(true);
    // QFontInfo gives the size really in use, while a font set in pixels reports -1 points and
    // could not be scaled. A 10 point font gives a 13 point title.
    titleFont.setPointSizeF(QFontInfo(titleFont).pointSizeF() * 1.3);
    labelTitle->setFont(titleFont);

    QFont descriptionFont = labelDescription->font();
    descriptionFont.setPointSizeF(QFontInfo(descriptionFont).pointSizeF() * 0.9);
    labelDescription->setFont(descriptionFont);
    labelDescription->setForegroundRole(QPalette::PlaceholderText);

    imageView->setFixedSize(iconSize, iconSize);
    imageView->setAlignment(Qt::AlignCenter);

    // A tertiary button without a title is drawn as a small round help button; the style's focus
    // frame would be square on it, or on a dark desktop hardly there: its ring is the frame.
    buttonTertiary->setStyleSheet(
        QStringLiteral("QPushButton[helpButton=\"true\"] { min-width: 22px; max-width: 22px; min-height: 22px;"
                       " max-height: 22px; padding: 0; border-radius: 12px; border: 1px solid palette(mid);"
                       " background: palette(button); font-weight: bold; }"
                       " QPushButton[helpButton=\"true\"]:focus { border: 2px solid palette(highlight); }"));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(buttonTertiary);
    buttons->addStretch(1);
    buttons->addWidget(buttonSecondary);
    buttons->addWidget(buttonPrimary);

    auto *text = new QVBoxLayout;
    text->setSpacing(6);
    text->addWidget(labelTitle);
    text->addWidget(labelSubtitle);
    text->addWidget(labelDescription);
    // The layout owns the spacer from here on. The pointer is kept because
    // QZAlert::withInformation() shrinks it from 18 pixels to 0 when there is no description.
    text->addItem(primaryButtonTopMargin);
    text->addLayout(buttons);

    auto *icon = new QVBoxLayout;
    icon->addWidget(imageView);
    icon->addStretch(1);

    auto *root = new QHBoxLayout(this);
    root->setContentsMargins(20, 20, 20, 16);
    root->setSpacing(16);
    root->addLayout(icon);
    // Only the text column stretches: 480 less two side margins of 20, the 64 of the icon and the
    // gap of 16 leaves 360 pixels for the labels to wrap in.
    root->addLayout(text, 1);

    connect(buttonPrimary, &QPushButton::clicked, this, &QZAlertVC::primaryButtonAction);
    connect(buttonSecondary, &QPushButton::clicked, this, &QZAlertVC::secondaryButtonAction);
    connect(buttonTertiary, &QPushButton::clicked, this, &QZAlertVC::tertiaryButtonAction);
}

void QZAlertVC::close(int response)
{
    done(response);
}

void QZAlertVC::primaryButtonAction()
{
    // Called without a check, so it must hold a function: an empty one throws
    // std::bad_function_call. The default action does nothing and leaves the window open.
    actionPrimary(*this);
}

void QZAlertVC::secondaryButtonAction()
{
    // A button without an action is hidden, but click() in code still reaches this slot, for
    // example when it is the escape button; the run then ends with 1001.
    if (actionSecondary)
        actionSecondary(*this);
    else
        close(SecondButton);
}

void QZAlertVC::tertiaryButtonAction()
{
    if (actionTertiary)
        actionTertiary(*this);
}

void QZAlertVC::showEvent(QShowEvent *event)
{
    viewWillAppear();
    QDialog::showEvent(event);
    viewDidAppear();
}

// QDialog::reject() is not called, so Escape cannot end the run with code 0 past the actions.
// Without a chosen escape button or a secondary action, a titled tertiary button that has an
// action means nothing is pressed and the window stays open; shown as "?", it leaves the primary
// button to be pressed.
void QZAlertVC::reject()
{
    QPushButton *pressed = escapeButton;
    if (!pressed && actionSecondary)
        pressed = buttonSecondary;
    // A round help button is no choice of its own.
    else if (!pressed && (!actionTertiary || buttonTertiary->property("helpButton").toBool()))
        pressed = buttonPrimary;
    if (pressed)
        pressed->click();
}

void QZAlertVC::viewWillAppear()
{
    imageView->setPixmap(QApplication::windowIcon().pixmap(iconSize, iconSize));
    // The action counts, not the text: withSecondary() given a text alone leaves the button
    // hidden.
    buttonSecondary->setHidden(!actionSecondary);
    buttonTertiary->setHidden(!actionTertiary);
}

void QZAlertVC::viewDidAppear()
{
    // Return and Space both press the primary button as soon as the window is up.
    buttonPrimary->setDefault(true);
    buttonPrimary->setFocus(Qt::OtherFocusReason);
}
