#pragma once

#include <QWidget>

class ConfigManagerView;
class QLabel;
class QPushButton;
class QVBoxLayout;

// The limits editor's content: the header, one row per limit (or the loading line), and Close.
class ConfigManagerWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ConfigManagerWidget(ConfigManagerView &view, QWidget *parent = nullptr);

    QList<QWidget *> rowWidgets() const;
    QLabel *loadingLabel() const { return m_loading; }
    QPushButton *closeButton() const { return m_close; }

private:
    void rebuild();

    ConfigManagerView &m_view;
    QVBoxLayout *m_rows;
    QLabel *m_loading;
    QPushButton *m_close;
};
