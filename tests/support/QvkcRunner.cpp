/*
 * Runs qvkc command lines for tests, either inside this process through the command layer with its
 * console captured, or as a child process, and returns the status and both streams as a
 * QvkcOutcome. WarmDatabases holds open connections so that in-process runs attach to databases
 * already open.
 */
#include "QvkcRunner.h"

#include "CommandLine.h"
#include "Console.h"

#include "data/Connection.h"

#include <QCoreApplication>
#include <QProcess>

namespace qvtest {

QvkcOutcome runQvkcInProcess(const QStringList& arguments, const QByteArray& input)
{
    QStringList words;
    for (const QString& a : arguments)
        words.append(QString::fromUtf8(a.toUtf8()));
    // Aborts the test rather than let a drawing command run without a QGuiApplication.
    if (qv::kc::commandLineDraws(words) && !QCoreApplication::instance()->inherits("QGuiApplication"))
        qFatal("runQvkcInProcess: a printing command needs the test to run a QGuiApplication");
    QvkcOutcome o;
    qv::kc::ConsoleCapture console(input);
    o.status = qv::kc::runCommandLine(words);
    o.out = QString::fromUtf8(console.out());
    o.err = QString::fromUtf8(console.err());
    return o;
}

QvkcOutcome runQvkcProcess(const QStringList& arguments, const QByteArray& input)
{
    QProcess process;
    process.setProgram(QStringLiteral(QVKC_BINARY));
    process.setArguments(arguments);
    process.start();
    process.write(input);
    process.closeWriteChannel();
    QvkcOutcome o;
    // Three minutes; on timeout the child is killed, status stays -1 and its output is dropped.
    if (!process.waitForFinished(180000)) {
        process.kill();
        process.waitForFinished();
        o.err = QStringLiteral("qvkc did not finish: ") + process.errorString();
        return o;
    }
    // A crash leaves status at -1 even though the process ended.
    if (process.exitStatus() == QProcess::NormalExit)
        o.status = process.exitCode();
    o.out = QString::fromUtf8(process.readAllStandardOutput());
    o.err += QString::fromUtf8(process.readAllStandardError());
    return o;
}

WarmDatabases::WarmDatabases(const QStringList& files)
{
    for (const QString& file : files) {
        qv::db::ConnectionParams p;
        p.database = file;
        m_connections.push_back(std::make_unique<qv::db::Connection>(p));
        m_connections.back()->open();
    }
}

// Defined here, where Connection is complete, because unique_ptr must be able to delete it.
WarmDatabases::~WarmDatabases() = default;

} // namespace qvtest
