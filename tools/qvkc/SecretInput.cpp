/*
 * Reads one line from standard input, dropping a trailing carriage return.
 */
#include "SecretInput.h"

#include "Console.h"

namespace qv::kc {

QString readSecretLine()
{
    QByteArray line = readInputLine().value_or(QByteArray());
    if (line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

} // namespace qv::kc
