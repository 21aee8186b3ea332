#pragma once

#include <QString>
#include <QStringList>

class QProcess;

namespace qvtest {

// Starts the account-set service `binary` for `dataDir` on a port that it picks itself and returns the
// port it reports, or 0 with `problem` set when it does not start serving.
// `extraArgs` follow the data folder and port; the process's environment is whatever the caller set.
quint16 startAccountService(QProcess& process, const QString& binary, const QString& dataDir,
                            QString* problem, const QStringList& extraArgs = {});

// Makes a self-signed certificate and its key (EC P-256, PEM) in `dir` for the service's TLS, with the
// openssl tool; returns the arguments "--tls-cert FILE --tls-key FILE", or nothing with `problem` set.
QStringList makeServiceCertificate(const QString& dir, QString* problem);

} // namespace qvtest
