/*
 * Parses "--name value" options and opens a logged-in client Session from them, either local or
 * through the LAN account-set service.
 */
#include "ReliabilityArgs.h"

#include "core/Error.h"
#include "services/accountsets/RemoteAccountSets.h"
#include "services/session/LoginService.h"
#include "services/session/Session.h"

#include <cstdio>
#include <cstdlib>

namespace qv::reliability {

ReliabilityArgs::ReliabilityArgs(const QStringList& arguments)
{
    // An option takes the next argument as its value unless that one also starts with "--". For
    // example, "--server h/3050 --verbose" gives server = "h/3050" and verbose = "". A repeated
    // option keeps its last value.
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (!a.startsWith(QLatin1String("--"))) {
            // Anything not starting with "--" ends the program with exit code 2.
            std::fprintf(stderr, "unexpected argument: %s\n", qPrintable(a));
            std::exit(2);
        }
        const QString name = a.mid(2);
        if (i + 1 < arguments.size() && !arguments[i + 1].startsWith(QLatin1String("--")))
            m_values.insert(name, arguments[++i]);
        else
            m_values.insert(name, QString());
    }
}

QString ReliabilityArgs::value(const QString& name) const
{
    if (!m_values.contains(name)) {
        std::fprintf(stderr, "missing option --%s\n", qPrintable(name));
        std::exit(2);
    }
    return m_values.value(name);
}

QString ReliabilityArgs::value(const QString& name, const QString& fallback) const
{
    return m_values.value(name, fallback);
}

// A missing option or a non-integer value both give the fallback.
int ReliabilityArgs::number(const QString& name, int fallback) const
{
    bool ok = false;
    const int n = m_values.value(name).toInt(&ok);
    return ok ? n : fallback;
}

std::unique_ptr<Session> openClientSession(const ReliabilityArgs& args)
{
    QString home = args.value(QStringLiteral("home"));
    // The trailing slash is added before Session and Settings receive the home path.
    if (!home.endsWith(QLatin1Char('/')))
        home += QLatin1Char('/');
    auto session = std::make_unique<Session>(home);
    const QString name = args.value(QStringLiteral("accountset"), QStringLiteral("shop"));
    if (!args.has(QStringLiteral("server"))) {
        session->openLocal(name);
    } else {
        Settings lan = Settings::load(home);
        const QString server = args.value(QStringLiteral("server"));
        lan.serverIP = server.section(QLatin1Char('/'), 0, 0);
        lan.serverPort = server.section(QLatin1Char('/'), 1, 1);
        // --service-port is required on this path; text that is not a number converts to port 0.
        RemoteAccountSets remote(RemoteAccountSets::Mode::Lan, lan,
                                 quint16(args.value(QStringLiteral("service-port")).toUInt()));
        remote.connect();
        session->openRemote(remote.accountSetParams(name), name);
        session->dbType = Session::Lan;
        session->serverDir = remote.serverDir();
        session->settings().serverIP = lan.serverIP;
        session->settings().serverPort = lan.serverPort;
    }
    // Logs in as admin with an empty password, and any refusal aborts with an Invalid error.
    const LoginService::Login login = LoginService(session->connection()).login(QStringLiteral("admin"), QString());
    if (!login.ok)
        throw Error(QStringLiteral("admin cannot log in"), Error::Kind::Invalid);
    session->curUserCode = QStringLiteral("admin");
    session->curUserName = QStringLiteral("admin");
    return session;
}

} // namespace qv::reliability
