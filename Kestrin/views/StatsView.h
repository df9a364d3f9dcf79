#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QLabel;
class QToolButton;

// The limits widget of the status menu: memory_limit, post_max_size and upload_max_filesize of
// the linked PHP with a gear button that opens the limits editor; when none of the three could
// be read, a warning with repair steps and the gear instead. It shows texts only and reads no model.
class StatsView : public QWidget
{
    Q_OBJECT

public:
    // The three values as the active installation formats them.
    StatsView(const QString &memoryLimit, const QString &maxPostSize, const QString &maxUploadSize,
              const std::function<void()> &openLimitsEditor = {}, QWidget *parent = nullptr);

    // The warning sign the installation shows for a value it could not read.
    static QString warningSign();
    // All three values are the warning sign.
    bool isWarningState() const { return m_warning; }
    static bool isWarning(const QString &memoryLimit, const QString &maxPostSize, const QString &maxUploadSize);

    // The texts shown, for tests: the three values (normal state) or title and steps (warning state).
    QStringList shownTexts() const;
    QToolButton *gearButton() const { return m_gear; }

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void buildNormal(const QStringList &values, const std::function<void()> &openLimitsEditor);
    void buildWarning(const std::function<void()> &openLimitsEditor);
    void addGear(QHBoxLayout *row, const std::function<void()> &openLimitsEditor);

    bool m_warning;
    QList<QLabel *> m_shown;
    QToolButton *m_gear = nullptr;
};
