#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// What the diagnostics window shows of one warning.
struct DoctorWarning
{
    QString title;
    QStringList paragraphs;
    std::optional<QString> url;
};

// The diagnostics window's state: the warnings the checks found last, in their order, and the
// refresh that runs the checks again. The window does not run the checks when it opens.
class PhpDoctorView : public QObject
{
    Q_OBJECT

public:
    // `readWarnings` gives the warnings published last (GUI thread); `checkEnvironment` runs
    // the checks and publishes their result (blocks: it runs on a worker).
    PhpDoctorView(std::function<QList<DoctorWarning>()> readWarnings, std::function<void()> checkEnvironment,
                  QObject *parent = nullptr);

    QList<DoctorWarning> warnings() const { return m_warnings; }

    // Reads what is published now; whoever publishes calls it (GUI thread).
    void warningsPublished();
    // Starts another run of the checks and returns at once; no guard, each press runs them.
    void refreshWarnings();

signals:
    void warningsChanged();

private:
    std::function<QList<DoctorWarning>()> m_readWarnings;
    std::function<void()> m_checkEnvironment;
    QList<DoctorWarning> m_warnings;
};
