#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// The one base of every error value the program throws; it carries the message shown or logged.
class KestrinError : public std::exception
{
public:
    explicit KestrinError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};
