#pragma once

#include <QLabel>
#include <QWidget>

// The layout the preference rows share: the section label in a column on the left, the control
// on the right with the description below it.
namespace PreferenceRowStyle {
QLabel *sectionLabel();
QLabel *descriptionLabel();
void layOut(QWidget *row, QLabel *section, QWidget *control, QLabel *description, QWidget *extra = nullptr);
}
