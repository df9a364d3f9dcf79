#pragma once

#include <QWidget>

class QLabel;

// One labelled row of the limits editor: the title in a column of 150, then the control with
// its explanation under it.
class PreferenceContainer : public QWidget
{
    Q_OBJECT

public:
    // `name` and `description` are localization keys; `controlView` may be null.
    PreferenceContainer(const QString &name, const QString &description, QWidget *controlView,
                        QWidget *parent = nullptr);

    QWidget *controlView() const { return m_control; }

private:
    QWidget *m_control;
};
