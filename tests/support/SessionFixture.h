#pragma once

#include "ScriptedMessenger.h"
#include "TestSupport.h"

#include "data/Connection.h"
#include "services/session/Session.h"

#include <memory>

namespace qvtest {

// The members of a test that works on one account set in a fresh program folder: the folder, the open
// session and a scripted messenger. A test class derives from it next to QObject.
class SessionFixture
{
protected:
    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<qv::Session> m_session;
    ScriptedMessenger m_messenger;

    qv::db::Connection& con() { return m_session->connection(); }

    // A new folder with account set `set`, opened locally with its settings read.
    void openSession(const QString& set = QStringLiteral("test"))
    {
        m_home = std::make_unique<TempHome>();
        createAccountSet(*m_home, set);
        m_session = std::make_unique<qv::Session>(m_home->path());
        m_session->openLocal(set);
        m_session->initVar();
    }

    // The session acts for `user` (code and name alike).
    void actAs(const QString& user)
    {
        m_session->curUserCode = user;
        m_session->curUserName = user;
    }

    void closeSession()
    {
        m_session.reset();
        m_home.reset();
    }
};

} // namespace qvtest
