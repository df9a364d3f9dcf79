#pragma once

#include <QWidget>

class QLabel;

// The all-clear panel of the diagnostics window: a green check mark over the text of
// "warnings.none", whose inline Markdown is rendered.
class NoWarningsView : public QWidget
{
    Q_OBJECT

public:
    explicit NoWarningsView(QWidget *parent = nullptr);

    QLabel *textLabel() const { return m_text; }

private:
    QLabel *m_text;
};
