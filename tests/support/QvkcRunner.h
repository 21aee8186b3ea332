#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace qv::db {
class Connection;
}

namespace qvtest {

// What one qvkc command line gave: its exit status (-1: crashed or did not finish) and its two streams.
struct QvkcOutcome
{
    int status = -1;
    QString out;
    QString err;
};

// Runs a qvkc command line through the program's own command layer inside this process: the same
// dispatcher and handlers, the output and standard input captured. The words pass through the
// command line's encoding (UTF-8) as they would on their way into the program.
QvkcOutcome runQvkcInProcess(const QStringList& arguments, const QByteArray& input = {});

// Starts the qvkc program itself: for what only a process shows (argument decoding, exit status of the
// process, the engine's lock against another process, the environment).
QvkcOutcome runQvkcProcess(const QStringList& arguments, const QByteArray& input = {});

// Keeps databases attached while it lives. The embedded engine closes a database when its last attachment
// goes and opens it afresh with the next one, which is most of the time of a command line run in this
// process; with one attachment held here, the command lines attach to a database that is already open.
// Not while the program itself is started (the engine keeps the files to this process), nor around
// commands that need a database to themselves.
class WarmDatabases
{
public:
    explicit WarmDatabases(const QStringList& files);
    ~WarmDatabases();

private:
    std::vector<std::unique_ptr<qv::db::Connection>> m_connections;
};

} // namespace qvtest
