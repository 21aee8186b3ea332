#pragma once

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QSet>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QThreadPool>
#include <functional>

namespace qv {
class AccountServiceHandler;
}

// How the account-set service serves its clients.
struct ServiceOptions
{
    // Clients that may ask for backups; empty: only this machine may (everyone may ask "dir").
    QList<QPair<QHostAddress, int>> allowed;
    int maxConnections = 64; // served at once; more are told to try again later
    int maxPerAddress = 8;   // served at once for one client address
    int lineMs = 30000;      // a request line (or a TLS handshake) must be complete within this long
    int workers = 2;         // backups made at the same time
    // The certificate and key for "STARTTLS"; without them only clients on this machine may authenticate.
    QSslConfiguration tls;
    bool hasTls = false;
};

// The listening side of the account-set service. Each connection is a ServiceConnection; backups run in
// a small pool of worker threads, so that "dir" is answered at once while a large account set is copied.
// `afterLine` runs on the event loop after each request line and each finished backup.
class AccountServer : public QTcpServer
{
    Q_OBJECT

public:
    AccountServer(const qv::AccountServiceHandler& handler, ServiceOptions options,
                  std::function<void()> afterLine);
    ~AccountServer() override; // waits for the backups that run

    const qv::AccountServiceHandler& handler() const { return m_handler; }
    const ServiceOptions& options() const { return m_options; }
    QThreadPool& workers() { return m_workers; }
    void lineDone() const
    {
        if (m_afterLine)
            m_afterLine();
    }
    bool mayBackUp(const QHostAddress& peer) const;
    void opened(QObject* connection) { m_live.insert(connection); }
    void released(QObject* connection, const QString& address); // a connection of `address` ended

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    const qv::AccountServiceHandler& m_handler;
    ServiceOptions m_options;
    std::function<void()> m_afterLine;
    QThreadPool m_workers;
    int m_connections = 0;
    QHash<QString, int> m_perAddress;
    QSet<QObject*> m_live;
};
