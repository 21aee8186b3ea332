#pragma once

#include "data/Connection.h"
#include "data/Row.h"
#include "services/session/CompanyInfo.h"
#include "services/layout/FieldCaptions.h"
#include "services/session/ModuleRights.h"
#include "services/session/Settings.h"

#include <QDateTime>
#include <QString>
#include <functional>

namespace qv {

// The program-wide values of one run and the account set connection: what the forms read and what the
// services are handed. There is one per run, passed in; nothing here is global.
class Session
{
public:
    enum ConnectionMode { Local = 326, Lan = 929, Cloud = 912 };

    explicit Session(const QString& programFolder);

    const QString& programFolder() const { return m_folder; }
    db::Connection& connection() { return m_con; }
    Settings& settings() { return m_settings; }
    const Settings& settings() const { return m_settings; }
    CompanyInfo& company() { return m_company; }
    FieldCaptions& fieldCaptions() { return m_captions; }

    // Program-wide values.
    QString curDBName;  // account set in use
    QString serverDir;  // server data folder (LAN and cloud mode)
    QString cloudKey;   // cloud access key as stored
    QString curUserCode;
    QString curUserName;
    int dbType = Local;  // connection mode of this run
    ModuleRights rights; // the logged-in operator's module rights
    // The clock the login rules read (the wait after wrong passwords); empty: the database's clock.
    std::function<QDateTime()> clock;

    // Opens a local account set "data/<name>.FDB"; errors carry the message the user sees.
    void openLocal(const QString& accountSetName);
    // Opens an account set on a server.
    void openRemote(const db::ConnectionParams& params, const QString& accountSetName);

    // Loads settings (creating SysSet.ini when missing), company details and field captions; clears
    // DefaultCK/DefaultEmp in memory when they name no existing warehouse/employee.
    void initVar();

    // One page of a select with the page size of the settings.
    db::Rows pageQuery(const QString& sql, const db::Params& params, int pageIndex);

private:
    QString m_folder;
    db::Connection m_con;
    Settings m_settings;
    CompanyInfo m_company;
    FieldCaptions m_captions;
};

} // namespace qv
