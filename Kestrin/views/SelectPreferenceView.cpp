/*
 * Ties a combo box to one stored preference. The make function fills a row and selects the option
 * matching the cached value; a later choice by the user goes through valueChanged, which stores
 * the option's value and then runs the row's action. Options and pop-up entries share their
 * indexes, so both must keep the same order.
 */
#include "views/SelectPreferenceView.h"

#include "foundation/Preferences.h"
#include "foundation/StringExtension.h"
#include "views/ImageSet.h"
#include "views/PreferenceRowStyle.h"

#include <QComboBox>
#include <QLabel>

SelectPreferenceView::SelectPreferenceView(QWidget *parent) : QWidget(parent)
{
    labelSection = PreferenceRowStyle::sectionLabel();
    labelDescription = PreferenceRowStyle::descriptionLabel();
    popupButton = new QComboBox;
    popupButton->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    PreferenceRowStyle::layOut(this, labelSection, popupButton, labelDescription);
    // The activated signal comes only from a choice by the user, not from setCurrentIndex, so
    // selecting the stored value does not write it back or run the action.
    connect(popupButton, &QComboBox::activated, this, [this] { valueChanged(); });
}

SelectPreferenceView *SelectPreferenceView::make(const QString &sectionText, const QString &descriptionText,
                                                 const QList<PreferenceDropdownOption> &options,
                                                 const std::optional<QString> &localizationPrefix,
                                                 const std::optional<QString> &imagePrefix, PreferenceName preference,
                                                 std::function<void()> action)
{
    auto *row = new SelectPreferenceView;
    row->labelSection->setText(sectionText);
    row->labelDescription->setText(descriptionText);
    row->localizationPrefix = localizationPrefix;
    row->imagePrefix = imagePrefix;
    row->options = options;
    // The prefixes and options must be set before this call, which reads them, and the pop-up must
    // be filled before selectStoredValue can choose an entry.
    row->fillOptions();
    row->preference = preference;
    row->selectStoredValue();
    row->action = std::move(action);
    return row;
}

void SelectPreferenceView::fillOptions()
{
    popupButton->clear();
    for (const auto &option : std::as_const(options))
        popupButton->addItem(localizationPrefix ? localized(*localizationPrefix + QLatin1Char('.') + option.label)
                                                : option.label);
    // The icon's name is built from the stored value, not the label: prefix "style" and value
    // "dark" give "style_dark".
    if (imagePrefix)
        for (int i = 0; i < popupButton->count(); ++i)
            popupButton->setItemIcon(i,
                                     ImageSet::icon(*imagePrefix + QLatin1Char('_') + options.at(i).value,
                                                    palette().color(QPalette::ButtonText)));
}

void SelectPreferenceView::selectStoredValue()
{
    // A combo box selects its first entry when it is filled, so the selection is cleared first;
    // otherwise an unmatched value would look like the first option.
    popupButton->setCurrentIndex(-1);
    if (!preference)
        return;
    const auto stored = Preferences::shared().cachedPreferences().value(*preference);
    const auto text = stored ? stored->toString() : QString();
    for (int i = 0; i < options.size(); ++i)
        if (options.at(i).value == text)
            popupButton->setCurrentIndex(i);
}

void SelectPreferenceView::valueChanged()
{
    const int index = popupButton->currentIndex();
    if (index < 0 || index >= options.size() || !preference)
        return;
    Preferences::update(*preference, QVariant(options.at(index).value));
    if (action)
        action();
}
