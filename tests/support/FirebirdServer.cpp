#include "FirebirdServer.h"

#include "PortLease.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <firebird/Interface.h>
#include <signal.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <unistd.h>

namespace qvtest {

namespace {

constexpr int kStartTimeoutMs = 20000;
constexpr int kToolTimeoutMs = 60000;
constexpr int kPortAttempts = 3;

std::runtime_error failure(const QString& text)
{
    return std::runtime_error(("Firebird test server: " + text).toStdString());
}

// Where the installed Firebird keeps its parts, as its own client library reports them.
struct Installation
{
    QString server;
    QString isql;
    QString securityDatabase;
    QString intlDir;
    QString pluginsDir;
    QString messages;
};

Installation findInstallation()
{
    using Firebird::IConfigManager;
    IConfigManager* config = Firebird::fb_get_master_interface()->getConfigManager();
    const auto dir = [config](unsigned code) {
        return QDir(QString::fromLocal8Bit(config->getDirectory(code)));
    };
    Installation inst;
    inst.server = dir(IConfigManager::DIR_SBIN).filePath(QStringLiteral("firebird"));
    inst.securityDatabase = dir(IConfigManager::DIR_SECDB).filePath(QStringLiteral("security3.fdb"));
    inst.intlDir = dir(IConfigManager::DIR_INTL).absolutePath();
    inst.pluginsDir = dir(IConfigManager::DIR_PLUGINS).absolutePath();
    inst.messages = dir(IConfigManager::DIR_MSG).filePath(QStringLiteral("firebird.msg"));
    // Debian renames isql to isql-fb; a plain "isql" on the PATH may be unixODBC's, so only Firebird's own
    // bin folder is searched for that name.
    inst.isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    if (inst.isql.isEmpty())
        inst.isql =
            QStandardPaths::findExecutable(QStringLiteral("isql"), {dir(IConfigManager::DIR_BIN).path()});

    if (!QFileInfo(inst.server).isExecutable())
        throw failure(inst.server + " is missing (install firebird3.0-server)");
    if (inst.isql.isEmpty())
        throw failure("isql-fb is missing (install firebird3.0-utils)");
    return inst;
}

QString makePassword()
{
    static const QString alphabet =
        QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789");
    QString s;
    for (int i = 0; i < 24; ++i)
        s += alphabet.at(QRandomGenerator::system()->bounded(int(alphabet.size())));
    return s;
}

// Inodes of the sockets listening on `port` (IPv4 and IPv6 tables of this network namespace).
QSet<QByteArray> listeningInodes(quint16 port)
{
    QSet<QByteArray> inodes;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile f(QString::fromLatin1(table));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> lines = f.readAll().split('\n');
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QList<QByteArray> fields = lines[i].simplified().split(' ');
            constexpr int kLocal = 1, kState = 3, kInode = 9;
            if (fields.size() <= kInode || fields[kState] != "0A") // 0A: LISTEN
                continue;
            const QByteArray& local = fields[kLocal];
            bool ok = false;
            if (local.mid(local.lastIndexOf(':') + 1).toUInt(&ok, 16) == port && ok)
                inodes.insert(fields[kInode]);
        }
    }
    return inodes;
}

// Waits for a tool (isql, gfix) started by the harness: its merged output, trimmed. A tool that does
// not finish in time is killed and reported as `what` not finishing.
QString finishTool(QProcess& tool, const QString& what)
{
    if (!tool.waitForFinished(kToolTimeoutMs)) {
        tool.kill();
        tool.waitForFinished();
        throw failure(what + " did not finish");
    }
    return QString::fromLocal8Bit(tool.readAll()).trimmed();
}

} // namespace

FirebirdServer::FirebirdServer() = default;

FirebirdServer::~FirebirdServer()
{
    stop();
}

QString FirebirdServer::path(const QString& relative) const
{
    return QDir(m_dir->path()).filePath(relative);
}

QString FirebirdServer::dataDir() const
{
    return m_dir ? path(QStringLiteral("data")) : QString();
}

qv::db::ConnectionParams FirebirdServer::params(const QString& fileName) const
{
    qv::db::ConnectionParams p;
    p.database = QDir(dataDir()).filePath(fileName);
    p.host = host();
    p.port = QString::number(m_port);
    p.user = QStringLiteral("SYSDBA");
    p.password = m_password;
    return p;
}

bool FirebirdServer::isRunning() const
{
    return m_process && m_process->state() != QProcess::NotRunning;
}

QString FirebirdServer::redacted(QString text) const
{
    if (!m_password.isEmpty())
        text.replace(m_password, QStringLiteral("********"));
    return text;
}

QProcessEnvironment FirebirdServer::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QStringList keys = env.keys();
    for (const QString& key : keys) {
        if (key.startsWith(QLatin1String("FIREBIRD")) || key.startsWith(QLatin1String("ISC_")))
            env.remove(key);
    }
    // FIREBIRD makes the tools and the server read firebird.conf (and with it the security database)
    // from the private folder instead of the system's.
    env.insert(QStringLiteral("FIREBIRD"), m_dir->path());
    env.insert(QStringLiteral("FIREBIRD_LOCK"), path(QStringLiteral("lock")));
    env.insert(QStringLiteral("FIREBIRD_TMP"), path(QStringLiteral("tmp")));
    return env;
}

void FirebirdServer::prepareFolder()
{
    const Installation inst = findInstallation();
    auto dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/qvfbserver-XXXXXX"));
    if (!dir->isValid())
        throw failure("cannot create a temporary folder: " + dir->errorString());
    m_dir = std::move(dir);
    m_serverBinary = inst.server;
    m_isqlBinary = inst.isql;
    QDir root(m_dir->path());
    for (const char* sub : {"data", "lock", "tmp"}) {
        if (!root.mkdir(QString::fromLatin1(sub)))
            throw failure("cannot create " + path(QString::fromLatin1(sub)));
    }
    const QString security = path(QStringLiteral("security3.fdb"));
    QFile source(inst.securityDatabase);
    if (!source.copy(security))
        throw failure("cannot copy " + inst.securityDatabase + " (" + source.errorString() +
                      "): it comes with firebird3.0-server, and only root and group firebird may read it");
    QFile::setPermissions(security, QFile::ReadOwner | QFile::WriteOwner);
    // The server takes these from its root folder (FIREBIRD): the installed character sets, plugins and
    // message texts, used read-only.
    const bool linked = QFile::link(inst.intlDir, path(QStringLiteral("intl"))) &&
                        QFile::link(inst.pluginsDir, path(QStringLiteral("plugins"))) &&
                        QFile::link(inst.messages, path(QStringLiteral("firebird.msg")));
    if (!linked)
        throw failure("cannot link the installation's folders into " + m_dir->path());
    m_password = makePassword();
}

void FirebirdServer::writeConfig() const
{
    // Bound to the IPv4-mapped loopback address when IPv6 is available: the server then accepts
    // 127.0.0.1 and nothing else, and does not log a failing IPV6_V6ONLY option on a plain IPv4 socket
    // into the system's firebird.log (whose folder is fixed at build time and cannot be moved).
    const bool ipv6 = QFile::exists(QStringLiteral("/proc/net/if_inet6"));
    QStringList lines = {
        QStringLiteral("# Private server of one test run; everything it uses lies in this folder."),
        QStringLiteral("RemoteServicePort = %1").arg(m_port),
        QStringLiteral("RemoteBindAddress = %1").arg(ipv6 ? "::ffff:127.0.0.1" : "127.0.0.1"),
        QStringLiteral("ServerMode = Super"),
        QStringLiteral("SecurityDatabase = %1").arg(path(QStringLiteral("security3.fdb"))),
        QStringLiteral("DatabaseAccess = Restrict %1").arg(m_dir->path()),
        QStringLiteral("TempDirectories = %1").arg(path(QStringLiteral("tmp"))),
        QStringLiteral("AuthServer = Srp"),
        QStringLiteral("UserManager = Srp"),
        QStringLiteral("UdfAccess = None"),
        QStringLiteral("ExternalFileAccess = None"),
    };
    if (ipv6)
        lines.append(QStringLiteral("IPv6V6Only = false"));
    lines += m_extraConfig;
    QFile f(path(QStringLiteral("firebird.conf")));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text) ||
        f.write((lines.join('\n') + '\n').toUtf8()) < 0)
        throw failure("cannot write " + f.fileName() + ": " + f.errorString());
}

void FirebirdServer::setSysdbaPassword() const
{
    // Embedded isql on the private copy; FIREBIRD in its environment keeps it off the system's database.
    QProcess isql;
    isql.setProgram(m_isqlBinary);
    isql.setArguments({QStringLiteral("-bail"), QStringLiteral("-quiet"), QStringLiteral("-user"),
                       QStringLiteral("SYSDBA"), path(QStringLiteral("security3.fdb"))});
    isql.setProcessEnvironment(environment());
    isql.setWorkingDirectory(m_dir->path());
    isql.setProcessChannelMode(QProcess::MergedChannels);
    isql.start();
    if (!isql.waitForStarted(kToolTimeoutMs))
        throw failure("cannot run " + isql.program() + ": " + isql.errorString());
    // The password is made of letters and digits only, so it can stand in the statement's quotes.
    isql.write(QStringLiteral("CREATE OR ALTER USER SYSDBA PASSWORD '%1' USING PLUGIN Srp;\nCOMMIT;\n")
                   .arg(m_password)
                   .toUtf8());
    isql.closeWriteChannel();
    const QString output = finishTool(isql, QStringLiteral("isql setting SYSDBA's password"));
    if (isql.exitStatus() != QProcess::NormalExit || isql.exitCode() != 0 || !output.isEmpty())
        throw failure(QStringLiteral("setting SYSDBA's password failed (exit code %1): %2")
                          .arg(isql.exitCode())
                          .arg(redacted(output)));
}

bool FirebirdServer::listensOnPort() const
{
    // Looks for the listening socket among the server's own descriptors, so that another program that
    // took the port meanwhile is never mistaken for this server.
    const QSet<QByteArray> inodes = listeningInodes(m_port);
    if (inodes.isEmpty())
        return false;
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(m_process->processId()));
    const QStringList names = fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        char buf[64];
        const ssize_t n = ::readlink(QFile::encodeName(fds.filePath(name)).constData(), buf, sizeof buf);
        const QByteArray target(buf, n > 0 ? int(n) : 0); // "socket:[inode]"
        if (target.startsWith("socket:[") && target.endsWith(']') &&
            inodes.contains(target.mid(8).chopped(1)))
            return true;
    }
    return false;
}

bool FirebirdServer::launch()
{
    m_process = std::make_unique<QProcess>();
    m_process->setProgram(m_serverBinary);
    m_process->setProcessEnvironment(environment());
    m_process->setWorkingDirectory(m_dir->path());
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_process->setStandardOutputFile(path(QStringLiteral("server.out")), QIODevice::Append);
    // Should the test program die without its destructors, the server goes with it.
    m_process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    m_process->start();
    if (!m_process->waitForStarted(kStartTimeoutMs))
        throw failure("cannot run " + m_serverBinary + ": " + m_process->errorString());
    const QDeadlineTimer deadline(kStartTimeoutMs);
    while (!deadline.hasExpired()) {
        if (listensOnPort())
            return true;
        if (m_process->waitForFinished(50))
            return false;
    }
    stop();
    throw failure(QStringLiteral("the server did not listen on port %1 within %2 s")
                      .arg(m_port)
                      .arg(kStartTimeoutMs / 1000));
}

void FirebirdServer::start()
{
    if (isRunning())
        return;
    if (!m_dir) {
        try {
            prepareFolder();
        } catch (...) {
            m_dir.reset(); // a half-made folder is not reused
            throw;
        }
    }
    if (m_lease && m_passwordSet) {
        // Back after crash(), on the port that this process still holds.
        writeConfig();
        if (launch())
            return;
        throw failure(QStringLiteral("the server did not come back on its port %1").arg(m_port));
    }
    for (int attempt = 0; attempt < kPortAttempts; ++attempt) {
        m_lease.reset();
        m_lease = m_fixedPort ? std::make_unique<PortLease>(m_fixedPort) : std::make_unique<PortLease>();
        m_port = m_lease->port();
        writeConfig();
        if (!m_passwordSet) {
            setSysdbaPassword();
            m_passwordSet = true;
        }
        if (launch())
            return;
    }
    QFile out(path(QStringLiteral("server.out")));
    const QString output =
        out.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(out.readAll()).trimmed() : QString();
    const int exitCode = m_process ? m_process->exitCode() : -1;
    m_process.reset();
    m_lease.reset();
    m_port = 0;
    throw failure(QStringLiteral("%1 exited (code %2) before it listened, %3 times; its output: %4; "
                                 "the server's own log lies in the system's Firebird log folder")
                      .arg(m_serverBinary)
                      .arg(exitCode)
                      .arg(kPortAttempts)
                      .arg(output.isEmpty() ? QStringLiteral("none") : redacted(output)));
}

void FirebirdServer::shutDown(const QString& fileName) const
{
    gfix(fileName,
         {QStringLiteral("-shut"), QStringLiteral("full"), QStringLiteral("-force"), QStringLiteral("0")});
}

void FirebirdServer::bringOnline(const QString& fileName) const
{
    gfix(fileName, {QStringLiteral("-online"), QStringLiteral("normal")});
}

void FirebirdServer::gfix(const QString& fileName, const QStringList& arguments) const
{
    // gfix comes with isql (firebird3.0-utils); it reaches the database through this server, as SYSDBA
    // with the password in its environment rather than on its command line.
    const QString binary =
        QStandardPaths::findExecutable(QStringLiteral("gfix"), {QFileInfo(m_isqlBinary).absolutePath()});
    if (binary.isEmpty())
        throw failure("gfix is missing (install firebird3.0-utils)");
    QProcess tool;
    tool.setProgram(binary);
    tool.setArguments(
        arguments +
        QStringList{
            QStringLiteral("%1/%2:%3").arg(host()).arg(m_port).arg(QDir(dataDir()).filePath(fileName))});
    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("ISC_USER"), QStringLiteral("SYSDBA"));
    env.insert(QStringLiteral("ISC_PASSWORD"), m_password);
    tool.setProcessEnvironment(env);
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start();
    if (!tool.waitForStarted(kToolTimeoutMs))
        throw failure("cannot run " + binary + ": " + tool.errorString());
    const QString output = finishTool(tool, QStringLiteral("gfix"));
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        throw failure(QStringLiteral("gfix %1 failed (exit code %2): %3")
                          .arg(arguments.join(' '))
                          .arg(tool.exitCode())
                          .arg(redacted(output)));
}

void FirebirdServer::crash()
{
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished();
    }
    m_process.reset();
}

void FirebirdServer::stop()
{
    if (!m_process)
        return;
    // Everything the server holds is thrown away with the folder, so it is not given time to shut down
    // cleanly (which takes a second or two, and Firebird 3.0.11 may even miss SIGTERM for good).
    if (m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished();
    }
    m_process.reset();
    m_lease.reset();
    m_port = 0;
}

} // namespace qvtest
