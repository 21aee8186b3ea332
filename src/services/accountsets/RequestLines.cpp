/*
 * Incoming bytes collect in one buffer, and next() cuts each complete line off its front. Repeated
 * calls therefore drain every line already received.
 */
#include "services/accountsets/RequestLines.h"

namespace qv {

bool RequestLines::append(const QByteArray& bytes)
{
    m_buffer += bytes;
    return m_buffer.size() <= kMaxPending;
}

std::optional<QString> RequestLines::next()
{
    const qsizetype end = m_buffer.indexOf('\n');
    if (end < 0)
        return std::nullopt;
    QString line = QString::fromUtf8(m_buffer.left(end)).remove(QLatin1Char('\r')).trimmed();
    m_buffer.remove(0, end + 1);
    return line;
}

} // namespace qv
