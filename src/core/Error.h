#pragma once

#include <QString>
#include <stdexcept>

namespace qv {

// The one error type that services throw. It carries the text that a form shows after its
// fixed prefix ("保存失败：" + text); `kind` keeps a machine-readable hint for callers that branch. A refusal
// of a value the user entered names that value in `field` (a field id of the service that refused it, such
// as "warehouse"), so that a window can move the focus there.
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
    Error(const QString& message, Kind kind, QString field)
        : std::runtime_error(message.toStdString()), m_message(message), m_kind(kind), m_field(std::move(field))
    {
    }

    const QString& message() const noexcept { return m_message; }
    Kind kind() const noexcept { return m_kind; }
    // Empty when the error is about no one field.
    const QString& field() const noexcept { return m_field; }

private:
    QString m_message;
    Kind m_kind;
    QString m_field;
};

} // namespace qv
