#include "AccountService.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>

namespace qvtest {

quint16 startAccountService(QProcess& process, const QString& binary, const QString& dataDir,
                            QString* problem, const QStringList& extraArgs)
{
    process.start(binary, QStringList{QStringLiteral("--data"), dataDir, QStringLiteral("--port"), QStringLiteral("0")} +
                              extraArgs);
    if (!process.waitForStarted()) {
        *problem = QStringLiteral("cannot run %1: %2").arg(binary, process.errorString());
        return 0;
    }
    // "quorvane-accountd: serving <folder> on <address>:<port>"
    static const QRegularExpression serving(QStringLiteral("serving .* on .*:(\\d+)\\n"));
    QByteArray out;
    const QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        const QRegularExpressionMatch m = serving.match(QString::fromUtf8(out));
        if (m.hasMatch())
            return quint16(m.captured(1).toUInt());
        if (process.state() == QProcess::NotRunning)
            break;
        process.waitForReadyRead(100);
        out += process.readAllStandardOutput();
    }
    *problem = QStringLiteral("the account-set service did not start serving: ") + QString::fromUtf8(out) +
               QString::fromUtf8(process.readAllStandardError());
    return 0;
}

} // namespace qvtest
