#pragma once

#include <QString>
#include <stdexcept>

namespace qv::kc {

// A command line that does not fit the command's form. The dispatcher prints the message and the
// usage of `usageGroup` (every command when empty) to stderr and exits with status 2.
class UsageError : public std::runtime_error
{
public:
    explicit UsageError(const QString& message, const QString& usageGroup = QString())
        : std::runtime_error(message.toStdString()), m_message(message), m_group(usageGroup)
    {
    }

    const QString& message() const noexcept { return m_message; }
    const QString& usageGroup() const noexcept { return m_group; }

private:
    QString m_message;
    QString m_group;
};

} // namespace qv::kc
