/*
 * Starts an account-set service and finds out which port it chose, and makes a throwaway TLS
 * certificate for it. startAccountService reads the child's standard output until the service
 * reports where it serves, then returns that port. makeServiceCertificate runs the openssl tool
 * and returns command-line arguments, which a caller can pass to startAccountService as
 * `extraArgs`.
 */
#include "AccountService.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>

namespace qvtest {

quint16 startAccountService(QProcess& process, const QString& binary, const QString& dataDir,
                            QString* problem, const QStringList& extraArgs)
{
    // Port 0 lets the service pick a free port itself, so the only way to learn it is the line it
    // prints.
    process.start(binary, QStringList{QStringLiteral("--data"), dataDir, QStringLiteral("--port"),
                                      QStringLiteral("0")} +
                              extraArgs);
    if (!process.waitForStarted()) {
        *problem = QStringLiteral("cannot run %1: %2").arg(binary, process.errorString());
        return 0;
    }
    // "quorvane-accountd: serving <folder> on <address>:<port>"
    static const QRegularExpression serving(QStringLiteral("serving .* on .*:(\\d+)\\n"));
    QByteArray out;
    const QDeadlineTimer deadline(20000);
    // Output builds up across reads because the line can arrive in pieces. The whole buffer is
    // matched again before each read.
    while (!deadline.hasExpired()) {
        const QRegularExpressionMatch m = serving.match(QString::fromUtf8(out));
        if (m.hasMatch())
            return quint16(m.captured(1).toUInt());
        // A service that has exited cannot print the line any more, so the wait ends early and its
        // output goes into `problem`.
        if (process.state() == QProcess::NotRunning)
            break;
        process.waitForReadyRead(100);
        out += process.readAllStandardOutput();
    }
    *problem = QStringLiteral("the account-set service did not start serving: ") + QString::fromUtf8(out) +
               QString::fromUtf8(process.readAllStandardError());
    return 0;
}

QStringList makeServiceCertificate(const QString& dir, QString* problem)
{
    const QString cert = dir + QStringLiteral("/service.crt");
    const QString key = dir + QStringLiteral("/service.key");
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                   QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-subj"), QStringLiteral("/CN=quorvane-accountd"), QStringLiteral("-days"),
                   QStringLiteral("2"), QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert});
    if (!openssl.waitForFinished(30000) || openssl.exitStatus() != QProcess::NormalExit ||
        openssl.exitCode() != 0) {
        *problem = QStringLiteral("openssl could not make a certificate: ") + openssl.errorString() +
                   QString::fromUtf8(openssl.readAllStandardError());
        return {};
    }
    return {QStringLiteral("--tls-cert"), cert, QStringLiteral("--tls-key"), key};
}

} // namespace qvtest
