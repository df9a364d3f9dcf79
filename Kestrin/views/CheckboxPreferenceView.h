#pragma once

#include "app/LoginItemManager.h"
#include "foundation/PreferenceName.h"

#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;

// What toggling a checkbox row does.
class CheckboxPreferenceViewBehavior
{
public:
    virtual ~CheckboxPreferenceViewBehavior() = default;
    virtual void apply(bool enabled) = 0;
};

// Writes the state to a boolean preference.
class CheckboxPreferenceBehavior : public CheckboxPreferenceViewBehavior
{
public:
    CheckboxPreferenceBehavior(QCheckBox *button, PreferenceName preference) : button(button), preference(preference) {}
    void apply(bool enabled) override;

    QCheckBox *button;
    PreferenceName preference;
};

// Registers the program as a login item or removes it; the checkbox then shows what the system
// reports, so a registration that failed shows off.
class CheckboxLaunchItemBehavior : public CheckboxPreferenceViewBehavior
{
public:
    explicit CheckboxLaunchItemBehavior(QCheckBox *button);
    void apply(bool enabled) override;

    LoginItemManager manager;
    QCheckBox *button;

private:
    void showStatus();
};

// A preferences row with a section label, a description and a checkbox.
class CheckboxPreferenceView : public QWidget
{
    Q_OBJECT

public:
    // Texts already localized; `preference` is a boolean one.
    static CheckboxPreferenceView *make(const QString &sectionText, const QString &descriptionText,
                                        const QString &checkboxText, PreferenceName preference,
                                        std::function<void()> action);
    // The row of starting the program at login.
    static CheckboxPreferenceView *makeLoginItemView();

    explicit CheckboxPreferenceView(QWidget *parent = nullptr);

    QLabel *labelSection;
    QLabel *labelDescription;
    QCheckBox *buttonCheckbox;
    std::function<void()> action;
    std::unique_ptr<CheckboxPreferenceViewBehavior> behavior;

    // The checkbox's action: the behaviour applies its state, then the action runs.
    void toggled();
};
