#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace qv {

// Cuts the bytes a client of the account-set service sends into request lines: a line ends with "\n", a
// "\r" anywhere in it is dropped, the text is UTF-8 (bytes that are not become U+FFFD) and is trimmed.
// Bytes that are not yet taken are bounded: append() reports a client that sends more than kMaxPending of
// them, and the service then drops the connection.
class RequestLines
{
public:
    static constexpr qsizetype kMaxPending = 4096;

    // Adds bytes as they arrive; false when more than kMaxPending bytes now wait to be taken.
    bool append(const QByteArray& bytes);
    // The next whole line, or nothing until its "\n" has come.
    std::optional<QString> next();
    qsizetype pending() const { return m_buffer.size(); }

private:
    QByteArray m_buffer;
};

} // namespace qv
