/*
 * Builds preference rows and carries a click through to its effect. A click reaches toggled(),
 * which hands the new state to the row's behavior, either a preference write or a login item
 * change, and then runs the row's action, so the action already meets the applied state. The
 * factories set the behavior, the initial check mark and the texts.
 */
#include "views/CheckboxPreferenceView.h"

#include "foundation/Preferences.h"
#include "foundation/StringExtension.h"
#include "views/PreferenceRowStyle.h"

#include <QCheckBox>
#include <QLabel>

void CheckboxPreferenceBehavior::apply(bool enabled)
{
    Preferences::update(preference, QVariant(enabled));
}

CheckboxLaunchItemBehavior::CheckboxLaunchItemBehavior(QCheckBox *button) : button(button)
{
    showStatus();
}

void CheckboxLaunchItemBehavior::apply(bool enabled)
{
    if (enabled)
        manager.enable();
    else
        manager.disable();
    showStatus();
}

void CheckboxLaunchItemBehavior::showStatus()
{
    // setChecked() emits no clicked(), so showing the reported state does not run toggled() again.
    button->setChecked(manager.isEnabled());
}

CheckboxPreferenceView::CheckboxPreferenceView(QWidget *parent) : QWidget(parent)
{
    labelSection = PreferenceRowStyle::sectionLabel();
    labelDescription = PreferenceRowStyle::descriptionLabel();
    buttonCheckbox = new QCheckBox;
    PreferenceRowStyle::layOut(this, labelSection, buttonCheckbox, labelDescription);
    // Clicks only: setting the state in code is no toggle.
    connect(buttonCheckbox, &QCheckBox::clicked, this, [this] { toggled(); });
}

CheckboxPreferenceView *CheckboxPreferenceView::make(const QString &sectionText, const QString &descriptionText,
                                                     const QString &checkboxText, PreferenceName preference,
                                                     std::function<void()> action)
{
    auto *row = new CheckboxPreferenceView;
    // The behavior keeps a plain pointer to the checkbox; both belong to the row, so the behavior
    // must not be moved out to outlive it.
    row->behavior = std::make_unique<CheckboxPreferenceBehavior>(row->buttonCheckbox, preference);
    row->buttonCheckbox->setChecked(Preferences::isEnabled(preference));
    row->labelSection->setText(sectionText);
    row->labelDescription->setText(descriptionText);
    // "&" would mark a shortcut letter.
    row->buttonCheckbox->setText(QString(checkboxText).replace(QLatin1Char('&'), QStringLiteral("&&")));
    row->action = std::move(action);
    return row;
}

CheckboxPreferenceView *CheckboxPreferenceView::makeLoginItemView()
{
    auto *row = new CheckboxPreferenceView;
    // Constructing this behavior already sets the check mark, so no setChecked() follows here.
    row->behavior = std::make_unique<CheckboxLaunchItemBehavior>(row->buttonCheckbox);
    row->labelSection->setText(localized(QStringLiteral("prefs.startup")));
    row->labelDescription->setText(localized(QStringLiteral("prefs.auto_start_desc")));
    row->buttonCheckbox->setText(localized(QStringLiteral("prefs.auto_start_title")));
    row->action = [] {};
    return row;
}

void CheckboxPreferenceView::toggled()
{
    // A row made with the constructor alone has neither behavior nor action, and a click then
    // changes only the check mark.
    if (behavior)
        behavior->apply(buttonCheckbox->isChecked());
    if (action)
        action();
}
