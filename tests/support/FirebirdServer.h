#pragma once

#include "data/Connection.h"

#include <QString>
#include <QStringList>
#include <memory>

class QProcess;
class QProcessEnvironment;
class QTemporaryDir;

namespace qvtest {

class PortLease;

// A private Firebird 3 server for the tests of the network mode. It lives in a temporary folder of its
// own: its own firebird.conf, a private copy of the security database with a SYSDBA password made up for
// this run, its own lock and sort folders, listening on 127.0.0.1 only, on a port that the test holds for
// the server's whole life (PortLease). The system's server, configuration and security database are
// never touched. The destructor stops the server and removes the folder.
class FirebirdServer
{
public:
    FirebirdServer();
    ~FirebirdServer();
    FirebirdServer(const FirebirdServer&) = delete;
    FirebirdServer& operator=(const FirebirdServer&) = delete;

    // Prepares the folder and starts the server; returns once it accepts connections. Throws
    // std::runtime_error with the reason when the server cannot be made to run.
    void start();
    // Listens on this port instead of a leased one (for clients whose server port is fixed); start()
    // waits while another test process holds it.
    void setFixedPort(quint16 port) { m_fixedPort = port; }
    // Adds "KEY = VALUE" lines to the server's firebird.conf (set before start()).
    void setExtraConfig(const QStringList& lines) { m_extraConfig = lines; }
    // Stops the server at once (SIGKILL: its databases are throwaway); the folder stays until destruction.
    void stop();
    // Kills the server as a crash would (SIGKILL) but keeps its folder and its port: the next start()
    // brings it back where its clients look for it.
    void crash();
    bool isRunning() const;
    // Shuts the database `fileName` down at once (gfix -shut full -force 0): every attachment is ended by
    // the server, and no new one is let in until bringOnline(). The server process keeps running.
    void shutDown(const QString& fileName) const;
    void bringOnline(const QString& fileName) const;

    QString host() const { return QStringLiteral("127.0.0.1"); }
    quint16 port() const { return m_port; }
    QString password() const { return m_password; } // SYSDBA's; never printed
    QString dataDir() const;                        // where the server may create databases

    // Parameters for the database file `fileName` in dataDir() on this server, as SYSDBA.
    qv::db::ConnectionParams params(const QString& fileName) const;

private:
    void prepareFolder();
    void writeConfig() const;
    void setSysdbaPassword() const;
    bool launch(); // false when the server went away before it listened (a port taken meanwhile)
    bool listensOnPort() const;
    void gfix(const QString& fileName, const QStringList& arguments) const;
    QProcessEnvironment environment() const;
    QString path(const QString& relative) const;
    QString redacted(QString text) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_process;
    std::unique_ptr<PortLease> m_lease;
    QString m_serverBinary;
    QString m_isqlBinary;
    bool m_passwordSet = false;
    quint16 m_port = 0;
    quint16 m_fixedPort = 0;
    QString m_password;
    QStringList m_extraConfig;
};

} // namespace qvtest
