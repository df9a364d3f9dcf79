#pragma once

#include <QPointer>
#include <QWidget>

class ByteLimitView;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

// The control of one limit: the number field and the unit menu (hidden while unlimited), the
// unlimited switch and the row's error line.
class ByteLimitWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ByteLimitWidget(ByteLimitView &view, QWidget *parent = nullptr);

    QLineEdit *numberField() const { return m_number; }
    QComboBox *unitMenu() const { return m_unit; }
    QCheckBox *unlimitedSwitch() const { return m_unlimited; }
    QLabel *errorLabel() const { return m_error; }

private:
    void showState();

    QPointer<ByteLimitView> m_view;
    QWidget *m_numberRow;
    QLineEdit *m_number;
    QComboBox *m_unit;
    QCheckBox *m_unlimited;
    QLabel *m_error;
};
