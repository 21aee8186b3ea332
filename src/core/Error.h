#pragma once

#include <QString>
#include <stdexcept>

namespace qv {

// The one error type that services throw. It carries the text that a form shows after its
// fixed prefix ("保存失败：" + text); `code` keeps a machine-readable hint for callers that branch.
class Error : public std::runtime_error
{
public:
    enum class Kind {
        General,
        Invalid,
        Database,
        ConnectionLost,
        UniqueViolation,
        LockConflict, // another transaction holds or changed the row (deadlock, update conflict)
        Overflow,
        Parse,
        NotFound,
        Io
    };

    explicit Error(const QString& message, Kind kind = Kind::General)
        : std::runtime_error(message.toStdString()), m_message(message), m_kind(kind)
    {
    }

    const QString& message() const noexcept { return m_message; }
    Kind kind() const noexcept { return m_kind; }

private:
    QString m_message;
    Kind m_kind;
};

} // namespace qv
