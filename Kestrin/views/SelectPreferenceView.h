#pragma once

#include "foundation/PreferenceName.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;

// One choice of a select row: what it shows (or the last part of its text's key) and what the
// preference stores.
struct PreferenceDropdownOption
{
    QString label;
    QString value;
};

// A preferences row with a section label, a description and a pop-up whose choice is written
// to a text preference.
class SelectPreferenceView : public QWidget
{
    Q_OBJECT

public:
    // Texts already localized. With a prefix an option's title is the text of prefix + "." + label.
    static SelectPreferenceView *make(const QString &sectionText, const QString &descriptionText,
                                      const QList<PreferenceDropdownOption> &options,
                                      const std::optional<QString> &localizationPrefix,
                                      const std::optional<QString> &imagePrefix, PreferenceName preference,
                                      std::function<void()> action);

    explicit SelectPreferenceView(QWidget *parent = nullptr);

    QLabel *labelSection;
    QLabel *labelDescription;
    QComboBox *popupButton;

    std::optional<QString> localizationPrefix;
    std::optional<QString> imagePrefix;
    QList<PreferenceDropdownOption> options;
    std::function<void()> action;
    std::optional<PreferenceName> preference;

    void fillOptions();
    // Selects the option whose value is stored (the last of several); none when none matches.
    void selectStoredValue();
    // The pop-up's choice: its option's value is stored, then the action runs.
    void valueChanged();
};
