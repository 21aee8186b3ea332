#pragma once

#include <QString>

class QProcess;

namespace qvtest {

// Starts the account-set service `binary` for `dataDir` on a port that it picks itself and returns the
// port it reports, or 0 with `problem` set when it does not start serving.
quint16 startAccountService(QProcess& process, const QString& binary, const QString& dataDir,
                            QString* problem);

} // namespace qvtest
