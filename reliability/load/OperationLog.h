#pragma once

#include <QFile>
#include <QList>
#include <QString>

namespace qv::reliability {

// One operation of a load client as it was told it ended.
struct Operation
{
    enum class Outcome { Ok, Refused, Error };

    int client = 0;
    QString op;   // save, edit, audit, unaudit, delete, report, backup
    QString code; // the bill's code (empty for a save that failed)
    Outcome outcome = Outcome::Ok;
    QString state;       // after the operation: unaudited, audited, deleted (bills only)
    QString fingerprint; // the sum of the line quantities the bill was saved with (save and edit)
    qint64 micros = 0;   // how long the call took
    qint64 endedMs = 0;  // wall clock at the end, ms since the epoch
    QString message;     // the refusal's or error's text

    static QString outcomeName(Outcome o);
};

// An append-only log of operations, one tab-separated line each, written through at once so that a
// killed client leaves every finished line behind.
class OperationLog
{
public:
    explicit OperationLog(const QString& path);
    void write(const Operation& op);
    static QList<Operation> read(const QString& path, QString* problem);

private:
    QFile m_file;
};

} // namespace qv::reliability
