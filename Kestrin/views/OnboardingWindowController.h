#pragma once

#include "views/KSWindowController.h"

#include <QString>
#include <QWidget>

class QLabel;

// One explanation of the welcome tour; dimmed when the feature needs something that is missing.
class OnboardingTextItem : public QWidget
{
    Q_OBJECT

public:
    OnboardingTextItem(const QString &icon, const QString &title, const QString &description, bool unavailable,
                       QWidget *parent = nullptr);

    const QString icon;
    const QString title;
    const QString description;
    const bool unavailable;

    // The opacities the item is drawn with: icon, texts, outline.
    double iconOpacity() const { return unavailable ? 0.2 : 1.0; }
    double textOpacity() const { return unavailable ? 0.5 : 1.0; }
    double outlineOpacity() const { return unavailable ? 0.1 : 0.3; }

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The whole content of the welcome tour; whether Valet is installed is read when it is made.
class OnboardingView : public QWidget
{
    Q_OBJECT

public:
    explicit OnboardingView(QWidget *parent = nullptr);

    QList<OnboardingTextItem *> items() const { return m_items; }
    QString introduction() const;

private:
    QList<OnboardingTextItem *> m_items;
    QLabel *m_introduction;
};

// The welcome tour, shown at the first launch and from the menu. One per run, kept in App.
class OnboardingWindowController : public KSWindowController
{
    Q_OBJECT

public:
    // Makes the window on the first call; every call shows it centred 70 points above the middle.
    static void show();
    static void create();

    QString windowName() const override { return QStringLiteral("Onboarding"); }

    // The tour's close button: closes the window; at the first launch the background update
    // check starts then. The title bar's close button closes only the window.
    void close();
};
