#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

// A display of the test's own, and the tool that presses keys on it.
class VirtualDisplay
{
public:
    VirtualDisplay()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            return;
        // The server picks a free display and prints its number.
        m_server.start(
            QStringLiteral("Xvfb"),
            {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        QElapsedTimer clock;
        clock.start();
        QByteArray printed;
        while (!printed.contains('\n') && clock.elapsed() < 10000 && m_server.state() != QProcess::NotRunning) {
            m_server.waitForReadyRead(100);
            printed += m_server.readAllStandardOutput();
        }
        if (printed.contains('\n'))
            name = QLatin1Char(':') + QString::fromLatin1(printed.trimmed());
    }
    ~VirtualDisplay() { end(); }

    // Takes the display away, as a logout or a dying server does.
    void end()
    {
        if (m_server.state() == QProcess::NotRunning)
            return;
        m_server.terminate();
        if (!m_server.waitForFinished(5000))
            m_server.kill();
        m_server.waitForFinished(5000);
    }

    // Runs xdotool with `arguments` on this display; true when it succeeded in time.
    bool tool(const QStringList &arguments, int milliseconds = 10000) const
    {
        QProcess xdotool;
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), name);
        xdotool.setProcessEnvironment(environment);
        xdotool.start(QStringLiteral("xdotool"), arguments);
        if (!xdotool.waitForFinished(milliseconds)) {
            xdotool.kill();
            xdotool.waitForFinished(2000);
            return false;
        }
        return xdotool.exitStatus() == QProcess::NormalExit && xdotool.exitCode() == 0;
    }

    QString name;

private:
    QProcess m_server;
};
