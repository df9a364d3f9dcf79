#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QPlainTextEdit;

// The content of the terminal progress window: a title, an explanation under it, a scrolling
// console for command output and an icon that tells information from caution. Whoever shows
// the window fills them; the controller has no behaviour of its own.
class ProgressViewController : public QWidget
{
    Q_OBJECT

public:
    explicit ProgressViewController(QWidget *parent = nullptr);
    ~ProgressViewController() override;

    QPointer<QLabel> labelTitle;
    QPointer<QLabel> labelDescription;
    QPointer<QPlainTextEdit> textView;
    QPointer<QLabel> imageViewType;
};
