#pragma once

#include <QString>

#include <exception>

// The one exception type of the terminal. Its text is German and meant to be shown to the user
// as it stands, by whichever handler catches it.
class EZmkError : public std::exception
{
public:
    explicit EZmkError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};
