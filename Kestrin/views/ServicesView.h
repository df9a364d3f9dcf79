#pragma once

#include "valet/Service.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QGridLayout;
class QLabel;
class QVBoxLayout;
class ServicesManager;
class HelpButton;

// One cell of the services widget: the service's name above a button that shows its status
// and toggles it, or a spinner while its toggle runs.
class ServiceView : public QWidget
{
    Q_OBJECT

public:
    // `loaded`: whether the manager has read the statuses yet; until then no status is shown.
    ServiceView(const Service &service, bool loaded, QWidget *parent = nullptr);

    const Service &service() const { return m_service; }
    bool isBusy() const { return m_busy; }
    void setBusy(bool busy);

    // What the status control shows: "spinner", "loading", "?", "E", "checkmark" or "xmark".
    QString shownControl() const { return m_control; }
    QAbstractButton *button() const { return m_button; }

    // Starts the toggle: the spinner until the manager's toggle has finished.
    void toggle();
    // Toggles the service of this name on a worker, as a cell's button does; `done` follows on
    // the GUI thread, also when the toggle failed (which is logged), unless `context` went first.
    static void toggleService(const QString &name, QObject *context = nullptr, const std::function<void()> &done = {});
    // Tells that the service is not installed; changes nothing.
    static void showMissingServiceAlert();

private:
    void buildControl();

    Service m_service;
    bool m_loaded;
    bool m_busy = false;
    QString m_control;
    QVBoxLayout *m_layout;
    QWidget *m_controlWidget = nullptr;
    QAbstractButton *m_button = nullptr;
};

// The services widget of the status menu: a grid of the manager's services, `perRow` to a row,
// above a line with the summary's colour and text. It follows every published change of the
// manager; its height is fixed by the number of services when it is made.
class ServicesView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int rowSpacing = 0;
    static constexpr int rowHeight = 48;
    static constexpr int statusHeight = 20;

    // `perRow` of at least 1.
    ServicesView(ServicesManager &manager, int perRow, QWidget *parent = nullptr);

    int perRow() const { return m_perRow; }
    int rowCount() const { return m_rowCount; }
    double allRowHeight() const { return m_rowCount * rowHeight; }
    double widgetHeight() const { return statusHeight + allRowHeight(); }

    // The cells in list order.
    QList<ServiceView *> cells() const { return m_cells; }
    // The cells per row as laid out.
    QList<int> rowSizes() const;
    QString statusColorName() const { return m_statusColor; }
    QString statusText() const;
    HelpButton *helpButton() const { return m_help; }

    // The troubleshooting alert of the help button.
    static void showTroubleshootingAlert(bool hasError);

    QSize sizeHint() const override;

    // The button chosen with the keyboard, framed: a service's, or after them the help button
    // while it shows; -1 for none. The menu chooses the first when the keyboard reaches the
    // widget, and none when it leaves.
    int keyboardSelection() const { return m_selected; }
    void setKeyboardSelection(int index);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();
    // The buttons of the cells that show one, in list order, then the help button while it shows.
    QList<QAbstractButton *> buttons() const;

    QPointer<ServicesManager> m_manager;
    int m_perRow;
    int m_rowCount;
    QList<ServiceView *> m_cells;
    QWidget *m_grid;
    QGridLayout *m_gridLayout;
    QWidget *m_dot;
    QLabel *m_status;
    HelpButton *m_help = nullptr;
    QString m_statusColor;
    int m_selected = -1;
};
