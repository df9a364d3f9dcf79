#pragma once

#include <QWidget>

class QGraphicsOpacityEffect;
class QLabel;
class BusyStatus;

// Hides a view's content behind a spinner, a title and a detail line while it blocks: the
// content keeps its place in the layout but is invisible, and the whole view takes no input.
class BlockingOverlayView : public QWidget
{
    Q_OBJECT

public:
    // Takes ownership of `content`.
    explicit BlockingOverlayView(QWidget *content, QWidget *parent = nullptr);

    // Follows a busy status from now on: its flag, title and description.
    void bind(BusyStatus *status);

    void setBlocking(bool blocking);
    void setTitleText(const QString &text);
    void setDetailText(const QString &text);

    bool isBlocking() const { return m_blocking; }
    QWidget *content() const { return m_content; }
    // Shown only while blocking.
    QWidget *overlay() const { return m_overlay; }
    QLabel *titleLabel() const { return m_title; }
    QLabel *detailLabel() const { return m_detail; }
    // The content's opacity: 0 while blocking, 1 otherwise.
    double contentOpacity() const;

private:
    QWidget *m_content;
    QWidget *m_overlay;
    QLabel *m_title;
    QLabel *m_detail;
    QGraphicsOpacityEffect *m_opacity;
    bool m_blocking = false;
};
