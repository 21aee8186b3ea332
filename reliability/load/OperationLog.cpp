/*
 * Stores Operation records as one UTF-8 line each, with nine tab-separated fields, and reads such
 * a file back into a list. write formats the fields in a fixed order and read expects exactly that
 * order, so the two must change together.
 */
#include "OperationLog.h"

#include "core/Error.h"

namespace qv::reliability {

namespace {

// Only the message field is cleaned, so a tab or newline in any other field would break the
// nine-field layout.
QString clean(QString text)
{
    return text.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

} // namespace

// Error, and any value outside the enum, both yield "error".
QString Operation::outcomeName(Outcome o)
{
    switch (o) {
    case Outcome::Ok:
        return QStringLiteral("ok");
    case Outcome::Refused:
        return QStringLiteral("refused");
    case Outcome::Error:
        break;
    }
    return QStringLiteral("error");
}

OperationLog::OperationLog(const QString& path) : m_file(path)
{
    // The file opens for appending in unbuffered mode, so each write goes straight to the device;
    // failure to open throws an Io error.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        throw Error(QStringLiteral("cannot write %1: %2").arg(path, m_file.errorString()), Error::Kind::Io);
}

void OperationLog::write(const Operation& op)
{
    const QString line = QStringList{QString::number(op.client),
                                     op.op,
                                     op.code,
                                     Operation::outcomeName(op.outcome),
                                     op.state,
                                     op.fingerprint,
                                     QString::number(op.micros),
                                     QString::number(op.endedMs),
                                     clean(op.message)}
                             .join(QLatin1Char('\t')) +
                         QLatin1Char('\n');
    const QByteArray bytes = line.toUtf8();
    // A short write throws rather than leaving a partial line unreported.
    if (m_file.write(bytes) != bytes.size())
        throw Error(QStringLiteral("cannot write the operation log: ") + m_file.errorString(), Error::Kind::Io);
}

QList<Operation> OperationLog::read(const QString& path, QString* problem)
{
    QList<Operation> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *problem = QStringLiteral("cannot read %1: %2").arg(path, f.errorString());
        return out;
    }
    int lineNo = 0;
    while (!f.atEnd()) {
        ++lineNo;
        // chopped(1) drops the trailing newline that write appends.
        const QString line = QString::fromUtf8(f.readLine()).chopped(1);
        const QStringList c = line.split(QLatin1Char('\t'));
        // A line without exactly nine fields is skipped and reading continues; problem keeps only
        // the most recent such message.
        if (c.size() != 9) {
            *problem = QStringLiteral("%1:%2: malformed line").arg(path).arg(lineNo);
            continue;
        }
        Operation op;
        op.client = c[0].toInt();
        op.op = c[1];
        op.code = c[2];
        // Any outcome text other than "ok" or "refused" reads back as Error, matching outcomeName.
        op.outcome = c[3] == QLatin1String("ok")        ? Operation::Outcome::Ok
                     : c[3] == QLatin1String("refused") ? Operation::Outcome::Refused
                                                        : Operation::Outcome::Error;
        op.state = c[4];
        op.fingerprint = c[5];
        op.micros = c[6].toLongLong();
        op.endedMs = c[7].toLongLong();
        op.message = c[8];
        out.append(op);
    }
    return out;
}

} // namespace qv::reliability
